/*
 * Checks a key-value settings store against real files in temporary directories. Values go in
 * through typed setters, are saved, and are read back by another store opened on the same path, so
 * the file is tested and not just the first store's memory. Saving takes two steps: flush() hands
 * the values over and waitForPendingSave() tells whether they reached the disk, so a test that
 * reads the file while the saving store is still alive waits in between. Captured warnings are
 * part of the contract: clean loads and saves give none, and a damaged file or a lasting write
 * failure gives exactly one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "IoTestSupport.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsFormat.h"
#include "engine/io/UserDefault.h"

using namespace engine;
using iotest::filesStartingWith;
using iotest::ScopedEnv;
using iotest::TempDir;
using qvtest::LogCapture;

namespace {

// Keys and values that break naive escaping; the last pair puts the awkward text in the key. An
// XML parser turns a raw \r\n into \n, and XML 1.0 does not allow characters such as \x07, so both
// need special treatment to survive. The space after \x07 matters here: without it the "e" of
// "escape" would be read as another hex digit.
const std::vector<std::pair<std::string, std::string>>& awkwardStrings() {
    static const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""},
        {"blanks", "  leading and trailing  "},
        {"only blanks", " \t "},
        {"line breaks", "unix\nwindows\r\nold mac\rend\n"},
        {"markup", "<tag attr=\"v\">&amp; 'quoted' ]]> </tag>"},
        {"controls", "bell\x07 escape\x1b unit\x1f"},
        {"utf-8", "ボール \xF0\x9F\x8E\xB1 Größe"},
        {"key with \"quotes\" & <brackets>\nand a break", "value"},
    };
    return strings;
}

}  // namespace

TEST(UserDefault, RoundTripsEveryKindExactly) {
    TempDir dir;
    const std::string path = dir / "UserDefault.xml";
    // The edges of the type: 1e-45f rounds to the smallest denormal and 3.4028e38f lies just below
    // FLT_MAX, so text with too few digits would come back as another number.
    const float floats[] = {0.1f, -0.0f, FLT_MAX, FLT_MIN, 1e-45f, 3.4028e38f, -123.456f};
    const double doubles[] = {0.1, -0.0, DBL_MAX, DBL_MIN, 5e-324, 1.0 / 3.0, -2.5e-300};
    const int ints[] = {0, 1, -1, INT_MAX, INT_MIN};
    {
        // The block ends this store's life before the second one opens the path, so the reads
        // below come from the file.
        UserDefault store(path);
        store.setBoolForKey("yes", true);
        store.setBoolForKey("no", false);
        for (size_t i = 0; i < std::size(ints); ++i)
            store.setIntegerForKey("int" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < std::size(floats); ++i)
            store.setFloatForKey("float" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(doubles); ++i)
            store.setDoubleForKey("double" + std::to_string(i), doubles[i]);
        for (const auto& [key, value] : awkwardStrings()) store.setStringForKey(key, value);
        LogCapture log(engine::LogLevel::Warning);
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(log.lines().empty()) << log.joined();
    }
    // Installed before the store is opened, so that a warning during loading counts as well.
    LogCapture log(engine::LogLevel::Warning);
    UserDefault store(path);
    // The defaults are the opposite of the stored values, so a lost key cannot pass.
    EXPECT_TRUE(store.getBoolForKey("yes", false));
    EXPECT_FALSE(store.getBoolForKey("no", true));
    // No stored number is 7, so getting the default 7 back would reveal a missing entry.
    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(store.getIntegerForKey("int" + std::to_string(i), 7), ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i) {
        const float read = store.getFloatForKey("float" + std::to_string(i), 7.0f);
        EXPECT_EQ(read, floats[i]) << i;
        // -0.0 == 0.0 is true, so the comparison above would miss a lost minus; the sign bit
        // catches it for index 1.
        EXPECT_EQ(std::signbit(read), std::signbit(floats[i])) << i;
    }
    for (size_t i = 0; i < std::size(doubles); ++i) {
        const double read = store.getDoubleForKey("double" + std::to_string(i), 7.0);
        EXPECT_EQ(read, doubles[i]) << i;
        EXPECT_EQ(std::signbit(read), std::signbit(doubles[i])) << i;
    }
    for (const auto& [key, value] : awkwardStrings())
        EXPECT_EQ(store.getStringForKey(key, "default"), value) << key;
    EXPECT_TRUE(log.lines().empty()) << log.joined();
}

TEST(UserDefault, AbsentKeysAndOtherKindsYieldTheDefault) {
    TempDir dir;
    UserDefault store(dir / "UserDefault.xml");
    EXPECT_TRUE(store.getBoolForKey("absent", true));
    EXPECT_EQ(store.getIntegerForKey("absent", 1), 1);
    EXPECT_EQ(store.getFloatForKey("absent", 2.5f), 2.5f);
    EXPECT_EQ(store.getDoubleForKey("absent", 3.5), 3.5);
    EXPECT_EQ(store.getStringForKey("absent", "fallback"), "fallback");
    EXPECT_EQ(store.getIntegerForKey("absent"), 0) << "the default default";

    store.setBoolForKey("bool", true);
    store.setIntegerForKey("int", 1);
    store.setFloatForKey("float", 1.0f);
    store.setDoubleForKey("double", 1.0);
    store.setStringForKey("string", "1");
    // Asks each getter for each key. A value answers only to its own kind, without conversion:
    // "int" holds 1, yet getDoubleForKey gives -5.0, and the text "1" under "string" is not parsed
    // as a number.
    for (const char* key : {"bool", "int", "float", "double", "string"}) {
        // A std::string, because == between two const char* would compare addresses.
        const std::string kind = key;
        EXPECT_EQ(store.getBoolForKey(key, false), kind == "bool") << key;
        EXPECT_EQ(store.getIntegerForKey(key, -5), kind == "int" ? 1 : -5) << key;
        EXPECT_EQ(store.getFloatForKey(key, -5.0f), kind == "float" ? 1.0f : -5.0f) << key;
        EXPECT_EQ(store.getDoubleForKey(key, -5.0), kind == "double" ? 1.0 : -5.0) << key;
        EXPECT_EQ(store.getStringForKey(key, "d"), kind == "string" ? "1" : "d") << key;
    }
    // Writing another kind replaces the kind, and the kind survives a save.
    store.setStringForKey("int", "now text");
    // The old 1 must not linger beside the new text, so the integer getter falls back to its
    // default.
    EXPECT_EQ(store.getIntegerForKey("int", -5), -5);
    ASSERT_TRUE(store.flush());
    // The first store stays open here, so the file is ready for a second store only once this wait
    // succeeds.
    ASSERT_TRUE(store.waitForPendingSave());
    UserDefault again(dir / "UserDefault.xml");
    EXPECT_EQ(again.getStringForKey("int"), "now text");
    // The file must record the kind too: a 1.0 that came back as a bare "1" could be mistaken for
    // a bool or an int.
    EXPECT_EQ(again.getBoolForKey("float", true), true);
    EXPECT_TRUE(again.hasKey("double"));
    again.deleteValueForKey("double");
    EXPECT_FALSE(again.hasKey("double"));
    EXPECT_EQ(again.getDoubleForKey("double", 9.0), 9.0);
}

TEST(UserDefault, RefusesValuesThatCannotRoundTrip) {
    TempDir dir;
    UserDefault store(dir / "UserDefault.xml");
    // Good values go in first, so that a refused write can be told from one that erased or
    // replaced them.
    store.setFloatForKey("f", 1.5f);
    store.setDoubleForKey("d", 2.5);
    LogCapture log(engine::LogLevel::Warning);
    store.setFloatForKey("f", NAN);
    store.setFloatForKey("f", INFINITY);
    store.setDoubleForKey("d", -INFINITY);
    store.setDoubleForKey("d", std::nan(""));
    // The length is given because building the string from the literal alone would stop at the NUL
    // and store a harmless "a".
    store.setStringForKey("s", std::string("a\0b", 3));
    store.setIntegerForKey("", 1);
    store.setIntegerForKey(std::string("k\0", 2), 1);
    // One warning for each refused call: two floats, two doubles, the string with a NUL, the empty
    // key and the key with a NUL.
    EXPECT_EQ(log.lines().size(), 7u) << log.joined();
    EXPECT_EQ(store.getFloatForKey("f"), 1.5f) << "the old value stays";
    EXPECT_EQ(store.getDoubleForKey("d"), 2.5);
    EXPECT_FALSE(store.hasKey("s"));
    EXPECT_FALSE(store.hasKey(""));
}

TEST(UserDefault, CorruptFileIsMovedAsideReportedOnceAndStoreStillSaves) {
    std::string valid;
    {
        // The sample comes from the real writer, so the truncated case below is half of a genuine
        // file.
        SettingEntries entries;
        entries["coins"] = 120;
        entries["name"] = std::string("ball");
        valid = writeSettings(entries);
    }
    struct Case {
        const char* label;
        std::string content;
    };
    // Damage of different depth, from bytes that are no markup to well-formed markup with one bad
    // value. "12x" must not be read as 12, and 99999999999 does not fit an int, whose maximum is
    // 2147483647. A file of zero bytes counts as damaged too, not as an empty store.
    const Case cases[] = {
        {"garbage", "\x89PNG not settings at all"},
        {"empty", ""},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"wrong root", "<userDefaultRoot><coins>1</coins></userDefaultRoot>"},
        {"bad number", "<settings version=\"1\"><int key=\"coins\">12x</int></settings>"},
        {"out of range", "<settings version=\"1\"><int key=\"coins\">99999999999</int></settings>"},
        {"non-finite", "<settings version=\"1\"><double key=\"d\">inf</double></settings>"},
        {"bad bool", "<settings version=\"1\"><bool key=\"b\">yes</bool></settings>"},
        {"no key", "<settings version=\"1\"><int>1</int></settings>"},
        {"stray text", "<settings version=\"1\">coins=1</settings>"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir / "UserDefault.xml";
        iotest::writeFile(path, c.content);
        LogCapture log(engine::LogLevel::Warning);
        UserDefault store(path);
        // Nothing is salvaged from a damaged file: "wrong root" contains a coins value of 1, and
        // still the default -1 comes back.
        EXPECT_EQ(store.getIntegerForKey("coins", -1), -1) << c.label;
        ASSERT_EQ(log.lines().size(), 1u) << c.label << "\n" << log.joined();
        EXPECT_NE(log.lines()[0].text().find("UserDefault.xml"), std::string::npos)
            << log.lines()[0];
        EXPECT_NE(log.lines()[0].text().find("moved aside"), std::string::npos) << log.lines()[0];
        // The name ends in a varying part, so the file is looked up by its prefix.
        const auto aside = filesStartingWith(dir.path(), "UserDefault.xml.corrupt-");
        ASSERT_EQ(aside.size(), 1u) << c.label;
        EXPECT_EQ(iotest::readFile(dir / aside[0]), c.content) << "kept for inspection";

        store.setIntegerForKey("coins", 7);
        ASSERT_TRUE(store.flush()) << c.label;
        ASSERT_TRUE(store.waitForPendingSave()) << c.label;
        UserDefault reread(path);
        EXPECT_EQ(reread.getIntegerForKey("coins", -1), 7) << c.label;
        // The same capture is still running, so this also shows that saving over the moved file
        // and loading the result add no warning.
        EXPECT_EQ(log.lines().size(), 1u) << log.joined();
    }
}

TEST(UserDefault, LivesUnderTheWritablePathAndReportsFailedWrites) {
    TempDir dir;
    FileUtils::getInstance()->reset();
    {
        // The variable holds for this block, in which a store built without a path must place its
        // file below the directory it names.
        ScopedEnv dataDir("QUINDLEVARSOL_DATA_DIR", (dir / "data").c_str());
        UserDefault store;
        EXPECT_EQ(store.getFilePath(), dir / "data/UserDefault.xml");
        EXPECT_TRUE(store.flush()) << "nothing to write";
        EXPECT_FALSE(std::filesystem::exists(dir / "data/UserDefault.xml"))
            << "a clean store writes nothing";
        store.setIntegerForKey("countTitle", 2);
        EXPECT_TRUE(store.flush());
        EXPECT_TRUE(store.waitForPendingSave());
        EXPECT_TRUE(std::filesystem::exists(dir / "data/UserDefault.xml"));
        EXPECT_TRUE(filesStartingWith(dir / "data", "UserDefault.xml.tmp").empty())
            << "no temporary left";

        // Pointing the shared store elsewhere forgets what it held.
        UserDefault* shared = UserDefault::getInstance();
        shared->setFilePath(dir / "data/UserDefault.xml");
        // The default is 1, so the 2 can only have been loaded from the file written above.
        EXPECT_EQ(shared->getIntegerForKey("countTitle", 1), 2);
        shared->setFilePath(dir / "other.xml");
        EXPECT_EQ(shared->getIntegerForKey("countTitle", 1), 1);
        // The shared store outlives this test, so it must not keep a path into the temporary
        // directory.
        shared->setFilePath("");
    }

    // The parent folder does not exist, so the write has to fail until the folder is created
    // further down.
    UserDefault store(dir / "missing-folder/UserDefault.xml");
    store.setIntegerForKey("coins", 3);
    LogCapture log(engine::LogLevel::Warning);
    EXPECT_TRUE(store.flush()) << "handed to the writer";
    // flush() succeeds because it only hands the values over; the failure shows up here.
    EXPECT_FALSE(store.waitForPendingSave());
    ASSERT_EQ(log.lines().size(), 1u) << log.joined();
    EXPECT_NE(log.lines()[0].text().find("UserDefault.xml"), std::string::npos);
    EXPECT_EQ(store.getIntegerForKey("coins"), 3) << "kept in memory for the next try";
    store.flush();
    EXPECT_FALSE(store.waitForPendingSave());
    EXPECT_EQ(log.lines().size(), 1u) << "a lasting failure is reported once\n" << log.joined();
    std::filesystem::create_directories(dir / "missing-folder");
    // No setter ran since the failure, so this flush writes only because a failed save leaves the
    // values marked as unsaved.
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(store.waitForPendingSave()) << "the failed save is tried again";
    EXPECT_EQ(UserDefault(dir / "missing-folder/UserDefault.xml").getIntegerForKey("coins"), 3);
}

namespace {

// Content that depends on n and varies in length, so that a torn write cannot pass for
// a complete one.
std::string payloadFor(int n) {
    std::string payload;
    // The length jumps between neighbours: 0 for n = 0, 7919 for n = 1, 1676 for n = 4. It is a
    // lower bound, since whole pieces are appended: n = 1 gives 1980 pieces of "1<&>", or 7920
    // characters. The cast makes a negative n wrap in a defined way.
    const size_t length = static_cast<size_t>(n) * 7919u % 30000u;
    while (payload.size() < length) payload += std::to_string(n) + "<&>";
    return payload;
}

}  // namespace

// Each round forks a child that saves one number after another, kills it, and lets the parent open
// what is left. Number and payload are set together, so a file that mixes two saves shows up as a
// payload that does not belong to its n.
TEST(UserDefault, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    TempDir dir;
    const std::string path = dir / "UserDefault.xml";
    {
        // Puts a complete file in place before the first kill. The block also closes this store
        // before fork(), which carries only the calling thread into the child.
        UserDefault store(path);
        store.setIntegerForKey("n", 0);
        store.setStringForKey("payload", payloadFor(0));
        ASSERT_TRUE(store.flush());
    }
    // QV_KILL_ROUNDS raises the count for a soak run (1,000 and more).
    const char* roundsText = std::getenv("QV_KILL_ROUNDS");
    // 40 rounds by default. atoi gives 0 for text that is not a number, and max lifts that to one
    // round.
    const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 40;
    // The fixed seed repeats the same delays on each run, though where a kill lands still depends
    // on the machine.
    std::mt19937 random(20240601);
    int last = 0;
    // Rounds 9, 19, 29 and so on let the child run for 100 ms, the others for less than 15 ms.
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            UserDefault store(path);
            // Carries on from the number in the file. If that were lost, the child would start at
            // -999999, and the parent would see a number below last. The loop has no exit, so the
            // child cannot run on into the rest of the test.
            for (int n = store.getIntegerForKey("n", -1000000) + 1;; ++n) {
                store.setIntegerForKey("n", n);
                store.setStringForKey("payload", payloadFor(n));
                store.flush();
            }
        }
        // Mostly short random delays, and now and then a long one so that writes surely
        // complete even on a busy machine.
        const auto delay = round % 10 == 9 ? 100000u : static_cast<unsigned>(random() % 15000);
        ::usleep(static_cast<useconds_t>(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped it can no longer touch the file, so the parent reads a settled
        // state.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer must die by the signal";

        LogCapture log(engine::LogLevel::Warning);
        UserDefault reader(path);
        // The default -1 is below the smallest value of last, so a missing number fails the next
        // check.
        const int n = reader.getIntegerForKey("n", -1);
        // Equal is allowed, because a child may die before its first save is complete; going back
        // would mean that a finished save was lost.
        EXPECT_GE(n, last) << "round " << round;
        EXPECT_EQ(reader.getStringForKey("payload", "missing"), payloadFor(n)) << "round " << round;
        EXPECT_TRUE(log.lines().empty()) << "round " << round << ": " << log.joined();
        last = n;
    }
    EXPECT_GT(last, 0) << "the writers saved something";
    EXPECT_TRUE(filesStartingWith(dir.path(), "UserDefault.xml.corrupt").empty());
    // Each save clears what killed writers left, so at most the last one's temporaries
    // (its new file and its backup copy) stay.
    EXPECT_LE(filesStartingWith(dir.path(), "UserDefault.xml.tmp-").size(), 1u);
    EXPECT_LE(filesStartingWith(dir.path(), "UserDefault.xml.bak.tmp-").size(), 1u);
    RecordProperty("kills", rounds);
}

// The writer saves the values as they were at the flush: changes made right after it,
// while the writer may still be about to read them, reach the file only with the next.
TEST(UserDefault, ChangesAfterAFlushWaitForTheNextFlush) {
    TempDir dir;
    const std::string path = dir / "UserDefault.xml";
    UserDefault store(path);
    for (int round = 1; round <= 10; ++round) {
        const std::string kept = "kept_" + std::to_string(round);
        store.setIntegerForKey("coins", round);
        store.setBoolForKey(kept, true);
        ASSERT_TRUE(store.flush());
        store.setIntegerForKey("coins", -round);
        store.deleteValueForKey(kept);
        store.setStringForKey("note", std::to_string(round));
        // The wait still brings the flushed values to disk, which the reader below depends on. It
        // returns false because the three changes since the flush are not part of that save.
        EXPECT_FALSE(store.waitForPendingSave()) << "unsaved changes reported as saved";

        UserDefault reader(path);
        EXPECT_EQ(reader.getIntegerForKey("coins", 0), round);
        EXPECT_TRUE(reader.hasKey(kept)) << round;
        // The note is set after the flush, so the file lags one round behind: in round 3 it still
        // says "2".
        EXPECT_EQ(reader.getStringForKey("note", "none"),
                  round == 1 ? "none" : std::to_string(round - 1));
        // The store itself answers with the later changes, whatever the file holds.
        EXPECT_EQ(store.getIntegerForKey("coins", 0), -round);
        EXPECT_FALSE(store.hasKey(kept));
    }
    // With no change after it, this flush brings file and memory together: coins -10, note "10"
    // and the removal of kept_10.
    ASSERT_TRUE(store.flush());
    EXPECT_TRUE(store.waitForPendingSave());
    UserDefault reader(path);
    EXPECT_EQ(reader.getIntegerForKey("coins", 0), -10);
    EXPECT_EQ(reader.getStringForKey("note"), "10");
    // The earlier keys were deleted in memory one round before the flush that removed them from
    // the file.
    for (int round = 1; round <= 10; ++round)
        EXPECT_FALSE(reader.hasKey("kept_" + std::to_string(round))) << round;
}
