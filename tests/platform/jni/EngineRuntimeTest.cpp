// The runtime's states with a recording application object, the null renderer and a clock
// the test moves: what each entry point does before start-up, while running and after
// shutdown, the frame time it measures, the fingers it forwards and the settings it saves.

#include "platform/jni/EngineRuntime.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Language.h"
#include "tests/support/LogCapture.h"

namespace {

using jni::EngineRuntime;
using jni::Pointer;
using jni::TouchPhase;

/// Records its calls; at launch runs an empty scene, stores a setting and listens to touches.
class RecordingApplication final : public engine::Application {
public:
    // The list belongs to the test and is held by reference, so it has to outlive this object,
    // which the runtime owns once adopted.
    explicit RecordingApplication(std::vector<std::string>& calls, bool startOk = true)
        : _calls(calls), _startOk(startOk) {}

    bool applicationDidFinishLaunching() override {
        engine::Director* director = engine::Director::getInstance();
        const engine::Size frame = director->getFrameSize();
        // The frame size is read at launch, so this entry also proves that the surface size
        // reached the director first: a 1136x640 surface gives "launch 1136x640".
        _calls.push_back("launch " + std::to_string(static_cast<int>(frame.width)) + "x" +
                         std::to_string(static_cast<int>(frame.height)));
        // A refused start leaves after the launch entry but before any scene, setting or listener
        // exists.
        if (!_startOk) return false;
        director->runWithScene(engine::Scene::create());
        // Only stored here; the pause test relies on it not reaching the disk until the runtime
        // pauses.
        engine::UserDefault::getInstance()->setIntegerForKey("launches", 1);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        // Returning true claims the finger, and the moved, ended and cancelled entries of that
        // finger depend on it.
        listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
            _calls.push_back("began " + std::to_string(touch->getId()));
            return true;
        };
        listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
            _calls.push_back("moved " + std::to_string(touch->getId()));
        };
        listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
            _calls.push_back("ended " + std::to_string(touch->getId()));
        };
        listener->onTouchCancelled = [this](engine::Touch* touch, engine::Event*) {
            _calls.push_back("cancelled " + std::to_string(touch->getId()));
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
        return true;
    }
    void applicationDidEnterBackground() override { _calls.push_back("background"); }
    void applicationWillEnterForeground() override { _calls.push_back("foreground"); }

private:
    std::vector<std::string>& _calls;
    bool _startOk;
};

// Gives each test a runtime that has an application but is not started, so a test can probe the
// state before start-up or call start() to reach Running. The director, file utilities and
// settings are shared by the whole process, which is why the destructor puts them back for the
// next test.
class EngineRuntimeTest : public ::testing::Test {
protected:
    // The lambda reads `now` at the time of the call, so a test moves the clock just by changing
    // the field.
    EngineRuntimeTest() : runtime([this] { return now; }) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qv-runtime-XXXXXX").string();
        // mkdtemp fills in the X's in place, so `pattern` then holds the real folder name. On
        // failure the name stays empty, and the destructor removes nothing.
        dataFolder = mkdtemp(pattern.data()) ? pattern : std::string();
        engine::UserDefault::getInstance()->setFilePath("");
        runtime.adoptApplication(std::make_unique<RecordingApplication>(calls));
    }
    ~EngineRuntimeTest() override {
        // Comes before the shared objects are reset. It is skipped when the test has shut the
        // runtime down itself, as a further call would only log that it was ignored.
        if (runtime.getState() != EngineRuntime::State::ShutDown) runtime.shutdown();
        engine::FileUtils::getInstance()->reset();
        engine::UserDefault::getInstance()->setFilePath("");
        engine::setLanguageSource(nullptr);
        // The overload with an error code does not report a failed removal by throwing, and an
        // exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        if (!dataFolder.empty()) std::filesystem::remove_all(dataFolder, ignored);
    }

    void start() {
        // Has to precede the surface: the first one starts the engine, and folders are refused
        // from then on.
        runtime.setDataFolder(dataFolder);
        runtime.surfaceCreated(1136, 640);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_EQ(runtime.getState(), EngineRuntime::State::Running);
    }
    /// One frame `seconds` after the previous one; its dt as the director saw it.
    float frameAfter(double seconds) {
        // The clock moves before the frame is drawn, so the step belongs to this frame: from
        // 100.0, frameAfter(0.020) draws at 100.02 and expects a dt of 0.02.
        now += seconds;
        runtime.drawFrame();
        return engine::Director::getInstance()->getDeltaTime();
    }
    /// Calls recorded since the last take.
    std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }

    /// Every entry point that needs a running engine, once.
    void callEveryRunningEntryPoint() {
        runtime.surfaceChanged(640, 1136);
        runtime.drawFrame();
        for (TouchPhase phase :
             {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled})
            runtime.touches(phase, {{1, 10, 10}});
        runtime.pause();
        runtime.resume();
        EXPECT_FALSE(runtime.backKey());
    }
    // One surface change, one frame, four touch phases, pause, resume and the back key: 1 + 1 + 4
    // + 1 + 1 + 1 = 9. Tests compare it with the number of log lines, so it must change together
    // with callEveryRunningEntryPoint().
    static constexpr int kRunningEntryPoints = 9;

    double now = 100.0;
    std::vector<std::string> calls;
    std::string dataFolder;
    // Declared last, so it is destroyed first, while the clock value and the call list that its
    // callbacks use still exist.
    EngineRuntime runtime;
};

TEST_F(EngineRuntimeTest, BeforeStartUpEveryEntryPointLogsOneLineAndTouchesNothing) {
    // A director left by an earlier test would make the check for "no engine" below fail.
    engine::Director::destroyInstance();
    qvtest::LogCapture log;
    callEveryRunningEntryPoint();
    EXPECT_EQ(log.lines().size(), static_cast<size_t>(kRunningEntryPoints));
    EXPECT_TRUE(log.contains("draw frame before start-up: ignored"));
    // peekInstance() only looks; getInstance() could create the very object whose absence is
    // checked.
    EXPECT_EQ(engine::Director::peekInstance(), nullptr) << "no engine was made";
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(runtime.getState(), EngineRuntime::State::Loaded);

    // Folders and language are what the host hands in before the start.
    runtime.setDeviceLanguage("ja-JP");
    EXPECT_EQ(engine::getCurrentLanguage(), engine::Language::Japanese);
    // The ignored calls must not have spoiled anything: the same runtime still starts normally,
    // with a single launch.
    start();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"launch 1136x640"});
    EXPECT_EQ(engine::FileUtils::getInstance()->getWritablePath(), dataFolder + "/");
}

TEST_F(EngineRuntimeTest, AfterShutdownEveryEntryPointLogsOneLineAndTouchesNothing) {
    start();
    runtime.drawFrame();
    runtime.shutdown();
    EXPECT_EQ(engine::Director::peekInstance(), nullptr) << "the engine is gone";
    // Drops the launch entry, so the empty list expected below covers only what happens after
    // shutdown.
    takeCalls();

    qvtest::LogCapture log;
    callEveryRunningEntryPoint();
    runtime.surfaceCreated(1136, 640);
    runtime.setResourceFolder("Resources");
    runtime.setDataFolder(dataFolder);
    runtime.setDeviceLanguage("fr");
    runtime.shutdown();
    runtime.adoptApplication(std::make_unique<RecordingApplication>(calls));
    // The nine shared calls plus the six made directly here, from surfaceCreated to
    // adoptApplication, give 15 lines. Even the language, which may change while running, is
    // refused now.
    EXPECT_EQ(log.lines().size(), static_cast<size_t>(kRunningEntryPoints + 6));
    EXPECT_TRUE(log.contains("shutdown after shutdown: ignored"));
    EXPECT_EQ(engine::Director::peekInstance(), nullptr) << "nothing made a new engine";
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(runtime.getState(), EngineRuntime::State::ShutDown);
}

TEST_F(EngineRuntimeTest, ANewSurfaceKeepsTheApplicationAndItsScene) {
    start();
    EXPECT_FALSE(runtime.isDrawingWithGL()) << "no GL context here: the null renderer";
    // Kept only to compare addresses: the same pointer after the second surface means the scene
    // was not rebuilt.
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    runtime.drawFrame();
    runtime.surfaceCreated(1280, 720);
    runtime.drawFrame();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"launch 1136x640"}) << "launched once";
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene);
    EXPECT_EQ(engine::Director::getInstance()->getFrameSize(), engine::Size(1280, 720));
    runtime.surfaceChanged(720, 1280);
    EXPECT_EQ(engine::Director::getInstance()->getFrameSize(), engine::Size(720, 1280));

    qvtest::LogCapture log;
    // A zero or negative side is one logged problem each, and the last good size, 720x1280, stays
    // in force.
    runtime.surfaceChanged(0, 720);
    runtime.surfaceCreated(1280, -1);
    EXPECT_EQ(log.problemCount(), 2u);
    EXPECT_EQ(engine::Director::getInstance()->getFrameSize(), engine::Size(720, 1280));
}

TEST_F(EngineRuntimeTest, FrameTimeIsMeasuredAndTimeAwayIsNeverOneHugeStep) {
    start();
    const float interval =
        static_cast<float>(engine::Director::getInstance()->getAnimationInterval());
    // The clock has not moved and there is no earlier frame to measure from, so the director's own
    // interval serves as the dt.
    EXPECT_FLOAT_EQ(frameAfter(0.0), interval) << "the first frame";
    EXPECT_FLOAT_EQ(frameAfter(0.020), 0.020f);
    EXPECT_FLOAT_EQ(frameAfter(0.033), 0.033f);
    EXPECT_FLOAT_EQ(frameAfter(5.0), 0.1f) << "a stall is clamped";
    runtime.pause();
    // Thirty seconds pass while paused. The next frame must get the plain interval and not the 0.1
    // clamp, which shows that resuming restarts the measurement.
    now += 30.0;
    runtime.resume();
    EXPECT_FLOAT_EQ(frameAfter(0.0), interval) << "the first frame back from the background";
    EXPECT_FLOAT_EQ(frameAfter(0.016), 0.016f);
    runtime.surfaceCreated(1136, 640);
    // The 0.05 s that did pass is not used, because a new surface restarts the measurement too.
    EXPECT_FLOAT_EQ(frameAfter(0.05), interval) << "the first frame on a new surface";
}

TEST_F(EngineRuntimeTest, OneTouchAtATimeReachesTheGameFromSeveralFingers) {
    start();
    takeCalls();
    const std::vector<Pointer> both = {{3, 100, 100}, {7, 900, 500}};
    runtime.touches(TouchPhase::Began, both);
    runtime.drawFrame();
    // The fingers come in reverse order here, so they have to be told apart by id, not by
    // position. Finger 3 was first to begin and keeps the listener; finger 7 leaves no entry at
    // all.
    runtime.touches(TouchPhase::Moved, {{7, 910, 510}, {3, 120, 110}});
    runtime.drawFrame();
    runtime.touches(TouchPhase::Ended, both);
    runtime.drawFrame();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"began 3", "moved 3", "ended 3"}));
}

TEST_F(EngineRuntimeTest, PauseCancelsFingersCallsTheBackgroundOnceAndSavesTheSettings) {
    start();
    runtime.touches(TouchPhase::Began, {{4, 200, 200}});
    runtime.drawFrame();
    takeCalls();
    const std::string settingsFile = engine::UserDefault::getInstance()->getFilePath();
    EXPECT_FALSE(std::filesystem::exists(settingsFile)) << "nothing saved before the pause";

    // The second call must change nothing: the final list holds "background" once, and likewise
    // "foreground" once for the two resumes.
    runtime.pause();
    runtime.pause();
    EXPECT_TRUE(runtime.isPaused());
    // A separate object reads the file, so the value 1 must have come from the disk and not from
    // the memory of the shared settings.
    EXPECT_EQ(engine::UserDefault(settingsFile).getIntegerForKey("launches"), 1);
    {
        qvtest::LogCapture log;
        // Finger 5 is dropped rather than kept for later: no "began 5" follows after the resume.
        runtime.touches(TouchPhase::Began, {{5, 300, 300}});
        EXPECT_FALSE(runtime.backKey());
        EXPECT_EQ(log.problemCount(), 2u) << "fingers and the back key in the background";
    }
    runtime.resume();
    runtime.resume();
    runtime.drawFrame();
    // "cancelled 4" comes after "foreground", so the listener hears of the cancelled finger once
    // the game is back, not during pause().
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"background", "foreground", "cancelled 4"}));
}

TEST_F(EngineRuntimeTest, TheBackKeyIsHandledOnlyWhenAListenerStopsIt) {
    start();
    EXPECT_FALSE(runtime.backKey()) << "nobody listens";
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    int heard = 0;
    auto* passive = events->addCustomEventListener(engine::kEventBackKey,
                                                   [&](engine::EventCustom*) { ++heard; });
    // Being heard is not enough; the result turns true only when a listener stops the event.
    EXPECT_FALSE(runtime.backKey()) << "heard but not handled";
    events->addCustomEventListener(engine::kEventBackKey, [&](engine::EventCustom* event) {
        ++heard;
        event->stopPropagation();
    });
    events->removeEventListener(passive);
    EXPECT_TRUE(runtime.backKey());
    // One from the passive listener and one from the stopping listener; the first call had no
    // listener to count.
    EXPECT_EQ(heard, 2);
}

TEST_F(EngineRuntimeTest, FoldersAreFixedAtStartUp) {
    start();
    qvtest::LogCapture log;
    runtime.setDataFolder("/elsewhere");
    runtime.setResourceFolder("/elsewhere");
    EXPECT_EQ(log.problemCount(), 2u);
    EXPECT_EQ(engine::FileUtils::getInstance()->getWritablePath(), dataFolder + "/");
    EXPECT_EQ(engine::FileUtils::getInstance()->getResourceRoot(), "Resources");
    // The underscore form is understood as well as the hyphen form "ja-JP" used before the start.
    runtime.setDeviceLanguage("de_DE");
    EXPECT_EQ(engine::getCurrentLanguage(), engine::Language::German) << "the language may change";
}

// Does without the fixture, whose constructor already adopts an application; this test needs a
// runtime that has none.
TEST(EngineRuntimeStartTest, AFailedStartShutsTheRuntimeDown) {
    std::vector<std::string> calls;
    EngineRuntime runtime;
    {
        qvtest::LogCapture log;
        runtime.surfaceCreated(1136, 640);
        EXPECT_TRUE(log.contains("no application object")) << "nothing to start yet";
    }
    runtime.adoptApplication(std::make_unique<RecordingApplication>(calls, /*startOk=*/false));
    {
        qvtest::LogCapture log;
        // The refused application would have started successfully, so the ShutDown state below
        // also proves that the first one was kept.
        runtime.adoptApplication(std::make_unique<RecordingApplication>(calls));
        EXPECT_TRUE(log.contains("exists already"));
    }
    runtime.surfaceCreated(1136, 640);
    EXPECT_EQ(runtime.getState(), EngineRuntime::State::ShutDown);
    EXPECT_EQ(engine::Director::peekInstance(), nullptr);
    runtime.surfaceCreated(1136, 640);
    runtime.drawFrame();
    // The surface and the frame after the failed start must not launch again.
    EXPECT_EQ(calls, std::vector<std::string>{"launch 1136x640"});
}

}  // namespace
