// App data that outlives screens and levels, found by name through the data
// module manager and subscribed to the bus while registered.
#pragma once

#include "app/DataNames.h"

class EventSystemManager;

class IDataModule {
public:
    virtual ~IDataModule() = default;
    virtual DataNames GetName() const = 0;
    virtual void RegisterEvents(EventSystemManager& manager) = 0;
    virtual void UnRegisterEvents(EventSystemManager& manager) = 0;
};
