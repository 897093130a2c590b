/*
 * Checks HostBridge with modules built in memory and with plug-in libraries loaded from a folder.
 * The in-memory tests register a HostModule, then go through FindClass, CallStatic or Invoke.
 * HostPluginTest gives each test a scratch folder, fills it with good, broken or linked libraries,
 * and judges LoadPlugins by its count, the classes found and the captured log. Several tests
 * depend on libraries being tried in file-name order, hence the a_, b_ and c_ prefixes.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <fstream>

#include "platform/HostBridge.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

// The bridge is one object for the whole process, so it is reset on both sides of a test: nothing
// is inherited from an earlier test and nothing is left for a later one.
class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { HostBridge::Instance().Reset(); }
    void TearDown() override { HostBridge::Instance().Reset(); }
    HostBridge& bridge = HostBridge::Instance();
    CaptureLog log;
};

namespace {
// Makes a module from (namespace, class) pairs. The classes have no operations, which is enough
// for tests of order and lookup.
HostModule Module(std::string name, std::vector<std::pair<std::string, std::string>> classes) {
    HostModule m;
    m.name = std::move(name);
    for (auto& [ns, cls] : classes) m.AddClass(ns, cls);
    return m;
}
}  // namespace

TEST_F(HostBridgeTest, ClassesAndLookupsFollowLoadOrder) {
    bridge.RegisterModule(Module("a", {{"Umeng", "GA"}, {"", "AppsFlyer"}}));
    bridge.RegisterModule(Module("b", {{"Umeng", "GA"}, {"com.host", "Utils"}}));
    std::vector<std::string> names;
    for (const auto& cls : bridge.Classes()) names.push_back(cls->FullName());
    // Both Umeng.GA classes stay in the list, and a class with an empty namespace gets no leading
    // dot.
    EXPECT_EQ(names, (std::vector<std::string>{"Umeng.GA", "AppsFlyer", "Umeng.GA", "com.host.Utils"}));

    // Of two classes with the same full name, the one loaded first is found.
    EXPECT_EQ(bridge.FindClass("Umeng.GA"), bridge.Classes()[0]);
    EXPECT_EQ(bridge.FindClass("com.host.Utils"), bridge.Classes()[3]);
    EXPECT_FALSE(bridge.FindClass("GA"));  // the namespace is part of the name
    EXPECT_FALSE(bridge.FindClass("Nothing"));
}

TEST_F(HostBridgeTest, ClassHandleOutlivesAResetAndLaterModules) {
    HostModule m;
    m.AddClass("", "Kept").AddOperation("Answer", {}, [](const HostArgs&) { return HostValue(42); });
    bridge.RegisterModule(std::move(m));
    auto kept = bridge.FindClass("Kept");
    // Many later modules make the bridge's own lists grow, which would expose a handle that
    // pointed into their storage.
    for (int i = 0; i < 50; ++i) bridge.RegisterModule(Module("more", {{"", "Filler"}}));
    bridge.Reset();
    ASSERT_TRUE(kept);
    // The bridge has let go of the class by now, so the handle alone has to keep the operation
    // alive.
    EXPECT_EQ(HostBridge::Invoke(kept->operations[0], {}), HostValue(42));
    EXPECT_TRUE(bridge.Classes().empty());
}

TEST_F(HostBridgeTest, OverloadIsChosenByArgumentShape) {
    HostModule m;
    // c refers into m, so the operations are all added before m is moved into the bridge.
    HostClass& c = m.AddClass("", "Sdk");
    c.AddOperation("Event", {HostType::String}, [](const HostArgs&) { return HostValue("one"); });
    c.AddOperation("Event", {HostType::String, HostType::String}, [](const HostArgs&) { return HostValue("text"); });
    c.AddOperation("Event", {HostType::String, HostType::StringMap}, [](const HostArgs&) { return HostValue("map"); });
    bridge.RegisterModule(std::move(m));
    EXPECT_EQ(bridge.CallStatic("Sdk", "Event", {"e"}), HostValue("one"));
    EXPECT_EQ(bridge.CallStatic("Sdk", "Event", {"e", "x"}), HostValue("text"));
    EXPECT_EQ(bridge.CallStatic("Sdk", "Event", {"e", HostStringMap{{"k", "v"}}}), HostValue("map"));
    // An int is neither a string nor a map. Both overloads with two parameters refuse it, and the
    // call must throw rather than settle for a match by name.
    EXPECT_THROW(bridge.CallStatic("Sdk", "Event", {"e", 3}), HostBridgeError);
}

TEST_F(HostBridgeTest, ParameterKindsAcceptOnlyTheirValues) {
    struct Case {
        HostType param;
        HostValue value;
        bool accepted;
    };
    // Null passes for String, StringMap, Object and Any, but not for Bool, Int or Double. Numbers
    // are not converted either: 1 is refused as a Double, 1.0 as an Int, and 1 as a Bool.
    const Case cases[] = {
        {HostType::String, "x", true},
        {HostType::String, nullptr, true},
        {HostType::StringMap, nullptr, true},
        {HostType::Object, nullptr, true},
        {HostType::Bool, nullptr, false},
        {HostType::Int, nullptr, false},
        {HostType::Double, nullptr, false},
        {HostType::Int, 1, true},
        {HostType::Double, 1, false},
        {HostType::Int, 1.0, false},
        {HostType::Bool, 1, false},
        {HostType::String, HostStringMap{}, false},
        {HostType::Any, HostStringMap{}, true},
        {HostType::Any, nullptr, true},
        {HostType::Object, HostObject{"A", std::make_shared<int>(0)}, true},
    };
    for (const Case& c : cases) {
        // The operation is used without registering it. Accepts and Invoke must agree: where one
        // says no, the other has to throw.
        HostOperation op{"Op", {c.param}, [](const HostArgs&) { return HostValue(true); }};
        EXPECT_EQ(op.Accepts({c.value}), c.accepted) << HostTypeName(c.param) << " <- " << HostTypeName(c.value.Type());
        if (c.accepted)
            EXPECT_EQ(HostBridge::Invoke(op, {c.value}), HostValue(true));
        else
            EXPECT_THROW(HostBridge::Invoke(op, {c.value}), HostBridgeError);
    }
    // The argument count matters as well as the kinds: one argument is too many for an operation
    // without parameters.
    HostOperation none{"Op", {}, [](const HostArgs&) { return HostValue(); }};
    EXPECT_THROW(HostBridge::Invoke(none, {1}), HostBridgeError);
}

TEST_F(HostBridgeTest, ErrorsNameClassesAndKindsButNeverValues) {
    HostModule m;
    m.AddClass("com.host", "Cfg").AddOperation("get", {HostType::String}, [](const HostArgs&) { return HostValue(); });
    bridge.RegisterModule(std::move(m));
    const std::string secret = "s3cr3t-key";
    // Runs f and returns the message of its HostBridgeError. The "no error" text makes the
    // searches below fail readably if nothing was thrown; an exception of another type escapes and
    // fails the test.
    auto what = [&](auto&& f) {
        try {
            f();
        } catch (const HostBridgeError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    std::string missingClass = what([&] { bridge.CallStatic("com.host.Other", "get", {secret}); });
    EXPECT_NE(missingClass.find("com.host.Other"), std::string::npos) << missingClass;
    // The class and operation exist but take one string, so the error has to describe the two
    // arguments by kind, as "(string, string)".
    std::string wrongShape = what([&] { bridge.CallStatic("com.host.Cfg", "get", {secret, secret}); });
    EXPECT_NE(wrongShape.find("com.host.Cfg"), std::string::npos) << wrongShape;
    EXPECT_NE(wrongShape.find("(string, string)"), std::string::npos) << wrongShape;
    for (const auto& text : {missingClass, wrongShape}) EXPECT_EQ(text.find(secret), std::string::npos) << text;
    // Reading a value as the wrong kind throws too, instead of converting it.
    EXPECT_THROW(HostValue(secret).AsInt(), HostBridgeError);
}

TEST_F(HostBridgeTest, ActivityAndPlatformAreHostSettingsThatResetForgets) {
    EXPECT_EQ(bridge.RunningPlatform(), HostBridge::BuildPlatform());
    EXPECT_TRUE(bridge.CurrentActivity().IsNull());
    HostObject activity{"Activity", std::make_shared<int>(7)};
    bridge.SetCurrentActivity(activity);
    bridge.SetRunningPlatform(HostPlatform::Android);
    EXPECT_EQ(bridge.CurrentActivity(), HostValue(activity));
    // Objects compare by identity: the same class name and the same 7 behind another pointer make
    // a different activity.
    EXPECT_NE(bridge.CurrentActivity(), HostValue(HostObject{"Activity", std::make_shared<int>(7)}));
    bridge.Reset();
    EXPECT_EQ(bridge.RunningPlatform(), HostBridge::BuildPlatform());
    EXPECT_TRUE(bridge.CurrentActivity().IsNull());
}

// --- plug-in libraries

class HostPluginTest : public HostBridgeTest {
protected:
    // The folder is named after the running test, so tests run side by side do not disturb each
    // other. It is emptied first in case an earlier run stopped before TearDown.
    void SetUp() override {
        HostBridgeTest::SetUp();
        folder = fs::path(HOPBEAT_BUILD_DIR) / "test-tmp" /
                 ("plugins-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Whatever the umask: a folder others may write to is refused.
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    }
    void TearDown() override {
        fs::remove_all(folder);
        HostBridgeTest::TearDown();
    }
    fs::path folder;
};

TEST_F(HostPluginTest, BuiltPluginRegistersItsClassesAndStaleOneIsRefused) {
    const fs::path built = HOPBEAT_TEST_PLUGIN_DIR;
    // The folder holds a current and a stale build of the same plug-in, and only the current one
    // counts.
    EXPECT_EQ(bridge.LoadPlugins(built), 1u);
    ASSERT_EQ(bridge.Modules().size(), 1u);
    // The module takes its name from the library's file name without the extension.
    EXPECT_EQ(bridge.Modules()[0]->name, "hb_test_plugin_current");
    auto af = bridge.FindClass("PluginSdk.AppsFlyer");
    ASSERT_TRUE(af);

    bridge.CallStatic("PluginSdk.AppsFlyer", "trackRichEvent", {"af_success", HostStringMap{{"levelid", "12"}}});
    // The plug-in stores the event id under "(id)" next to the parameters it was given, so one
    // returned map shows that both arguments crossed into the library and back.
    EXPECT_EQ(bridge.CallStatic("PluginSdk.AppsFlyer", "lastEvent", {}),
              HostValue(HostStringMap{{"(id)", "af_success"}, {"levelid", "12"}}));

    // One line for the library that loaded and one for the refused one. This is an ASSERT because
    // the next line indexes the second.
    ASSERT_EQ(log.lines.size(), 2u) << log.lines.size();
    const LogLine& stale = log.lines[1];  // file-name order: current, then stale
    EXPECT_EQ(stale.level, LogLevel::Error);
    EXPECT_NE(stale.text.find("hb_test_plugin_stale.so"), std::string::npos) << stale.text;
    EXPECT_NE(stale.text.find("ABI 0"), std::string::npos) << stale.text;
}

TEST_F(HostPluginTest, MissingFolderMeansNoPlugins) {
    // An absent folder and an empty one are both normal: no plug-ins, and nothing logged.
    EXPECT_EQ(bridge.LoadPlugins(folder / "absent"), 0u);
    EXPECT_EQ(bridge.LoadPlugins(folder), 0u);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(HostPluginTest, BrokenOrForeignLibrariesAreNamedAndSkipped) {
    std::ofstream(folder / "a_broken.so") << "not a library";
    std::ofstream(folder / "notes.txt") << "ignored";
    // A real library that is not a plug-in: the C++ runtime this test links.
    Dl_info info{};
    // dladdr finds the library that contains std::terminate and returns 0 on failure, in which
    // case dli_fname could not be used for the link below.
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&std::terminate), &info), 0);
    fs::create_symlink(info.dli_fname, folder / "b_foreign.so");
    // Sorted last, so it loads only if the two failures before it did not end the scan.
    fs::copy_file(fs::path(HOPBEAT_TEST_PLUGIN_DIR) / "hb_test_plugin_current.so", folder / "c_good.so");

    EXPECT_EQ(bridge.LoadPlugins(folder), 1u);
    EXPECT_TRUE(bridge.FindClass("PluginSdk.AppsFlyer"));
    // Only errors are collected, since the good library may log as well. Exactly two are expected,
    // so notes.txt must not have been tried as a library.
    std::vector<LogLine> errors;
    for (const auto& l : log.lines)
        if (l.level == LogLevel::Error) errors.push_back(l);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].text.find("a_broken.so"), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[0].text.find("cannot be loaded"), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[1].text.find("b_foreign.so"), std::string::npos) << errors[1].text;
    EXPECT_NE(errors[1].text.find("not a host plug-in"), std::string::npos) << errors[1].text;
}

TEST_F(HostPluginTest, AFileInsteadOfAFolderIsAnError) {
    // Unlike a missing folder, which is silent, a path that exists but is a regular file has to be
    // reported.
    std::ofstream(folder / "plugins") << "";
    EXPECT_EQ(bridge.LoadPlugins(folder / "plugins"), 0u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].text.find("is not a folder"), std::string::npos);
}

TEST_F(HostPluginTest, BadLinksInTheFolderSkipOnlyThemselves) {
    // The first link points at nothing and the second at itself, so neither can be resolved. Such
    // an entry must not end the scan before c_good.so.
    fs::create_symlink(folder / "nowhere.so", folder / "a_dangling.so");
    fs::create_symlink(folder / "b_loop.so", folder / "b_loop.so");
    fs::copy_file(fs::path(HOPBEAT_TEST_PLUGIN_DIR) / "hb_test_plugin_current.so", folder / "c_good.so");
    EXPECT_EQ(bridge.LoadPlugins(folder), 1u);
    EXPECT_TRUE(bridge.FindClass("PluginSdk.AppsFlyer"));
}

TEST_F(HostPluginTest, ARegisterFunctionThrowingANonStandardValueIsNamedAndSkipped) {
    // The same good library is used: with the environment variable set, its register function
    // throws the int 42, which a handler for std::exception would not catch.
    fs::copy_file(fs::path(HOPBEAT_TEST_PLUGIN_DIR) / "hb_test_plugin_current.so", folder / "thrower.so");
    ::setenv("HOPBEAT_TEST_PLUGIN_THROW", "1", 1);
    // The count is kept and checked after the variable is cleared, so that a failing check cannot
    // leave it set for later tests.
    const std::size_t added = bridge.LoadPlugins(folder);
    ::unsetenv("HOPBEAT_TEST_PLUGIN_THROW");
    EXPECT_EQ(added, 0u);
    // A failed registration must leave no class behind that could be looked up.
    EXPECT_FALSE(bridge.FindClass("PluginSdk.AppsFlyer"));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines.back().text.find("thrower.so"), std::string::npos) << log.lines.back().text;
    EXPECT_NE(log.lines.back().text.find("failed to register"), std::string::npos) << log.lines.back().text;
}

// Code in the folder runs as the player: a folder others can write to, or that
// belongs to someone else, is refused before any library in it is opened.
TEST_F(HostPluginTest, AFolderOthersCanWriteToIsRefused) {
    fs::copy_file(fs::path(HOPBEAT_TEST_PLUGIN_DIR) / "hb_test_plugin_current.so", folder / "good.so");
    // The first mode opens the folder to its group only, the second to everyone; either is enough
    // for a refusal.
    for (auto mode : {fs::perms::owner_all | fs::perms::group_all, fs::perms::all}) {
        fs::permissions(folder, mode);
        log.lines.clear();
        EXPECT_EQ(bridge.LoadPlugins(folder), 0u);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].text.find("writable by others"), std::string::npos) << log.lines[0].text;
        EXPECT_FALSE(bridge.FindClass("PluginSdk.AppsFlyer"));
    }
    // Only root may give a folder to another user, so this part is skipped for an ordinary
    // account.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.c_str(), 12345, 12345), 0);
        // Closes the folder to everyone but its owner, which leaves ownership as the only ground
        // for refusal.
        fs::permissions(folder, fs::perms::owner_all);
        log.lines.clear();
        EXPECT_EQ(bridge.LoadPlugins(folder), 0u);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].text.find("owned by another user"), std::string::npos) << log.lines[0].text;
        // Ownership goes back to root, or the final load would be refused as well.
        ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
    }
    // With the starting permissions restored the same library loads, which shows that the folder
    // was the reason for the refusals.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    log.lines.clear();
    EXPECT_EQ(bridge.LoadPlugins(folder), 1u);
}

TEST_F(HostPluginTest, ARelativeFolderIsResolvedOnceAndLoggedAbsolute) {
    fs::copy_file(fs::path(HOPBEAT_TEST_PLUGIN_DIR) / "hb_test_plugin_current.so", folder / "good.so");
    // The working directory belongs to the whole process, so it is put back before any check is
    // made.
    const fs::path before = fs::current_path();
    fs::current_path(folder.parent_path());
    const std::size_t added = bridge.LoadPlugins(folder.filename());
    fs::current_path(before);
    EXPECT_EQ(added, 1u);
    ASSERT_FALSE(log.lines.empty());
    // Only the last part of the path was passed in, yet the log must quote the full one.
    EXPECT_NE(log.lines[0].text.find("\"" + folder.string() + "\""), std::string::npos) << log.lines[0].text;
}
