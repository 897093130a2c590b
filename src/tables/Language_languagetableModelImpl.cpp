/*
 * Loads the table as the model is constructed, with an empty row serving as the record factory.
 */
#include "tables/Language_languagetableModelImpl.h"

Language_languagetableModelImpl::Language_languagetableModelImpl() { initialise(); }

std::unique_ptr<BeanBuilder> Language_languagetableModelImpl::GetBuilder() const {
    return std::make_unique<Language_languagetable>();
}
