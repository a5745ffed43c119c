/*
 * Checks how command-line arguments become options and how the resource folder is found. Parsing
 * yields either options or an error text, so the tests check that options exist before reading
 * several fields. The folder lookup runs against a real directory tree in the temp folder. It
 * depends on the working directory, which the whole process shares, so that test changes it and
 * puts it back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/desktop/shell/CommandLine.h"
#include "platform/desktop/shell/DesktopShell.h"

using desktop::parseCommandLine;

TEST(CommandLineTest, ReadsEveryFlag) {
    // The values differ from the defaults checked below, such as 640x1136 against 1136x640, so a
    // flag that was ignored would show up.
    const auto parsed =
        parseCommandLine({"--headless", "--frames", "600", "--size", "640x1136", "--screenshot",
                          "shot.png", "--data-dir", "data", "--resources", "res", "--no-vsync",
                          "--gl-desktop", "--stats", "--demo", "--fullscreen", "--house-ad"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const desktop::Options& o = *parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 600);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 1136);
    EXPECT_TRUE(o.sizeGiven && o.fullscreen);
    EXPECT_EQ(o.screenshotPath, "shot.png");
    EXPECT_EQ(o.dataDir, "data");
    EXPECT_EQ(o.resourcesDir, "res");
    EXPECT_FALSE(o.vsync);
    EXPECT_TRUE(o.desktopGl && o.showStats && o.demo && o.houseAd);

    const auto defaults = parseCommandLine({});
    ASSERT_TRUE(defaults.options);
    EXPECT_EQ(defaults.options->width, 1136);
    EXPECT_EQ(defaults.options->height, 640);
    EXPECT_EQ(defaults.options->frames, -1);
    EXPECT_TRUE(defaults.options->vsync);
    EXPECT_FALSE(defaults.options->headless);
    EXPECT_FALSE(defaults.options->sizeGiven || defaults.options->fullscreen);
    EXPECT_TRUE(parseCommandLine({"--help"}).options->help);
    EXPECT_TRUE(parseCommandLine({"--version"}).options->version);
}

TEST(CommandLineTest, RefusesWhatItCannotUse) {
    // Covers missing and empty values, sizes out of range, trailing text after a valid number
    // (10x, 1136x640x2) and unknown flags. --full-screen is refused although --fullscreen exists.
    const std::vector<std::vector<std::string>> wrong = {
        {"--size"},          {"--size", "1136"},  {"--size", "0x640"},      {"--size", "9000x640"},
        {"--size", "12x12"}, {"--size", "axb"},   {"--size", "1136x640x2"}, {"--frames"},
        {"--frames", "0"},   {"--frames", "-3"},  {"--frames", "10x"},      {"--screenshot"},
        {"--data-dir"},      {"--resources", ""}, {"--full-screen"},        {"-x"},
    };
    for (const auto& arguments : wrong) {
        const auto parsed = parseCommandLine(arguments);
        EXPECT_FALSE(parsed.options) << arguments[0];
        EXPECT_FALSE(parsed.error.empty());
    }
    EXPECT_NE(desktop::usageText().find("--headless"), std::string::npos);
}

TEST(ResourceRootTest, PrefersTheGivenFolderThenTheInstalledOneThenTheWorkingDirectory) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folders.
    const fs::path base = fs::temp_directory_path() / ("qv-root-" + std::to_string(::getpid()));
    fs::create_directories(base / "Resources");
    fs::create_directories(base / "build" / "bin");
    EXPECT_EQ(desktop::findResourceRoot((base / "Resources").string(), ""),
              (base / "Resources").string());
    // A given folder that is missing yields an empty result, with no fallback to the Resources
    // folder in the working directory that the next check finds.
    EXPECT_EQ(desktop::findResourceRoot((base / "missing").string(), ""), "");
    // Tests run from the repository root, which has a Resources folder.
    EXPECT_EQ(desktop::findResourceRoot("", ""), "Resources");

    const fs::path saved = fs::current_path();
    // From here a relative Resources no longer resolves, so only the executable's folder can lead
    // to one: build/bin, then two levels up to base/Resources.
    fs::current_path(base / "build");
    EXPECT_EQ(fs::path(desktop::findResourceRoot("", (base / "build" / "bin").string() + "/")),
              (base / "Resources").lexically_normal());
    EXPECT_EQ(desktop::findResourceRoot("", ""), "");

    // Installed: prefix/bin/quindlevarsol uses prefix/share/quindlevarsol, even when started
    // from a folder that has a Resources folder of its own.
    fs::create_directories(base / "prefix" / "bin");
    fs::create_directories(base / "prefix" / "share" / "quindlevarsol");
    fs::current_path(base);
    // Two levels above prefix/bin also lies base/Resources, so the installed share folder must win
    // over both that one and the working directory's.
    EXPECT_EQ(fs::path(desktop::findResourceRoot("", (base / "prefix" / "bin").string() + "/")),
              (base / "prefix" / "share" / "quindlevarsol").lexically_normal());
    // Later tests rely on relative paths. The checks above are EXPECTs, so a failed one still
    // reaches this line.
    fs::current_path(saved);
    fs::remove_all(base);
}

TEST(CommandLineTest, ReadsTheFlagsOfTheBotAndTheRecordings) {
    const auto parsed = parseCommandLine(
        {"--autoplay", "--seed", "18446744073709551615", "--record", "a.rec", "--trace", "t.csv",
         "--screenshot-at", "0:first.png", "--screenshot-at", "600:later.png"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const desktop::Options& o = *parsed.options;
    EXPECT_TRUE(o.autoplay && o.hasSeed);
    // The largest 64-bit unsigned value; the refused list below holds the same number plus one.
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.recordPath, "a.rec");
    EXPECT_EQ(o.tracePath, "t.csv");
    // A repeated --screenshot-at adds an entry, in the order given, instead of replacing the
    // earlier one.
    ASSERT_EQ(o.screenshotsAt.size(), 2u);
    EXPECT_EQ(o.screenshotsAt[1].frame, 600);
    EXPECT_EQ(o.screenshotsAt[1].path, "later.png");
    EXPECT_FALSE(parseCommandLine({}).options->hasSeed);
    // Giving a skill switches autoplay on without the --autoplay flag.
    const auto weaker = parseCommandLine({"--autoplay-skill", "0.85"});
    ASSERT_TRUE(weaker.options) << weaker.error;
    EXPECT_TRUE(weaker.options->autoplay);
    EXPECT_FLOAT_EQ(weaker.options->autoplaySkill, 0.85f);

    // A replay excludes both autoplay and a seed. Frame 0 is valid for --screenshot-at, but a
    // negative frame or an empty path is not. The nan case matters because comparisons with it are
    // false, so it can slip past a plain range check.
    const std::vector<std::vector<std::string>> wrong = {
        {"--seed"},
        {"--seed", "-1"},
        {"--seed", "18446744073709551616"},
        {"--seed", "1.5"},
        {"--record"},
        {"--replay"},
        {"--trace"},
        {"--screenshot-at", "5"},
        {"--screenshot-at", "-5:a.png"},
        {"--screenshot-at", "5:"},
        {"--autoplay", "--replay", "r.rec"},
        {"--seed", "3", "--replay", "r.rec"},
        {"--autoplay-skill", "0"},
        {"--autoplay-skill", "1.5"},
        {"--autoplay-skill", "nan"},
    };
    for (const auto& arguments : wrong) {
        const auto refused = parseCommandLine(arguments);
        EXPECT_FALSE(refused.options) << arguments.back();
        EXPECT_FALSE(refused.error.empty());
    }
}
