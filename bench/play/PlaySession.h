#pragma once
// The game as the play benchmarks run it: started as the executable starts it, the autoplay
// bot playing the shipped level through the director's touches, fixed 1/60 s frames, the
// renderer the caller hands in. Each `step` runs one frame and times its parts: the whole
// frame (the director's loop), the ball's step with its collision tests, the objects pass,
// and the visit (from the renderer's frame start to its end). The bot's own thinking happens
// between frames and is not timed.
//
// Times are taken with the steady clock around each part: the benchmark is one busy thread,
// and the thread's CPU clock costs about half a microsecond a read here, too much for parts
// of a few microseconds. The whole frame is also taken on the thread's CPU clock: on a
// shared machine the steady clock's slow frames are mostly time this thread was not running.
//
// Under callgrind (`valgrind --tool=callgrind --collect-atstart=no`), only the frames of
// play are collected: start-up, the title and the loading screen stay out of the profile.

#include <chrono>
#include <ctime>
#include <filesystem>

#include "App/AppDelegate.h"
#include "Game/GameLayer.h"
#include "engine/render/Renderer.h"
#include "platform/autoplay/AutoplayBot.h"

namespace playbench {

using Clock = std::chrono::steady_clock;

inline double microsecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

/// This thread's CPU time in microseconds.
inline double threadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

/// A renderer that times the visit from the frame's start to its end. Without geometry it
/// counts like the null renderer; with it, it keeps every vertex as a drawing backend would.
class TimedRenderer : public engine::Renderer {
public:
    explicit TimedRenderer(bool keepsGeometry = false) : Renderer(keepsGeometry) {}
    void beginFrame(const engine::FrameInfo& frame) override;
    void endFrame() override;
    double visitMicroseconds() const { return _visit; }

private:
    Clock::time_point _start;
    double _visit = 0.0;
};

/// What one frame took, in microseconds, and whether it was a frame of play: a run on
/// screen with its ball in flight from before the frame to after it.
struct FrameTimes {
    double whole = 0.0;
    double wholeCpu = 0.0;  ///< the whole frame on the thread's CPU clock
    double ballStep = 0.0;
    double objectsPass = 0.0;
    double visit = 0.0;
    bool ofPlay = false;
    /// Touches the bot handed to the director for this frame.
    int touches = 0;
};

class Session {
public:
    static constexpr int kWarmUpFrames = 3000;

    /// Starts the game on `renderer` (not owned; it must outlive the session) and lets the
    /// bot play from the title into the first run.
    explicit Session(TimedRenderer& renderer);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool ready() const { return _launched && inPlay(); }
    /// One frame.
    FrameTimes step();
    /// Frames run since the game started, warm-up included.
    long long frame() const { return _frame; }
    TimedRenderer& renderer() { return _renderer; }

    /// A run on screen with its ball in flight.
    static bool inPlay();

    /// Called just before (true) and just after (false) the director's loop of every frame,
    /// for tools that watch what a frame does; null for none.
    void (*aroundLoop)(bool before) = nullptr;

private:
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

    std::filesystem::path _dataDir;
    TimedRenderer& _renderer;
    PartTimes _parts;
    AppDelegate _app;
    autoplay::AutoplayBot _bot;
    long long _frame = 0;
    bool _launched = false;
};

}  // namespace playbench
