// Replaces the global operator new and delete of the test program that links it. Every form
// allocates through malloc and frees through free, so memory from either side of the
// replacement is freed consistently, also under AddressSanitizer.
#include "tests/support/allocation_faults.h"

#include <link.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The arming thread's id is kept as a plain value: reading it must not allocate.
std::atomic<pthread_t> armedThread{};
std::atomic<std::size_t> failingSize{0};
std::atomic<bool> failingAll{false};
std::atomic<int> allocationsBeforeFailure{0};  // 0: no n-th allocation is to fail
std::atomic<int> failures{0};

// Where Qt's libraries and plugins lie, found when a failure is armed (looking them up
// afterwards allocates nothing): their loadable segments.
struct TRange {
    std::uintptr_t from, to;
};
std::array<TRange, 256> qtRanges;
std::atomic<int> qtRangeCount{0};

int NoteQtSegments(dl_phdr_info* info, std::size_t, void*)
{
    const char* name = info->dlpi_name;
    if (name == nullptr ||
        (std::strstr(name, "libQt6") == nullptr && std::strstr(name, "/qt6/plugins/") == nullptr))
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const int count = qtRangeCount.load();
        if (segment.p_type != PT_LOAD || count == static_cast<int>(qtRanges.size()))
            continue;
        const std::uintptr_t from = info->dlpi_addr + segment.p_vaddr;
        qtRanges[static_cast<std::size_t>(count)] = {from, from + segment.p_memsz};
        qtRangeCount = count + 1;
    }
    return 0;
}

// Again at every arming: Qt loads plugins as it needs them.
void FindQt()
{
    qtRangeCount = 0;
    dl_iterate_phdr(NoteQtSegments, nullptr);
}

bool CalledFromQt(const void* caller)
{
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    const int count = qtRangeCount.load();
    for (int i = 0; i < count; ++i)
        if (address >= qtRanges[static_cast<std::size_t>(i)].from &&
            address < qtRanges[static_cast<std::size_t>(i)].to)
            return true;
    return false;
}

bool OnArmedThread() { return pthread_equal(armedThread.load(), pthread_self()) != 0; }

bool ShouldFail(std::size_t bytes, const void* caller)
{
    if (!OnArmedThread())
        return false;
    if (failingAll.load()) {
        ++failures;
        return true;
    }
    if (allocationsBeforeFailure.load() > 0 && !CalledFromQt(caller) &&
        --allocationsBeforeFailure == 0) {
        ++failures;
        return true;
    }
    std::size_t expected = bytes;
    if (bytes != 0 && failingSize.compare_exchange_strong(expected, 0)) {
        ++failures;
        return true;
    }
    return false;
}

void* Allocate(std::size_t bytes, const void* caller)
{
    if (ShouldFail(bytes, caller))
        throw std::bad_alloc();
    for (;;) {
        if (void* block = std::malloc(bytes == 0 ? 1 : bytes))
            return block;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* AllocateOrNull(std::size_t bytes, const void* caller) noexcept
{
    try {
        return Allocate(bytes, caller);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void FailNextAllocationOf(std::size_t bytes)
{
    armedThread = pthread_self();
    failingSize = bytes;
}

void FailNthAllocation(int n)
{
    FindQt();
    armedThread = pthread_self();
    allocationsBeforeFailure = n;
}

void FailEveryAllocation()
{
    armedThread = pthread_self();
    failingAll = true;
}

void StopFailingAllocations()
{
    failingAll = false;
    failingSize = 0;
    allocationsBeforeFailure = 0;
}

int AllocationsFailed() { return failures.load(); }

// Not inlined into one another, so that the return address is the caller's.
#define CALLER __builtin_return_address(0)
void* operator new(std::size_t bytes) { return Allocate(bytes, CALLER); }
void* operator new[](std::size_t bytes) { return Allocate(bytes, CALLER); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(bytes, CALLER);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(bytes, CALLER);
}
#undef CALLER
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
