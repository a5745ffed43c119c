// Batching through the normal sprite path: the director visits a scene of sprites and the
// null renderer counts what the GL backend would issue.

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/sprite/Sprite.h"

using namespace engine;

namespace {

RefPtr<Texture2D> sheet(int side) {
    std::vector<uint8_t> pixels(static_cast<size_t>(side * side * 4), 255);
    return RefPtr<Texture2D>(Texture2D::createWithRgba(pixels.data(), side, side));
}

class SpriteBatchingTest : public ::testing::Test {
protected:
    void TearDown() override {
        Director::destroyInstance();
        AutoreleasePool::getInstance().clear();
    }
};

}  // namespace

TEST_F(SpriteBatchingTest, TenThousandSpritesOfOneSheetAreOneDrawCall) {
    RefPtr<Texture2D> texture = sheet(256);
    Director* director = Director::getInstance();
    director->setFrameSize(1136, 640);
    Scene* scene = Scene::create();
    Node* parent = Node::create();
    scene->addChild(parent);
    for (int i = 0; i < 10000; ++i) {
        // Different rectangles of the same sheet, turned and faded: still one batch.
        Sprite* sprite =
            Sprite::createWithTexture(texture.get(), Rect(float(i % 8) * 32, 0, 32, 32));
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(float(i % 1136), float(i % 640));
        sprite->setRotation(float(i));
        sprite->setOpacity(static_cast<uint8_t>(i % 256));
        parent->addChild(sprite, i % 3);
    }
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60.0f);
    const RenderStats& stats = director->getRenderer().getLastFrameStats();
    EXPECT_EQ(stats.quads, 10000u);
    EXPECT_EQ(stats.drawCalls, 1u);
}

TEST_F(SpriteBatchingTest, InterleavedSheetsAndLayersBreakBatchesInDrawOrder) {
    RefPtr<Texture2D> a = sheet(64), b = sheet(64);
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    // z order: 100 of sheet a, a colour layer, 100 of sheet b, 100 more of a. The layer's
    // blend and program differ and break the batch; b and a then share one of two textures.
    for (int i = 0; i < 100; ++i) scene->addChild(Sprite::createWithTexture(a.get()), 0);
    scene->addChild(LayerColor::create(Color4B(10, 20, 30, 255)), 1);
    for (int i = 0; i < 100; ++i) scene->addChild(Sprite::createWithTexture(b.get()), 2);
    for (int i = 0; i < 100; ++i) scene->addChild(Sprite::createWithTexture(a.get()), 3);
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60.0f);
    const RenderStats& stats = director->getRenderer().getLastFrameStats();
    EXPECT_EQ(stats.quads, 301u);
    EXPECT_EQ(stats.drawCalls, 3u);
}
