// The app-wide publish/subscribe channel: each message type has an ordered list
// of handlers, called synchronously when a message of that type is dispatched.
// Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <vector>

#include "app/HandleEvent.h"
#include "app/LocalMessageType.h"
#include "platform/Singleton.h"

class EventSystemManager : public Singleton<EventSystemManager> {
public:
    EventSystemManager() = default;
    EventSystemManager(const EventSystemManager&) = delete;
    EventSystemManager& operator=(const EventSystemManager&) = delete;

    // Appends the handler; registering it twice makes it run twice.
    void RegisterEvent(LocalMessageType type, HandleEvent handle);
    // Removes the first handler equal to `handle`, if any. A type's list stays
    // once made, even when it becomes empty.
    void UnRegisterEvent(LocalMessageType type, const HandleEvent& handle);
    // Calls the type's handlers in list order. The list is walked by index and
    // its length read before every step: a handler added during the dispatch
    // runs in it, and removing an earlier entry skips the one behind it. A
    // failure in a handler ends the dispatch and passes to the caller.
    void DispatchEvent(LocalMessageType type, const std::any& eventObject = {});

    // How many handlers the type has now (0 when it has no list).
    std::size_t HandlerCount(LocalMessageType type) const;
    bool HasList(LocalMessageType type) const { return m_handles.count(type) > 0; }

    // Forgets every subscription. Tests only: the bus lives for the process.
    void ResetForTesting() { m_handles.clear(); }

private:
    // A type's handlers in registration order. Removal outside a dispatch
    // leaves a hole (squeezed out before the next dispatch) and finds the
    // handler through `index`, so registering and removing N handlers costs
    // O(N), not O(N^2). During a dispatch of the type, removal erases at
    // once, which keeps the walk's documented skipping.
    struct Entry {
        // 48 bytes: a big list is walked from memory, not from the cache.
        std::uint64_t seq : 63;
        std::uint64_t removed : 1;
        HandleEvent handle;
    };
    // Handler hash -> seq, open addressing in one flat array (no node per
    // handler, so a big list stays as cheap per handler as a small one).
    // Equal hashes may repeat: a handler can be registered twice.
    struct Index {
        struct Cell {
            std::uint64_t hash;
            std::uint64_t seq;  // kFree when the cell is empty
        };
        static constexpr std::uint64_t kFree = ~std::uint64_t(0);
        std::vector<Cell> cells;
        std::size_t used = 0;
        void Insert(std::uint64_t hash, std::uint64_t seq);
        // The cell of the oldest seq with `hash` that `accept(seq)` takes,
        // or null.
        template <class Accept>
        Cell* FindOldest(std::uint64_t hash, Accept accept);
        void Erase(Cell* cell);
        // Runs of four neighbouring hashes (handlers of objects made one
        // after another) share a cache line; the runs are spread at random,
        // so probe runs stay short.
        std::size_t Home(std::uint64_t hash) const {
            std::uint64_t run = ((hash >> 2) * 0x9e3779b97f4a7c15ull) >> 29;
            return static_cast<std::size_t>(run << 2 | (hash & 3)) & (cells.size() - 1);
        }
    };
    struct List {
        std::vector<Entry> entries;
        Index index;
        std::uint64_t nextSeq = 0;
        // Where each seq sits in `entries`: pos[seq - baseSeq], -1 once gone.
        std::uint64_t baseSeq = 0;
        std::vector<std::int32_t> pos;
        std::size_t holes = 0;
        int dispatching = 0;
        void Compact();
        void Reindex(std::size_t from);
    };
    std::map<LocalMessageType, List> m_handles;
};
