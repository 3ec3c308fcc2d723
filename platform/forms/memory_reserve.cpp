// The reserve is mapped, not taken from the heap: unmapping it returns its address space and
// its pages to the system at once, whatever state the heap is in, so that an address-space
// limit and a memory limit alike leave room for the box.
#include "platform/forms/memory_reserve.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include <unistd.h>

namespace {

void* reserve = nullptr;  // user-interface thread only

}  // namespace

void TakeMemoryReserve() noexcept
{
    if (reserve != nullptr)
        return;
    void* block = mmap(nullptr, kMemoryReserveBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return;
    // Touched, so that the pages are really the program's: a memory limit counts them.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto* bytes = static_cast<volatile unsigned char*>(block);
    for (std::size_t offset = 0; offset < kMemoryReserveBytes; offset += page)
        bytes[offset] = 1;
    reserve = block;
}

void ReleaseMemoryReserve() noexcept
{
    if (reserve == nullptr)
        return;
    munmap(reserve, kMemoryReserveBytes);
    reserve = nullptr;
}

bool MemoryReserveHeld() noexcept { return reserve != nullptr; }

void RequireFreeMemory(std::size_t bytes)
{
    TakeMemoryReserve();
    if (!MemoryReserveHeld())
        throw std::bad_alloc();
    void* probe = std::malloc(bytes);
    if (probe == nullptr)
        throw std::bad_alloc();
    std::free(probe);
}
