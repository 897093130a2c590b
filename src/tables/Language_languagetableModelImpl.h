/*
 * Binds the generic table model to this row type, with the row's id as the lookup key.
 */
#pragma once

#include <memory>

#include "tables/Language_languagetable.h"
#include "tables/LocalModel.h"

class Language_languagetableModelImpl : public LocalModel<Language_languagetable, int> {
public:
    // Reads the table file.
    Language_languagetableModelImpl();
    std::unique_ptr<BeanBuilder> GetBuilder() const override;
    int GetBeanKey(const Language_languagetable& bean) const override { return bean.id; }
};
