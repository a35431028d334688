#include "game/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace vel::game
{

namespace
{

constexpr std::size_t HugePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t bytes)
{
    return (bytes + HugePage - 1) / HugePage * HugePage;
}

} // namespace

void* AllocateHugePages(std::size_t bytes)
{
    // Mapped a page longer than needed, then trimmed to start on a 2 MB
    // boundary: only whole aligned 2 MB spans can be huge pages.
    const std::size_t size = Rounded(bytes);
    void* mapped = ::mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    const std::uintptr_t end = start + size + HugePage;
    if (end > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    // Only advice: where the kernel declines, the pages are ordinary ones.
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeHugePages(void* memory, std::size_t bytes)
{
    ::munmap(memory, Rounded(bytes));
}

} // namespace vel::game
