// The settings store against the faults a phone or a desktop really meets: files that
// cannot be read for a while, damaged files, files from a newer version, odd things in
// place of the file, resource limits, a second process saving, and a frame that saves.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include "IoTestSupport.h"
#include "engine/io/SettingsFile.h"
#include "engine/io/SettingsFormat.h"
#include "engine/io/UserDefault.h"

using namespace engine;
using iotest::filesStartingWith;
using iotest::TempDir;
using qvtest::LogCapture;

namespace {

// Builds the text in memory only, so a test can plant it as a file and later compare the file with
// it byte for byte.
std::string settingsWith(int coins) {
    SettingEntries entries;
    entries["coins"] = coins;
    entries["name"] = std::string("ball");
    return writeSettings(entries);
}

// Saves `coins` through a store of its own, as an earlier launch would have.
void saveCoins(const std::string& path, int coins) {
    // A flush only hands the save over; the wait is what proves the bytes reached the disk. A
    // failing ASSERT here leaves just this helper, not the test that called it, so the caller goes
    // on with whatever file exists.
    UserDefault store(path);
    store.setIntegerForKey("coins", coins);
    ASSERT_TRUE(store.flush());
    ASSERT_TRUE(store.waitForPendingSave());
}

// What a later launch reads.
int coinsOnDisk(const std::string& path) {
    // A fresh store holds nothing in memory, so its answer has to come from the file. The tests
    // save only positive counts, which leaves -1 to mean that no coins could be read.
    UserDefault store(path);
    return store.getIntegerForKey("coins", -1);
}

// Uses lstat, which describes the link itself; stat would follow it and report the file it points
// to.
bool isSymlink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Keeps the descriptors of this process used up while alive (the soft limit lowered, so
// that filling it is quick), then gives them back and restores the limit.
class OutOfDescriptors {
public:
    // Duplicates descriptor 0 until the kernel refuses. The loop ends on the failing dup, so errno
    // still belongs to that call, and EMFILE tells "none left" from other failures such as a
    // closed descriptor 0.
    OutOfDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &_saved);
        rlimit low = _saved;
        // Takes the smaller value, so the limit is never raised: 1024 becomes 256, while 128 stays
        // 128. The hard limit is left alone, which is what allows the destructor to raise the soft
        // one again.
        low.rlim_cur = std::min<rlim_t>(_saved.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::dup(0)) >= 0;) _fds.push_back(fd);
        _exhausted = errno == EMFILE;
    }
    ~OutOfDescriptors() {
        for (const int fd : _fds) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &_saved);
    }
    // A copy would close the same descriptor numbers a second time, perhaps after something else
    // had been given them.
    OutOfDescriptors(const OutOfDescriptors&) = delete;
    OutOfDescriptors& operator=(const OutOfDescriptors&) = delete;

    bool exhausted() const { return _exhausted; }

private:
    rlimit _saved{};
    std::vector<int> _fds;
    bool _exhausted = false;
};

}  // namespace

// The read fails for a passing reason while the file itself is good. The store must then neither
// save over it nor move it aside, because it doesn't know what the file holds.
TEST(SettingsFaults, AFileThatCannotBeReadNowIsNeverWrittenOver) {
    TempDir dir;
    const std::string path = dir / "UserDefault.xml";
    saveCoins(path, 4321);
    const std::string before = iotest::readFile(path);

    // Outlives the store in the block below, so the count at the end also covers anything logged
    // while that store is destroyed.
    LogCapture log(engine::LogLevel::Warning);
    {
        // Made while descriptors are still free: the file is read at the first access, not in the
        // constructor, so the shortage below hits exactly that read.
        UserDefault store(path);
        {
            // Ends before the log is checked and the saves are tried. The refusals further down
            // therefore come from the failed read and not from a lack of descriptors.
            OutOfDescriptors noneLeft;
            ASSERT_TRUE(noneLeft.exhausted());
            EXPECT_EQ(store.getIntegerForKey("coins", 0), 0) << "defaults for this launch";
        }
        ASSERT_EQ(log.lines().size(), 1u) << log.joined();
        EXPECT_NE(log.lines()[0].text().find("Too many open files"), std::string::npos)
            << log.lines()[0];

        // The launch goes on with descriptors to spare: its saves are held in memory.
        store.setIntegerForKey("coins", 5);
        // Refused at once instead of being queued, so the caller learns of it without waiting.
        EXPECT_FALSE(store.flush());
        EXPECT_FALSE(store.waitForPendingSave());
        EXPECT_EQ(store.getIntegerForKey("coins", 0), 5);
    }
    // Compared only after the store is gone, so a save made by its destructor would show up here
    // as well.
    EXPECT_EQ(iotest::readFile(path), before) << "the player's 4321 coins stay on disk";
    EXPECT_TRUE(filesStartingWith(dir.path(), "UserDefault.xml.corrupt").empty());
    EXPECT_EQ(coinsOnDisk(path), 4321) << "the next launch reads the file again";
    EXPECT_EQ(log.lines().size(), 1u) << log.joined();
}

TEST(SettingsFaults, EverySaveKeepsTheFileItReplacesAsTheBackup) {
    TempDir dir;
    const std::string path = dir / "UserDefault.xml";
    saveCoins(path, 10);
    // The first save replaces nothing, so there is no earlier file to keep.
    EXPECT_FALSE(std::filesystem::exists(settingsBackupPath(path))) << "nothing to keep yet";
    saveCoins(path, 20);
    EXPECT_EQ(coinsOnDisk(settingsBackupPath(path)), 10);
    saveCoins(path, 30);
    EXPECT_EQ(coinsOnDisk(settingsBackupPath(path)), 20);
    EXPECT_EQ(coinsOnDisk(path), 30);

    // A damaged file is not a good one: it never pushes out the backup.
    iotest::writeFile(path, "<settings version=\"1\"><int key=\"coins\">3x</int>");
    {
        // Calls the save function directly. A store would first read the damaged file and move it
        // aside, and the save would then no longer find it in place.
        std::string reason, warning;
        ASSERT_TRUE(saveSettingsFile(path, settingsWith(40), reason, warning)) << reason;
        EXPECT_EQ(warning, "");
    }
    // Still 20, not 30: the file with 30 was overwritten by hand, so no save ever had the chance
    // to keep it.
    EXPECT_EQ(coinsOnDisk(settingsBackupPath(path)), 20);
}

// Runs through the combinations of main file and backup. Reading falls back from the main file to
// the backup and then to the defaults, with one log line unless both are simply absent.
TEST(SettingsFaults, ADamagedFileGivesWayToTheBackup) {
    // Cut off before the value and the closing tags, as an interrupted write would leave it.
    const std::string garbage = "<settings version=\"1\"><int key=\"coins\">";
    struct Case {
        const char* label;
        const char* main;    // "" = no main file
        const char* backup;  // "" = no backup
        int coins;           // what the store reads: -1 = defaults
        bool logs;
    };
    const Case cases[] = {
        {"damaged, good backup", "damaged", "good", 10, true},
        {"damaged, damaged backup", "damaged", "damaged", -1, true},
        {"damaged, no backup", "damaged", "", -1, true},
        {"missing, good backup", "", "good", 10, true},
        {"missing, no backup (a fresh installation)", "", "", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string path = dir / "UserDefault.xml";
        // Whatever isn't "good" becomes garbage, the empty string included, so the two calls below
        // are made only for a kind that isn't empty.
        auto content = [&](std::string_view kind) {
            return kind == "good" ? settingsWith(10) : garbage;
        };
        // The first character of "" is the terminator, which counts as false, so no file is
        // written for that case.
        if (*c.main) iotest::writeFile(path, content(c.main));
        if (*c.backup) iotest::writeFile(settingsBackupPath(path), content(c.backup));

        LogCapture log(engine::LogLevel::Warning);
        UserDefault store(path);
        EXPECT_EQ(store.getIntegerForKey("coins", -1), c.coins);
        ASSERT_EQ(log.lines().size(), c.logs ? 1u : 0u) << log.joined();
        // Only a damaged main file is moved aside; a missing one leaves nothing to keep.
        if (std::string_view(c.main) == "damaged") {
            EXPECT_NE(log.lines()[0].text().find("moved aside"), std::string::npos)
                << log.lines()[0];
            const auto aside = filesStartingWith(dir.path(), "UserDefault.xml.corrupt-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(iotest::readFile(dir / aside[0]), garbage) << "kept for inspection";
        }

        // The store saves normally afterwards, and a good backup stays the backup.
        store.setIntegerForKey("coins", 77);
        EXPECT_TRUE(store.flush());
        EXPECT_TRUE(store.waitForPendingSave());
        EXPECT_EQ(coinsOnDisk(path), 77);
        if (std::string_view(c.backup) == "good") {
            // The main path was empty by the time of the save, either moved aside or never there,
            // so nothing replaced the backup and it still reads 10.
            EXPECT_EQ(coinsOnDisk(settingsBackupPath(path)), 10);
        }
        // The count hasn't grown since the first read: neither the save nor the fresh stores that
        // checked the files logged anything.
        EXPECT_EQ(log.lines().size(), c.logs ? 1u : 0u) << log.joined();
    }
}

// An unknown part costs only itself. The coins beside it are still read, one line names what was
// skipped, and the file stays where it is because it isn't damaged.
TEST(SettingsFaults, PartsItDoesNotKnowAreSkippedAndTheRestIsKept) {
    const struct {
        const char* label;
        const char* text;
        const char* named;  // in the one log line
    } cases[] = {
        {"unknown element",
         "<settings version=\"1\"><long key=\"big\">1</long><int "
         "key=\"coins\">4321</int></settings>",
         "<long>"},
        {"unknown attribute on an entry",
         "<settings version=\"1\"><int key=\"coins\" unit=\"coins\">4321</int></settings>", "unit"},
        {"unknown attribute on the root",
         "<settings version=\"1\" app=\"9.9\"><int key=\"coins\">4321</int></settings>", "app"},
        {"newer version with a new kind",
         "<settings version=\"2\"><int key=\"coins\">4321</int><list key=\"l\"><i>1</i></list>"
         "</settings>",
         "version \"2\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string path = dir / "UserDefault.xml";
        iotest::writeFile(path, c.text);
        LogCapture log(engine::LogLevel::Warning);
        UserDefault store(path);
        EXPECT_EQ(store.getIntegerForKey("coins", -1), 4321);
        ASSERT_EQ(log.lines().size(), 1u) << log.joined();
        EXPECT_NE(log.lines()[0].text().find("skipped"), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].text().find(c.named), std::string::npos) << log.lines()[0];
        EXPECT_TRUE(filesStartingWith(dir.path(), "UserDefault.xml.corrupt").empty());
    }
}

TEST(SettingsFaults, OddThingsInPlaceOfTheFileAreRefusedWithoutOpeningThem) {
    struct Case {
        const char* label;
        const char* named;  // in the log line
        // A plain function pointer, so the lambdas in the table can't capture anything and get the
        // path as their argument.
        bool (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"FIFO", "FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"folder", "folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }},
        // A terminal's numbers: opening one could block or take the process's terminal.
        {"device", "device",
         [](const std::string& p) {
             return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(5, 0)) == 0;
         }},
        {"socket", "socket",
         [](const std::string& p) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // The path and its terminator must both fit. On Linux the field has 108 bytes, so 107
             // characters is the longest path; a longer one returns false and fails the test
             // below.
             if (p.size() >= sizeof address.sun_path) return false;
             std::memcpy(address.sun_path, p.c_str(), p.size() + 1);
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             const bool bound =
                 ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             // bind creates the socket's entry in the folder, and closing the descriptor doesn't
             // remove it, so the path still names a socket when the store looks.
             return bound;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string path = dir / "UserDefault.xml";
        if (!c.make(path)) {
            // Only the device needs a privilege (making a device node).
            ASSERT_STREQ(c.label, "device") << std::strerror(errno);
            continue;
        }
        LogCapture log(engine::LogLevel::Warning);
        UserDefault store(path);
        // Read on another thread so that a blocking open can be noticed after a second. The async
        // policy matters: a deferred call would start only inside get() and could then hang the
        // test.
        auto read =
            std::async(std::launch::async, [&] { return store.getIntegerForKey("coins", -1); });
        // Opening a FIFO for reading blocks until a writer appears. Opening the write end lets
        // such a reader go on; otherwise get() below would never return.
        if (read.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
            ADD_FAILURE() << "reading the settings hangs";
            // Let a reader stuck in open() go.
            ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_EQ(read.get(), -1);
        ASSERT_EQ(log.lines().size(), 1u) << log.joined();
        EXPECT_NE(log.lines()[0].text().find(c.named), std::string::npos) << log.lines()[0];
        EXPECT_EQ(filesStartingWith(dir.path(), "UserDefault.xml.corrupt-").size(), 1u)
            << "moved aside";

        // Once the odd thing is out of the way the path is free, so an ordinary save must work
        // again.
        store.setIntegerForKey("coins", 3);
        store.flush();
        EXPECT_TRUE(store.waitForPendingSave());
        EXPECT_EQ(coinsOnDisk(path), 3);
    }
}

// Unlike the odd things above, a link is left in place rather than moved aside, and that is why
// saving stays refused for as long as this store lives.
TEST(SettingsFaults, ASymbolicLinkIsNeitherFollowedNorReplaced) {
    TempDir dir;
    const std::string real = dir / "elsewhere.xml";
    const std::string path = dir / "UserDefault.xml";
    // The target is a valid file with 9 coins, so a store that followed the link would read 9
    // instead of the default.
    iotest::writeFile(real, settingsWith(9));
    ASSERT_EQ(::symlink(real.c_str(), path.c_str()), 0);

    LogCapture log(engine::LogLevel::Warning);
    UserDefault store(path);
    EXPECT_EQ(store.getIntegerForKey("coins", -1), -1);
    ASSERT_EQ(log.lines().size(), 1u) << log.joined();
    EXPECT_NE(log.lines()[0].text().find("symbolic link"), std::string::npos) << log.lines()[0];
    store.setIntegerForKey("coins", 1);
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.waitForPendingSave());
    EXPECT_TRUE(isSymlink(path));
    EXPECT_EQ(iotest::readFile(real), settingsWith(9));
    EXPECT_EQ(log.lines().size(), 1u) << log.joined();
}

TEST(SettingsFaults, ASaveAtTheFileSizeLimitKeepsTheOldFileAndLeavesNoTemporary) {
    TempDir dir;
    const std::string path = dir / "UserDefault.xml";
    saveCoins(path, 1);
    saveCoins(path, 2);  // so that a backup exists too
    const std::string before = iotest::readFile(path);
    const std::string backupBefore = iotest::readFile(settingsBackupPath(path));

    // In a child, because the limit and the ignored signal are the whole process's.
    const int status = iotest::runInChild([&] {
        LogCapture log(engine::LogLevel::Warning);
        // With a limit of 0 a regular file can't grow by even one byte. The hard limit drops too,
        // and an unprivileged process can't raise that again.
        rlimit none{0, 0};
        // The codes from 90 to 93 tell the parent which step failed, since the child's exit status
        // is what the checks below look at.
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0) return 90;
        UserDefault store(path);
        store.setIntegerForKey("coins", 3);
        store.setStringForKey("padding", std::string(10000, 'x'));
        // Accepting the save says nothing about the disk yet, so the flush succeeds and the
        // failure shows up in the wait.
        if (!store.flush()) return 91;
        if (store.waitForPendingSave()) return 92;  // reported a success it did not have
        if (log.lines().size() != 1 ||
            log.lines()[0].text().find("File too large") == std::string::npos)
            return 93;
        return 0;
    });
    // Exceeding the limit raises SIGXFSZ, which kills a process by default. A normal exit shows
    // that the write came back as an error instead.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(iotest::readFile(path), before);
    EXPECT_EQ(iotest::readFile(settingsBackupPath(path)), backupBefore);
    EXPECT_TRUE(filesStartingWith(dir.path(), "UserDefault.xml.tmp").empty());
    EXPECT_TRUE(filesStartingWith(dir.path(), "UserDefault.xml.bak.tmp").empty());
}

// Holds the folder lock so that no save can finish, then flushes 49 times. The flushes must return
// with the file unchanged, and once the lock is gone the wait must leave the last value on disk.
TEST(SettingsFaults, AFlushReturnsWithoutTouchingTheDiskAndTheWaitWritesTheLatest) {
    TempDir dir;
    const std::string path = dir / "UserDefault.xml";
    saveCoins(path, 1);
    const std::string before = iotest::readFile(path);

    UserDefault store(path);
    // Loads the file before the lock is taken, so that this first read isn't part of what is being
    // tested.
    ASSERT_EQ(store.getIntegerForKey("coins", -1), 1);
    // Another writer holds the folder: a save that touched the disk would have to wait.
    auto lock = std::make_unique<SettingsFolderLock>(path);
    ASSERT_TRUE(lock->isHeld());
    std::atomic<bool> checked{false};
    // Gives up the lock after 200 x 10 ms, about two seconds, even if nobody asks. A flush that
    // did block would thus end in a failed check and not in a deadlock.
    std::thread releaser([&] {
        // A flush that waited for the disk would get the lock only after this.
        for (int i = 0; i < 200 && !checked; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lock.reset();
    });
    for (int coins = 2; coins <= 50; ++coins) {
        store.setIntegerForKey("coins", coins);
        EXPECT_TRUE(store.flush());
    }
    EXPECT_EQ(iotest::readFile(path), before) << "a flush wrote on the caller's thread";
    EXPECT_TRUE(filesStartingWith(dir.path(), "UserDefault.xml.tmp").empty());
    // Set only after the file has been compared. Letting the lock go any earlier would allow the
    // writer to change the file under those checks.
    checked = true;
    // The thread must be joined before it is destroyed, and after the join the lock is known to be
    // gone, so the wait below can't be held up by it.
    releaser.join();

    EXPECT_TRUE(store.waitForPendingSave());
    EXPECT_EQ(coinsOnDisk(path), 50);
    // The saves coalesced: the writer took at most one copy before the lock went (which one
    // depends on when its thread first ran), so the backup holds the first file or that copy.
    const int backupCoins = coinsOnDisk(settingsBackupPath(path));
    EXPECT_TRUE(backupCoins >= 1 && backupCoins < 50) << backupCoins;
}

namespace {

constexpr int kSavesPerWriter = 1000;
constexpr int kReads = 10000;

// Lengths run from 1 to 96 x 41 + 1 = 3937 and differ from save to save, so a mix of two files
// would hardly parse or compare equal. Writer 1 fills with 'b' and writer 2 with 'c'; n = 1000
// gives 1000 % 97 = 30, so 1231 letters.
std::string payloadFor(int writer, int n) {
    return std::string(static_cast<size_t>(n % 97) * 41 + 1, static_cast<char>('a' + writer));
}

// Describes one save completely. The children set these same keys through their stores, so the
// final file can be compared with this set written out directly.
SettingEntries savedBy(int writer, int n) {
    SettingEntries entries;
    entries["writer"] = writer;
    entries["n"] = n;
    entries["payload"] = payloadFor(writer, n);
    return entries;
}

}  // namespace

// Two children save as fast as they can while the parent reads the same path. Each read must find
// a complete file, and the last file must be exactly one writer's last save.
TEST(SettingsFaults, TwoProcessesSavingNeverTearTheFile) {
    TempDir dir;
    const std::string path = dir / "UserDefault.xml";
    {
        std::string reason, warning;
        // Puts a whole file in place before the fork, so that a reader has no reason to find the
        // path empty.
        ASSERT_TRUE(saveSettingsFile(path, writeSettings(savedBy(0, 0)), reason, warning));
    }
    pid_t writers[2] = {};
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            engine::setLogSink([](engine::LogLevel, std::string_view, std::string_view) {});
            // Created after the fork, so each child has a store of its own; threads started by a
            // parent don't exist in its child.
            UserDefault store(path);
            int failures = 0;
            for (int n = 1; n <= kSavesPerWriter; ++n) {
                for (const auto& [key, value] : savedBy(w + 1, n)) {
                    if (const int* i = std::get_if<int>(&value)) store.setIntegerForKey(key, *i);
                    if (const auto* t = std::get_if<std::string>(&value))
                        store.setStringForKey(key, *t);
                }
                store.flush();
                // Waiting after each flush stops the saves from coalescing, so that each child
                // asks for 1000 separate writes.
                failures += store.waitForPendingSave() ? 0 : 1;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
    }
    int reads = 0, unreadable = 0, running = 2;
    int statuses[2] = {};
    // Goes on until both goals are met: at least 10000 reads, and both children finished. The
    // reads thus cover the whole time in which the file is being written.
    while (reads < kReads || running > 0) {
        const SettingsFileContent file = readSettingsFile(path);
        SettingEntries entries;
        std::string reason;
        if (file.status != SettingsFileStatus::Read || !readSettings(file.text, entries, reason))
            ++unreadable;
        ++reads;
        for (int w = 0; w < 2; ++w) {
            // With WNOHANG the call returns 0 while the child still runs. A finished child's pid
            // is set to 0 so it isn't waited for twice, as waitpid would take 0 to mean a whole
            // process group.
            if (writers[w] > 0 && ::waitpid(writers[w], &statuses[w], WNOHANG) == writers[w]) {
                writers[w] = 0;
                --running;
            }
        }
    }
    for (int w = 0; w < 2; ++w) {
        EXPECT_TRUE(WIFEXITED(statuses[w]) && WEXITSTATUS(statuses[w]) == 0) << "writer " << w + 1;
    }
    EXPECT_EQ(unreadable, 0) << "of " << reads << " reads";
    RecordProperty("reads", reads);
    const std::string final = iotest::readFile(path);
    // Which child saves last is up to the scheduler, so either one's last save will do, but
    // nothing in between.
    EXPECT_TRUE(final == writeSettings(savedBy(1, kSavesPerWriter)) ||
                final == writeSettings(savedBy(2, kSavesPerWriter)))
        << final.substr(0, 200);
    EXPECT_TRUE(filesStartingWith(dir.path(), "UserDefault.xml.tmp").empty());
}
