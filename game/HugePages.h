#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace vel::game
{

// Memory for the few arrays that grow to hundreds of megabytes on big maps
// (the objects' records, a save's copy of them). Where the kernel gives
// 2 MB pages only on request, it is asked for them: the first touch of
// such an array then faults 512 times less often, and reaching across it
// at random misses the address cache far less. Small arrays come from the
// ordinary heap.
void* AllocateHugePages(std::size_t bytes);
void FreeHugePages(void* memory, std::size_t bytes);

// Arrays smaller than this are not worth a mapping of their own.
inline constexpr std::size_t HugePagesFrom = std::size_t{4} << 20;

template <class T>
struct HugePageAllocator
{
    using value_type = T;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        if (n * sizeof(T) < HugePagesFrom)
            return std::allocator<T>{}.allocate(n);
        return static_cast<T*>(AllocateHugePages(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < HugePagesFrom)
            std::allocator<T>{}.deallocate(p, n);
        else
            FreeHugePages(p, n * sizeof(T));
    }
    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using HugeVector = std::vector<T, HugePageAllocator<T>>;

} // namespace vel::game
