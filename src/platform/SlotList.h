// A list in insertion order whose entries are taken out in O(1): each entry
// knows its place (`slot`), a taken one leaves a hole, and Compact squeezes
// the holes out in one pass, renumbering the places. Readers skip holes.
#pragma once

#include <cstddef>
#include <vector>

template <class T>
struct SlotList {
    std::vector<T*> items;
    std::size_t holes = 0;

    void Add(T* item, int& slot) {
        slot = static_cast<int>(items.size());
        items.push_back(item);
    }
    void Remove(int& slot) {
        if (slot < 0) return;
        items[static_cast<std::size_t>(slot)] = nullptr;
        slot = -1;
        ++holes;
    }
    // `slotOf(item)` names the item's place field.
    template <class SlotOf>
    void Compact(SlotOf slotOf) {
        if (holes == 0) return;
        std::size_t n = 0;
        for (T* item : items)
            if (item) {
                slotOf(*item) = static_cast<int>(n);
                items[n++] = item;
            }
        items.resize(n);
        holes = 0;
    }
};
