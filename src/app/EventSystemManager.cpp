#include "app/EventSystemManager.h"

#include <algorithm>

void EventSystemManager::RegisterEvent(LocalMessageType type, HandleEvent handle) {
    m_handles[type].push_back(std::move(handle));
}

void EventSystemManager::UnRegisterEvent(LocalMessageType type, const HandleEvent& handle) {
    auto it = m_handles.find(type);
    if (it == m_handles.end()) return;
    auto& list = it->second;
    auto found = std::find(list.begin(), list.end(), handle);
    if (found != list.end()) list.erase(found);
}

void EventSystemManager::DispatchEvent(LocalMessageType type, const std::any& eventObject) {
    auto it = m_handles.find(type);
    if (it == m_handles.end()) return;
    // Map nodes stay put while handlers register, so the reference holds; the
    // entry is copied because the list itself may grow under the call.
    const std::vector<HandleEvent>& list = it->second;
    for (std::size_t index = 0; index < list.size(); ++index) {
        HandleEvent handle = list[index];
        if (handle) handle(type, eventObject);
    }
}

std::size_t EventSystemManager::HandlerCount(LocalMessageType type) const {
    auto it = m_handles.find(type);
    return it == m_handles.end() ? 0 : it->second.size();
}
