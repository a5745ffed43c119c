// The play scene's fixed costs, headless on the null renderer after the game's own start-up:
// building the scene, and the single events of a run that cost more than a plain frame (a
// touch going down and up, a score step, a sound effect). Run from the source tree's root,
// so that "Resources" is found; settings go to a scratch folder.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <string>

#include "App/AppDelegate.h"
#include "Game/GameScene.h"
#include "Utils/SoundManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Touch.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/Label.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

// The game as the desktop shell starts it headless: 1136 x 640 pixels, the title running.
class Game {
public:
    Game() {
        char folder[] = "/tmp/qv-play-bench-XXXXXX";
        if (::mkdtemp(folder)) engine::FileUtils::getInstance()->setWritablePath(folder);
        engine::FileUtils::getInstance()->setResourceRoot("Resources");
        engine::Director::getInstance()->setFrameSize(1136, 640);
        ok = app.applicationDidFinishLaunching();
        engine::Director::getInstance()->mainLoop(kFrameSeconds);
    }

    /// Runs a fresh play scene with its run started (the start card gone); null when it
    /// cannot be built.
    GameScene* startPlay() {
        GameScene* play = GameScene::createWithGameMode(GameMode::Normal);
        if (!play) return nullptr;
        engine::Director::getInstance()->replaceScene(play);
        for (int i = 0; i < 3; ++i) engine::Director::getInstance()->mainLoop(kFrameSeconds);
        play->gameStart();
        engine::Director::getInstance()->mainLoop(kFrameSeconds);
        return play;
    }

    AppDelegate app;
    bool ok = false;
};

Game& game() {
    static Game* instance = [] {
        // Warnings of the game's own start-up are its business, not the figures'.
        engine::setLogSink([](engine::LogLevel, std::string_view, std::string_view) {});
        return new Game();
    }();
    return *instance;
}

void BM_BuildPlayScene(benchmark::State& state) {
    if (!game().ok) return state.SkipWithError("the game did not start");
    for (auto _ : state) {
        GameScene* play = GameScene::createWithGameMode(GameMode::Normal);
        benchmark::DoNotOptimize(play);
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().clear();  // the scene goes again
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildPlayScene)->Unit(benchmark::kMillisecond);

// A touch down and up on the play field of a started run, straight through the dispatcher
// (no frame in between): what the touch listeners' ordering costs.
void BM_TouchDownAndUp(benchmark::State& state) {
    if (!game().ok || !game().startPlay()) return state.SkipWithError("no play scene");
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    engine::Touch touch;
    int id = 0;
    for (auto _ : state) {
        touch.begin(++id, {300.0f, 200.0f});
        dispatcher->dispatchTouchBegan(touch);
        dispatcher->dispatchTouchEnded(touch);
    }
}
BENCHMARK(BM_TouchDownAndUp)->Unit(benchmark::kMicrosecond);

// A score step and the score label's new raster, which the next frame would draw.
void BM_ScoreStep(benchmark::State& state) {
    GameScene* play = game().ok ? game().startPlay() : nullptr;
    if (!play || !play->getScoreLabel()) return state.SkipWithError("no play scene");
    for (auto _ : state) {
        play->addScore(1);
        benchmark::DoNotOptimize(play->getScoreLabel()->getTexture());
    }
}
BENCHMARK(BM_ScoreStep)->Unit(benchmark::kMicrosecond);

void BM_SoundEffect(benchmark::State& state) {
    if (!game().ok) return state.SkipWithError("the game did not start");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            SoundManager::getInstance()->playSound("SE_Coin.mp3", false, 1.0f, 0.0f, 1.0f));
}
BENCHMARK(BM_SoundEffect)->Unit(benchmark::kMicrosecond);

// Heap in use (the allocator's own count, not the resident size) after frames of a started
// run in which an effect is played every frame: it must not grow with the frames.
void BM_HeapOverFramesWithEffects(benchmark::State& state) {
    if (!game().ok || !game().startPlay()) return state.SkipWithError("no play scene");
    engine::Director* director = engine::Director::getInstance();
    const auto frames = static_cast<long>(state.range(0));
    auto inUse = [] { return static_cast<double>(mallinfo2().uordblks); };
    auto frame = [director] {
        SoundManager::getInstance()->playSound("SE_Coin.mp3", false, 1.0f, 0.0f, 1.0f);
        director->mainLoop(kFrameSeconds);
    };
    for (int i = 0; i < 1000; ++i) frame();  // first-use allocations settle
    const double before = inUse();
    for (auto _ : state)
        for (long i = 0; i < frames; ++i) frame();
    state.counters["heap_growth_bytes"] = inUse() - before;
    state.counters["bytes_per_frame"] = (inUse() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_HeapOverFramesWithEffects)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
