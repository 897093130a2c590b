/*
 * Loads the level table during construction, using an empty row as factory.
 */
#include "tables/Levels_tableModelImpl.h"

Levels_tableModelImpl::Levels_tableModelImpl() { initialise(); }

std::unique_ptr<BeanBuilder> Levels_tableModelImpl::GetBuilder() const { return std::make_unique<Levels_table>(); }
