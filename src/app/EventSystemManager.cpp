#include "app/EventSystemManager.h"

#include <algorithm>

void EventSystemManager::Index::Insert(std::uint64_t hash, std::uint64_t seq) {
    // At most half full, so probe runs stay short.
    if ((used + 1) * 2 > cells.size()) {
        std::vector<Cell> old(std::max<std::size_t>(16, cells.size() * 2), Cell{0, kFree});
        old.swap(cells);
        used = 0;
        for (const Cell& c : old)
            if (c.seq != kFree) Insert(c.hash, c.seq);
    }
    std::size_t mask = cells.size() - 1;
    std::size_t i = Home(hash);
    while (cells[i].seq != kFree) i = (i + 1) & mask;
    cells[i] = {hash, seq};
    ++used;
}

template <class Accept>
EventSystemManager::Index::Cell* EventSystemManager::Index::FindOldest(std::uint64_t hash, Accept accept) {
    if (cells.empty()) return nullptr;
    std::size_t mask = cells.size() - 1;
    Cell* best = nullptr;
    for (std::size_t i = Home(hash); cells[i].seq != kFree; i = (i + 1) & mask) {
        Cell& c = cells[i];
        if (c.hash != hash || (best && best->seq < c.seq)) continue;
        if (accept(c.seq)) best = &c;
    }
    return best;
}

void EventSystemManager::Index::Erase(Cell* cell) {
    // Backward-shift deletion: later cells of the run move up so that no
    // lookup stops early at the gap, and no tombstones pile up.
    std::size_t mask = cells.size() - 1;
    std::size_t gap = static_cast<std::size_t>(cell - cells.data());
    for (std::size_t i = (gap + 1) & mask; cells[i].seq != kFree; i = (i + 1) & mask) {
        std::size_t home = Home(cells[i].hash);
        // Movable into the gap when its home is not inside (gap, i].
        if (((i - home) & mask) >= ((i - gap) & mask)) {
            cells[gap] = cells[i];
            gap = i;
        }
    }
    cells[gap].seq = kFree;
    --used;
}

void EventSystemManager::List::Compact() {
    if (holes == 0) return;
    std::erase_if(entries, [](const Entry& e) { return e.removed; });
    holes = 0;
    baseSeq = entries.empty() ? nextSeq : entries.front().seq;
    pos.assign(nextSeq - baseSeq, -1);
    Reindex(0);
}

void EventSystemManager::List::Reindex(std::size_t from) {
    for (std::size_t i = from; i < entries.size(); ++i) pos[entries[i].seq - baseSeq] = static_cast<std::int32_t>(i);
}

void EventSystemManager::RegisterEvent(LocalMessageType type, HandleEvent handle) {
    List& list = m_handles[type];
    std::uint64_t seq = list.nextSeq++;
    list.index.Insert(handle.Hash(), seq);
    list.pos.push_back(static_cast<std::int32_t>(list.entries.size()));
    list.entries.push_back({seq, 0, std::move(handle)});
}

void EventSystemManager::UnRegisterEvent(LocalMessageType type, const HandleEvent& handle) {
    auto it = m_handles.find(type);
    if (it == m_handles.end()) return;
    List& list = it->second;
    // The first (oldest) equal handler among those with its hash.
    std::int32_t bestAt = -1;
    Index::Cell* best = list.index.FindOldest(handle.Hash(), [&](std::uint64_t seq) {
        std::int32_t at = list.pos[seq - list.baseSeq];
        if (at < 0) return false;
        const Entry& e = list.entries[static_cast<std::size_t>(at)];
        if (e.removed || !(e.handle == handle)) return false;
        bestAt = at;
        return true;
    });
    if (!best) return;
    list.pos[best->seq - list.baseSeq] = -1;
    list.index.Erase(best);
    auto at = list.entries.begin() + bestAt;
    if (list.dispatching > 0) {
        list.entries.erase(at);
        list.Reindex(static_cast<std::size_t>(bestAt));
    } else {
        at->removed = true;
        at->handle = HandleEvent();
        // Squeezed once half are holes, so a type that is never dispatched
        // does not grow with every register and removal.
        if (++list.holes * 2 > list.entries.size()) list.Compact();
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
