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
    // leaves a hole (squeezed out before the next dispatch), so registering
    // and removing N handlers costs O(N), not O(N^2). During a dispatch of the
    // type, removal erases at once, which keeps the walk's documented skipping.
    struct Entry {
        HandleEvent handle;
        bool removed = false;
    };
    // Handler hash -> place in `entries`, open addressing in one flat array of
    // 8-byte cells (no node per handler, so a big list stays as cheap per
    // handler as a small one). Equal hashes may repeat: a handler can be
    // registered twice.
    struct Index {
        struct Cell {
            std::uint32_t hash;  // the low half of the handler's hash
            std::uint32_t at;    // kFree when the cell is empty
        };
        static constexpr std::uint32_t kFree = ~std::uint32_t(0);
        std::vector<Cell> cells;
        std::size_t used = 0;
        void Insert(std::uint32_t hash, std::uint32_t at);
        // The cell of the smallest place with `hash` that `accept(at)` takes,
        // or null.
        template <class Accept>
        Cell* FindFirst(std::uint32_t hash, Accept accept);
        void Erase(Cell* cell);
        // Runs of eight neighbouring hashes (handlers of objects made one
        // after another) share a cache line; the runs are spread at random,
        // so probe runs stay short.
        std::size_t Home(std::uint32_t hash) const {
            std::uint64_t run = ((hash >> 3) * 0x9e3779b97f4a7c15ull) >> 29;
            return static_cast<std::size_t>(run << 3 | (hash & 7)) & (cells.size() - 1);
        }
    };
    struct List {
        std::vector<Entry> entries;
        // No live entry sits before `front`. Handlers usually go in the order
        // they came (a level's objects are destroyed as they were made), and
        // the first live entry is the oldest of all, so such a removal needs
        // no index.
        std::size_t front = 0;
        std::size_t holes = 0;
        // Built on the first removal that is not at the front, and dropped
        // whenever places shift; rebuilding is paid for by the registrations
        // since the last drop.
        Index index;
        bool indexed = false;
        int dispatching = 0;
        void Compact();
        void BuildIndex();
        void DropIndex();
    };
    std::map<LocalMessageType, List> m_handles;
};
