#pragma once
// The stage of the game-object tests that need the game's own pictures: a running empty
// scene on a headless 960 x 640 director, with the named sprite sheets loaded (and dropped
// again when the test ends).

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/base/Math.h"
#include "engine/core/Scene.h"
#include "tests/game/support/GameSheets.h"
#include "tests/support/ScenarioHarness.h"

namespace qvtest {

class SheetSceneTest : public ::testing::Test {
protected:
    explicit SheetSceneTest(std::initializer_list<std::string> sheets) : _sheets(sheets) {
        _harness.runScene(engine::Scene::create());
    }

    ScenarioHarness _harness{{960, 640}};
    GameSheets _sheets;
};

/// `actual` is within `tolerance` of `expected` on both axes; `what` names the point.
inline void expectNear(engine::Vec2 actual, engine::Vec2 expected, float tolerance,
                       const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

}  // namespace qvtest
