// One frame of play: the game started as the executable starts it, the autoplay bot playing
// the shipped level through the director's touches, the null renderer, fixed 1/60 s frames.
// Each iteration runs one frame; only frames of a run in play with the ball alive are
// counted. Reported per frame, as the median and the 99th percentile (nearest rank): the
// whole frame (the director's loop), the ball's step with its collision tests, the objects
// pass and the visit (from the renderer's frame start to its end); the draw calls and quads
// of a frame; and the frames of play run per second of their own time. The bot's own thinking
// happens between frames and is not counted.
//
// Times are taken with the steady clock around each part: the benchmark is one busy thread,
// and the thread's CPU clock costs about half a microsecond a read here, too much for parts
// of a few microseconds.
//
// Under callgrind (`valgrind --tool=callgrind --collect-atstart=no`), only the frames of
// play are collected: start-up, the title and the loading screen stay out of the profile.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "App/AppDelegate.h"
#include "Game/GameLayer.h"
#include "Game/GameScene.h"
#include "Game/Object/PlayerObject.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "platform/autoplay/AutoplayBot.h"
#include "platform/autoplay/PlayWatch.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QV_PROFILE_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define QV_PROFILE_TOGGLE() ((void)0)
#endif

namespace {

using Clock = std::chrono::steady_clock;

double microsecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

/// Times the two parts of the play field's update.
class PartTimes : public GameLayer::FrameProbe {
public:
    void begin(Part) override { _start = Clock::now(); }
    void end(Part part) override {
        (part == Part::BallStep ? ballStep : objectsPass) +=
            microsecondsBetween(_start, Clock::now());
    }
    double ballStep = 0.0, objectsPass = 0.0;

private:
    Clock::time_point _start;
};

/// The null renderer, timing the visit from the frame's start to its end.
class TimedRenderer : public engine::NullRenderer {
public:
    void beginFrame(const engine::FrameInfo& frame) override {
        _start = Clock::now();
        NullRenderer::beginFrame(frame);
    }
    void endFrame() override {
        NullRenderer::endFrame();
        visit = microsecondsBetween(_start, Clock::now());
    }
    double visit = 0.0;

private:
    Clock::time_point _start;
};

struct Samples {
    std::vector<double> frame, ballStep, objectsPass, visit;
    double drawCalls = 0.0, quads = 0.0;
};

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

/// The game, started once and played by the bot from the title into a run.
class Session {
public:
    static constexpr int kWarmUpFrames = 3000;

    Session() : _bot(1) {
        namespace fs = std::filesystem;
        _dataDir = fs::temp_directory_path() / ("qv-play-bench-" + std::to_string(::getpid()));
        fs::create_directories(_dataDir);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setResourceRoot(QV_RESOURCE_DIR);
        files->setWritablePath(_dataDir.string() + "/");
        engine::AudioPlayer::getInstance()->setBackend(
            std::make_unique<engine::NullAudioBackend>(/*recordCalls=*/false));
        engine::seedRandom(1);
        engine::Director* director = engine::Director::getInstance();
        director->setFrameSize(1136, 640);
        director->setRenderer(&_renderer);
        GameLayer::setFrameProbe(&_parts);
        _launched = _app.applicationDidFinishLaunching();
        // From the title through the loading screen into the first run.
        for (int i = 0; i < kWarmUpFrames && !inPlay(); ++i) step(nullptr);
    }
    ~Session() {
        GameLayer::setFrameProbe(nullptr);
        engine::Director::destroyInstance();
        engine::AudioPlayer::getInstance()->end();
        std::filesystem::remove_all(_dataDir);
    }

    bool ready() const { return _launched && inPlay(); }

    /// One frame; its times go into `samples` when it was a frame of play.
    double step(Samples* samples) {
        engine::Director* director = engine::Director::getInstance();
        for (const autoplay::BotTouch& t : _bot.touchesFor(_frame))
            autoplay::sendToDirector(t.verb, 0, t.pixel.x, t.pixel.y);
        ++_frame;
        const bool before = inPlay();
        _parts.ballStep = _parts.objectsPass = 0.0;
        if (before) QV_PROFILE_TOGGLE();
        const Clock::time_point start = Clock::now();
        director->mainLoop(static_cast<float>(director->getAnimationInterval()));
        const double whole = microsecondsBetween(start, Clock::now());
        if (before) QV_PROFILE_TOGGLE();
        if (samples && before && inPlay()) {
            samples->frame.push_back(whole);
            samples->ballStep.push_back(_parts.ballStep);
            samples->objectsPass.push_back(_parts.objectsPass);
            samples->visit.push_back(_renderer.visit);
            const engine::RenderStats& stats = _renderer.getLastFrameStats();
            samples->drawCalls += stats.drawCalls;
            samples->quads += stats.quads;
        }
        return whole * 1e-6;
    }

private:
    /// A run on screen with its ball in flight.
    static bool inPlay() {
        const GameScene* play = autoplay::startedRun();
        const GameLayer* field = play ? play->getGameLayer() : nullptr;
        return field && field->isPlaying() && field->getPlayer() &&
               field->getPlayer()->getIsAlive() && !play->getIsGameOver();
    }

    std::filesystem::path _dataDir;
    TimedRenderer _renderer;
    PartTimes _parts;
    AppDelegate _app;
    autoplay::AutoplayBot _bot;
    long long _frame = 0;
    bool _launched = false;
};

void BM_FrameOfPlay(benchmark::State& state) {
    static Session session;
    if (!session.ready()) {
        state.SkipWithError("the bot did not get into a run");
        return;
    }
    Samples samples;
    for (auto _ : state) state.SetIterationTime(session.step(&samples));
    const auto n = static_cast<double>(samples.frame.size());
    state.counters["play_frames"] = n;
    double total = 0.0;
    for (double us : samples.frame) total += us;
    state.counters["frames_per_s"] = total > 0.0 ? n / (total * 1e-6) : 0.0;
    state.counters["frame_med_us"] = percentile(samples.frame, 0.5);
    state.counters["frame_p99_us"] = percentile(samples.frame, 0.99);
    state.counters["ball_med_us"] = percentile(samples.ballStep, 0.5);
    state.counters["ball_p99_us"] = percentile(samples.ballStep, 0.99);
    state.counters["objects_med_us"] = percentile(samples.objectsPass, 0.5);
    state.counters["objects_p99_us"] = percentile(samples.objectsPass, 0.99);
    state.counters["visit_med_us"] = percentile(samples.visit, 0.5);
    state.counters["visit_p99_us"] = percentile(samples.visit, 0.99);
    state.counters["draw_calls"] = n > 0 ? samples.drawCalls / n : 0.0;
    state.counters["quads"] = n > 0 ? samples.quads / n : 0.0;
}
// 30,000 frames: over eight minutes of play, several courses moved ahead and some lost
// balls, enough frames for a steady 99th percentile.
BENCHMARK(BM_FrameOfPlay)->UseManualTime()->Iterations(30000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
