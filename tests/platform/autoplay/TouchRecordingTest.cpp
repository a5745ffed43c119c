/*
 * Checks the text format of touch recordings in both directions. RecordingWriter produces a file
 * that readRecording must turn back into the same values, while parseRecording is fed text
 * directly to pin down what the format allows and refuses. A recording needs a seed line before
 * its touches, touches whose frames never go back, and may carry a size line and a closing end
 * line. A parse yields either a recording or a single error line that starts with the name given
 * to the parser.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/autoplay/TouchRecording.h"

using autoplay::parseRecording;
using autoplay::RecordedTouch;
using autoplay::TouchVerb;

TEST(TouchRecordingTest, ReadsWhatItWritesExactly) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qv-rec-" + std::to_string(::getpid())))
            .string();
    // Awkward floats: they must come back bit for bit, or a replay drifts.
    const std::vector<RecordedTouch> touches = {
        {0, TouchVerb::Down, 0.1f, 639.99994f},
        {0, TouchVerb::Move, 1.0f / 3.0f, std::numeric_limits<float>::denorm_min()},
        {7, TouchVerb::Up, -2.5e-3f, 1135.0001f},
        {7, TouchVerb::Cancel, 16777217.0f, 3.4028235e38f},
    };
    {
        // The calls follow the order of the file: open with the seed, then the size, the touches
        // and finally the end frame. The block destroys the writer before the file is read.
        autoplay::RecordingWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(path, 18446744073709551615ull, error)) << error;
        writer.writeSize(1136, 640);
        for (const RecordedTouch& t : touches) writer.write(t);
        ASSERT_TRUE(writer.finish(12));
    }
    const autoplay::RecordingParse parsed = autoplay::readRecording(path);
    // Removed before the checks below, so a failing one leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(parsed.recording) << parsed.error;
    EXPECT_EQ(parsed.recording->seed, 18446744073709551615ull);
    EXPECT_EQ(parsed.recording->width, 1136);
    EXPECT_EQ(parsed.recording->height, 640);
    // 16777217 is 2^24 + 1, which a float cannot hold: the literal is already 16777216 when it is
    // written, and that is the value that must come back.
    EXPECT_EQ(parsed.recording->touches, touches);
    EXPECT_EQ(parsed.recording->endFrame, 12);
}

// Indentation, a carriage return and a last line without a newline are accepted too. A width of 0
// and an end frame of -1 stand for lines the recording does not have. Both touches fall in frame
// 3, so frames may repeat.
TEST(TouchRecordingTest, SkipsCommentsAndBlankLinesAndNeedsOnlyTheSeed) {
    const auto parsed = parseRecording("# made by hand\n\n  seed 9\r\n3 down 1 2\n3 up 1 2", "r");
    ASSERT_TRUE(parsed.recording) << parsed.error;
    EXPECT_EQ(parsed.recording->width, 0);
    EXPECT_EQ(parsed.recording->endFrame, -1);
    EXPECT_EQ(parsed.recording->touches.size(), 2u);
}

TEST(TouchRecordingTest, RefusesABadRecordingNamingItsLine) {
    struct Case {
        const char* text;
        const char* expected;  // the whole error line
    };
    // Several cases sit on a limit. Frame 4 after 5 is refused although equal frames pass, and
    // "end 9" is refused after a touch in frame 9, so the end must lie beyond the last touch.
    // 1e999 is too large for a float and gets the same answer as inf. Comment lines count as
    // lines.
    const Case cases[] = {
        {"seed 1\n0 down 1 2\n0 jump 1 2\n",
         "r.txt: line 3: unknown verb \"jump\" (down, move, up or cancel)"},
        {"seed 1\n5 down 1 2\n4 up 1 2\n", "r.txt: line 3: frame 4 comes after frame 5"},
        {"seed 1\n0 down nan 2\n",
         "r.txt: line 2: the position must be two finite numbers (pixels)"},
        {"seed 1\n0 down 1 inf\n",
         "r.txt: line 2: the position must be two finite numbers (pixels)"},
        {"seed 1\n0 down 1 1e999\n",
         "r.txt: line 2: the position must be two finite numbers (pixels)"},
        {"seed 1\n0 down 1\n", "r.txt: line 2: a touch is <frame> <down|move|up|cancel> <x> <y>"},
        {"seed 1\nhello world\n",
         "r.txt: line 2: \"hello\" is neither seed, size, end nor a frame number"},
        {"seed 1\n-1 down 1 2\n",
         "r.txt: line 2: \"-1\" is neither seed, size, end nor a frame number"},
        {"0 down 1 2\nseed 1\n", "r.txt: line 1: a touch before the seed line"},
        {"seed -3\n",
         "r.txt: line 1: the seed must be one whole number from 0 to 18446744073709551615"},
        {"seed 1\nseed 2\n", "r.txt: line 2: a second seed line"},
        {"seed 1\nsize 10 640\n",
         "r.txt: line 2: the size must be a width and a height in pixels, each 16 to 8192"},
        {"seed 1\n9 down 1 2\nend 9\n",
         "r.txt: line 3: the run ends at frame 9, before its last touch"},
        {"seed 1\nend 9\n10 down 1 2\n", "r.txt: line 3: nothing may follow the end line"},
        {"# nothing\n", "r.txt: line 1: the recording ended without a seed line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseRecording(c.text, "r.txt");
        // A refusal hands back no partial recording, even when the lines before the fault were
        // good.
        EXPECT_FALSE(parsed.recording);
        EXPECT_EQ(parsed.error, c.expected);
    }
}
