// The app's managers live for the whole process. Each test starts them empty,
// with its own World, an in-memory preference store and a captured log.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/DataModuleManager.h"
#include "app/EventSystemManager.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/World.h"

inline void ResetAppManagers() {
    EventSystemManager::Instance().ResetForTesting();
    StateManager::Instance().ResetForTesting();
    ViewModuleManager::Instance().ResetForTesting();
    DataModuleManager::Instance().ResetForTesting();
}

class AppTest : public ::testing::Test {
protected:
    AppTest() : m_previousPrefs(PreferenceStore::SetCurrent(&prefs)) { ResetAppManagers(); }
    ~AppTest() override {
        ResetAppManagers();
        PreferenceStore::SetCurrent(m_previousPrefs);
    }

    std::string LogText() const {
        std::string all;
        for (const auto& line : log.Texts()) all += line + "\n";
        return all;
    }

    World world;
    PreferenceStore prefs;
    CaptureLog log;

private:
    PreferenceStore* m_previousPrefs;
};
