// A reader with a cap on its input must never hold a larger file: the file source refuses
// it from its size, before reading. The large files here are sparse (made by setting the
// size), so nothing large is ever written to the disk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IoTestSupport.h"
#include "engine/io/DiskFileSource.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/io/TmxMap.h"

using namespace engine;
using iotest::TempDir;
using qvtest::LogCapture;

namespace {

/// A file of `bytes` zero bytes that takes no room on the disk.
void makeSparse(const std::string& path, std::uint64_t bytes) {
    iotest::writeFile(path, "");
    std::filesystem::resize_file(path, bytes);
}

/// The disk, noting the most bytes one read has handed back.
class WatchedDisk final : public FileSource {
public:
    bool isFile(const std::string& path) const override { return _disk.isFile(path); }
    bool readAll(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out,
                 std::string& reason) const override {
        const bool read = _disk.readAll(path, maxBytes, out, reason);
        largestRead = std::max<std::uint64_t>(largestRead, out.size());
        return read;
    }
    std::string absoluteRoot(const std::string& path) const override {
        return _disk.absoluteRoot(path);
    }

    mutable std::uint64_t largestRead = 0;

private:
    DiskFileSource _disk;
};

class FileSizeCapTest : public ::testing::Test {
protected:
    FileSizeCapTest() {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setResourceRoot(_root.path());
        auto watched = std::make_unique<WatchedDisk>();
        _watched = watched.get();
        FileUtils::getInstance()->setFileSource(std::move(watched));
    }
    ~FileSizeCapTest() override { FileUtils::getInstance()->reset(); }

    TempDir _root;
    WatchedDisk* _watched = nullptr;
};

}  // namespace

TEST_F(FileSizeCapTest, TheDiskRefusesAFileOverTheCapFromItsSize) {
    struct Case {
        const char* label;
        std::uint64_t size;
        std::uint64_t cap;
        const char* reason;  // "" when the file is read
    };
    const Case cases[] = {
        {"at the cap", 4096, 4096, ""},
        {"one byte over", 4097, 4096, "too large: 4097 bytes, more than 4096"},
        {"empty, cap 0", 0, 0, ""},
        {"no cap of the caller's, past the disk's own", DiskFileSource::kMaxFileBytes + 1,
         FileSource::kAnySize, "too large: 536870913 bytes, more than 536870912"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = _root / "file.bin";
        makeSparse(path, c.size);
        std::vector<std::uint8_t> out{1, 2, 3};
        std::string reason;
        const bool read = DiskFileSource().readAll(path, c.cap, out, reason);
        if (*c.reason == '\0') {
            EXPECT_TRUE(read) << reason;
            EXPECT_EQ(out.size(), c.size);
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(reason, c.reason);
            EXPECT_TRUE(out.empty());
        }
    }
}

// Each reader that has a cap passes it: an oversized file is one line naming it, the read
// fails, and not one byte of the file was read.
TEST_F(FileSizeCapTest, CappedReadersRefuseAnOversizedFileUnread) {
    struct Case {
        const char* label;
        const char* file;      // the oversized file, under the resource root
        std::uint64_t size;    // just past what the reader takes
        const char* readName;  // what the reader is asked to open
        std::function<bool(const std::string&)> read;
    };
    const Case cases[] = {
        {"map", "maps/huge.tmx", TmxLimits::kInputBytes + 1, "maps/huge.tmx",
         [](const std::string& name) { return TmxMap().initWithFile(name); }},
        // The map's own bytes count too, so a tileset of the whole budget is past it.
        {"external tileset", "maps/huge.tsx", TmxLimits::kInputBytes, "maps/uses.tmx",
         [](const std::string& name) { return TmxMap().initWithFile(name); }},
        {"sprite sheet", "huge.plist", kPlistMaxBytes + 1, "huge.plist",
         [](const std::string& name) { return readPlistFile(name).has_value(); }},
    };
    iotest::writeFile(_root / "maps/uses.tmx",
                      "<map version=\"1.10\" width=\"1\" height=\"1\" tilewidth=\"8\" "
                      "tileheight=\"8\"><tileset firstgid=\"1\" source=\"huge.tsx\"/></map>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        makeSparse(_root / c.file, c.size);
        _watched->largestRead = 0;
        LogCapture log(LogLevel::Warning);
        EXPECT_FALSE(c.read(c.readName));
        ASSERT_EQ(log.lines().size(), 1u) << log.joined();
        const std::string line = log.lines()[0].text();
        EXPECT_NE(line.find(std::filesystem::path(c.file).filename().string()), std::string::npos)
            << line;
        EXPECT_NE(line.find("too large: " + std::to_string(c.size) + " bytes"), std::string::npos)
            << line;
        EXPECT_LT(_watched->largestRead, 1024u) << "the oversized file was read";
    }
}
