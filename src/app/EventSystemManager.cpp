#include "app/EventSystemManager.h"

#include <algorithm>
#include <stdexcept>

void EventSystemManager::Index::Insert(std::uint32_t hash, std::uint32_t at) {
    // At most half full, so probe runs stay short.
    if ((used + 1) * 2 > cells.size()) {
        std::vector<Cell> old(std::max<std::size_t>(16, cells.size() * 2), Cell{0, kFree});
        old.swap(cells);
        used = 0;
        for (const Cell& c : old)
            if (c.at != kFree) Insert(c.hash, c.at);
    }
    std::size_t mask = cells.size() - 1;
    std::size_t i = Home(hash);
    while (cells[i].at != kFree) i = (i + 1) & mask;
    cells[i] = {hash, at};
    ++used;
}

template <class Accept>
EventSystemManager::Index::Cell* EventSystemManager::Index::FindFirst(std::uint32_t hash, Accept accept) {
    if (cells.empty()) return nullptr;
    std::size_t mask = cells.size() - 1;
    Cell* best = nullptr;
    for (std::size_t i = Home(hash); cells[i].at != kFree; i = (i + 1) & mask) {
        Cell& c = cells[i];
        if (c.hash != hash || (best && best->at < c.at)) continue;
        if (accept(c.at)) best = &c;
    }
    return best;
}

void EventSystemManager::Index::Erase(Cell* cell) {
    // Backward-shift deletion: later cells of the run move up so that no
    // lookup stops early at the gap, and no tombstones pile up.
    std::size_t mask = cells.size() - 1;
    std::size_t gap = static_cast<std::size_t>(cell - cells.data());
    for (std::size_t i = (gap + 1) & mask; cells[i].at != kFree; i = (i + 1) & mask) {
        std::size_t home = Home(cells[i].hash);
        // Movable into the gap when its home is not inside (gap, i].
        if (((i - home) & mask) >= ((i - gap) & mask)) {
            cells[gap] = cells[i];
            gap = i;
        }
    }
    cells[gap].at = kFree;
    --used;
}

void EventSystemManager::List::Compact() {
    if (holes == 0) return;
    std::erase_if(entries, [](const Entry& e) { return e.removed; });
    holes = 0;
    front = 0;
    DropIndex();
}

void EventSystemManager::List::BuildIndex() {
    for (std::size_t i = front; i < entries.size(); ++i)
        if (!entries[i].removed)
            index.Insert(static_cast<std::uint32_t>(entries[i].handle.Hash()), static_cast<std::uint32_t>(i));
    indexed = true;
}

void EventSystemManager::List::DropIndex() {
    if (!indexed) return;
    index = Index();
    indexed = false;
}

void EventSystemManager::RegisterEvent(LocalMessageType type, HandleEvent handle) {
    List& list = m_handles[type];
    if (list.entries.size() >= Index::kFree)
        throw std::length_error("EventSystemManager: too many handlers for one message");
    auto at = static_cast<std::uint32_t>(list.entries.size());
    if (list.indexed) list.index.Insert(static_cast<std::uint32_t>(handle.Hash()), at);
    list.entries.push_back({std::move(handle)});
}

void EventSystemManager::UnRegisterEvent(LocalMessageType type, const HandleEvent& handle) {
    auto it = m_handles.find(type);
    if (it == m_handles.end()) return;
    List& list = it->second;
    auto& entries = list.entries;
    while (list.front < entries.size() && entries[list.front].removed) ++list.front;
    if (list.front == entries.size()) return;

    // The first (oldest) equal handler.
    std::size_t at = list.front;
    Index::Cell* cell = nullptr;
    const bool atFront = entries[at].handle == handle;
    if (!atFront || list.indexed) {
        if (!list.indexed) list.BuildIndex();
        cell = list.index.FindFirst(static_cast<std::uint32_t>(handle.Hash()), [&](std::uint32_t place) {
            const Entry& e = entries[place];
            return !e.removed && e.handle == handle;
        });
        if (!cell) return;
        at = cell->at;
        list.index.Erase(cell);
    }

    if (list.dispatching > 0) {
        // Places behind it shift down, so the index no longer holds.
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
        list.DropIndex();
    } else {
        entries[at].removed = true;
        entries[at].handle = HandleEvent();
        // Squeezed once half are holes, so a type that is never dispatched
        // does not grow with every register and removal.
        if (++list.holes * 2 > entries.size()) list.Compact();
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
