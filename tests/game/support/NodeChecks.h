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

}  // namespace qvtest
