#pragma once
#include <cstdint>

// Counts the heap allocations made on the calling thread while a counter is alive.
// operator new (every form) is replaced in each test program; malloc, calloc and realloc
// too where no sanitizer owns them.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    int64_t count() const;

private:
    int64_t start;
};

// Fails the test when the statement allocates on this thread.
#define EXPECT_NO_ALLOCATION(statement)                                  \
    do {                                                                 \
        int64_t brakmorAllocations = 0;                                  \
        {                                                                \
            AllocationCounter brakmorCounter;                            \
            statement;                                                   \
            brakmorAllocations = brakmorCounter.count();                 \
        }                                                                \
        EXPECT_EQ(brakmorAllocations, 0) << "allocated in: " #statement; \
    } while (0)
