// The app's way to the configuration tables:
// LocalDataManager::Instance().GetLocalModelManager().GetLevels_tableModelInstance().
#pragma once

#include "platform/Singleton.h"
#include "tables/LocalModelManager.h"

// Holds the model manager by value, so the reference it hands out is valid just as long as this
// object, and copying is disabled to keep one set.
class LocalDataManager : public Singleton<LocalDataManager> {
public:
    LocalDataManager() = default;
    LocalDataManager(const LocalDataManager&) = delete;
    LocalDataManager& operator=(const LocalDataManager&) = delete;

    LocalModelManager& GetLocalModelManager() { return m_localModelManager; }

private:
    LocalModelManager m_localModelManager;
};
