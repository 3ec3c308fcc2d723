// Memory set aside while memory is plentiful, for the day an allocation fails: given back
// first, it leaves room for the error box and what showing it needs. No Qt in here.
#pragma once

#include <cstddef>

// The bytes set aside: room for an error box, its window and the window system's copy of it.
inline constexpr std::size_t kMemoryReserveBytes = std::size_t{4} << 20;

// Sets the reserve aside when it is not held; when memory is short it quietly stays given
// back, to be taken at a later call. Never throws.
void TakeMemoryReserve() noexcept;
// Gives the reserve back to the system (its address space and its pages). Never throws.
void ReleaseMemoryReserve() noexcept;
bool MemoryReserveHeld() noexcept;

// Raises std::bad_alloc unless the reserve is held (taking it again first when it is not) and
// a block of this many bytes can be had besides. For work that does not survive an allocation
// failing halfway, such as Qt building a window: it fails here, before anything is half made,
// and never takes the room the next error box needs.
void RequireFreeMemory(std::size_t bytes);
