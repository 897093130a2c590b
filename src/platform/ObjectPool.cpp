#include "platform/ObjectPool.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Address-sanitised builds keep the general allocator, so that a use after
// free of an object is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define HB_OBJECT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HB_OBJECT_POOL 0
#endif
#endif
#ifndef HB_OBJECT_POOL
#define HB_OBJECT_POOL 1
#endif

namespace {
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;  // larger objects go to operator new
constexpr std::size_t kSlab = 256 * 1024;
constexpr std::size_t kLine = 64;
// A size class holding this much takes slabs of one huge page each: a big
// level's objects spread over tens of thousands of small pages, and walking
// them all (leaving the level) then misses the TLB at every page.
constexpr std::size_t kHugeFrom = 8u << 20;
constexpr std::size_t kHugePage = 2u << 20;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr;  // unused tail of the newest slab
    char* end = nullptr;
    std::size_t slabs = 0;  // bytes
};

// The slab's memory belongs to the process from here on. Cache-line aligned
// at least, so a block whose size is a multiple of a line starts one.
char* NewSlab(SizeClass& c) {
    std::size_t size = kSlab;
    char* slab;
    if (c.slabs >= kHugeFrom) {
        size = kHugePage;
        slab = static_cast<char*>(::operator new(size, std::align_val_t(kHugePage)));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise(slab, size, MADV_HUGEPAGE);  // a hint: refused, small pages stay
#endif
    } else {
        slab = static_cast<char*>(::operator new(size, std::align_val_t(kLine)));
    }
    c.slabs += size;
    c.end = slab + size;
    return slab;
}

struct Pool {
    SizeClass classes[kLargest / kGrain + 1];
    long long handedOut = 0;
};

// Never destroyed: objects may be freed during static destruction.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}
}  // namespace

void* ObjectPool::Allocate(std::size_t bytes) {
    if (!HB_OBJECT_POOL || bytes > kLargest) return ::operator new(bytes);
    Pool& pool = ThePool();
    ++pool.handedOut;
    std::size_t rounded = (bytes + kGrain - 1) / kGrain * kGrain;
    SizeClass& c = pool.classes[rounded / kGrain];
    if (FreeBlock* b = c.free) {
        c.free = b->next;
        return b;
    }
    if (c.next == nullptr || c.next + rounded > c.end) c.next = NewSlab(c);
    void* block = c.next;
    c.next += rounded;
    return block;
}

void ObjectPool::Free(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (!HB_OBJECT_POOL || bytes > kLargest) return ::operator delete(block);
    SizeClass& c = ThePool().classes[(bytes + kGrain - 1) / kGrain];
    auto* b = static_cast<FreeBlock*>(block);
    b->next = c.free;
    c.free = b;
}

long long ObjectPool::Allocations() { return ThePool().handedOut; }
