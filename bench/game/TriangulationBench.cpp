// Ear clipping of background outlines. The level's shapes are terrain strips of 20 to 30
// points (a wavy top edge closed by two corners at the bottom), triangulated once each at
// level load; the longer strips and the star show how the cost grows with the outline.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Game/Object/PRKit/Triangulate.h"

namespace {

using engine::Vec2;

/// A strip like the level's: `ridgePoints` points 80 units apart whose heights wander between
/// 400 and 800, then down to the bottom corners; clockwise, as the level file's are.
std::vector<Vec2> terrainStrip(int ridgePoints) {
    std::mt19937 random(1664);
    std::uniform_real_distribution<float> step(-25.0f, 25.0f);
    std::vector<Vec2> outline{{0, 0}};
    float height = 600.0f;
    for (int i = 0; i < ridgePoints; ++i) {
        height = std::fmin(800.0f, std::fmax(400.0f, height + step(random)));
        outline.push_back({80.0f * static_cast<float>(i), height});
    }
    outline.push_back({80.0f * static_cast<float>(ridgePoints - 1), 0});
    return outline;
}

/// A star of `points` points with random radii: about half the corners are reflex, so many
/// corners fail the ear test before one passes.
std::vector<Vec2> spikyStar(int points) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> radius(100.0f, 1000.0f);
    std::vector<Vec2> outline;
    for (int i = 0; i < points; ++i) {
        const float angle = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(points);
        const float r = radius(random);
        outline.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    return outline;
}

void triangulate(benchmark::State& state, const std::vector<Vec2>& outline) {
    std::vector<Vec2> triangles;
    triangles.reserve(3 * outline.size());
    for (auto _ : state) {
        triangles.clear();
        const bool complete = Triangulate::Process(outline, triangles);
        benchmark::DoNotOptimize(complete);
        benchmark::DoNotOptimize(triangles.data());
    }
    if (triangles.size() != 3 * (outline.size() - 2)) state.SkipWithError("outline not tiled");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(outline.size()));
    state.counters["points"] = static_cast<double>(outline.size());
}

void BM_TerrainStrip(benchmark::State& state) {
    triangulate(state, terrainStrip(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TerrainStrip)->Arg(26)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_SpikyStar(benchmark::State& state) {
    triangulate(state, spikyStar(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SpikyStar)->Arg(26)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
