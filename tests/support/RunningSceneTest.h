#pragma once
// The stage of the engine's ordering tests: an empty scene running on a fresh headless
// director, and a log that the test's nodes write their steps to.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "tests/support/ScenarioHarness.h"

namespace qvtest {

struct RunningSceneTest : testing::Test {
    std::vector<std::string> log;  // outlives the harness, whose teardown may still log
    ScenarioHarness harness;
    engine::Scene* scene = nullptr;

    void SetUp() override {
        scene = engine::Scene::create();
        harness.runScene(scene);
    }
};

}  // namespace qvtest
