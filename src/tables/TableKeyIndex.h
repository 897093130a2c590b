// A table model's index by key: each key with the position of its record in
// the model's list, sorted by key, the last position added winning for a key
// that occurs more than once. Added to in list order, then sealed; files are
// usually in key order, so adding is an append and sealing has nothing to do.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

template <typename Key>
class TableKeyIndex {
public:
    void reserve(std::size_t n) { m_entries.reserve(n); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    // Positions are those of a table's records, so below 2^31.
    void Add(const Key& key, std::size_t position) {
        if (!m_entries.empty()) {
            Entry& last = m_entries.back();
            if (last.key == key) {
                last.position = static_cast<std::uint32_t>(position);
                return;
            }
            if (key < last.key) m_sorted = false;
        }
        m_entries.push_back({key, static_cast<std::uint32_t>(position)});
    }

    // Sorts what came out of order, keeping the last position of each key.
    void Seal() {
        if (m_sorted) return;
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry& a, const Entry& b) { return a.key < b.key; });
        auto out = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            auto next = it + 1;
            while (next != m_entries.end() && !(it->key < next->key)) ++next;
            *out++ = *(next - 1);
            it = next;
        }
        m_entries.erase(out, m_entries.end());
        m_sorted = true;
    }

    // The position under `key`, or kNone. Only a sealed index answers truly.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t Find(const Key& key) const {
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                   [](const Entry& e, const Key& k) { return e.key < k; });
        return it != m_entries.end() && !(key < it->key) ? it->position : kNone;
    }

private:
    struct Entry {
        Key key;
        std::uint32_t position;
    };
    std::vector<Entry> m_entries;
    bool m_sorted = true;
};
