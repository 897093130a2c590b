// The data module registry. Main thread only.
#pragma once

#include <map>
#include <memory>

#include "app/DataNames.h"
#include "app/IDataModule.h"
#include "platform/Singleton.h"

class DataModuleManager : public Singleton<DataModuleManager> {
public:
    DataModuleManager() = default;
    DataModuleManager(const DataModuleManager&) = delete;
    DataModuleManager& operator=(const DataModuleManager&) = delete;

    // RegisterEvents first, then stored under the module's name (a module
    // already there is replaced and keeps its subscriptions).
    void RegisterViewModule(std::shared_ptr<IDataModule> dataModule);
    // UnRegisterEvents first, then whatever is under the module's name is removed.
    void UnRegisterViewModule(const std::shared_ptr<IDataModule>& dataModule);

    template <class T>
    std::shared_ptr<T> GetDataModule(DataNames viewName) const {
        auto it = m_dataModules.find(viewName);
        return it == m_dataModules.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }
    std::size_t ModuleCount() const { return m_dataModules.size(); }

    // Forgets every module without unsubscribing it. Tests only.
    void ResetForTesting() { m_dataModules.clear(); }

private:
    std::map<DataNames, std::shared_ptr<IDataModule>> m_dataModules;
};
