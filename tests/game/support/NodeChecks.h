#pragma once
// Small checks on nodes shared by the screen tests.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/Math.h"
#include "engine/core/Node.h"

namespace qvtest {

/// The node a test cannot go on without; a missing one ends the run with a failure.
template <class N>
N& must(N* node) {
    if (!node) {
        ADD_FAILURE() << "a node the test needs is missing";
        std::abort();
    }
    return *node;
}

/// `node` stands at `expected` in its parent's space, to `tolerance` points.
inline void expectAt(const engine::Node* node, engine::Vec2 expected, const char* what,
                     float tolerance = 0.05f) {
    ASSERT_NE(node, nullptr) << what;
    EXPECT_NEAR(node->getPositionX(), expected.x, tolerance) << what;
    EXPECT_NEAR(node->getPositionY(), expected.y, tolerance) << what;
}

/// The centre of `node` in world points.
inline engine::Vec2 centreOf(const engine::Node* node) {
    if (!node) {
        ADD_FAILURE() << "no such node";
        return {};
    }
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

/// The box of the button of a menu that holds one, in the menu's parent's space (the menu's
/// own box is the whole screen).
inline engine::Rect buttonBoxOf(const engine::Node& menu) {
    if (menu.getChildren().empty()) {
        ADD_FAILURE() << "the menu has no button";
        return {};
    }
    const engine::Rect box = menu.getChildren().front()->getBoundingBox();
    return {menu.getPositionX() + box.getMinX(), menu.getPositionY() + box.getMinY(),
            box.size.width, box.size.height};
}

}  // namespace qvtest
