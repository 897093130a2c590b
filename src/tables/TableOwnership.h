// A count of the times a table text or a record's file reference came to own
// memory, anywhere in the process. A model's store of rows compares it with
// the count taken before its read: unchanged, none of its rows can own
// anything, and freeing them need not visit each one.
#pragma once

#include <atomic>
#include <cstdint>

class TableOwnership {
public:
    static void Note() noexcept { s_taken.fetch_add(1, std::memory_order_relaxed); }
    static std::uint64_t Now() noexcept { return s_taken.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<std::uint64_t> s_taken{0};
};
