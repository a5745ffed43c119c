#pragma once
// Shared set-up of the sprite tests: a fresh headless director, the fixture sheets of
// tests/data/sprite reachable as "sprite/<name>", empty caches before and after, and a
// renderer that keeps the quads it is given.

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

namespace spritetest {

/// Keeps the vertices of every quad queued in a frame (the null renderer drops them).
class QuadRecorder : public engine::Renderer {
public:
    QuadRecorder() : engine::Renderer(/*keepsGeometry=*/true) {}
    /// The vertices queued since the last beginFrame, four per quad.
    const VertexList& vertices() const { return _vertices; }
};

class SpriteFixture : public ::testing::Test {
protected:
    SpriteFixture() {
        engine::FileUtils::getInstance()->reset();
        engine::FileUtils::getInstance()->setResourceRoot("tests/data");
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
    }
    ~SpriteFixture() override {
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::AutoreleasePool::getInstance().clear();
        engine::FileUtils::getInstance()->reset();
    }

    engine::SpriteFrameCache& frames() { return *engine::SpriteFrameCache::getInstance(); }
    void loadFormat2() {
        ASSERT_TRUE(frames().addSpriteFramesWithFile("sprite/sheet_format2.plist"));
    }
    void loadFormat3() {
        ASSERT_TRUE(frames().addSpriteFramesWithFile("sprite/sheet_format3.plist"));
    }

    qvtest::ScenarioHarness harness;
};

}  // namespace spritetest
