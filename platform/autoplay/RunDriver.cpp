/*
 * Feeds touches from the bot, a recording or the window into the game frame by frame, and writes
 * down what was delivered. Preparing settles the seed, frame size and files; installing then hangs
 * the driver on the shell's hooks, and finishing closes the files after the last frame. Touches
 * that come from the window between frames are recorded under the frame that runs next, which the
 * after-frame step keeps up to date.
 */
#include "platform/autoplay/RunDriver.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"

namespace autoplay {
namespace {

constexpr const char* kTag = "autoplay";
// Recording and replay share this step, so a frame number stands for the same moment of play in
// both.
constexpr double kRecordedFrameSeconds = 1.0 / 60.0;

}  // namespace

bool RunDriver::prepare(const desktop::Options& options, std::string& error) {
    _options = options;
    // The replay is read first because its seed goes to the bot and into the new recording's
    // header below.
    if (!options.replayPath.empty()) {
        RecordingParse parsed = readRecording(options.replayPath);
        if (!parsed.recording) {
            error = "replay " + parsed.error;
            return false;
        }
        _replay = std::make_unique<Recording>(std::move(*parsed.recording));
        _seed = _replay->seed;
        if (_replay->width > 0) {
            _options.width = _replay->width;
            _options.height = _replay->height;
        }
        // Without a stored end, the run lasts through the frame of the last touch: a last touch in
        // frame 240 gives 241. A recording with no touches and no end gives 0.
        _replayEnd = _replay->endFrame >= 0     ? _replay->endFrame
                     : _replay->touches.empty() ? 0
                                                : _replay->touches.back().frame + 1;
    } else {
        _seed = options.hasSeed ? options.seed : engine::clockSeed();
    }
    if (options.autoplay) _bot = std::make_unique<AutoplayBot>(_seed, options.autoplaySkill);
    if (!options.recordPath.empty() && !_recorder.open(options.recordPath, _seed, error)) {
        error = "record " + error;
        return false;
    }
    if (!options.tracePath.empty() && !_trace.open(options.tracePath, error)) {
        error = "trace " + error;
        return false;
    }
    return true;
}

void RunDriver::install(desktop::ShellHooks& hooks) {
    // The hooks hold a pointer to this driver, so it must stay in place and outlive them.
    hooks.beforeFrame = [this](long long frame) { return beforeFrame(frame); };
    hooks.afterFrame = [this](long long frame) { afterFrame(frame); };
    if (_replay || _recorder.isOpen()) hooks.fixedFrameSeconds = kRecordedFrameSeconds;
    if (_bot || _replay || _recorder.isOpen()) {
        hooks.windowTouches = {
            [this](int id, float x, float y) { fromWindow(TouchVerb::Down, id, x, y); },
            [this](int id, float x, float y) { fromWindow(TouchVerb::Move, id, x, y); },
            [this](int id, float x, float y) { fromWindow(TouchVerb::Up, id, x, y); },
            [this](int id, float x, float y) { fromWindow(TouchVerb::Cancel, id, x, y); }};
    }
}

bool RunDriver::beforeFrame(long long frame) {
    recordSize();
    if (_replay) {
        // A frame count given in the options takes precedence: the game then runs on after the
        // replay's touches are used up.
        if (_options.frames < 0 && frame >= _replayEnd) return false;
        const std::vector<RecordedTouch>& touches = _replay->touches;
        // The position carries over between frames, so the touches must be in frame order. Those
        // of an earlier frame still pending are delivered now, not dropped.
        for (; _replayNext < touches.size() && touches[_replayNext].frame <= frame; ++_replayNext) {
            const RecordedTouch& t = touches[_replayNext];
            deliver(t.verb, t.x, t.y, frame);
        }
    }
    if (_bot) {
        for (const BotTouch& t : _bot->touchesFor(frame))
            deliver(t.verb, t.pixel.x, t.pixel.y, frame);
    }
    return true;
}

void RunDriver::afterFrame(long long frame) {
    // Set first, so that a window touch arriving after this frame is recorded under the coming
    // one.
    _nextFrame = frame + 1;
    _tally.observe();
    if (_trace.isOpen()) {
        // Frames outside a started run are tallied but leave no trace line.
        if (const GameScene* play = startedRun()) _trace.write(frame, *play);
    }
}

void RunDriver::recordSize() {
    if (_sizeRecorded) return;
    _sizeRecorded = true;
    // The frame the touches are measured in: in a window, its drawable's pixels.
    const engine::Size size = engine::Director::getInstance()->getFrameSize();
    _recorder.writeSize(static_cast<int>(size.width), static_cast<int>(size.height));
}

// Replayed and bot touches are passed to the recorder too, so such a run can itself be recorded.
void RunDriver::deliver(TouchVerb verb, float x, float y, long long frame) {
    sendToDirector(verb, kTouchId, x, y);
    _recorder.write({frame, verb, x, y});
}

void RunDriver::fromWindow(TouchVerb verb, int id, float x, float y) {
    if (_bot || _replay) {
        // Said once a session, or each movement of the pointer would log a line.
        if (!_windowIgnoredSaid)
            QV_LOGI(kTag, "the window's touches are ignored while %s plays",
                    _bot ? "the bot" : "the replay");
        _windowIgnoredSaid = true;
        return;
    }
    // Delivered at the start of the frame that runs next: recorded under that frame.
    recordSize();
    sendToDirector(verb, id, x, y);
    _recorder.write({_nextFrame, verb, x, y});
}

// Both files are closed even when the first fails, so each failure gets its own message.
bool RunDriver::finish() {
    bool written = true;
    if (!_recorder.finish(_nextFrame)) {
        QV_LOGE(kTag, "record %s: could not be written in full", _options.recordPath.c_str());
        written = false;
    }
    if (!_trace.finish()) {
        QV_LOGE(kTag, "trace %s: could not be written in full", _options.tracePath.c_str());
        written = false;
    }
    return written;
}

std::string RunDriver::summary() const {
    return _bot || _replay ? _tally.summary(_nextFrame) : "";
}

}  // namespace autoplay
