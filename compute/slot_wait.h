// Waiting for a pool slot to change, with a time limit, on the slot itself (a Linux futex):
// the render pass waits for a worker's count at most a little while before it lets events run.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

// Returns when the slot no longer holds `value` (perhaps spuriously), or after `timeout`.
inline void WaitForChange(std::atomic<uint32_t>& slot, uint32_t value,
                          std::chrono::microseconds timeout)
{
    const timespec limit{static_cast<time_t>(timeout.count() / 1000000),
                         static_cast<long>(timeout.count() % 1000000 * 1000)};
    if (slot.load(std::memory_order_acquire) == value)
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&slot), FUTEX_WAIT_PRIVATE, value, &limit,
                nullptr, 0);
}

// Wakes every thread in WaitForChange on this slot.
inline void WakeWaiters(std::atomic<uint32_t>& slot)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&slot), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
            nullptr, 0);
}
