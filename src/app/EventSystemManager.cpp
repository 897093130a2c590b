#include "app/EventSystemManager.h"

#include <algorithm>

void EventSystemManager::List::Compact() {
    if (holes == 0) return;
    std::erase_if(entries, [](const Entry& e) { return e.removed; });
    holes = 0;
    baseSeq = entries.empty() ? nextSeq : entries.front().seq;
    pos.assign(nextSeq - baseSeq, -1);
    Reindex(0);
}

void EventSystemManager::List::Reindex(std::size_t from) {
    for (std::size_t i = from; i < entries.size(); ++i) pos[entries[i].seq - baseSeq] = static_cast<std::int64_t>(i);
}

void EventSystemManager::RegisterEvent(LocalMessageType type, HandleEvent handle) {
    List& list = m_handles[type];
    std::uint64_t seq = list.nextSeq++;
    list.index.emplace(handle.Hash(), seq);
    list.pos.push_back(static_cast<std::int64_t>(list.entries.size()));
    list.entries.push_back({seq, std::move(handle)});
}

void EventSystemManager::UnRegisterEvent(LocalMessageType type, const HandleEvent& handle) {
    auto it = m_handles.find(type);
    if (it == m_handles.end()) return;
    List& list = it->second;
    // The first (oldest) equal handler among those with its hash.
    auto [from, to] = list.index.equal_range(handle.Hash());
    auto best = list.index.end();
    std::int64_t bestAt = -1;
    for (auto i = from; i != to; ++i) {
        if (best != list.index.end() && best->second < i->second) continue;
        std::int64_t at = list.pos[i->second - list.baseSeq];
        if (at < 0) continue;
        const Entry& e = list.entries[static_cast<std::size_t>(at)];
        if (e.removed || !(e.handle == handle)) continue;
        best = i;
        bestAt = at;
    }
    if (best == list.index.end()) return;
    list.pos[best->second - list.baseSeq] = -1;
    list.index.erase(best);
    auto at = list.entries.begin() + bestAt;
    if (list.dispatching > 0) {
        list.entries.erase(at);
        list.Reindex(static_cast<std::size_t>(bestAt));
    } else {
        at->removed = true;
        at->handle = HandleEvent();
        ++list.holes;
    }
}

void EventSystemManager::DispatchEvent(LocalMessageType type, const std::any& eventObject) {
    auto it = m_handles.find(type);
    if (it == m_handles.end()) return;
    // Map nodes stay put while handlers register, so the reference holds; the
    // entry is copied because the list itself may grow under the call.
    List& list = it->second;
    list.Compact();
    struct Depth {
        int& n;
        explicit Depth(int& d) : n(d) { ++n; }
        ~Depth() { --n; }
    } depth(list.dispatching);
    const std::vector<Entry>& entries = list.entries;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        HandleEvent handle = entries[index].handle;
        if (handle) handle(type, eventObject);
    }
}

std::size_t EventSystemManager::HandlerCount(LocalMessageType type) const {
    auto it = m_handles.find(type);
    return it == m_handles.end() ? 0 : it->second.entries.size() - it->second.holes;
}
