/*
 * Runs the whole game in-process with a bot as the player and measures it one frame per call. The
 * constructor sets up a private data folder, silent audio, a fixed random seed and the caller's
 * renderer before it launches the app, then steps until a run is in play or the warm-up limit is
 * reached. Each step sends the bot's touches and runs the director's loop once; part times arrive
 * through a probe shared with GameLayer, the visit time through the renderer. The renderer is held
 * by reference and must outlive the session.
 */
#include "PlaySession.h"

#include <unistd.h>
#include <memory>
#include <string>
#include <system_error>

#include "Game/GameScene.h"
#include "Game/Object/PlayerObject.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "platform/autoplay/PlayWatch.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QV_PROFILE_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define QV_PROFILE_TOGGLE() ((void)0)
#endif

namespace playbench {

void TimedRenderer::beginFrame(const engine::FrameInfo& frame) {
    _start = Clock::now();
    Renderer::beginFrame(frame);
}

void TimedRenderer::endFrame() {
    Renderer::endFrame();
    // Taken after the base class has ended the frame, so the span includes the work done there.
    _visit = microsecondsBetween(_start, Clock::now());
}

Session::Session(TimedRenderer& renderer) : _renderer(renderer), _bot(1) {
    namespace fs = std::filesystem;
    _dataDir = fs::temp_directory_path() / ("qv-play-bench-" + std::to_string(::getpid()));
    // Always a fresh folder: one left by an earlier run under a recycled process id would
    // hand this run its coins and scores.
    std::error_code ignored;
    fs::remove_all(_dataDir, ignored);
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
    for (int i = 0; i < kWarmUpFrames && !inPlay(); ++i) step();
}

Session::~Session() {
    // The probe points into this object, so it is withdrawn first.
    GameLayer::setFrameProbe(nullptr);
    engine::Director::destroyInstance();
    engine::AudioPlayer::getInstance()->end();
    // A save still running could write into the folder while it is being removed.
    engine::UserDefault::getInstance()->waitForPendingSave();
    std::error_code ignored;
    std::filesystem::remove_all(_dataDir, ignored);
}

bool Session::inPlay() {
    const GameScene* play = autoplay::startedRun();
    const GameLayer* field = play ? play->getGameLayer() : nullptr;
    return field && field->isPlaying() && field->getPlayer() && field->getPlayer()->getIsAlive() &&
           !play->getIsGameOver();
}

FrameTimes Session::step() {
    engine::Director* director = engine::Director::getInstance();
    FrameTimes times;
    for (const autoplay::BotTouch& t : _bot.touchesFor(_frame)) {
        autoplay::sendToDirector(t.verb, 0, t.pixel.x, t.pixel.y);
        ++times.touches;
    }
    ++_frame;
    const bool before = inPlay();
    // Cleared each time, so a frame that does not report its parts shows zero instead of the
    // previous frame's values.
    _parts.ballStep = _parts.objectsPass = 0.0;
    // Both toggles test the state from before the loop. Testing it afresh would leave collection
    // inverted when the ball is lost during the frame.
    if (before) QV_PROFILE_TOGGLE();
    if (aroundLoop) aroundLoop(true);
    // The hook and the touches stay outside both clocks.
    const double cpuStart = threadCpuMicroseconds();
    const Clock::time_point start = Clock::now();
    director->mainLoop(static_cast<float>(director->getAnimationInterval()));
    times.whole = microsecondsBetween(start, Clock::now());
    times.wholeCpu = threadCpuMicroseconds() - cpuStart;
    if (aroundLoop) aroundLoop(false);
    if (before) QV_PROFILE_TOGGLE();
    times.ballStep = _parts.ballStep;
    times.objectsPass = _parts.objectsPass;
    times.visit = _renderer.visitMicroseconds();
    // A frame counts only if play was on at both ends, which leaves out the one that starts or
    // ends a run.
    times.ofPlay = before && inPlay();
    return times;
}

}  // namespace playbench
