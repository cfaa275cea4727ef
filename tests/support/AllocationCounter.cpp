/*
 * Counts heap allocations per thread by replacing every form of operator new and delete and, where
 * no sanitizer is active, malloc, calloc and realloc. Each allocator calls noteAllocation, which
 * adds to the thread's running total only while at least one counter is alive. A counter records
 * that total when made, and count() returns how far it has grown since.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Sanitizers interpose malloc themselves, so the C allocator is wrapped only without them.
#define BRAKMOR_WRAP_MALLOC 1
#else
#define BRAKMOR_WRAP_MALLOC 0
#endif

namespace {
thread_local int armed = 0;
thread_local int64_t allocations = 0;

inline void noteAllocation()
{
    if (armed)
        ++allocations;
}

void* allocate(std::size_t size)
{
    // When malloc is wrapped, std::malloc already counts, so counting here too would count each
    // new twice.
    if (!BRAKMOR_WRAP_MALLOC)
        noteAllocation();
    // A zero-byte request asks for one byte, so new still returns a distinct non-null pointer.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align)
{
    noteAllocation();
    std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment: size 10 with alignment 16
    // becomes 16, and size 0 falls back to 16.
    std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a))
        return p;
    throw std::bad_alloc();
}
} // namespace

AllocationCounter::AllocationCounter() : start(allocations)
{
    // A depth, not a flag, so an inner counter's end leaves an outer one still counting.
    ++armed;
}

AllocationCounter::~AllocationCounter()
{
    --armed;
}

int64_t AllocationCounter::count() const
{
    return allocations - start;
}

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align)
{
    return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    return allocateAligned(size, align);
}
// Every allocator above gets its memory from malloc or aligned_alloc, so every delete form can
// pass the pointer to free.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

#if BRAKMOR_WRAP_MALLOC
// The C allocator too, so that code calling malloc directly is caught as well.
extern "C" {
// glibc's underlying entry points; calling them rather than malloc keeps the wrappers from
// recursing into themselves.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size)
{
    noteAllocation();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc(p, size);
}
}
#endif
