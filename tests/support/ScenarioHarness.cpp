/*
 * Scripts a test against the one global director: scene changes, frame steps and touches all go to
 * whatever `Director::getInstance()` returns at that moment. A second harness therefore destroys
 * the director that a first one is still using. Touch calls only hand over converted points, and
 * the frames run after them deliver these. Tag lookups start from the scene that `scene()` picks.
 */
#include "tests/support/ScenarioHarness.h"

#include <cmath>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/TransitionFade.h"
#include "engine/render/NullRenderer.h"

namespace qvtest {

using engine::Director;

ScenarioHarness::ScenarioHarness(engine::Size frameSize) {
    Director::destroyInstance();
    Director* director = Director::getInstance();
    director->setFrameSize(frameSize.width, frameSize.height);
    director->setRenderer(nullptr);
    // The director's own null renderer; the harness only reads its counts.
    _renderer = static_cast<engine::NullRenderer*>(&director->getRenderer());
}

ScenarioHarness::~ScenarioHarness() {
    Director::destroyInstance();
    // Cleared after the director is gone, so objects that its teardown leaves in the pool go too.
    engine::AutoreleasePool::getInstance().clear();
}

void ScenarioHarness::setDesignResolution(float width, float height) {
    director().setDesignResolutionSize(width, height, engine::ResolutionPolicy::FixedHeight);
}

Director& ScenarioHarness::director() const {
    return *Director::getInstance();
}

void ScenarioHarness::runScene(engine::Scene* scene) {
    if (director().getRunningScene())
        director().replaceScene(scene);
    else
        director().runWithScene(scene);
}

engine::Scene* ScenarioHarness::scene() const {
    engine::Scene* running = director().getRunningScene();
    // The cast yields null for an ordinary scene and when nothing runs, so both fall through to
    // the plain return.
    if (auto* transition = dynamic_cast<engine::TransitionScene*>(running))
        return transition->getInScene();
    return running;
}

void ScenarioHarness::advanceFrames(int frames) {
    for (int i = 0; i < frames; ++i) director().mainLoop(kFrameSeconds);
}

void ScenarioHarness::advanceSeconds(float seconds) {
    // Rounding keeps float error from dropping a frame: 0.25 s is 15 frames, 0.02 s (1.2 frames)
    // is 1, and less than half a frame runs none.
    advanceFrames(static_cast<int>(std::lround(seconds / kFrameSeconds)));
}

int ScenarioHarness::advanceUntil(const std::function<bool()>& done, int maxFrames) {
    // `done` is first asked after a frame, so a condition that already holds still returns 1.
    for (int frame = 1; frame <= maxFrames; ++frame) {
        advanceFrames(1);
        if (done()) return frame;
    }
    return -1;
}

void ScenarioHarness::feedTouch(TouchPhase phase, engine::Vec2 world, int id) const {
    const engine::Vec2 p = director().convertWorldToFramePixels(world);
    (director().*phase)(id, p.x, p.y);
}

void ScenarioHarness::touchDown(engine::Vec2 world, int id) {
    feedTouch(&Director::handleTouchBegan, world, id);
}

void ScenarioHarness::touchMove(engine::Vec2 world, int id) {
    feedTouch(&Director::handleTouchMoved, world, id);
}

void ScenarioHarness::touchUp(engine::Vec2 world, int id) {
    feedTouch(&Director::handleTouchEnded, world, id);
}

void ScenarioHarness::touchCancel(engine::Vec2 world, int id) {
    feedTouch(&Director::handleTouchCancelled, world, id);
}

void ScenarioHarness::tap(engine::Vec2 world, int id) {
    touchDown(world, id);
    advanceFrames(1);
    touchUp(world, id);
    advanceFrames(1);
}

void ScenarioHarness::drag(engine::Vec2 from, engine::Vec2 to, int steps, int id) {
    touchDown(from, id);
    advanceFrames(1);
    // Starts at 1 because the down already covered `from`: 4 steps from x = 0 to 100 visit 25, 50,
    // 75 and 100. With 0 steps the touch lifts at `to` without a move.
    for (int i = 1; i <= steps; ++i) {
        touchMove(from.lerp(to, static_cast<float>(i) / static_cast<float>(steps)), id);
        advanceFrames(1);
    }
    touchUp(to, id);
    advanceFrames(1);
}

engine::Node* ScenarioHarness::find(std::initializer_list<int> tags) const {
    engine::Node* node = scene();
    for (int tag : tags) {
        // Tested before each step, so a missing scene or parent ends the walk; empty `tags` give
        // the scene itself.
        if (!node) return nullptr;
        node = node->getChildByTag(tag);
    }
    return node;
}

}  // namespace qvtest
