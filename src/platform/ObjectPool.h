// Memory for scene objects and components: blocks of a few fixed sizes cut
// from large slabs and handed back to a free list of their size. Leaving a
// level frees hundreds of thousands of objects; here each costs a push onto
// a list instead of the general allocator's merging of neighbouring blocks,
// which reaches into cold memory and grows faster than the object count.
// Slabs stay with the process for the next level. Used on the world's
// thread only, like the objects themselves.
#pragma once

#include <cstddef>

namespace ObjectPool {
void* Allocate(std::size_t bytes);
void Free(void* block, std::size_t bytes) noexcept;
// Pooled blocks handed out so far (a benchmark adds them to its heap count,
// since they do not pass through the global operator new).
long long Allocations();
}  // namespace ObjectPool
