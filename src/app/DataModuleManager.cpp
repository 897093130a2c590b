/*
 * Connects data modules to the event system as they enter and leave the registry, ignoring null
 * ones.
 */
#include "app/DataModuleManager.h"

#include "app/EventSystemManager.h"

void DataModuleManager::RegisterViewModule(std::shared_ptr<IDataModule> dataModule) {
    if (!dataModule) return;
    dataModule->RegisterEvents(EventSystemManager::Instance());
    // The name is read before the move empties the pointer.
    const DataNames name = dataModule->GetName();
    m_dataModules[name] = std::move(dataModule);
}

void DataModuleManager::UnRegisterViewModule(const std::shared_ptr<IDataModule>& dataModule) {
    if (!dataModule) return;
    dataModule->UnRegisterEvents(EventSystemManager::Instance());
    m_dataModules.erase(dataModule->GetName());
}
