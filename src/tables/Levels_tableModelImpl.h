/*
 * Binds the generic table model to level rows, indexed by id, so lookups by id need no scan.
 */
#pragma once

#include <memory>

#include "tables/Levels_table.h"
#include "tables/LocalModel.h"

class Levels_tableModelImpl : public LocalModel<Levels_table, int> {
public:
    // Reads the table file.
    Levels_tableModelImpl();
    std::unique_ptr<BeanBuilder> GetBuilder() const override;
    int GetBeanKey(const Levels_table& bean) const override { return bean.id; }
};
