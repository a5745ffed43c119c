// Screen geometry, the frame loop, pause, scene replacement and the fade transition.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/TransitionFade.h"
#include "engine/render/NullRenderer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

using engine::Director;
using engine::Scene;
using engine::Size;
using engine::Vec2;

namespace {

// A scene that logs its lifecycle calls as "<name>.<call>" and counts updates.
class RecordingScene : public Scene {
public:
    // The scene is handed to the autorelease pool, so whoever wants it past the next drain must
    // retain it, as running it does.
    static RecordingScene* create(std::string name, std::vector<std::string>* log) {
        auto* scene = new RecordingScene(std::move(name), log);
        scene->init();
        scene->autorelease();
        return scene;
    }
    // Each override logs before it calls the base class, so an entry marks the start of a call and
    // precedes whatever the base call sets off.
    void onEnter() override {
        _log->push_back(_name + ".enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        _log->push_back(_name + ".enterDone");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        _log->push_back(_name + ".exitStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        _log->push_back(_name + ".exit");
        Scene::onExit();
    }
    void cleanup() override {
        _log->push_back(_name + ".cleanup");
        Scene::cleanup();
    }
    // Counts only once scheduleUpdate has been called on the scene, and then goes up by one for
    // each scheduler pass that reaches it.
    void update(float) override { ++updates; }
    int updates = 0;

private:
    RecordingScene(std::string name, std::vector<std::string>* log)
        : _name(std::move(name)), _log(log) {}
    std::string _name;
    // Borrowed, not owned. The vector must outlive the scene, because exit and cleanup still write
    // to it during teardown.
    std::vector<std::string>* _log;
};

}  // namespace

// The policy picks the axis that keeps its design length; the frame divided by the resulting scale
// gives the other. For an 800x480 frame and a 1136x640 design with fixed height, the scale is 480
// / 640 = 0.75 and the width 800 / 0.75 = 1066.67. With fixed width, 800x1200 on 400x300 gives 800
// / 400 = 2 and a height of 1200 / 2 = 600.
TEST(DirectorGeometry, FixedHeightPolicyWidensTheWindowToTheFrameAspect) {
    struct Case {
        Size frame;
        Size design;
        engine::ResolutionPolicy policy;
        Size win;
        float scale;
    };
    const Case cases[] = {
        {{960, 640},
         {0, 0},
         engine::ResolutionPolicy::FixedHeight,
         {960, 640},
         1.0f},  // no design size
        {{1920, 1080},
         {640, 1136},
         engine::ResolutionPolicy::FixedHeight,
         {1920.0f / (1080.0f / 1136.0f), 1136},
         1080.0f / 1136.0f},
        {{1136, 640}, {960, 640}, engine::ResolutionPolicy::FixedHeight, {1136, 640}, 1.0f},
        {{800, 480},
         {1136, 640},
         engine::ResolutionPolicy::FixedHeight,
         {800.0f / 0.75f, 640},
         0.75f},
        {{800, 1200}, {400, 300}, engine::ResolutionPolicy::FixedWidth, {400, 600}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        // A new harness for each case keeps the design size of one row from leaking into the next.
        qvtest::ScenarioHarness harness(c.frame);
        Director& director = harness.director();
        // A zero design width stands for never setting one; the window then equals the frame at
        // scale 1.
        if (c.design.width > 0)
            director.setDesignResolutionSize(c.design.width, c.design.height, c.policy);
        EXPECT_NEAR(director.getWinSize().width, c.win.width, 1e-2f);
        EXPECT_NEAR(director.getWinSize().height, c.win.height, 1e-2f);
        EXPECT_EQ(director.getVisibleSize(), director.getWinSize());
        EXPECT_EQ(director.getVisibleOrigin(), (Vec2{0, 0}));
        EXPECT_NEAR(director.getFrameScale(), c.scale, 1e-5f);
        // The frame's corners map onto the window's, and back.
        const Vec2 topLeft = director.convertFramePixelsToWorld({0, 0});
        // Frame pixels count down from the top and world points count up from the bottom, so frame
        // y 0 becomes the full window height and the frame's bottom edge becomes 0.
        EXPECT_NEAR(topLeft.y, c.win.height, 1e-2f);
        const Vec2 bottomRight =
            director.convertFramePixelsToWorld({c.frame.width, c.frame.height});
        EXPECT_NEAR(bottomRight.x, c.win.width, 1e-2f);
        EXPECT_NEAR(bottomRight.y, 0.0f, 1e-3f);
        const Vec2 back =
            director.convertWorldToFramePixels(director.convertFramePixelsToWorld({123, 45}));
        EXPECT_NEAR(back.x, 123, 1e-2f);
        EXPECT_NEAR(back.y, 45, 1e-2f);
    }
}

TEST(DirectorGeometry, RefusesSizesThatWouldPoisonTheGeometry) {
    qvtest::ScenarioHarness harness({960, 640});
    qvtest::LogCapture logs;
    Director& director = harness.director();
    director.setDesignResolutionSize(0, 640, engine::ResolutionPolicy::FixedHeight);
    director.setFrameSize(-1, 100);
    director.setFrameSize(std::numeric_limits<float>::infinity(), 100);
    director.setContentScaleFactor(0);
    director.setAnimationInterval(0);
    // Each of the five calls is refused with one logged problem and leaves the earlier setting in
    // place, which the size, scale factor and interval checks below confirm.
    EXPECT_EQ(logs.problemCount(), 5u);
    EXPECT_EQ(director.getWinSize(), (Size{960, 640}));
    EXPECT_EQ(director.getContentScaleFactor(), 1.0f);
    director.setContentScaleFactor(2);
    // Only the pixel size follows the factor: 960 x 2 = 1920 and 640 x 2 = 1280.
    EXPECT_EQ(director.getWinSizeInPixels(), (Size{1920, 1280}));
    EXPECT_EQ(director.getWinSize(), (Size{960, 640}));  // the scale factor moves no geometry
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60.0);
}

TEST(DirectorLoop, PauseStopsTheSchedulerButNotTouches) {
    std::vector<std::string> log;  // outlives the harness, whose teardown still logs
    qvtest::ScenarioHarness harness;
    RecordingScene* scene = RecordingScene::create("s", &log);
    harness.runScene(scene);
    scene->scheduleUpdate();
    int touches = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++touches;
        return true;
    };
    // Scene-graph priority ties the listener to the scene node, which is why pausing that node
    // later silences it.
    harness.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                    scene);

    harness.advanceFrames(2);
    EXPECT_EQ(scene->updates, 2);
    harness.director().pause();
    harness.advanceFrames(3);
    // A tap takes two frames, so the total below is 2 + 3 + 2 = 7 although the update count stays
    // at 2.
    harness.tap({10, 10});
    EXPECT_EQ(scene->updates, 2);
    EXPECT_EQ(touches, 1);                               // a pause menu still works
    EXPECT_EQ(harness.director().getTotalFrames(), 7u);  // frames are still drawn
    harness.director().resume();
    harness.advanceFrames(1);
    EXPECT_EQ(scene->updates, 3);

    // Pausing a node is not pausing the director: others carry on.
    scene->pause();
    harness.advanceFrames(1);
    EXPECT_EQ(scene->updates, 3);
    harness.tap({10, 10});
    EXPECT_EQ(touches, 1);  // the paused node's listener is skipped
    scene->resume();

    // A stopped animation runs nothing and keeps queued touches for later.
    harness.director().stopAnimation();
    // The tap's frames pass without being run, so the touch waits in the queue. The first frame
    // after the restart then delivers it and also steps the scene, taking touches to 2 and updates
    // to 4.
    harness.tap({10, 10});
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(scene->updates, 3);
    harness.director().startAnimation();
    harness.advanceFrames(1);
    EXPECT_EQ(touches, 2);
    EXPECT_EQ(scene->updates, 4);
}

TEST(DirectorLoop, DrawsTheRunningSceneOnTheRenderer) {
    qvtest::ScenarioHarness harness;
    Scene* scene = Scene::create();
    scene->addChild(engine::LayerColor::create(engine::Color4B{255, 0, 0, 255}));
    scene->addChild(engine::LayerColor::create(engine::Color4B{0, 255, 0, 128}, 10, 10));
    engine::LayerColor* hidden = engine::LayerColor::create(engine::Color4B{0, 0, 255, 255});
    hidden->setVisible(false);
    scene->addChild(hidden);
    harness.runScene(scene);
    harness.advanceFrames(1);
    // The statistics describe the last finished frame, so they are checked before another frame is
    // drawn. Of the three layers the hidden one adds no quad, which leaves two.
    const engine::RenderStats& stats = harness.renderer().getLastFrameStats();
    EXPECT_EQ(stats.quads, 2u);
    EXPECT_EQ(stats.drawCalls, 1u);  // same (no) texture, blend and program: one batch
    harness.director().setDisplayStats(true);
    harness.advanceFrames(1);
    EXPECT_TRUE(harness.renderer().isStatsOverlayEnabled());
}

TEST(DirectorScenes, ReplaceTakesEffectNextFrameWithOrderedLifecycle) {
    std::vector<std::string> log;  // outlives the harness, whose teardown still logs
    qvtest::ScenarioHarness harness;
    RecordingScene* first = RecordingScene::create("a", &log);
    harness.runScene(first);
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.enterDone"}));
    EXPECT_EQ(harness.director().getRunningScene(), first);

    log.clear();
    RecordingScene* dropped = RecordingScene::create("dropped", &log);
    RecordingScene* second = RecordingScene::create("b", &log);
    // Replacing only queues a scene. The second request pushes this one out before it ever
    // entered, so it gets a cleanup call but no enter or exit.
    harness.director().replaceScene(dropped);
    harness.director().replaceScene(second);  // the last request of the frame wins
    EXPECT_EQ(harness.director().getRunningScene(), first);
    harness.advanceFrames(1);
    // The old scene is exited and cleaned up completely before the new one enters, so the two are
    // never active together.
    EXPECT_EQ(log, (std::vector<std::string>{"dropped.cleanup", "a.exitStart", "a.exit",
                                             "a.cleanup", "b.enter", "b.enterDone"}));
    EXPECT_EQ(harness.director().getRunningScene(), second);

    // Capture starts here so that only the two null requests are counted. The transition's null
    // result is checked after the count and is not part of it.
    qvtest::LogCapture logs;
    harness.director().replaceScene(nullptr);
    harness.director().runWithScene(nullptr);
    EXPECT_EQ(logs.problemCount(), 2u);
    EXPECT_EQ(engine::TransitionFade::create(1.0f, nullptr), nullptr);
}

TEST(DirectorScenes, FadeTransitionRunsBothLifecyclesAndIgnoresInput) {
    std::vector<std::string> log;  // outlives the harness, whose teardown still logs
    qvtest::ScenarioHarness harness;
    RecordingScene* out = RecordingScene::create("out", &log);
    RecordingScene* in = RecordingScene::create("in", &log);
    harness.runScene(out);
    int touches = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++touches;
        return true;
    };
    // A fixed-priority listener belongs to no scene node, so it outlives the swap of scenes. One
    // listener can therefore show that taps are ignored during the fade and heard after it.
    harness.director().getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    log.clear();

    engine::TransitionFade* fade = engine::TransitionFade::create(0.8f, in);
    harness.director().replaceScene(fade);
    harness.advanceFrames(1);  // frame 1: the transition starts
    // Starting the fade tells the old scene that its exit has begun, but it stays entered until
    // the halfway swap. The new scene has received nothing yet.
    EXPECT_EQ(log, (std::vector<std::string>{"out.exitStart"}));
    EXPECT_EQ(harness.director().getRunningScene(), fade);

    harness.tap({5, 5});  // frames 2 and 3: ignored
    EXPECT_EQ(touches, 0);
    harness.advanceFrames(20);  // frame 23: 22 of 48 fade frames done, still fading out
    // The swap comes at update 24 of 48. After 22 updates a linear fade would stand at 255 x 22 /
    // 24, about 234, so the bound of 200 leaves some room.
    EXPECT_GT(fade->getFadeOpacity(), 200);
    EXPECT_FALSE(fade->hasSwapped());

    harness.advanceFrames(4);  // past the half: swapped, fading in
    EXPECT_TRUE(fade->hasSwapped());
    // At the half the old scene is gone for good and the new one has entered, but its enterDone
    // waits until the transition hands over.
    EXPECT_EQ(log,
              (std::vector<std::string>{"out.exitStart", "out.exit", "out.cleanup", "in.enter"}));

    harness.advanceFrames(21);  // frame 48: the 48th fade update, still the transition's turn
    EXPECT_EQ(harness.director().getRunningScene(), fade);
    harness.advanceFrames(1);  // frame 49: the 48th update ends it (0.8 s at 1/60 s)
    EXPECT_EQ(harness.director().getRunningScene(), in);
    EXPECT_EQ(log, (std::vector<std::string>{"out.exitStart", "out.exit", "out.cleanup", "in.enter",
                                             "in.enterDone"}));
    harness.tap({5, 5});
    EXPECT_EQ(touches, 1);
}

TEST(DirectorScenes, ReplacingARunningTransitionLeavesNoSceneHalfEntered) {
    // The two counts fall on either side of the swap. The first frame starts the fade and 24
    // updates reach the half at frame 25, so 5 interrupts while the old scene is still entered and
    // 30 while the new one is.
    for (int framesBeforeReplace : {5, 30}) {
        SCOPED_TRACE(framesBeforeReplace);
        std::vector<std::string> log;  // outlives the harness, whose teardown still logs
        qvtest::ScenarioHarness harness;
        harness.runScene(RecordingScene::create("out", &log));
        harness.director().replaceScene(
            engine::TransitionFade::create(0.8f, RecordingScene::create("in", &log)));
        harness.advanceFrames(framesBeforeReplace);
        RecordingScene* last = RecordingScene::create("final", &log);
        harness.director().replaceScene(last);
        harness.advanceFrames(1);
        EXPECT_EQ(harness.director().getRunningScene(), last);
        // Each scene that entered has exited exactly once.
        for (const char* name : {"out", "in"}) {
            // The count matches whole strings, so an "enterDone" entry is not mistaken for an
            // "enter".
            const std::string entered = std::string(name) + ".enter";
            const std::string exited = std::string(name) + ".exit";
            // A scene that never entered must not exit either: after 5 frames "in" has no enter
            // entry, so the expected number of exits is 0.
            EXPECT_EQ(std::count(log.begin(), log.end(), exited),
                      std::count(log.begin(), log.end(), entered) > 0 ? 1 : 0)
                << name;
        }
        // The fade ignores input while it runs, so cutting it short must still leave the
        // dispatcher enabled, or the final scene would get no touches.
        EXPECT_TRUE(harness.director().getEventDispatcher()->isEnabled());
    }
}

// A fade of 0.2 s needs 0.2 x 60 = 12 updates. The 60 paused frames would finish it several times
// over if they counted, so the new scene not running yet shows that they do not.
TEST(DirectorScenes, TransitionDoesNotAdvanceWhileTheDirectorIsPaused) {
    std::vector<std::string> log;  // outlives the harness, whose teardown still logs
    qvtest::ScenarioHarness harness;
    harness.runScene(RecordingScene::create("out", &log));
    RecordingScene* in = RecordingScene::create("in", &log);
    harness.director().replaceScene(engine::TransitionFade::create(0.2f, in));
    harness.advanceFrames(1);
    harness.director().pause();
    harness.advanceFrames(60);
    EXPECT_NE(harness.director().getRunningScene(), in);
    harness.director().resume();
    // One more than the 12 updates needed, so a rounding difference in the summed frame times
    // cannot decide the result.
    harness.advanceFrames(13);
    EXPECT_EQ(harness.director().getRunningScene(), in);
}
