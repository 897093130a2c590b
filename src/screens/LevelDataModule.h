// The player's progress: the level number (how many levels they have moved
// on) and the id of the level table row it plays, both in the preference
// store, plus whether the very first play has begun. Every property read goes
// to the store; the fields only cache the last value.
#pragma once

#include <memory>
#include <vector>

#include "app/IDataModule.h"
#include "tables/TableRows.h"

class Levels_table;

class LevelDataModule : public IDataModule {
public:
    // The first level played, while the level number is 0.
    static constexpr int kFirstLevelID = 10000;

    // Runs RefreshData(), so the level id is derived at every start-up.
    LevelDataModule();

    DataNames GetName() const override { return DataNames::LevelDataModule; }
    void RegisterEvents(EventSystemManager&) override {}
    void UnRegisterEvents(EventSystemManager&) override {}

    // "CurrentLevelID", default 10000.
    int CurrentLevelID();
    void SetCurrentLevelID(int value);
    // "CurrentLevelNum", default 0.
    int CurrentLevelNum();
    void SetCurrentLevelNum(int value);
    // True on the very first read per installation ("IsFirst" is then written).
    bool IsFirst();

    // Derives CurrentLevelID from CurrentLevelNum through the level table.
    void RefreshData();

    // The row id level number `levelNum` plays: 0 plays 10000; n >= 1 plays
    // the ((n - 1) mod k)-th of the k rows above 10000 in id order, with an
    // info line showing the mapping. A number that cannot be mapped (no row
    // above 10000, or a negative number from a damaged store) is an error line
    // and plays 10000, so the player still gets a level.
    static int LevelIdForNumber(int levelNum, const std::vector<std::shared_ptr<Levels_table>>& rows);
    static int LevelIdForNumber(int levelNum, const TableRows<Levels_table>& rows) {
        return LevelIdForNumber(levelNum, std::vector<std::shared_ptr<Levels_table>>(rows.begin(), rows.end()));
    }

private:
    int m_currentLevelID = 0;
    int m_currentLevelNum = 0;
    bool m_isFirst = false;
};
