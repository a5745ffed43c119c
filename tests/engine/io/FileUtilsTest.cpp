/*
 * Checks how file names are turned into paths, how files are read and where writable files go. The
 * object under test is a process-wide singleton, so the fixture resets it around each test and a
 * test sets root, search paths and source itself. Lookups go through a replaceable file source:
 * some tests use real temporary directories, others a map in memory, one of which counts the
 * questions it is asked. Log captures check that a failed lookup gives one line, while asking
 * whether a file exists gives none.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <map>

#include "IoTestSupport.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Path.h"

using namespace engine;
using iotest::ScopedEnv;
using iotest::TempDir;
using iotest::writeFile;
using qvtest::LogCapture;

namespace {

// Reset runs on both sides: before, so that state from elsewhere in the process doesn't matter,
// and after, so that a temporary root or an in-memory source does not outlive its test.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::getInstance()->reset(); }
    void TearDown() override { FileUtils::getInstance()->reset(); }
    FileUtils& files() { return *FileUtils::getInstance(); }
};

// Reads from a map of names to contents, as an asset manager would.
class MemorySource : public FileSource {
public:
    // Keys are compared as exact strings, so a lookup succeeds only if the path is built with the
    // very same spelling, with no doubled slash or leading dot.
    std::map<std::string, std::string> files;
    bool isFile(const std::string& path) const override { return files.count(path) != 0; }
    bool readAll(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out,
                 std::string& reason) const override {
        const auto it = files.find(path);
        if (it == files.end()) {
            reason = "no such asset";
            return false;
        }
        // The size is checked before anything is copied, so content over the cap never reaches the
        // output; fitsCap is given the reason string for its message.
        if (!fitsCap(it->second.size(), maxBytes, reason)) return false;
        out.assign(it->second.begin(), it->second.end());
        return true;
    }
};

// A MemorySource that counts how often it is asked whether a file exists.
class CountingSource : public MemorySource {
public:
    // Mutable because the question is asked through a const method. Only isFile counts; reads do
    // not.
    mutable int probes = 0;
    bool isFile(const std::string& path) const override {
        ++probes;
        return MemorySource::isFile(path);
    }
};

}  // namespace

// The search paths are tried in the order given and the first regular file wins, so "shared.png"
// comes from images although data has one too. Search paths that do not exist, such as particle
// here, are passed over without a log line.
TEST_F(FileUtilsTest, TriesSearchPathsInOrderThenTheRoot) {
    TempDir root;
    writeFile(root / "images/shared.png", "images");
    writeFile(root / "data/shared.png", "data");
    writeFile(root / "fonts/DozerTwo.ttf", "font");
    writeFile(root / "data/samplelc1.tmx", "map");
    writeFile(root / "top.txt", "top");
    ::mkdir((root / "images/folder.png").c_str(), 0700);  // a directory is never a match
    // The directory of this name in images comes earlier in the search, so the expected hit in
    // data shows that the search goes on after it.
    writeFile(root / "data/folder.png", "file");
    files().setResourceRoot(root.path());
    files().setSearchPaths({"particle", "images", "data", "fonts", "sounds"});

    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"shared.png", root / "images/shared.png"},
        {"DozerTwo.ttf", root / "fonts/DozerTwo.ttf"},
        {"data/samplelc1.tmx", root / "data/samplelc1.tmx"},
        {"samplelc1.tmx", root / "data/samplelc1.tmx"},
        {"top.txt", root / "top.txt"},
        {"folder.png", root / "data/folder.png"},
    };
    LogCapture log(engine::LogLevel::Warning);
    for (const auto& c : cases) {
        EXPECT_EQ(files().fullPathForFilename(c.name), c.expected) << c.name;
        EXPECT_TRUE(files().isFileExist(c.name)) << c.name;
        // A full path handed out resolves to itself.
        EXPECT_EQ(files().fullPathForFilename(c.expected), c.expected) << c.name;
    }
    EXPECT_TRUE(log.lines().empty()) << log.joined();

    // Replacing the list replaces it as a whole.
    files().setSearchPaths({"data"});
    // The same name was found under images before, so this also shows that the remembered path was
    // dropped with the old list.
    EXPECT_EQ(files().fullPathForFilename("shared.png"), root / "data/shared.png");
    EXPECT_EQ(files().fullPathForFilename("DozerTwo.ttf"), "");
    EXPECT_EQ(files().getSearchPaths(), std::vector<std::string>{"data"});
}

TEST_F(FileUtilsTest, MissingNamesGiveEmptyPathAndOneLine) {
    TempDir root;
    files().setResourceRoot(root.path());
    files().setSearchPaths({"images"});
    // A missing file, an empty name and a name ending in a slash are all treated as not found.
    for (const char* name : {"missing.png", "", "images/"}) {
        LogCapture log(engine::LogLevel::Warning);
        EXPECT_EQ(files().fullPathForFilename(name), "") << name;
        ASSERT_EQ(log.lines().size(), 1u) << name;
        EXPECT_FALSE(files().isFileExist(name));
        EXPECT_EQ(log.lines().size(), 1u) << "isFileExist must not log";
        // Two lines in total by now: the failed read adds just one, so the lookup and the read do
        // not both complain.
        EXPECT_FALSE(files().getDataFromFile(name).has_value());
        EXPECT_EQ(log.lines().size(), 2u);
    }
    LogCapture log(engine::LogLevel::Warning);
    files().fullPathForFilename("gone.png");
    EXPECT_NE(log.lines().at(0).text().find("gone.png"), std::string::npos) << log.joined();
}

// Found names are remembered (sprites and sounds ask for the same names all the time), but
// never past a change of the search paths, the root or the source, and misses not at all.
TEST_F(FileUtilsTest, RemembersFoundNamesUntilWhereToLookChanges) {
    auto owned = std::make_unique<CountingSource>();
    // The reference is taken before ownership moves to FileUtils. It stays valid only until the
    // source is replaced at the end of the test, and is not used after that.
    CountingSource& source = *owned;
    source.files["pack/images/ball.png"] = "images";
    source.files["pack/data/ball.png"] = "data";
    source.files["other/images/ball.png"] = "other";
    files().setFileSource(std::move(owned));
    files().setResourceRoot("pack");
    files().setSearchPaths({"sounds", "images", "data"});

    EXPECT_EQ(files().fullPathForFilename("ball.png"), "pack/images/ball.png");
    EXPECT_GT(source.probes, 0);
    // Set back to zero so that the next three calls, a lookup, an existence check and a read, can
    // be shown to ask the source nothing.
    source.probes = 0;
    EXPECT_EQ(files().fullPathForFilename("ball.png"), "pack/images/ball.png");
    EXPECT_TRUE(files().isFileExist("ball.png"));
    EXPECT_EQ(files().getStringFromFile("ball.png").value_or(""), "images");
    EXPECT_EQ(source.probes, 0) << "a found name is not looked for again";

    EXPECT_FALSE(files().isFileExist("late.png"));
    // The file appears only after the miss; a remembered miss would hide it for good.
    source.files["pack/data/late.png"] = "late";
    EXPECT_TRUE(files().isFileExist("late.png")) << "a miss is asked again";

    // Only the order matters here: data now comes before images, so a remembered answer would be
    // the wrong one.
    files().setSearchPaths({"data", "images"});
    EXPECT_EQ(files().fullPathForFilename("ball.png"), "pack/data/ball.png");
    files().setResourceRoot("other");
    EXPECT_EQ(files().fullPathForFilename("ball.png"), "other/images/ball.png");
    // The new source holds no files, so a hit could only come from memory. The old source is
    // replaced here.
    files().setFileSource(std::make_unique<CountingSource>());
    EXPECT_FALSE(files().isFileExist("ball.png")) << "a new source starts with nothing known";
}

TEST_F(FileUtilsTest, DefaultRootIsResourcesUnderTheWorkingDirectory) {
    EXPECT_EQ(files().getResourceRoot(), "Resources");
    TempDir cwd;
    writeFile(cwd / "Resources/sounds/SE_Button.mp3", "mp3");
    // The working directory belongs to the whole process, so it is saved here and put back before
    // the results are checked.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(cwd.path().c_str()), 0);
    files().setSearchPaths({"sounds"});
    // The first lookup happens while the working directory is the temporary one, and that is when
    // the relative root becomes absolute.
    const std::string found = files().fullPathForFilename("SE_Button.mp3");
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_TRUE(isAbsolutePath(found)) << found;
    EXPECT_EQ(fileNameOf(found), "SE_Button.mp3");
    EXPECT_NE(found.find("/Resources/sounds/"), std::string::npos) << found;

    // The root was made absolute once: the process moving elsewhere does not move it, and
    // a file that appears under it later is still found there.
    writeFile(cwd / "Resources/sounds/SE_Later.mp3", "mp3");
    EXPECT_EQ(files().fullPathForFilename("SE_Button.mp3"), found);
    // "SE_Button.mp3" has 13 characters, so cutting them off leaves the folder with its slash.
    // Building on the path found avoids guessing how the absolute root is spelled.
    const std::string later = found.substr(0, found.size() - 13) + "SE_Later.mp3";
    EXPECT_EQ(files().fullPathForFilename("SE_Later.mp3"), later);
    // Setting the root again takes the working directory of now.
    files().setResourceRoot("Resources");
    // The process is back in its former directory, so the same relative root now means another
    // place, and the file is no longer found.
    EXPECT_FALSE(files().isFileExist("SE_Later.mp3"));
}

TEST_F(FileUtilsTest, ReadsBytesAndStringsExactly) {
    TempDir root;
    // The length is given because the text contains a zero byte; without it the string would end
    // after the first character. The other bytes would show up a text conversion of line ends or
    // characters.
    const std::string binary("a\0b\xff\n\r", 6);
    writeFile(root / "blob.bin", binary);
    writeFile(root / "empty.txt", "");
    files().setResourceRoot(root.path());

    const auto bytes = files().getDataFromFile("blob.bin");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), binary);
    EXPECT_EQ(files().getStringFromFile("blob.bin").value_or(""), binary);
    const auto empty = files().getStringFromFile("empty.txt");
    // An empty optional means the read failed, so an empty file has to give a value that holds
    // nothing.
    ASSERT_TRUE(empty.has_value());  // an empty file is a file
    EXPECT_TRUE(empty->empty());
}

TEST_F(FileUtilsTest, ReadsThroughAReplaceableSource) {
    auto source = std::make_unique<MemorySource>();
    source->files["images/ball.png"] = "png";
    source->files["data/samplelc1.tmx"] = "<map/>";
    files().setFileSource(std::move(source));
    // With an empty root, paths must come out without a leading slash, or they would not match the
    // keys in the map.
    files().setResourceRoot("");  // assets are named relative to the package
    files().setSearchPaths({"images", "data"});

    EXPECT_EQ(files().fullPathForFilename("ball.png"), "images/ball.png");
    EXPECT_EQ(files().fullPathForFilename("data/samplelc1.tmx"), "data/samplelc1.tmx");
    EXPECT_EQ(files().getStringFromFile("samplelc1.tmx").value_or(""), "<map/>");
    LogCapture log(engine::LogLevel::Warning);
    EXPECT_FALSE(files().getDataFromFile("other.png").has_value());
    EXPECT_EQ(log.lines().size(), 1u);
    // A null source selects the disk again, and the names found in the map are forgotten with it.
    files().setFileSource(nullptr);  // back to the disk
    EXPECT_FALSE(files().isFileExist("ball.png"));
}

TEST_F(FileUtilsTest, WritablePathFollowsOverridesInOrderAndIsCreated) {
    TempDir base;
    struct Case {
        const char* label;
        std::string override_, dataDir, xdg, home;
        std::string expected;
    };
    // Each row leaves out the stronger choices to let the next one through. The override and the
    // data directory variable are used as they are, while the general places get an application
    // folder appended. The expected paths end in a slash, so callers can append a file name
    // directly.
    const Case cases[] = {
        {"flag wins", base / "flag", base / "env", base / "xdg", base / "home", base / "flag/"},
        {"environment", "", base / "env/deeper", base / "xdg", base / "home", base / "env/deeper/"},
        {"xdg", "", "", base / "xdg", base / "home", base / "xdg/quindlevarsol/"},
        {"relative xdg ignored", "", "", "relative/xdg", base / "home",
         base / "home/.local/share/quindlevarsol/"},
        {"home", "", "", "", base / "home2", base / "home2/.local/share/quindlevarsol/"},
    };
    for (const auto& c : cases) {
        ScopedEnv dataDir("QUINDLEVARSOL_DATA_DIR",
                          c.dataDir.empty() ? nullptr : c.dataDir.c_str());
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg.empty() ? nullptr : c.xdg.c_str());
        ScopedEnv home("HOME", c.home.c_str());
        // Set for each row, empty or not, so that the override from the first row does not keep
        // winning.
        files().setWritablePath(c.override_);
        EXPECT_EQ(files().getWritablePath(), c.expected) << c.label;
        struct stat info {};
        // The test creates none of these directories itself, so finding them shows that
        // getWritablePath made them, including nested ones such as env/deeper.
        EXPECT_EQ(::stat(c.expected.c_str(), &info), 0) << c.label;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << c.label;
    }
}

TEST_F(FileUtilsTest, WritableFilesAreOnlyPlainNames) {
    TempDir base;
    files().setWritablePath(base.path());
    EXPECT_EQ(files().writableFilePath("result.png"), base / "result.png");
    // Anything that could lead out of the writable directory or into a subdirectory is refused,
    // with the backslash counted as a separator too.
    for (const char* name :
         {"", ".", "..", "../result.png", "a/b.png", "/outside/result.png", "sub\\x.png"}) {
        LogCapture log(engine::LogLevel::Warning);
        EXPECT_EQ(files().writableFilePath(name), "") << name;
        EXPECT_EQ(log.lines().size(), 1u) << name;
    }
}

TEST_F(FileUtilsTest, UncreatableWritablePathIsOneLineAndEmpty) {
    TempDir base;
    // A plain file stands where a parent directory is needed, so creating the directory fails
    // whatever rights the process has.
    writeFile(base / "plainfile", "x");
    files().setWritablePath(base / "plainfile/sub");
    LogCapture log(engine::LogLevel::Warning);
    EXPECT_EQ(files().getWritablePath(), "");
    EXPECT_EQ(log.lines().size(), 1u) << log.joined();
    // The empty result must not be joined with the name, since a bare file name would point into
    // the working directory.
    EXPECT_EQ(files().writableFilePath("UserDefault.xml"), "");
}

TEST(Path, JoinsAndSplits) {
    struct Case {
        const char* base;
        const char* name;
        const char* joined;
    };
    // One slash is added only where it is missing, an empty side gives the other side unchanged,
    // and an absolute name replaces the base.
    const Case cases[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"},    {"", "b", "b"},
        {"a", "", "a"},    {"a", "/abs", "/abs"}, {"/", "b", "/b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinPath(c.base, c.name), c.joined) << c.base << " + " << c.name;
    EXPECT_EQ(directoryOf("data/samplelc1.tmx"), "data");
    // A name without a slash has no directory, which is told apart from the root: "/x" keeps its
    // "/".
    EXPECT_EQ(directoryOf("samplelc1.tmx"), "");
    EXPECT_EQ(directoryOf("/x"), "/");
    EXPECT_EQ(fileNameOf("data/samplelc1.tmx"), "samplelc1.tmx");
}
