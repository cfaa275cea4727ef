#pragma once
#include <atomic>
#include <cstdint>

// Hands whole records from one writer thread to one reader thread without locks or
// waiting: the writer fills a spare copy and swaps it in, the reader swaps out the newest
// one when there is news. The reader always sees one record as it was written, never a mix.
template <class T>
class TripleBuffer {
public:
    explicit TripleBuffer(const T& initial = T{}) : copies{initial, initial, initial} {}

    // Writer side.
    void publish(const T& value) noexcept
    {
        copies[back] = value;
        const uint8_t old = middle.exchange(uint8_t(back | kFresh), std::memory_order_acq_rel);
        back = old & kIndexMask;
    }

    // Reader side: the newest record published, or the last one read when nothing is new.
    const T& read() noexcept
    {
        if (middle.load(std::memory_order_relaxed) & kFresh) {
            const uint8_t old = middle.exchange(front, std::memory_order_acq_rel);
            front = old & kIndexMask;
        }
        return copies[front];
    }

private:
    static constexpr uint8_t kFresh = 4;
    static constexpr uint8_t kIndexMask = 3;
    T copies[3];
    uint8_t back = 0;  // the writer's
    uint8_t front = 2; // the reader's
    std::atomic<uint8_t> middle{1};
};
