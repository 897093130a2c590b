#pragma once

#include <memory>

#include "tables/Language_languagetableModelImpl.h"

class Language_languagetableModel {
public:
    // Reads the table file.
    Language_languagetableModel() = default;
    Language_languagetableModel(const Language_languagetableModel&) = delete;
    Language_languagetableModel& operator=(const Language_languagetableModel&) = delete;

    // Null (and a warning) when no row has this id.
    std::shared_ptr<Language_languagetable> GetElementById(int id) const { return modelImpl.GetElementById(id); }
    // Every row, in file order.
    const TableRows<Language_languagetable>& GetAllElements() const { return modelImpl.GetAllElement(); }

private:
    Language_languagetableModelImpl modelImpl;
};
