// The scene-graph side of the sprite benchmark, headless: N sprites under one parent, each
// moved and turned through the node API every frame, then the director's frame (update pass,
// visit, batching). With a renderer that keeps the vertex data, as the GL backend does, and
// with the counting null renderer, so the scene graph's own cost can be told from the
// vertex work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/common/SpriteSimulation.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/sprite/Sprite.h"

namespace {

using spritebench::kHeight;

// Batches and keeps geometry like the GL backend, but draws no pixels.
class GeometryRenderer : public engine::Renderer {
public:
    GeometryRenderer() : Renderer(/*keepsGeometry=*/true) {}
};

void runSpriteScene(benchmark::State& state, engine::Renderer* renderer) {
    const int n = static_cast<int>(state.range(0));
    engine::Director::destroyInstance();
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(spritebench::kWidth, kHeight);
    if (renderer) director->setRenderer(renderer);

    const std::vector<uint8_t> pixels(32 * 32 * 4, 255);
    engine::RefPtr<engine::Texture2D> texture(
        engine::Texture2D::createWithRgba(pixels.data(), 32, 32, /*premultiplyAlpha=*/false));
    spritebench::Random random;
    std::vector<spritebench::Body> bodies = spritebench::makeBodies(n, random);
    engine::Scene* scene = engine::Scene::create();
    engine::Node* parent = engine::Node::create();
    scene->addChild(parent);
    std::vector<engine::Sprite*> sprites;
    for (int i = 0; i < n; ++i) {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(texture.get());
        sprite->setAnchorPoint({0.5f, 0.5f});
        parent->addChild(sprite);
        sprites.push_back(sprite);
    }
    director->runWithScene(scene);
    director->mainLoop(0.0f);

    for (auto _ : state) {
        spritebench::step(bodies, random);
        for (size_t i = 0; i < bodies.size(); ++i) {
            sprites[i]->setPosition(bodies[i].x, static_cast<float>(kHeight) - bodies[i].y);
            sprites[i]->setRotation(bodies[i].rot);
        }
        director->mainLoop(1.0f / 60.0f);
    }
    const engine::RenderStats& stats = director->getRenderer().getLastFrameStats();
    state.counters["quads"] = stats.quads;
    state.counters["drawCalls"] = stats.drawCalls;
    state.SetItemsProcessed(state.iterations() * n);
    engine::Director::destroyInstance();
    texture.reset();
    engine::AutoreleasePool::getInstance().clear();
}

void BM_SpriteSceneKeepingGeometry(benchmark::State& state) {
    auto renderer = std::make_unique<GeometryRenderer>();
    runSpriteScene(state, renderer.get());
}
BENCHMARK(BM_SpriteSceneKeepingGeometry)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SpriteSceneNullRenderer(benchmark::State& state) {
    runSpriteScene(state, nullptr);
}
BENCHMARK(BM_SpriteSceneNullRenderer)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
