// The app-wide publish/subscribe channel: each message type has an ordered list
// of handlers, called synchronously when a message of that type is dispatched.
// Main thread only.
#pragma once

#include <any>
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
    std::map<LocalMessageType, std::vector<HandleEvent>> m_handles;
};
