/*
 * Checks that the window's size and full-screen flag survive a round trip through a settings file,
 * and that they combine with the command line into the launch window. The file tests share a
 * fixture that gives each one an empty directory and the path of a file not yet written. The
 * launch test works on values alone and touches no file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/desktop/shell/CommandLine.h"
#include "platform/desktop/shell/WindowState.h"

namespace fs = std::filesystem;
using desktop::WindowState;

namespace {

// The arguments must be ones the parser accepts, since its result is dereferenced unchecked.
desktop::Options parsed(const std::vector<std::string>& arguments) {
    return *desktop::parseCommandLine(arguments).options;
}

class WindowStateFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        _dir = fs::temp_directory_path() / ("qv-window-state-" + std::to_string(::getpid()));
        fs::create_directories(_dir);
        _path = (_dir / desktop::kWindowStateFileName).string();
    }
    void TearDown() override { fs::remove_all(_dir); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next read. Each call replaces the earlier content.
    void write(const std::string& text) { std::ofstream(_path, std::ios::binary) << text; }

    std::string _path;

private:
    fs::path _dir;
};

}  // namespace

TEST_F(WindowStateFile, WhatIsWrittenIsReadBack) {
    EXPECT_FALSE(desktop::readWindowState(_path));  // no file yet
    ASSERT_TRUE(desktop::writeWindowState(_path, {1600, 900, true}));
    const auto state = desktop::readWindowState(_path);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->width, 1600);
    EXPECT_EQ(state->height, 900);
    EXPECT_TRUE(state->fullscreen);
}

TEST_F(WindowStateFile, AnUnusableFileGivesTheDefaults) {
    // Each entry breaks one thing: the format, a missing height, a zero width, a width of 99999,
    // and a width stored as a string instead of an int.
    const char* unusable[] = {
        "not a settings file",
        "<settings version=\"1\"><int key=\"width\">1600</int></settings>",  // no height
        "<settings version=\"1\"><int key=\"width\">0</int><int "
        "key=\"height\">900</int></settings>",
        "<settings version=\"1\"><int key=\"width\">99999</int><int key=\"height\">900</int>"
        "</settings>",
        "<settings version=\"1\"><string key=\"width\">1600</string><int key=\"height\">900</int>"
        "</settings>",
    };
    for (const char* text : unusable) {
        write(text);
        EXPECT_FALSE(desktop::readWindowState(_path)) << text;
    }
    // A file without the full-screen entry is a windowed one.
    write(
        "<settings version=\"1\"><int key=\"width\">800</int><int key=\"height\">600</int>"
        "</settings>");
    const auto state = desktop::readWindowState(_path);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->fullscreen);
}

TEST(LaunchWindowTest, TheCommandLineWinsOverTheKeptWindow) {
    // Kept as full screen, so the --size row can show that the flag survives when the size is
    // replaced.
    const WindowState kept{1600, 900, true};
    struct Case {
        std::vector<std::string> arguments;
        std::optional<WindowState> kept;
        int width, height;
        bool fullscreen;
    };
    const Case cases[] = {
        {{}, std::nullopt, 1136, 640, false},               // first launch
        {{}, kept, 1600, 900, true},                        // as the person left it
        {{"--size", "2436x1125"}, kept, 2436, 1125, true},  // --size replaces the size only
        {{"--fullscreen"}, std::nullopt, 1136, 640, true},
        {{"--size", "640x1136"}, std::nullopt, 1136, 640, false},  // portrait asked: turned
        {{}, WindowState{700, 900, false}, 900, 700, false},       // a portrait window kept
    };
    for (const Case& c : cases) {
        const WindowState state = desktop::chooseLaunchWindow(parsed(c.arguments), c.kept);
        EXPECT_EQ(state.width, c.width) << c.arguments.size();
        EXPECT_EQ(state.height, c.height) << c.arguments.size();
        EXPECT_EQ(state.fullscreen, c.fullscreen) << c.arguments.size();
    }
}
