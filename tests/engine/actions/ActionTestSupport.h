#pragma once
// Shared pieces of the action tests: a running scene driven frame by frame through the real
// director, and a probe action that records how a composite drives it.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "tests/support/ScenarioHarness.h"

namespace actiontest {

constexpr float kFrame = qvtest::ScenarioHarness::kFrameSeconds;

/// An interval action that logs "name:start", "name:update(t)" and "name:stop" and can run
/// a hook from inside its update.
class Probe : public engine::ActionInterval {
public:
    static Probe* create(std::string name, float seconds, std::vector<std::string>* log) {
        auto* probe = new (std::nothrow) Probe(std::move(name), log);
        return engine::createdOrNull(probe, probe && probe->initWithDuration(seconds));
    }
    Probe* clone() const override {
        Probe* copy = create(_name, _duration, _log);
        if (copy) copy->onUpdate = onUpdate;
        return copy;
    }
    void startWithTarget(engine::Node* target) override {
        ActionInterval::startWithTarget(target);
        ++starts;
        _log->push_back(_name + ":start");
    }
    void update(float t) override {
        lastT = t;
        ++updates;
        if (onUpdate) onUpdate(t);
    }
    void stop() override {
        ++stops;
        _log->push_back(_name + ":stop");
        ActionInterval::stop();
    }

    std::function<void(float)> onUpdate;
    int starts = 0;
    int updates = 0;
    int stops = 0;
    float lastT = -1.0f;

private:
    Probe(std::string name, std::vector<std::string>* log) : _name(std::move(name)), _log(log) {}
    std::string _name;
    std::vector<std::string>* _log;
};

/// A running scene with one node in it, stepped in 1/60 s frames.
struct ActionFixture : testing::Test {
    qvtest::ScenarioHarness harness;
    engine::Scene* scene = nullptr;
    engine::Node* node = nullptr;

    void SetUp() override {
        scene = engine::Scene::create();
        harness.runScene(scene);
        node = engine::Node::create();
        scene->addChild(node);
    }

    /// Runs `action` on `target` and counts the frames until the manager drops it (-1 if it
    /// still runs after `limit` frames). The action is kept alive for the caller to inspect.
    int runToEnd(engine::Action* action, engine::Node* target, int limit = 100000) {
        kept.emplace_back(action);
        action->setTag(kWatchTag);
        target->runAction(action);
        return harness.advanceUntil([=] { return target->getActionByTag(kWatchTag) != action; },
                                    limit);
    }
    int runToEnd(engine::Action* action) { return runToEnd(action, node); }
    /// Keeps `action` alive to the end of the test, for inspection after it has ended.
    template <class A>
    A* keep(A* action) {
        kept.emplace_back(action);
        return action;
    }

    static constexpr int kWatchTag = 4242;
    std::vector<engine::RefPtr<engine::Action>> kept;
};

}  // namespace actiontest
