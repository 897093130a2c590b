// Cells along world z holding proxy slots, each cell its own list: cheap to
// change, for colliders that move during play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ZGrid {
public:
    // Cells are inclusive ranges, firstCell <= lastCell.
    void Insert(std::uint32_t slot, int firstCell, int lastCell);
    // The range must be the one the slot was inserted with.
    void Erase(std::uint32_t slot, int firstCell, int lastCell);

    // Calls f(slot, cell) for each slot in each cell of [firstCell, lastCell];
    // a slot spanning several of them comes once per cell.
    template <class F>
    void ForEach(int firstCell, int lastCell, F&& f) const {
        int lo = firstCell > m_firstCell ? firstCell : m_firstCell;
        int last = m_firstCell + static_cast<int>(m_cells.size()) - 1;
        int hi = lastCell < last ? lastCell : last;
        for (int c = lo; c <= hi; ++c) {
            for (std::uint32_t slot : m_cells[static_cast<std::size_t>(c - m_firstCell)]) f(slot, c);
        }
    }

    std::size_t MemoryBytes() const;

private:
    void Cover(int firstCell, int lastCell);

    int m_firstCell = 0;
    std::vector<std::vector<std::uint32_t>> m_cells;
};
