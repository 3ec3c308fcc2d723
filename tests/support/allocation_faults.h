// Allocations that fail on purpose, as when memory runs out. A test program that links
// zephrane_allocation_faults has its global operator new and delete replaced by these, which
// allocate with malloc and throw std::bad_alloc where a test asks for a failure. Only the
// thread that asks is affected; every other thread allocates as usual.
#pragma once

#include <cstddef>

// The next allocation of exactly `bytes` bytes fails, once: a window (sizeof(TForm2)), a canvas's
// pixels, a colour cache.
void FailNextAllocationOf(std::size_t bytes);
// The n-th allocation from now (1 the next one) fails, once; the others succeed. Allocations
// made by Qt's own code (its libraries and plugins) are not counted: Qt does not survive one failing halfway through its
// work, which is why the program makes sure of the memory before it has Qt build a window.
void FailNthAllocation(int n);
// Every allocation fails from now until StopFailingAllocations (or the scope of a
// TAllocationsFail ends).
void FailEveryAllocation();
void StopFailingAllocations();
// Failures made so far by this seam.
int AllocationsFailed();

class TAllocationsFail {
public:
    TAllocationsFail() { FailEveryAllocation(); }
    ~TAllocationsFail() { StopFailingAllocations(); }
    TAllocationsFail(const TAllocationsFail&) = delete;
    TAllocationsFail& operator=(const TAllocationsFail&) = delete;
};
