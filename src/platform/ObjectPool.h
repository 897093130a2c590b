// Memory for scene objects, their components and their lists: blocks of a
// few fixed sizes cut from large slabs and handed back to a free list of
// their size. Leaving a level frees hundreds of thousands of objects; here
// each costs a push onto a list instead of the general allocator's merging
// of neighbouring blocks, which reaches into cold memory and grows faster
// than the object count. Slabs stay with the process for the next level.
// Used on the world's thread only, like the objects themselves.
#pragma once

#include <cstddef>
#include <new>

namespace ObjectPool {
void* Allocate(std::size_t bytes);
void Free(void* block, std::size_t bytes) noexcept;
// Pooled blocks handed out so far (a benchmark adds them to its heap count,
// since they do not pass through the global operator new).
long long Allocations();
}  // namespace ObjectPool

// For the small lists an object owns (its children, its components): freed
// with the object when a level is left, they go back to the pool's list too
// instead of the general allocator's merging with cold neighbours.
template <class T>
struct PoolAllocator {
    using value_type = T;
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the pool's blocks are 16-byte aligned");

    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(ObjectPool::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { ObjectPool::Free(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};
