#include "platform/ObjectPool.h"

#include <cstdint>
#include <new>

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

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr;  // unused tail of the newest slab
    char* end = nullptr;
};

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
    if (c.next == nullptr || c.next + rounded > c.end) {
        // The slab's memory belongs to the process from here on. Cache-line
        // aligned, so a block whose size is a multiple of a line starts one.
        c.next = static_cast<char*>(::operator new(kSlab, std::align_val_t(kLine)));
        c.end = c.next + kSlab;
    }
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
