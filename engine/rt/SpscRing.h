#pragma once
#include <atomic>
#include <cstdint>

// A fixed ring with one producer thread and one consumer thread, no locks and no
// allocation. The producer publishes a slot with a release store of its write index; the
// consumer frees it with a release store of its read index. Holds at most N - 1 items.
template <class T, uint32_t N>
class SpscRing {
    static_assert(N >= 2 && (N & (N - 1)) == 0, "N must be a power of two");

public:
    // Producer side. False (and nothing stored) when the ring is full.
    bool push(const T& item) noexcept
    {
        const uint32_t w = writeIndex.load(std::memory_order_relaxed);
        const uint32_t next = (w + 1) & (N - 1);
        if (next == readIndex.load(std::memory_order_acquire))
            return false;
        slots[w] = item;
        writeIndex.store(next, std::memory_order_release);
        return true;
    }

    // Consumer side. False when the ring is empty.
    bool pop(T& item) noexcept
    {
        const uint32_t r = readIndex.load(std::memory_order_relaxed);
        if (r == writeIndex.load(std::memory_order_acquire))
            return false;
        item = slots[r];
        readIndex.store((r + 1) & (N - 1), std::memory_order_release);
        return true;
    }

    // Consumer side: drops everything published so far.
    void discard() noexcept { readIndex.store(writeIndex.load(std::memory_order_acquire), std::memory_order_release); }

    // Either side; only a hint while the other side runs.
    bool empty() const noexcept
    {
        return readIndex.load(std::memory_order_acquire) == writeIndex.load(std::memory_order_acquire);
    }

    static constexpr uint32_t capacity() noexcept { return N - 1; }

private:
    T slots[N] = {};
    alignas(64) std::atomic<uint32_t> writeIndex{0};
    alignas(64) std::atomic<uint32_t> readIndex{0};
};
