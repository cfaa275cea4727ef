#pragma once
#include <atomic>

// A value shared between the audio thread and the user-interface thread, read and written
// whole with relaxed order: each side sees the other's writes without tearing, and the
// code still reads like a plain member. Compound updates are not atomic; only one side
// writes such a value at a time.
template <class T>
class Relaxed {
public:
    constexpr Relaxed(T v = T{}) noexcept : value(v) {}
    Relaxed(const Relaxed&) = delete;
    Relaxed& operator=(const Relaxed&) = delete;

    operator T() const noexcept { return value.load(std::memory_order_relaxed); }
    Relaxed& operator=(T v) noexcept
    {
        value.store(v, std::memory_order_relaxed);
        return *this;
    }
    // The std::atomic forms, for callers that spell the order out.
    T load(std::memory_order order = std::memory_order_relaxed) const noexcept { return value.load(order); }
    void store(T v, std::memory_order order = std::memory_order_relaxed) noexcept { value.store(v, order); }
    T exchange(T v, std::memory_order order = std::memory_order_relaxed) noexcept { return value.exchange(v, order); }
    Relaxed& operator+=(T d) noexcept { return *this = load() + d; }
    Relaxed& operator-=(T d) noexcept { return *this = load() - d; }

private:
    std::atomic<T> value;
};
