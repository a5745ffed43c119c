// One frame of a 2,000-node scene graph with an action on every node: the director's whole
// loop (action pass, updates, visit into the null renderer, pool drain); and the life of
// such a scene from building to teardown.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

namespace {

// Sways its target around where it started, endlessly; enough work to touch the transform.
class Sway : public engine::ActionInterval {
public:
    static Sway* create(float periodSeconds) {
        auto* action = new Sway();
        action->initWithDuration(1.0e6f);
        action->_period = periodSeconds;
        action->autorelease();
        return action;
    }
    Sway* clone() const override { return create(_period); }
    void startWithTarget(engine::Node* target) override {
        ActionInterval::startWithTarget(target);
        _origin = target->getPosition();
    }
    void update(float) override {
        const float phase = getElapsed() / _period * 2.0f * engine::kPi;
        getTarget()->setPosition(_origin +
                                 engine::Vec2{std::sin(phase) * 4.0f, std::cos(phase) * 4.0f});
        getTarget()->setRotation(phase * 10.0f);
    }

private:
    float _period = 1.0f;
    engine::Vec2 _origin;
};

// Groups of coloured quads under moving parents: 20 groups of 99 quads plus the group
// nodes and the scene come to 2,000 nodes.
engine::Scene* buildScene(int groups, int perGroup) {
    engine::Scene* scene = engine::Scene::create();
    for (int g = 0; g < groups; ++g) {
        engine::Node* group = engine::Node::create();
        group->setPosition(static_cast<float>(40 * g), 300.0f);
        group->runAction(Sway::create(2.0f + 0.1f * static_cast<float>(g)));
        scene->addChild(group, g % 3);
        for (int i = 0; i < perGroup; ++i) {
            engine::LayerColor* quad = engine::LayerColor::create(
                engine::Color4B{static_cast<uint8_t>(i), static_cast<uint8_t>(g * 10), 128, 255}, 8,
                8);
            quad->setPosition(static_cast<float>(i % 10) * 9.0f, static_cast<float>(i / 10) * 9.0f);
            quad->runAction(Sway::create(0.5f + 0.01f * static_cast<float>(i)));
            group->addChild(quad, i % 5);
        }
    }
    return scene;
}

void BM_FrameOfActionScene(benchmark::State& state) {
    engine::Director::destroyInstance();
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(1136, 640);
    director->runWithScene(buildScene(20, 99));
    director->mainLoop(1.0f / 60.0f);
    for (auto _ : state) director->mainLoop(1.0f / 60.0f);
    const engine::RenderStats& stats = director->getRenderer().getLastFrameStats();
    state.counters["quads"] = stats.quads;
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["actionTargets"] =
        static_cast<double>(director->getActionManager()->getTargetCount());
    engine::Director::destroyInstance();
}
BENCHMARK(BM_FrameOfActionScene)->Unit(benchmark::kMicrosecond);

// Building, entering, one frame and tearing down the same scene with 100 x groups nodes:
// entering and cleanup touch the scheduler and action manager once per node, so their cost
// must grow linearly with the scene.
void BM_BuildRunAndDropActionScene(benchmark::State& state) {
    const int groups = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine::Director::destroyInstance();
        engine::Director* director = engine::Director::getInstance();
        director->setFrameSize(1136, 640);
        director->runWithScene(buildScene(groups, 99));
        director->mainLoop(1.0f / 60.0f);
        engine::Director::destroyInstance();
    }
    state.SetItemsProcessed(state.iterations() * groups * 100);
}
BENCHMARK(BM_BuildRunAndDropActionScene)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
