#pragma once

#include <memory>

#include "tables/Levels_tableModelImpl.h"

class Levels_tableModel {
public:
    // Reads the table file.
    Levels_tableModel() = default;
    Levels_tableModel(const Levels_tableModel&) = delete;
    Levels_tableModel& operator=(const Levels_tableModel&) = delete;

    // Null (and a warning) when no row has this id.
    std::shared_ptr<Levels_table> GetElementById(int id) const { return modelImpl.GetElementById(id); }
    // Every row, in file order.
    const TableRows<Levels_table>& GetAllElements() const { return modelImpl.GetAllElement(); }

private:
    Levels_tableModelImpl modelImpl;
};
