/*
 * The first call to a getter builds its model and later calls return that same object; the manager
 * owns both, so no returned reference may outlive it.
 */
#include "tables/LocalModelManager.h"

Levels_tableModel& LocalModelManager::GetLevels_tableModelInstance() {
    if (!Levels_tableModelInstance) Levels_tableModelInstance = std::make_unique<Levels_tableModel>();
    return *Levels_tableModelInstance;
}

Language_languagetableModel& LocalModelManager::GetLanguage_languagetableModelInstance() {
    if (!Language_languagetableModelInstance)
        Language_languagetableModelInstance = std::make_unique<Language_languagetableModel>();
    return *Language_languagetableModelInstance;
}
