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

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/sprite/Sprite.h"

namespace {

constexpr int kHeight = 640;

// Batches and keeps geometry like the GL backend, but draws no pixels.
class GeometryRenderer : public engine::Renderer {
public:
    GeometryRenderer() : Renderer(/*keepsGeometry=*/true) {}
};

struct Random {
    uint32_t state = 0x2545F491u;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float u() { return static_cast<float>(next() >> 8) / 16777216.0f; }
};

struct Body {
    float x, y, vx, vy, rot, vrot;
};

void step(std::vector<Body>& bodies, Random& random) {
    for (Body& b : bodies) {
        b.x += b.vx;
        b.y += b.vy;
        b.vy += 0.5f;
        b.rot = std::fmod(b.rot + b.vrot, 360.0f);
        if (b.rot < 0) b.rot += 360.0f;
        if (b.x > 1120) {
            b.vx = -b.vx;
            b.x = 1120;
        } else if (b.x < 16) {
            b.vx = -b.vx;
            b.x = 16;
        }
        if (b.y > 624) {
            b.vy *= -0.85f;
            b.y = 624;
            if (random.u() > 0.5f) b.vy -= random.u() * 6;
        } else if (b.y < 16) {
            b.vy = 0;
            b.y = 16;
        }
    }
}

void runSpriteScene(benchmark::State& state, engine::Renderer* renderer) {
    const int n = static_cast<int>(state.range(0));
    engine::Director::destroyInstance();
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(1136, kHeight);
    if (renderer) director->setRenderer(renderer);

    const std::vector<uint8_t> pixels(32 * 32 * 4, 255);
    engine::RefPtr<engine::Texture2D> texture(
        engine::Texture2D::createWithRgba(pixels.data(), 32, 32, /*premultiplyAlpha=*/false));
    Random random;
    std::vector<Body> bodies(static_cast<size_t>(n));
    for (Body& b : bodies) {
        b.x = 16 + random.u() * (1136 - 32);
        b.y = 16 + random.u() * (640 - 32);
        b.vx = random.u() * 10 - 5;
        b.vy = random.u() * 10 - 5;
        b.rot = random.u() * 360;
        b.vrot = random.u() * 10 - 5;
    }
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
        step(bodies, random);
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
