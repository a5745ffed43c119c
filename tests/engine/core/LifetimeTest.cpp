// Reference counting through the frame: what the pool frees, what parents, actions,
// transitions and listeners keep alive. Run under the sanitizer build, these also prove
// that nothing is used after it is freed and nothing leaks.
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TransitionFade.h"
#include "tests/support/ScenarioHarness.h"

using engine::Node;

namespace {

int g_liveCounted = 0;

// A node that counts the living instances of its kind.
class Counted : public Node {
public:
    static Counted* create() {
        auto* node = new Counted();
        node->autorelease();
        return node;
    }
    ~Counted() override { --g_liveCounted; }

private:
    Counted() { ++g_liveCounted; }
};

class CountedScene : public engine::Scene {
public:
    static CountedScene* create() {
        auto* scene = new CountedScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    ~CountedScene() override { --g_liveCounted; }

private:
    CountedScene() { ++g_liveCounted; }
};

class Forever : public engine::ActionInterval {
public:
    static Forever* create() {
        auto* action = new Forever();
        action->initWithDuration(1000.0f);
        action->autorelease();
        return action;
    }
    Forever* clone() const override { return create(); }
    void update(float) override {}
};

struct LifetimeFixture : testing::Test {
    void SetUp() override { g_liveCounted = 0; }
    void TearDown() override { EXPECT_EQ(g_liveCounted, 0) << "objects outlived the director"; }
};

}  // namespace

TEST_F(LifetimeFixture, ThePoolFreesWhatNobodyKeptAtTheEndOfTheFrame) {
    qvtest::ScenarioHarness harness;
    engine::Scene* scene = engine::Scene::create();
    harness.runScene(scene);
    Counted::create();  // dropped
    Counted* kept = Counted::create();
    scene->addChild(kept);
    EXPECT_EQ(g_liveCounted, 2);
    harness.advanceFrames(1);
    EXPECT_EQ(g_liveCounted, 1);

    // Removal after the drain frees at once; a RefPtr keeps a removed node alive.
    engine::RefPtr<Counted> held = Counted::create();
    scene->addChild(held.get());
    harness.advanceFrames(1);
    kept->removeFromParent();
    EXPECT_EQ(g_liveCounted, 1);
    held->removeFromParent();
    EXPECT_EQ(g_liveCounted, 1);
    held = nullptr;
    EXPECT_EQ(g_liveCounted, 0);
}

TEST_F(LifetimeFixture, RunningActionsKeepTheirTargetUntilStopped) {
    qvtest::ScenarioHarness harness;
    engine::Scene* scene = engine::Scene::create();
    harness.runScene(scene);
    Counted* node = Counted::create();
    scene->addChild(node);
    node->runAction(Forever::create());
    harness.advanceFrames(1);

    // Removed without cleanup: the action manager still holds the node.
    node->removeFromParentAndCleanup(false);
    harness.advanceFrames(2);
    EXPECT_EQ(g_liveCounted, 1);
    node->stopAllActions();
    EXPECT_EQ(g_liveCounted, 0);

    // Removed with cleanup from inside its own action: freed after the pass, not during it.
    Counted* selfRemoving = Counted::create();
    scene->addChild(selfRemoving);
    struct RemoveTarget : engine::ActionInterval {
        RemoveTarget* clone() const override { return nullptr; }
        void update(float) override {
            if (getTarget()) getTarget()->removeFromParent();
        }
    };
    auto* remover = new RemoveTarget();
    remover->autorelease();
    selfRemoving->runAction(remover);
    harness.advanceFrames(1);
    EXPECT_EQ(g_liveCounted, 0);
}

TEST_F(LifetimeFixture, ReplacedScenesAndFinishedTransitionsAreFreed) {
    qvtest::ScenarioHarness harness;
    CountedScene* first = CountedScene::create();
    first->addChild(Counted::create());
    harness.runScene(first);
    harness.director().replaceScene(CountedScene::create());
    harness.advanceFrames(1);
    EXPECT_EQ(g_liveCounted, 1);  // only the new scene

    engine::TransitionFade* fade = engine::TransitionFade::create(0.1f, CountedScene::create());
    engine::RefPtr<engine::TransitionFade> watch = fade;
    harness.director().replaceScene(fade);
    harness.advanceFrames(10);
    EXPECT_TRUE(fade->hasFinished());
    EXPECT_EQ(fade->getReferenceCount(), 1u);  // only our handle is left
    watch = nullptr;
    EXPECT_EQ(g_liveCounted, 1);
}

TEST_F(LifetimeFixture, ListenersDieWithTheirNodeAndAHandlerMayFreeItsOwnNode) {
    qvtest::ScenarioHarness harness;
    engine::Scene* scene = engine::Scene::create();
    harness.runScene(scene);
    Counted* node = Counted::create();
    scene->addChild(node);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [node](engine::Touch*, engine::Event*) {
        node->removeFromParent();
        // Still alive for the rest of the handler: the dispatcher holds it.
        return node->getParent() == nullptr;
    };
    listener->onTouchEnded = [](engine::Touch*, engine::Event*) {
        FAIL() << "removed listener called";
    };
    harness.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    harness.tap({1, 1});
    EXPECT_EQ(g_liveCounted, 0);
    EXPECT_EQ(harness.director().getEventDispatcher()->getListenerCount(), 0u);

    // A node dropped without cleanup, never added: its destructor unregisters it.
    Counted* loose = Counted::create();
    auto* looseListener = engine::EventListenerTouchOneByOne::create();
    looseListener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    harness.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(looseListener,
                                                                                    loose);
    loose->schedule([](float) {}, "tick");
    harness.advanceFrames(1);
    EXPECT_EQ(g_liveCounted, 0);
    EXPECT_EQ(harness.director().getEventDispatcher()->getListenerCount(), 0u);
    EXPECT_EQ(harness.director().getScheduler()->getTimerCount(), 0u);
}

TEST_F(LifetimeFixture, DestroyingTheDirectorMidTransitionReleasesEverything) {
    {
        qvtest::ScenarioHarness harness;
        harness.runScene(CountedScene::create());
        CountedScene* next = CountedScene::create();
        next->addChild(Counted::create());
        harness.director().replaceScene(engine::TransitionFade::create(1.0f, next));
        harness.advanceFrames(40);  // swapped, still fading in
        Counted* pending = Counted::create();
        pending->runAction(Forever::create());  // held only by the action manager
    }
    // TearDown checks the count.
}
