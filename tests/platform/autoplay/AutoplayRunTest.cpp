// The executable played by its bot, recorded, replayed and traced, headless: a recorded run
// that loses a ball and moves a course ahead replays to the same trace byte for byte, twice;
// a bad recording is refused with one line and exit code 2 before anything runs.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FileText.h"

namespace {

namespace fs = std::filesystem;
using qvtest::readFile;

// exitCode stays -1 unless the child exits by itself, so a failed fork, a failed wait or death by
// a signal can match neither the 0 nor the 2 the tests expect.
struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

/// Runs the executable with `arguments`, its output kept in `folder`.
Outcome runGame(const std::vector<std::string>& arguments, const fs::path& folder) {
    // Each call truncates the same two files in `folder`. The outcome therefore carries copies of
    // their text, which stay valid when the next run overwrites them.
    const fs::path outPath = folder / "stdout.txt", errPath = folder / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // 126 marks output files that could not be opened, 127 an exec that did not happen. _exit
        // skips the exit handlers and stdio flushing of the test process, whose state the forked
        // child has copied.
        if (out < 0 || err < 0) ::_exit(126);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // `args` holds pointers into the strings of `argv`, so `argv` must be complete before the
        // first pointer is taken: a later insert could move the strings. execv needs the null
        // pointer that ends the list.
        std::vector<std::string> argv = {QV_EXECUTABLE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    Outcome outcome;
    int status = 0;
    // The wait blocks until the child has ended, so both files are complete when they are read
    // below.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    outcome.out = readFile(outPath);
    outcome.err = readFile(errPath);
    return outcome;
}

// Trailing newlines are skipped first, then the text after the newline before them is cut out. For
// "a\nbc\n\n" the end is index 3 and the newline before it index 1, which gives "bc". Text without
// a newline comes back whole, and empty text or text of newlines alone gives "".
std::string lastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

class AutoplayRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes running side by side out of each
        // other's folder. A leftover folder of the same name is cleared first.
        _folder = fs::temp_directory_path() /
                  ("qv-autoplay-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_folder);
        fs::create_directories(_folder);
    }
    void TearDown() override {
        // A failed test keeps its folder, so the recording, traces and output can be looked at.
        if (!HasFailure()) fs::remove_all(_folder);
    }
    std::string at(const std::string& name) const { return (_folder / name).string(); }

    fs::path _folder;
};

/// Whether the trace shows a lost ball and a course moved ahead.
void lookAtTrace(const std::string& csv, bool& lostBall, bool& recycled) {
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        // A full row has the 13 columns of the header checked in the test below. Counted from 0,
        // column 6 is `alive` and column 12 is `lap`; rows of another length are passed over.
        if (fields.size() != 13) continue;
        // The flags are only ever raised here, so the caller must clear them before each trace.
        lostBall |= fields[6] == "0";
        recycled |= fields[12] != "0";
    }
}

TEST_F(AutoplayRunTest, ARecordedBotRunReplaysToTheSameTraceTwice) {
    const std::regex summary(
        R"(frames=12000 runs=[0-9]+ best=[0-9]+ coins=[0-9]+ deaths=[0-9]+ laps=[0-9]+)");
    // The bot at full skill seldom loses a ball; one that misses some strokes loses a few
    // within this many frames, runs to the result screen and starts again.
    std::string recorded, trace;
    bool lostBall = false, recycled = false;
    // The search ends at the first seed whose run shows both events. That run's run.rec and
    // recorded.csv stay in place, since no later seed overwrites them, and the replays below use
    // them.
    for (int seed = 1; seed <= 4 && !(lostBall && recycled); ++seed) {
        SCOPED_TRACE(seed);
        // Without this a later seed would start with the data the previous run saved. Each replay
        // likewise gets a data directory of its own.
        fs::remove_all(_folder / "data");
        const Outcome bot = runGame({"--headless", "--autoplay-skill", "0.85", "--frames", "12000",
                                     "--seed", std::to_string(seed), "--data-dir", at("data"),
                                     "--record", at("run.rec"), "--trace", at("recorded.csv")},
                                    _folder);
        ASSERT_EQ(bot.exitCode, 0) << bot.err;
        recorded = lastLine(bot.out);
        ASSERT_TRUE(std::regex_match(recorded, summary)) << recorded;
        trace = readFile(_folder / "recorded.csv");
        // Both events must come from one run, so what an earlier seed showed does not count.
        lostBall = recycled = false;
        lookAtTrace(trace, lostBall, recycled);
    }
    ASSERT_TRUE(lostBall && recycled) << "no seed gave a run that loses a ball and recycles";
    EXPECT_EQ(trace.substr(0, trace.find('\n')),
              "frame,ball_x,ball_y,speed_x,speed_y,rotation,alive,score,coins,hearts,course,"
              "next_course,lap");

    // No seed, skill or frame count is passed to a replay, so whatever it needs must come from the
    // recording. Its summary must still equal the recorded one, frames=12000 included.
    for (const char* name : {"replay1", "replay2"}) {
        SCOPED_TRACE(name);
        const Outcome replay =
            runGame({"--headless", "--replay", at("run.rec"), "--data-dir",
                     at(std::string(name) + "-data"), "--trace", at(std::string(name) + ".csv")},
                    _folder);
        ASSERT_EQ(replay.exitCode, 0) << replay.err;
        EXPECT_EQ(lastLine(replay.out), recorded);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both traces in full.
        EXPECT_TRUE(readFile(_folder / (std::string(name) + ".csv")) == trace)
            << "the replay's trace differs from the recorded run's";
    }
}

TEST_F(AutoplayRunTest, ABadRecordingIsRefusedWithOneLineAndNothingRuns) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"seed 1\n0 down 1 2\nthis is not a touch\n",
         "line 3: \"this\" is neither seed, size, end nor a frame number"},
        {"seed 1\n0 down 1 2\n1 swipe 1 2\n",
         "line 3: unknown verb \"swipe\" (down, move, up or cancel)"},
        {"seed 1\n10 down 1 2\n9 up 1 2\n", "line 3: frame 9 comes after frame 10"},
        {"seed 1\nsize 1136 640\n0 down nan 300\n",
         "line 3: the position must be two finite numbers (pixels)"},
        {"seed 1\n0 move 20 -inf\n", "line 2: the position must be two finite numbers (pixels)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string file = at("bad.rec");
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before the game opens it.
        std::ofstream(file, std::ios::binary) << c.text;
        const Outcome outcome = runGame(
            {"--headless", "--replay", file, "--data-dir", at("data"), "--trace", at("t.csv")},
            _folder);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.err, "quindlevarsol: replay " + file + ": " + c.problem + "\n");
        EXPECT_EQ(outcome.out, "");
        // The cases share one folder, so a trace or data directory left by one case would also
        // fail those after it.
        EXPECT_FALSE(fs::exists(_folder / "t.csv")) << "a trace was started";
        EXPECT_FALSE(fs::exists(_folder / "data")) << "the game ran";
    }
    // A file that cannot be read has no line to name, so this message goes straight from the path
    // to the problem.
    const Outcome missing = runGame({"--headless", "--replay", at("none.rec")}, _folder);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "quindlevarsol: replay " + at("none.rec") + ": cannot be read\n");
}

}  // namespace
