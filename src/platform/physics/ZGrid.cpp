/*
 * Keeps one growable list of slots per cell, over a cell range that widens on demand and does not
 * shrink. Insert calls Cover first so that its indices from m_firstCell are valid; Erase relies on
 * that earlier Insert and checks no range itself.
 */
#include "platform/physics/ZGrid.h"

#include <algorithm>

void ZGrid::Cover(int firstCell, int lastCell) {
    if (m_cells.empty()) {
        m_firstCell = firstCell;
        m_cells.resize(static_cast<std::size_t>(lastCell - firstCell) + 1);
        return;
    }
    if (firstCell < m_firstCell) {
        // Growing downwards shifts the existing lists up, so the base has to move with them: going
        // from base 5 to 3 puts two empty cells in front, and cell 5 moves from index 0 to 2.
        m_cells.insert(m_cells.begin(), static_cast<std::size_t>(m_firstCell - firstCell), {});
        m_firstCell = firstCell;
    }
    std::size_t need = static_cast<std::size_t>(lastCell - m_firstCell) + 1;
    if (need > m_cells.size()) m_cells.resize(need);
}

void ZGrid::Insert(std::uint32_t slot, int firstCell, int lastCell) {
    Cover(firstCell, lastCell);
    for (int c = firstCell; c <= lastCell; ++c) {
        m_cells[static_cast<std::size_t>(c - m_firstCell)].push_back(c == firstCell ? slot | kFirstCell : slot);
    }
}

void ZGrid::Erase(std::uint32_t slot, int firstCell, int lastCell) {
    for (int c = firstCell; c <= lastCell; ++c) {
        auto& cell = m_cells[static_cast<std::size_t>(c - m_firstCell)];
        // The flag is part of the stored value, so the search has to rebuild it from the same
        // first cell to find the entry.
        const std::uint32_t entry = c == firstCell ? slot | kFirstCell : slot;
        auto it = std::find(cell.begin(), cell.end(), entry);
        // Order within a cell does not matter: the world sorts what it finds.
        if (it != cell.end()) {
            *it = cell.back();
            cell.pop_back();
        }
    }
}

std::size_t ZGrid::MemoryBytes() const {
    std::size_t n = m_cells.capacity() * sizeof(m_cells[0]);
    for (const auto& cell : m_cells) n += cell.capacity() * sizeof(std::uint32_t);
    return n;
}
