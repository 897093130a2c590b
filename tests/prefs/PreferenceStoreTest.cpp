/*
 * Checks PreferenceStore through the three places where its behaviour shows: the values it
 * returns, the JSON file it leaves on disk and the warnings it logs. A typical test prepares a
 * file in a TempFolder, starts a CaptureLog before opening the store, and then compares all three.
 * Persistence is proved by reading the file directly or by opening a second store on the same
 * path. The failure tests share one rule: values stay usable in memory, and the log gets one
 * warning per fault instead of one per call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "support/TempFolder.h"

namespace {
// Lines of other levels are ignored, so the store may log information without upsetting the exact
// counts below.
std::size_t Warnings(const CaptureLog& log) {
    return static_cast<std::size_t>(
        std::count_if(log.lines.begin(), log.lines.end(), [](auto& l) { return l.level == LogLevel::Warning; }));
}

// Searches from the newest line back. With no warning logged it returns an empty string, in which
// a search for a non-empty fault text fails as it should.
std::string LastWarning(const CaptureLog& log) {
    for (auto it = log.lines.rbegin(); it != log.lines.rend(); ++it)
        if (it->level == LogLevel::Warning) return it->text;
    return {};
}

// Parsing throws on a missing or partial document, so a damaged file fails the test instead of
// comparing as some value.
nlohmann::json ReadJson(const std::filesystem::path& file) { return nlohmann::json::parse(TempFolder::ReadText(file)); }

// Names in the folder that start with "<file>.corrupt-".
std::vector<std::filesystem::path> AsideFiles(const TempFolder& dir, const std::string& file) {
    std::vector<std::filesystem::path> found;
    // rfind with position 0 can match at the start of the name and nowhere else, which makes it a
    // prefix test.
    for (auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().filename().string().rfind(file + ".corrupt-", 0) == 0) found.push_back(entry.path());
    return found;
}
}  // namespace

TEST(PreferenceStore, ValuesSurviveReopen) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    CaptureLog log;
    {
        // The inner scope ends this store before the next one opens, so what is read back can come
        // from nowhere but the file.
        PreferenceStore store(file);
        store.SetInt("CurrentLevelNum", 2);
        store.SetInt("CurrentLevelID", 10002);
        store.SetInt("IsFirst", 1);
        // The two ends of the accepted range; one step past either is rejected in the broken-file
        // cases below.
        store.SetInt("Low", INT_MIN);
        store.SetInt("High", INT_MAX);
        store.SetInt("Gone", 5);
        store.DeleteKey("Gone");
        // A second write to a key replaces the first, so 3 and not 2 must come back.
        store.SetInt("CurrentLevelNum", 3);
    }
    PreferenceStore reopened(file);
    EXPECT_EQ(reopened.GetInt("CurrentLevelNum"), 3);
    EXPECT_EQ(reopened.GetInt("CurrentLevelID"), 10002);
    EXPECT_EQ(reopened.GetInt("IsFirst"), 1);
    EXPECT_EQ(reopened.GetInt("Low"), INT_MIN);
    EXPECT_EQ(reopened.GetInt("High"), INT_MAX);
    EXPECT_FALSE(reopened.HasKey("Gone"));
    EXPECT_EQ(Warnings(log), 0u);
    EXPECT_EQ(
        ReadJson(file),
        (nlohmann::json{
            {"CurrentLevelNum", 3}, {"CurrentLevelID", 10002}, {"IsFirst", 1}, {"Low", INT_MIN}, {"High", INT_MAX}}));
}

// The file is read while the store is still open, so neither the destructor nor a later Save can
// be what wrote it.
TEST(PreferenceStore, EveryChangeIsOnDiskBeforeTheCallReturns) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    PreferenceStore store(file);
    store.SetInt("CurrentLevelNum", 4);
    EXPECT_EQ(ReadJson(file), (nlohmann::json{{"CurrentLevelNum", 4}}));
    store.SetInt("IsFirst", 1);
    EXPECT_EQ(ReadJson(file), (nlohmann::json{{"CurrentLevelNum", 4}, {"IsFirst", 1}}));
    store.DeleteKey("CurrentLevelNum");
    EXPECT_EQ(ReadJson(file), (nlohmann::json{{"IsFirst", 1}}));
    // With nothing left to write, Save reports success.
    EXPECT_TRUE(store.Save());
}

// Start-up rewrites the same level id every time; that must not cost a write.
TEST(PreferenceStore, UnchangedValuesAreNotRewritten) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    PreferenceStore store(file);
    store.SetInt("CurrentLevelID", 10000);
    // Deleting the file makes a write visible: had the next two calls saved anything, the file
    // would be back.
    std::filesystem::remove(file);
    store.SetInt("CurrentLevelID", 10000);
    store.DeleteKey("NeverSet");
    EXPECT_FALSE(std::filesystem::exists(file));
    // A real change writes the whole document again, even though the file had vanished in the
    // meantime.
    store.SetInt("CurrentLevelID", 10001);
    EXPECT_EQ(ReadJson(file), (nlohmann::json{{"CurrentLevelID", 10001}}));
}

TEST(PreferenceStore, FreshInstallHasDefaultsAndCreatesFoldersOnFirstWrite) {
    TempFolder dir;
    // Two levels of missing folders, so creating just the last one would not be enough.
    const auto file = dir.Path() / "deep" / "er" / "prefs.json";
    CaptureLog log;
    PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("CurrentLevelNum"), 0);
    EXPECT_EQ(store.GetInt("CurrentLevelID", 10000), 10000);
    EXPECT_FALSE(store.HasKey("IsFirst"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "deep")) << "opening alone must not write";
    EXPECT_TRUE(store.Save());

    // 0 is also what GetInt gives for a missing key, so a store that skipped values equal to the
    // default would fail here.
    store.SetInt("IsFirst", 0);
    EXPECT_TRUE(store.HasKey("IsFirst")) << "presence counts, not the value";
    // The default 7 differs from the stored 0, which shows that the stored value wins.
    EXPECT_EQ(store.GetInt("IsFirst", 7), 0);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Warnings(log), 0u);
}

// A store built without a path has an empty File(). Its Save still succeeds, because there is no
// file that could lag behind the values.
TEST(PreferenceStore, InMemoryStoreWorksAndWritesNothing) {
    PreferenceStore store;
    EXPECT_TRUE(store.File().empty());
    store.SetInt("CurrentLevelNum", 9);
    EXPECT_EQ(store.GetInt("CurrentLevelNum"), 9);
    EXPECT_TRUE(store.Save());
    store.DeleteKey("CurrentLevelNum");
    EXPECT_FALSE(store.HasKey("CurrentLevelNum"));
}

TEST(PreferenceStore, CurrentIsInMemoryUntilSet) {
    // SetCurrent returns the store that was installed before. It is kept so that the end of the
    // test can put it back for whichever test runs next.
    PreferenceStore* before = PreferenceStore::SetCurrent(nullptr);
    EXPECT_TRUE(PreferenceStore::Current().File().empty());

    TempFolder dir;
    PreferenceStore mine(dir / "prefs.json");
    // The in-memory fallback that Current() just returned does not count as an installed store, so
    // the previous one is reported as null.
    EXPECT_EQ(PreferenceStore::SetCurrent(&mine), nullptr);
    EXPECT_EQ(&PreferenceStore::Current(), &mine);
    PreferenceStore::Current().SetInt("CurrentLevelNum", 6);
    EXPECT_EQ(mine.GetInt("CurrentLevelNum"), 6);

    // The pointer must be swapped back before `mine` goes out of scope, or Current() would refer
    // to a destroyed object.
    EXPECT_EQ(PreferenceStore::SetCurrent(before), &mine);
}

// Each broken file is warned about once, naming the file and the fault; its
// bytes are kept aside untouched; valid entries of an object carry on.
TEST(PreferenceStore, BrokenFilesAreReportedOnceAndKeptAside) {
    struct Case {
        const char* name;
        std::string content;
        const char* fault;  // part of the warning
        // The entries that must survive. They decide the end of the warning as well as whether a
        // file exists after opening.
        nlohmann::json kept;
    };
    // An explicit empty object is needed: a default-constructed json is null, and calling value()
    // on null throws.
    const nlohmann::json none = nlohmann::json::object();
    // The numeric cases fail at different stages. 1e400 exceeds a double, so parsing itself fails;
    // 1e300 parses but exceeds a float, whose largest value is about 3.4e38. 2147483648 and
    // -2147483649 lie one step outside the int range. A key can be rejected alone, but a syntax
    // error loses the entire document, even a good entry before it.
    const Case cases[] = {
        {"truncated JSON", R"({"CurrentLevelNum": 3, "IsF)", "is not valid JSON", none},
        {"empty file", "", "is not valid JSON", none},
        {"trailing garbage", R"({"CurrentLevelNum": 3} x)", "is not valid JSON", none},
        {"array instead of object", "[1, 2, 3]", "holds an array, not an object", none},
        {"bare number", "12", "holds a number, not an object", none},
        {"bare null", "null", "holds null, not an object", none},
        {"huge number", R"({"CurrentLevelNum": 99999999999999999999})", "outside the 32-bit integer range", none},
        {"too big for a double", R"({"CurrentLevelNum": 1e400})", "is not valid JSON (number overflow", none},
        {"just past int", R"({"CurrentLevelNum": 2147483648})", "is 2147483648, outside the 32-bit", none},
        {"just below int", R"({"CurrentLevelNum": -2147483649})", "is -2147483649, outside the 32-bit", none},
        {"null value", R"({"IsFirst": null})", "\"IsFirst\" is null, not a number, bool or string", none},
        {"nested object", R"({"IsFirst": {"a": 1}})", "\"IsFirst\" is an object, not a number, bool or string", none},
        {"one bad among good", R"({"CurrentLevelNum": 7, "IsFirst": [1], "CurrentLevelID": 10003})",
         "\"IsFirst\" is an array, not a number, bool or string",
         nlohmann::json{{"CurrentLevelNum", 7}, {"CurrentLevelID", 10003}}},
        {"float beyond float range", R"({"CurrentLevelNum": 1e300})", "is 1e+300, outside the float range", none},
        {"one good among bad", R"({"CurrentLevelNum": 4, "IsFirst": null, "CurrentLevelID": [1.5]})",
         "\"IsFirst\" is null, not a number, bool or string", nlohmann::json{{"CurrentLevelNum", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const auto file = dir / "prefs.json";
        TempFolder::WriteText(file, c.content);
        // Declared outside the inner scope so that it also covers the second opening; the count
        // checked there is the total for both.
        CaptureLog log;
        {
            PreferenceStore store(file);
            ASSERT_EQ(Warnings(log), 1u);
            const std::string warning = LastWarning(log);
            EXPECT_NE(warning.find("\"" + file.string() + "\""), std::string::npos) << warning;
            EXPECT_NE(warning.find(c.fault), std::string::npos) << warning;
            // The wording depends on how many entries survive: none, one (singular) or two. For
            // "one bad among good", levels 7 and 10003 are kept, so the warning ends in "keeping
            // its 2 valid values".
            const std::string outcome = c.kept.empty()       ? "starting from defaults"
                                        : c.kept.size() == 1 ? "keeping its 1 valid value"
                                                             : "keeping its 2 valid values";
            EXPECT_TRUE(warning.ends_with(outcome)) << warning;

            auto aside = AsideFiles(dir, "prefs.json");
            ASSERT_EQ(aside.size(), 1u);
            // The copy has to match byte for byte, the empty file included, so that nothing is
            // lost by the repair.
            EXPECT_EQ(TempFolder::ReadText(aside[0]), c.content);
            EXPECT_NE(warning.find(aside[0].string()), std::string::npos) << warning;

            // value() supplies 0 where the key was not kept, the same result GetInt gives for a
            // missing key.
            EXPECT_EQ(store.GetInt("CurrentLevelNum"), c.kept.value("CurrentLevelNum", 0));
            EXPECT_EQ(store.HasKey("IsFirst"), c.kept.contains("IsFirst"));
            // With nothing worth keeping, the broken file is moved away and no new one appears
            // until a value is set. Otherwise opening writes the surviving entries at once.
            if (c.kept.empty())
                EXPECT_FALSE(std::filesystem::exists(file));
            else
                EXPECT_EQ(ReadJson(file), c.kept);
        }
        // This opening finds either no file or the cleaned one, so there is nothing left to
        // report.
        PreferenceStore again(file);
        EXPECT_EQ(Warnings(log), 1u) << "reported once, not on every start";
        again.SetInt("CurrentLevelNum", 8);
        // A separate store reads the value back from disk, which shows that saving works normally
        // after the repair.
        EXPECT_EQ(PreferenceStore(file).GetInt("CurrentLevelNum"), 8);
        EXPECT_EQ(AsideFiles(dir, "prefs.json").size(), 1u);
    }
}

TEST(PreferenceStore, ManyBadValuesMakeOneBoundedWarning) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    nlohmann::json doc;
    // Indexing turns the initially null document into an object; the 40 null values are then all
    // of an unsupported type.
    for (int i = 0; i < 40; ++i) doc["Key" + std::to_string(i)] = nullptr;
    TempFolder::WriteText(file, doc.dump());
    CaptureLog log;
    PreferenceStore store(file);
    ASSERT_EQ(Warnings(log), 1u);
    // 40 bad entries with "35 more" leaves five described one by one, so the warning does not grow
    // with the file.
    EXPECT_NE(LastWarning(log).find("and 35 more"), std::string::npos) << LastWarning(log);
}

// A folder, a device or a dangling link in the file's place is not the
// player's data: it is refused and left where it is, and nothing is written.
TEST(PreferenceStore, PathThatIsNotARegularFileIsRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&, const TempFolder&)> make;
        const char* fault;
    };
    const Case cases[] = {
        {"folder", [](auto& file, auto&) { std::filesystem::create_directories(file / "stuff"); }, "is a folder"},
        {"link to a folder",
         [](auto& file, auto& dir) {
             std::filesystem::create_directories(dir / "elsewhere" / "stuff");
             std::filesystem::create_symlink(dir / "elsewhere", file);
         },
         "is a folder"},
        {"dangling link", [](auto& file, auto& dir) { std::filesystem::create_symlink(dir / "gone.json", file); },
         "is a link to nothing"},
        {"fifo", [](auto& file, auto&) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const auto file = dir / "prefs.json";
        c.make(file, dir);
        // symlink_status does not follow links, so for the link cases this records the link itself
        // and not what it points to.
        const auto before = std::filesystem::symlink_status(file).type();
        EXPECT_NE(PreferenceStore::PathProblem(file), std::nullopt);
        CaptureLog log;
        // The kind of file has to be settled before reading: opening a fifo for reading blocks
        // until a writer appears, and the test would hang here.
        PreferenceStore store(file);
        ASSERT_EQ(Warnings(log), 1u);
        EXPECT_NE(LastWarning(log).find(c.fault), std::string::npos) << LastWarning(log);
        EXPECT_NE(LastWarning(log).find(file.string()), std::string::npos) << LastWarning(log);
        // Moving aside is meant for damaged data; these paths must not be renamed.
        EXPECT_TRUE(AsideFiles(dir, "prefs.json").empty());
        store.SetInt("CurrentLevelNum", 1);
        // The refused path affects saving alone; the value itself is held in memory and readable.
        EXPECT_EQ(store.GetInt("CurrentLevelNum"), 1);
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), before);
        // Writing through the dangling link would have created its target.
        EXPECT_FALSE(std::filesystem::exists(dir / "gone.json"));
    }
}

TEST(PreferenceStore, SymlinkedFileIsReadAndWrittenThroughToItsTarget) {
    TempFolder dir;
    std::filesystem::create_directories(dir / "sync");
    const auto target = dir / "sync" / "prefs.json";
    TempFolder::WriteText(target, R"({"CurrentLevelNum": 4})");
    const auto link = dir / "prefs.json";
    std::filesystem::create_symlink(target, link);
    // A link is acceptable as long as it leads to a regular file; the refused links above lead to
    // a folder or to nothing.
    EXPECT_EQ(PreferenceStore::PathProblem(link), std::nullopt);
    CaptureLog log;
    PreferenceStore store(link);
    EXPECT_EQ(Warnings(log), 0u);
    EXPECT_EQ(store.GetInt("CurrentLevelNum"), 4);
    store.SetInt("CurrentLevelNum", 5);
    // Both checks are needed: replacing the link with a regular file would also make the new value
    // readable through this path, but would cut it off from the target.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadJson(target), (nlohmann::json{{"CurrentLevelNum", 5}}));
}

TEST(PreferenceStore, StaleTemporaryFilesAreRemovedAtStart) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    TempFolder::WriteText(file, R"({"CurrentLevelNum": 2})");
    // No process has pid 0x7ffffffe; the live one is this test's own parent.
    const std::string dead = "prefs.json.tmp-2147483646-0",
                      live = "prefs.json.tmp-" + std::to_string(::getppid()) + "-3";
    // Two leftovers of the dead process, with different endings, must go. The other three stay:
    // one belongs to a running process, one has no process id in its name, and one belongs to a
    // different file.
    for (const std::string& name : {dead, std::string("prefs.json.tmp-2147483646-17"), live,
                                    std::string("prefs.json.tmp-notes"), std::string("other.json.tmp-2147483646-0")})
        TempFolder::WriteText(dir / name, "{");
    // The clean-up happens while the store opens; no save is needed to trigger it.
    PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("CurrentLevelNum"), 2);
    auto names = dir.OtherNames("prefs.json");
    // Directory order is unspecified, so the names are sorted. The live file precedes "notes"
    // because digits sort before letters.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"other.json.tmp-2147483646-0", live, "prefs.json.tmp-notes"}));
}

TEST(PreferenceStore, OversizedFileIsKeptAsideUnread) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    // The padding alone is 1 << 20 = 1048576 bytes, exactly 1 MiB, and the JSON around it pushes
    // the file over the limit. The text is valid JSON, so size is the sole reason to refuse it.
    std::string big = R"({"CurrentLevelNum": 3, "pad": ")" + std::string(1 << 20, 'x') + "\"}";
    TempFolder::WriteText(file, big);
    CaptureLog log;
    PreferenceStore store(file);
    ASSERT_EQ(Warnings(log), 1u);
    EXPECT_NE(LastWarning(log).find("over the 1 MiB limit"), std::string::npos) << LastWarning(log);
    // The 3 in the file must not show up: nothing from an oversized file is used, not even a valid
    // entry.
    EXPECT_EQ(store.GetInt("CurrentLevelNum"), 0);
    auto aside = AsideFiles(dir, "prefs.json");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(aside[0]), big.size());
}

// A name so long that the ".corrupt-<time>" form does not fit while a
// temporary file still does: the broken file cannot be moved aside, and the
// store must then leave it as it is rather than write over it.
TEST(PreferenceStore, BrokenFileThatCannotBeMovedAsideIsNeverOverwritten) {
    TempFolder dir;
    // Where a name may have 255 bytes, 236 leaves 19. ".corrupt-" takes nine of them and leaves
    // ten for the time, while ".tmp-" takes five and leaves fourteen for the rest.
    const auto file = dir / std::string(236, 'p');
    const std::string broken = R"({"CurrentLevelNum": 12, "IsFirst": null})";
    TempFolder::WriteText(file, broken);
    CaptureLog log;
    PreferenceStore store(file);
    ASSERT_EQ(Warnings(log), 1u);
    EXPECT_NE(LastWarning(log).find("could not be kept aside"), std::string::npos) << LastWarning(log);
    // The valid entry is still loaded although the file could not be moved; just IsFirst is
    // dropped.
    EXPECT_EQ(store.GetInt("CurrentLevelNum"), 12);

    store.SetInt("CurrentLevelNum", 13);
    EXPECT_EQ(store.GetInt("CurrentLevelNum"), 13);
    // Save has to admit that 13 is not on disk, since the file still holds the original bytes.
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(TempFolder::ReadText(file), broken);
    EXPECT_EQ(dir.OtherNames(file.filename().string()).size(), 0u);
}

// A failing disk must not flood the log (the game may write every level) nor
// lose what the player did: values stay in memory and a later save writes them.
TEST(PreferenceStore, WriteFailuresWarnOncePerCauseAndKeepValues) {
    TempFolder dir;
    const auto folder = dir.Path() / "data";
    const auto file = folder / "prefs.json";
    // A regular file occupies the folder's name, so creating the folder fails on every save.
    TempFolder::WriteText(folder, "a file where the folder should be");
    CaptureLog log;
    PreferenceStore store(file);
    // Opening writes nothing and finds no preferences to read, so the blocked folder is not yet a
    // fault.
    EXPECT_EQ(Warnings(log), 0u);

    for (int i = 1; i <= 50; ++i) store.SetInt("CurrentLevelNum", i);
    store.SetInt("IsFirst", 1);
    EXPECT_FALSE(store.Save());
    // The 50 level changes, the IsFirst change and the explicit Save all meet the same cause, yet
    // one warning is logged.
    ASSERT_EQ(Warnings(log), 1u);
    EXPECT_NE(LastWarning(log).find("\"" + file.string() + "\""), std::string::npos) << LastWarning(log);
    EXPECT_NE(LastWarning(log).find("cannot create folder"), std::string::npos) << LastWarning(log);
    EXPECT_EQ(store.GetInt("CurrentLevelNum"), 50);

    // A different cause is news and is reported too.
    std::filesystem::remove(folder);
    // The folder now exists, but a non-empty folder sits at the file's own path, so the failure
    // moves from creating the folder to replacing the file.
    std::filesystem::create_directories(file / "occupied");
    store.SetInt("CurrentLevelNum", 51);
    store.SetInt("CurrentLevelNum", 52);
    // Two more failures add one warning, because both share the new cause.
    ASSERT_EQ(Warnings(log), 2u);
    EXPECT_NE(LastWarning(log).find("cannot replace"), std::string::npos) << LastWarning(log);

    // Setting a value again, even unchanged, retries the pending save.
    std::filesystem::remove_all(file);
    // 52 is already the value in memory. An unchanged value normally costs no write, but here
    // earlier changes are still unsaved.
    store.SetInt("CurrentLevelNum", 52);
    // IsFirst was set while saving was failing; its presence shows that the retry writes
    // everything pending and not just the key being set.
    EXPECT_EQ(ReadJson(file), (nlohmann::json{{"CurrentLevelNum", 52}, {"IsFirst", 1}}));
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(ReadJson(file), (nlohmann::json{{"CurrentLevelNum", 52}, {"IsFirst", 1}}));

    // After a success the same cause is worth reporting again.
    std::filesystem::remove_all(folder);
    TempFolder::WriteText(folder, "blocked again");
    store.SetInt("CurrentLevelNum", 53);
    // This is the first cause again. It is reported because the successful save in between cleared
    // the memory of it, taking the count from 2 to 3.
    EXPECT_EQ(Warnings(log), 3u);
}

TEST(PreferenceStore, ReadOnlyFolderKeepsValuesInMemory) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    TempFolder dir;
    const auto file = dir / "prefs.json";
    PreferenceStore store(file);
    // Puts a known value on disk while the folder is still writable, to compare with after the
    // failures.
    store.SetInt("CurrentLevelNum", 1);
    // Replacing a file by renaming needs write permission on its folder, not on the file. Read and
    // execute remain, so the test can still look at the content.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    CaptureLog log;
    store.SetInt("CurrentLevelNum", 2);
    store.SetInt("CurrentLevelNum", 3);
    EXPECT_EQ(Warnings(log), 1u);
    EXPECT_EQ(store.GetInt("CurrentLevelNum"), 3);
    EXPECT_EQ(ReadJson(file), (nlohmann::json{{"CurrentLevelNum", 1}}));
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
    // No value is set this time: Save alone must write the pending 3 once the folder is writable
    // again.
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(ReadJson(file), (nlohmann::json{{"CurrentLevelNum", 3}}));
}

namespace {
// Restores one environment variable when it goes out of scope, so a test may change it freely and
// still leave the process as it was, even when an assertion ends the test early.
class Environment {
public:
    explicit Environment(const char* name) : m_name(name) {
        // The text is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* v = std::getenv(name)) m_saved = v;
    }
    ~Environment() {
        // Unset and empty are different states, so a variable that did not exist is removed again
        // and not set to "".
        if (m_saved)
            ::setenv(m_name, m_saved->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // Null removes the variable; an empty string sets it to empty.
    void Set(const char* value) {
        if (value)
            ::setenv(m_name, value, 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Not copied, so the name must outlive the object; the string literals used below do.
    const char* m_name;
    std::optional<std::string> m_saved;
};
}  // namespace

TEST(PreferenceStore, DefaultPathFollowsTheEnvironment) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;  // empty: the account's home folder is used
    };
    // An absolute XDG_DATA_HOME wins. Unset, empty or relative, it gives way to HOME with
    // .local/share added. HOME in turn is used when absolute and otherwise gives way to the
    // account's home folder.
    const Case cases[] = {
        {"/data/x", "/home/u", "/data/x/hopbeat/prefs.json"},
        {nullptr, "/home/u", "/home/u/.local/share/hopbeat/prefs.json"},
        {"", "/home/u", "/home/u/.local/share/hopbeat/prefs.json"},
        {"relative/xdg", "/home/u", "/home/u/.local/share/hopbeat/prefs.json"},
        {nullptr, nullptr, ""},
        {nullptr, "not/absolute", ""},
    };
    // Both are created before the loop so that the original values are saved before the first case
    // changes them.
    Environment xdg("XDG_DATA_HOME");
    Environment home("HOME");
    for (const Case& c : cases) {
        // The null checks are required: building a std::string from a null pointer is undefined.
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        xdg.Set(c.xdg);
        home.Set(c.home);
        const auto path = PreferenceStore::DefaultPath();
        if (*c.expected) {
            EXPECT_EQ(path, std::filesystem::path(c.expected));
        } else {
            // The account's home folder differs between machines, so just the ending and the
            // absolute form can be checked.
            EXPECT_EQ(path.filename(), "prefs.json");
            EXPECT_TRUE(path.is_absolute()) << path;
            EXPECT_NE(path.string().find("/.local/share/hopbeat/"), std::string::npos) << path;
        }
    }
}

// Settings of every type share the progress file; the integer keys keep the
// exact form they always had, and each value reads back as its own type.
TEST(PreferenceStore, TypedValuesKeepTheirTypeInTheFile) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    CaptureLog log;
    {
        PreferenceStore store(file);
        store.SetInt("CurrentLevelNum", 2);
        store.SetInt("CurrentLevelID", 10002);
        store.SetInt("IsFirst", 1);
        // 0.1f widened to a double is 0.10000000149..., yet the file must say 0.1: the text is the
        // short form that still reads back as the same float.
        store.SetFloat("MusicVolume", 0.1f);
        // A whole number stored as a float keeps its ".0", which tells it apart from an integer on
        // the next load.
        store.SetFloat("Offset", 2.0f);
        store.SetBool("Fullscreen", true);
        store.SetString("Name", "Ada \"q\"");
        // JSON has no form for NaN, so the call is refused with a warning and the key is never
        // created.
        store.SetFloat("Bad", std::nanf(""));
    }
    // The exact text is compared: keys in alphabetical order whatever the order of the calls, two
    // spaces of indent and a final newline.
    EXPECT_EQ(TempFolder::ReadText(file), R"({
  "CurrentLevelID": 10002,
  "CurrentLevelNum": 2,
  "Fullscreen": true,
  "IsFirst": 1,
  "MusicVolume": 0.1,
  "Name": "Ada \"q\"",
  "Offset": 2.0
}
)");
    PreferenceStore reopened(file);
    EXPECT_EQ(reopened.GetInt("CurrentLevelNum"), 2);
    EXPECT_EQ(reopened.GetFloat("MusicVolume"), 0.1f);
    EXPECT_EQ(reopened.GetFloat("Offset", 9), 2.0f);
    EXPECT_EQ(reopened.GetFloat("CurrentLevelNum"), 2.0f) << "an integer reads as a float";
    EXPECT_TRUE(reopened.GetBool("Fullscreen"));
    EXPECT_EQ(reopened.GetString("Name"), "Ada \"q\"");
    EXPECT_FALSE(reopened.HasKey("Bad"));
    // The single warning comes from the NaN; reading the integer as a float must not add another.
    ASSERT_EQ(Warnings(log), 1u);
    EXPECT_NE(LastWarning(log).find("\"Bad\" was not changed"), std::string::npos) << LastWarning(log);
}

// A float too large for an int is still a float after a save and a load: the
// file says 44447444992.0, which is no overlong integer.
TEST(PreferenceStore, LargeFloatsSurviveASaveAndALoad) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    // Near 4.4e10 neighbouring floats are 4096 apart, so Big is rounded to the nearest one,
    // 44447444992. That is far above INT_MAX and would be rejected if it were taken for an
    // integer.
    TempFolder::WriteText(file, R"({"Big": 44447444445.44445, "Far": -3e38})");
    CaptureLog log;
    {
        PreferenceStore store(file);
        EXPECT_EQ(store.GetFloat("Big"), 44447444445.44445f);
        // This change makes the store write the whole document, so the next opening reads Big and
        // Far in the store's own form and not as typed above.
        store.SetFloat("Huge", 3.0e38f);
    }
    PreferenceStore again(file);
    EXPECT_EQ(Warnings(log), 0u) << LastWarning(log);
    EXPECT_EQ(again.GetFloat("Big"), 44447444445.44445f);
    EXPECT_EQ(again.GetFloat("Far"), -3e38f);
    EXPECT_EQ(again.GetFloat("Huge"), 3.0e38f);
    // Beyond float range it is an error, not an infinity.
    TempFolder::WriteText(file, R"({"Big": 1e39})");
    // 1e39 fits a double, so the document parses, but it lies above the float maximum of about
    // 3.4e38.
    PreferenceStore beyond(file);
    EXPECT_FALSE(beyond.HasKey("Big"));
    EXPECT_NE(LastWarning(log).find("\"Big\" is 1e+39, outside the float range"), std::string::npos)
        << LastWarning(log);
}

// A hand-edited value of the wrong type costs the default and one warning,
// and the file keeps it until the game writes that key again.
TEST(PreferenceStore, AValueOfAnotherTypeGivesTheDefaultWithOneWarning) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    const std::string content = R"({"CurrentLevelNum": "3", "IsFirst": true, "CurrentLevelID": 1.5})";
    TempFolder::WriteText(file, content);
    CaptureLog log;
    PreferenceStore store(file);
    // Strings, bools and floats are all valid entries on loading. A mismatch can show up only when
    // a getter asks for another type.
    EXPECT_EQ(Warnings(log), 0u);
    // The default 7 comes back, not 3: the string is not converted, although it looks like a
    // number.
    EXPECT_EQ(store.GetInt("CurrentLevelNum", 7), 7);
    EXPECT_EQ(store.GetInt("CurrentLevelNum", 7), 7);
    ASSERT_EQ(Warnings(log), 1u) << "once per key";
    EXPECT_EQ(LastWarning(log), "Preference \"CurrentLevelNum\" in \"" + file.string() +
                                    "\" holds a string, not an integer; the default is used");
    // true does not count as 1 here, and as a different key it earns a warning of its own.
    EXPECT_EQ(store.GetInt("IsFirst"), 0);
    EXPECT_NE(LastWarning(log).find("holds a bool, not an integer"), std::string::npos) << LastWarning(log);
    EXPECT_EQ(store.GetBool("CurrentLevelID", true), true);
    EXPECT_NE(LastWarning(log).find("holds a float, not a bool"), std::string::npos) << LastWarning(log);
    // The failed read as a bool did no harm to the entry: asked for as a float, it still gives its
    // value.
    EXPECT_EQ(store.GetFloat("CurrentLevelID"), 1.5f);
    // Reading with the wrong type neither rewrites the file nor moves it aside.
    EXPECT_EQ(TempFolder::ReadText(file), content);
    EXPECT_TRUE(AsideFiles(dir, "prefs.json").empty());

    // Setting the key replaces the string with an integer, which a newly opened store then reads
    // normally.
    store.SetInt("CurrentLevelNum", 4);
    EXPECT_EQ(PreferenceStore(file).GetInt("CurrentLevelNum"), 4);
}
