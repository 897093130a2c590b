/*
 * Checks both ways the analytics ids travel: read from the host's configuration utility into a
 * data class, and written from a data class into the Android plug-in manifest. The reading tests
 * register a host class on the bridge and compare the fields, the keys and the context handed
 * over. The saving tests point the process-wide settings at a folder of their own, write a
 * manifest there, save, and compare the file with what was written. Those settings outlive a test,
 * so they are put back at its end.
 */
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "AnalyticsFixture.h"
#include "analytics/QRLAnalyticsDataTool.h"

namespace fs = std::filesystem;

// The order of the keys is pinned as well. Upper-casing alone is not enough: um_appid goes to
// UMENG_APPKEY, not to UM_APPID.
TEST(AnalyticsDataClassTest, HostKeysAreMappedAndUpperCased) {
    std::vector<std::string> keys;
    for (const auto& f : QRLAnalyticsDataClass::Fields()) keys.push_back(QRLAnalyticsDataClass::KeyOf(f.name));
    EXPECT_EQ(keys, (std::vector<std::string>{"AF_APPID", "AF_DEVENV", "UMENG_APPKEY"}));
}

class ReadDataClassTest : public AnalyticsFixture {};

TEST_F(ReadDataClassTest, ReadsEachIdUnderItsKeyAndKeepsAbsentApart) {
    // An empty AF_DEVENV must come back as an empty string, because the key exists, while a key
    // that is not there gives nullopt. The um_appid entry is a decoy: that field is looked up
    // under UMENG_APPKEY, which this configuration lacks.
    OnAndroid({{"AF_APPID", kAppId}, {"AF_DEVENV", ""}, {"um_appid", "wrong key"}});
    // The argument says iOS while the bridge runs as Android, and the ids are read all the same.
    QRLAnalyticsDataClass data = QRLAnalyticsDataTool::readDataClass(QRLPlatformType::Plat_IOS);
    EXPECT_EQ(data.af_appid, kAppId);
    EXPECT_EQ(data.af_devenv, "");
    EXPECT_EQ(data.um_appid, std::nullopt);
    EXPECT_EQ(sdk.lastContext, HostValue(activity));
    EXPECT_TRUE(QRLMainCfgUtils::isContainedKey("AF_DEVENV"));
    EXPECT_FALSE(QRLMainCfgUtils::isContainedKey("UMENG_APPKEY"));
}

TEST_F(ReadDataClassTest, HandlesAreTakenOnFirstUseAndKept) {
    OnAndroid({{"AF_APPID", kAppId}});
    EXPECT_EQ(QRLMainCfgUtils::getStringObject("AF_APPID"), kAppId);
    // A later activity does not replace the one kept as context.
    Bridge().SetCurrentActivity(HostObject{"android.app.Activity", std::make_shared<int>(2)});
    // Called for its side effect: the fake notes the context it receives, which must still be the
    // first activity.
    QRLMainCfgUtils::getStringObject("AF_APPID");
    EXPECT_EQ(sdk.lastContext, HostValue(activity));
}

TEST_F(ReadDataClassTest, AHostUtilityOfTheWrongShapeIsABridgeError) {
    Bridge().SetRunningPlatform(HostPlatform::Android);
    HostModule m;
    const std::string& full = QRLAnalyticsSettings::Current().hostConfigClass;
    // Splits the full class name at its last dot, so com.quoril.sdk.QRLMainCfgUtils gives the
    // namespace com.quoril.sdk and the class QRLMainCfgUtils. The getStringObject added here lacks
    // the leading context object, so it does not have the expected parameters; isContainedKey has
    // them but returns the wrong kind of value.
    m.AddClass(full.substr(0, full.rfind('.')), full.substr(full.rfind('.') + 1))
        .AddOperation("getStringObject", {HostType::String}, [](const HostArgs&) { return HostValue("x"); })
        .AddOperation("isContainedKey", {HostType::Object, HostType::String},
                      [](const HostArgs&) { return HostValue(); });
    Bridge().RegisterModule(std::move(m));
    EXPECT_THROW(QRLMainCfgUtils::getStringObject("AF_APPID"), HostBridgeError);
    EXPECT_THROW(QRLMainCfgUtils::isContainedKey("AF_APPID"), HostBridgeError);  // answers null, not a bool
}

// --- writing the ids into the plug-in manifest

namespace {
// Holds two special cases: an activity that shares its android:name with an id and must stay
// untouched, and a UMENG_APPKEY element that has no value attribute yet. The comment and the
// indentation reveal a save that reformats the file.
const char* const kManifest = R"(<?xml version="1.0" encoding="utf-8"?>
<manifest xmlns:android="http://schemas.android.com/apk/res/android" package="com.quoril.analytics">
    <uses-permission android:name="android.permission.INTERNET"/>
    <application>
        <!-- ids written by the authoring tool -->
        <meta-data android:name="AF_APPID" android:value="old-app"/>
        <meta-data android:name="AF_DEVENV" android:value="old-dev"/>
        <activity android:name="AF_APPID"/>
        <meta-data android:name="UMENG_APPKEY"/>
    </application>
</manifest>
)";

// Changes the first occurrence only. A missing pattern fails the test but returns the text
// unchanged, since std::string::replace throws when given npos as position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}
}  // namespace

class SaveDataClassTest : public AnalyticsFixture {
protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        // A copy, taken before assetFolder is changed, so that TearDown can restore every setting
        // at once.
        saved = QRLAnalyticsSettings::Current();
        assets = fs::path(HOPBEAT_BUILD_DIR) / "test-tmp" /
                 ("assets-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left. The folder is not created here:
        // tests without a Write start with no plug-in folder at all.
        fs::remove_all(assets);
        QRLAnalyticsSettings::Current().assetFolder = assets;
        folder = assets / "QRLAnalyticsSDK/Plugins/Android/qrl_analytics_lib.plugin";
        manifest = folder / "AndroidManifest.xml";
    }
    void TearDown() override {
        QRLAnalyticsSettings::Current() = saved;
        fs::remove_all(assets);
        AnalyticsFixture::TearDown();
    }
    void Write(const std::string& text) {
        fs::create_directories(folder);
        // Binary mode keeps line ends as given, so texts can be compared byte for byte. The
        // temporary stream closes at the end of the statement, which puts the whole text in the
        // file before a save reads it.
        std::ofstream(manifest, std::ios::binary) << text;
    }
    std::string Read() const {
        std::ifstream in(manifest, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> FolderFiles() const {
        std::vector<std::string> out;
        // Directory order is unspecified, so comparing the result with a fixed list works for at
        // most one file. That is enough to show that no temporary file stays beside the manifest.
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        return out;
    }
    // Filled by position: af_appid, af_devenv, um_appid.
    static QRLAnalyticsDataClass Ids() { return {kAppId, kDevKey, kUmKey}; }

    QRLAnalyticsSettings saved;
    fs::path assets, folder, manifest;
};

// The manifest holds keys: a private file stays private after a save.
TEST_F(SaveDataClassTest, APrivateManifestStaysPrivate) {
    Write(kManifest);
    // Owner read and write is mode 0600. A save that swaps in a new file would get default
    // permissions unless it carried these over.
    fs::permissions(manifest, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(QRLAnalyticsDataTool::saveDataClass(Ids(), QRLPlatformType::Plat_ANDROID, "unused"));
    EXPECT_EQ(fs::status(manifest).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(Read().find(kDevKey), std::string::npos);
}

TEST_F(SaveDataClassTest, UpdatesTheFirstMatchingElementAndKeepsTheRestAsWritten) {
    Write(kManifest);
    ASSERT_TRUE(QRLAnalyticsDataTool::saveDataClass(Ids(), QRLPlatformType::Plat_ANDROID, "unused"));
    // The expected text is the original with three edits, so the activity named AF_APPID and the
    // XML comment are checked along with the values.
    std::string expected = Replace(kManifest, "\"old-app\"", "\"" + kAppId + "\"");
    expected = Replace(expected, "\"old-dev\"", "\"" + kDevKey + "\"");
    expected = Replace(expected, "<meta-data android:name=\"UMENG_APPKEY\"/>",
                       "<meta-data android:name=\"UMENG_APPKEY\" android:value=\"" + kUmKey + "\"/>");
    EXPECT_EQ(Read(), expected);
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"AndroidManifest.xml"}));
    EXPECT_TRUE(log.lines.empty()) << LogText();
}

TEST_F(SaveDataClassTest, NoMatchAddsNothingAndAbsentIdsAreWrittenEmpty) {
    const std::string text =
        "<manifest xmlns:android=\"a\"><application>"
        "<meta-data android:name=\"AF_DEVENV\" android:value=\"old\"/>"
        "<meta-data android:name=\"af_appid\" android:value=\"lower case is another key\"/>"
        "</application></manifest>\n";
    Write(text);
    QRLAnalyticsDataClass data;
    data.af_appid = kAppId;  // no element for it
    ASSERT_TRUE(QRLAnalyticsDataTool::saveDataClass(data, QRLPlatformType::Plat_ANDROID, ""));
    // af_devenv was never set, so its old value is replaced by an empty one. The lower-case
    // af_appid element keeps its value, as keys are matched by case.
    EXPECT_EQ(Read(), Replace(text, "value=\"old\"", "value=\"\""));
}

TEST_F(SaveDataClassTest, ValuesAreEscaped) {
    Write("<manifest xmlns:android=\"a\"><application><meta-data android:name=\"AF_APPID\"/></application></manifest>");
    ASSERT_TRUE(QRLAnalyticsDataTool::saveDataClass({"a\"<b>&c", {}, {}}, QRLPlatformType::Plat_ANDROID, ""));
    // Reads the value back through a parser instead of comparing text, so any valid way of
    // escaping the quote, the brackets and the ampersand passes.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(manifest.c_str()));
    EXPECT_STREQ(doc.child("manifest").child("application").child("meta-data").attribute("android:value").value(),
                 "a\"<b>&c");
}

TEST_F(SaveDataClassTest, RefusedManifestsAreLeftAsTheyWere) {
    struct Case {
        const char* what;
        const char* text;  // null: no manifest file
        const char* reason;
    };
    const Case cases[] = {
        {"malformed", "<manifest><application><meta-data android:name=\"AF_APPID\"></application>", "malformed XML"},
        {"not XML at all", "\x01\x02 binary", "malformed XML"},
        {"no application", "<manifest><other/></manifest>", "manifest/application"},
        {"missing", nullptr, "does not exist"},
    };
    for (const Case& c : cases) {
        // Removes the previous case's manifest; the "missing" case depends on this.
        fs::remove_all(assets);
        log.Clear();
        if (c.text) Write(c.text);
        EXPECT_FALSE(QRLAnalyticsDataTool::saveDataClass(Ids(), QRLPlatformType::Plat_ANDROID, "")) << c.what;
        // Stops the test here if the count is wrong, because the next lines index the first entry.
        ASSERT_EQ(log.lines.size(), 1u) << c.what;
        const std::string& line = log.lines[0].text;
        EXPECT_EQ(log.lines[0].level, LogLevel::Error) << c.what;
        EXPECT_NE(line.find(manifest.string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        ExpectNoSecretLogged();
        // The plug-in folder exists either way; nothing was written into it.
        ASSERT_TRUE(fs::is_directory(folder)) << c.what;
        if (c.text) {
            EXPECT_EQ(Read(), c.text) << c.what;
            EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"AndroidManifest.xml"})) << c.what;
        } else {
            EXPECT_TRUE(FolderFiles().empty()) << c.what;
        }
    }
}

TEST_F(SaveDataClassTest, OnlyAndroidHasAManifestToWrite) {
    Write(kManifest);
    // Another platform counts as success, not as an error, even though nothing is written.
    EXPECT_TRUE(QRLAnalyticsDataTool::saveDataClass(Ids(), QRLPlatformType::Plat_IOS, ""));
    EXPECT_EQ(Read(), kManifest);
}
