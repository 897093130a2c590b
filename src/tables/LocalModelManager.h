// One model per table, each made (and its file read) on the first request.
#pragma once

#include <memory>

#include "tables/Language_languagetableModel.h"
#include "tables/Levels_tableModel.h"

class LocalModelManager {
public:
    Levels_tableModel& GetLevels_tableModelInstance();
    Language_languagetableModel& GetLanguage_languagetableModelInstance();

private:
    std::unique_ptr<Levels_tableModel> Levels_tableModelInstance;
    std::unique_ptr<Language_languagetableModel> Language_languagetableModelInstance;
};
