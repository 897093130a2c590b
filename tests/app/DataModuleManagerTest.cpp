/*
 * Checks how DataModuleManager adds, finds, replaces and removes modules. ProbeModule counts its
 * subscribe and unsubscribe calls and looks itself up while subscribing, which exposes the order
 * inside registration. AppTest empties the process-wide managers around each test, so module
 * counts start from zero.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/AppTestFixture.h"
#include "app/DataModuleManager.h"

namespace {
class ProbeModule : public IDataModule {
public:
    explicit ProbeModule(DataNames name) : m_name(name) {}
    DataNames GetName() const override { return m_name; }
    void RegisterEvents(EventSystemManager&) override {
        ++registered;
        foundWhileRegistering = DataModuleManager::Instance().GetDataModule<ProbeModule>(m_name) != nullptr;
    }
    void UnRegisterEvents(EventSystemManager&) override { ++unregistered; }
    int registered = 0, unregistered = 0;
    // Starts as true, so the test sees false only if RegisterEvents really ran and the lookup
    // found nothing.
    bool foundWhileRegistering = true;

private:
    DataNames m_name;
};
// Behaves like its base but is a distinct type, for asking after a module under the right name
// with the wrong type.
class OtherModule : public ProbeModule {
    using ProbeModule::ProbeModule;
};

class DataModuleManagerTest : public AppTest {
protected:
    DataModuleManager& data = DataModuleManager::Instance();
};
}  // namespace

TEST_F(DataModuleManagerTest, AModuleSubscribesBeforeItCanBeFound) {
    auto level = std::make_shared<ProbeModule>(DataNames::LevelDataModule);
    data.RegisterViewModule(level);
    EXPECT_EQ(level->registered, 1);
    EXPECT_FALSE(level->foundWhileRegistering);
    EXPECT_EQ(data.GetDataModule<ProbeModule>(DataNames::LevelDataModule), level);

    data.UnRegisterViewModule(level);
    EXPECT_EQ(level->unregistered, 1);
    EXPECT_EQ(data.GetDataModule<ProbeModule>(DataNames::LevelDataModule), nullptr);
}

TEST_F(DataModuleManagerTest, LookupsAreTypedAndMissingNamesAreEmpty) {
    data.RegisterViewModule(std::make_shared<ProbeModule>(DataNames::PlayerDataModule));
    // A null module is ignored, so the count stays at 1.
    data.RegisterViewModule(nullptr);
    EXPECT_EQ(data.ModuleCount(), 1u);
    // The name is taken, but the module is not an OtherModule, so the result is null rather than a
    // bad cast.
    EXPECT_EQ(data.GetDataModule<OtherModule>(DataNames::PlayerDataModule), nullptr);
    EXPECT_EQ(data.GetDataModule<ProbeModule>(DataNames::LanguageDataModule), nullptr);
}

TEST_F(DataModuleManagerTest, ASecondModuleUnderANameReplacesTheFirstWhichStaysSubscribed) {
    auto first = std::make_shared<ProbeModule>(DataNames::LevelDataModule);
    auto second = std::make_shared<ProbeModule>(DataNames::LevelDataModule);
    data.RegisterViewModule(first);
    data.RegisterViewModule(second);
    EXPECT_EQ(data.GetDataModule<ProbeModule>(DataNames::LevelDataModule), second);
    // Replacing does not call UnRegisterEvents on the old module; whoever replaces one has to do
    // that if its handlers should stop.
    EXPECT_EQ(first->unregistered, 0);
    EXPECT_EQ(data.ModuleCount(), 1u);
}
