// The app-wide publish/subscribe channel: each message type has an ordered list
// of handlers, called synchronously when a message of that type is dispatched.
// Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <unordered_map>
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
    // O(N log N), not O(N^2). During a dispatch of the type, removal erases
    // at once, which keeps the walk's documented skipping.
    struct Entry {
        std::uint64_t seq;
        HandleEvent handle;
        bool removed = false;
    };
    struct List {
        std::vector<Entry> entries;
        std::unordered_multimap<std::size_t, std::uint64_t> index;  // hash -> seq
        std::uint64_t nextSeq = 0;
        // Where each seq sits in `entries`: pos[seq - baseSeq], -1 once gone.
        std::uint64_t baseSeq = 0;
        std::vector<std::int64_t> pos;
        std::size_t holes = 0;
        int dispatching = 0;
        void Compact();
        void Reindex(std::size_t from);
    };
    std::map<LocalMessageType, List> m_handles;
};
