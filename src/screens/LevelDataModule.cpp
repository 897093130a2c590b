/*
 * Keeps the player's level number and the table row id derived from it, with the preference store
 * holding both. The number leads and the id follows: after SetCurrentLevelNum a caller runs
 * RefreshData, which maps the number through the level table and stores the resulting id. The
 * getters read the store again on each call, so a value written there by other code is seen.
 */
#include "screens/LevelDataModule.h"

#include <algorithm>
#include <string>

#include "app/GameApp.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "tables/LocalDataManager.h"

HB_REGISTER_DATA_MODULE(LevelDataModule, 2);

namespace {
const std::string kLevelIdKey = "CurrentLevelID";
const std::string kLevelNumKey = "CurrentLevelNum";
const std::string kIsFirstKey = "IsFirst";
}  // namespace

// Reads the store and, for a level number other than 0, the level table, so both must be usable
// before this module is made.
LevelDataModule::LevelDataModule() { RefreshData(); }

int LevelDataModule::CurrentLevelID() {
    m_currentLevelID = PreferenceStore::Current().GetInt(kLevelIdKey, kFirstLevelID);
    return m_currentLevelID;
}

void LevelDataModule::SetCurrentLevelID(int value) {
    m_currentLevelID = value;
    PreferenceStore::Current().SetInt(kLevelIdKey, value);
}

int LevelDataModule::CurrentLevelNum() {
    m_currentLevelNum = PreferenceStore::Current().GetInt(kLevelNumKey, 0);
    return m_currentLevelNum;
}

// Leaves the stored id as it was; RefreshData must follow for the two to agree.
void LevelDataModule::SetCurrentLevelNum(int value) {
    m_currentLevelNum = value;
    PreferenceStore::Current().SetInt(kLevelNumKey, value);
}

bool LevelDataModule::IsFirst() {
    PreferenceStore& store = PreferenceStore::Current();
    // The key's presence is the flag, not its value, and asking uses it up: a second call returns
    // false even in the same run.
    if (store.HasKey(kIsFirstKey)) {
        m_isFirst = false;
        return false;
    }
    m_isFirst = true;
    store.SetInt(kIsFirstKey, 1);
    return true;
}

void LevelDataModule::RefreshData() {
    const int levelNum = CurrentLevelNum();
    if (levelNum == 0) {
        SetCurrentLevelID(kFirstLevelID);
        return;
    }
    const auto& rows =
        LocalDataManager::Instance().GetLocalModelManager().GetLevels_tableModelInstance().GetAllElements();
    SetCurrentLevelID(LevelIdForNumber(levelNum, rows));
}

int LevelDataModule::LevelIdForNumber(int levelNum, const std::vector<std::shared_ptr<Levels_table>>& rows) {
    if (levelNum == 0) return kFirstLevelID;
    std::vector<std::shared_ptr<Levels_table>> levelTables;
    // Null rows are dropped, and so is the first level's own row, which therefore does not come
    // round again when the numbers wrap.
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(levelTables),
                 [](const auto& row) { return row && row->id > kFirstLevelID; });
    // The mapping goes by id, not by table order; rows with equal ids keep their table order.
    std::stable_sort(levelTables.begin(), levelTables.end(),
                     [](const auto& a, const auto& b) { return a->id < b->id; });
    const int count = static_cast<int>(levelTables.size());
    // Must come before the remainder below, which for a negative number could be negative: with
    // three rows, -1 would give index -2.
    if (levelNum < 0) {
        Log::Error("CurrentLevelNum=" + std::to_string(levelNum) +
                   " is negative (a damaged preference file?); playing the first level " +
                   std::to_string(kFirstLevelID));
        return kFirstLevelID;
    }
    // An empty list would make the remainder below divide by zero.
    if (count == 0) {
        Log::Error("CurrentLevelNum=" + std::to_string(levelNum) + " needs a level table row with an id above " +
                   std::to_string(kFirstLevelID) + ", and the level table has none; playing the first level " +
                   std::to_string(kFirstLevelID));
        return kFirstLevelID;
    }
    // With rows 10001, 10002 and 10003, number 3 gives index 2 and plays 10003, while number 4
    // gives index 0 and plays 10001 again.
    const int index = (levelNum - 1) % count;
    const int levelId = levelTables[static_cast<std::size_t>(index)]->id;
    Log::Info("CurrentLevelNum=" + std::to_string(levelNum) + " , levelTables.Count=" + std::to_string(count) +
              " ,index=" + std::to_string(index) + " ,CurrentLevelID=" + std::to_string(levelId));
    return levelId;
}
