#pragma once
// Joins the bot, the recorder, the replayer and the trace to the desktop shell's frames.
// Before each frame the touches of that frame (the bot's, the recording's, or a person's
// from the window) go to the director and into the recording; after it the frame is traced
// and tallied. While the bot or a replay plays, the window's own touches are ignored.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/autoplay/AutoplayBot.h"
#include "platform/autoplay/PlayWatch.h"
#include "platform/autoplay/TouchRecording.h"
#include "platform/desktop/shell/CommandLine.h"
#include "platform/desktop/shell/DesktopShell.h"

namespace autoplay {

class RunDriver {
public:
    /// The id the bot's and a replay's touches carry.
    static constexpr int kTouchId = 0;

    /// Reads the recording to replay and creates the files to write, before anything runs.
    /// False with `error` set (one line naming the file, and the line for a bad recording).
    bool prepare(const desktop::Options& options, std::string& error);

    /// The seed of the run: --seed, the recording's, or one from the clock.
    uint64_t seed() const { return _seed; }
    /// The options the shell runs with: a replay's frame size replaces the given one.
    const desktop::Options& options() const { return _options; }
    /// Wires the frames and the window's touches to this driver.
    void install(desktop::ShellHooks& hooks);

    /// Ends the recording and the trace; false (logged) when one could not be written.
    bool finish();
    /// The tally's summary line for a run the bot or a replay played; "" otherwise.
    std::string summary() const;

private:
    bool beforeFrame(long long frame);
    void afterFrame(long long frame);
    void deliver(TouchVerb verb, float x, float y, long long frame);
    void fromWindow(TouchVerb verb, int id, float x, float y);
    /// Writes the frame size into the recording, once, before its first touch.
    void recordSize();

    desktop::Options _options;
    uint64_t _seed = 0;
    std::unique_ptr<AutoplayBot> _bot;
    std::unique_ptr<Recording> _replay;
    size_t _replayNext = 0;
    long long _replayEnd = -1;  // frames a replay runs when --frames does not say
    RecordingWriter _recorder;
    PlayTrace _trace;
    RunTally _tally;
    long long _nextFrame = 0;  // the frame that runs next
    bool _windowIgnoredSaid = false;
    bool _sizeRecorded = false;
};

}  // namespace autoplay
