// The frames of play one by one: what each took and what happened in it, to find the slow
// frames and their cause. The same session as the benchmark (PlaySession.h); one CSV line
// per frame of play:
//   frame, whole_us, ball_us, objects_us, visit_us  the times of the benchmark's counters
//   allocs, alloc_bytes                              operator new calls inside the frame
//   touches                                          touches the bot sent for the frame
//   score, coins, hearts, course, lap                changes the frame made to them
//   draw_calls, quads
// and on stdout a summary: the frames over the threshold, counted by what happened in them.
// Times vary with the machine's load; run it several times and compare the same frames
// (the game and the bot are deterministic, so frame n is the same work in every run).
//
// With --digest FILE the renderer keeps its geometry and one hash per frame of everything
// it was given is written to FILE: the vertices, indices and batches, and the draws of the
// custom commands, and the pixels of the small textures (the labels' text). A change meant
// to draw the same frames must leave the file unchanged.
//
// Usage: play_frame_log [--frames N] [--threshold US] [--out FILE] [--digest FILE]

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <unordered_map>

#include "Game/GameScene.h"
#include "PlaySession.h"
#include "Utils/GameManager.h"
#include "engine/render/Texture2D.h"
#include "platform/autoplay/PlayWatch.h"

// ---- allocations inside a frame ------------------------------------------------------------

namespace {
// Only the frame's own thread counts: the settings writer allocates on its thread whenever
// it runs, which is neither the frame's work nor safe to count into the same variables. The
// flag is per thread, so other threads never touch the counters.
thread_local bool countingAllocations = false;
unsigned long long allocationCount = 0;
unsigned long long allocationBytes = 0;

void countAllocation(std::size_t size) {
    if (!countingAllocations) return;
    ++allocationCount;
    allocationBytes += size;
}

void* allocate(std::size_t size) {
    countAllocation(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    std::abort();  // a benchmark tool out of memory has nothing to fall back on
}
}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    countAllocation(size);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

void countAllocations(bool before) {
    if (before) allocationCount = allocationBytes = 0;
    countingAllocations = before;
}

// ---- the digest of what was drawn ----------------------------------------------------------

class Fnv1a {
public:
    void add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) _hash = (_hash ^ bytes[i]) * 0x100000001b3ULL;
    }
    template <class T>
    void add(const T& value) {
        add(&value, sizeof value);
    }
    uint64_t value() const { return _hash; }

private:
    uint64_t _hash = 0xcbf29ce484222325ULL;
};

/// Keeps the geometry and hashes each frame of it. Textures and programs are hashed by the
/// order in which the run first used them, so that the digest does not depend on addresses.
class DigestRenderer : public playbench::TimedRenderer {
public:
    DigestRenderer() : TimedRenderer(/*keepsGeometry=*/true) {}

    void beginFrame(const engine::FrameInfo& frame) override {
        TimedRenderer::beginFrame(frame);
        _digest = Fnv1a{};
    }
    void endFrame() override {
        for (const Batch& batch : _batches) {
            _digest.add(batch.textureCount);
            for (uint32_t slot = 0; slot < batch.textureCount; ++slot)
                addTexture(batchTexture(batch, slot));
            _digest.add(ordinal(batch.program));
            _digest.add(batch.blend);
            _digest.add(batch.vertexCount);
            _digest.add(batch.indexCount);
            _digest.add(batch.quadsOnly);
        }
        if (!_vertices.empty())
            _digest.add(_vertices.data(), _vertices.size() * sizeof(engine::Vertex));
        if (!_indices.empty()) _digest.add(_indices.data(), _indices.size() * sizeof(uint16_t));
        if (!_slots.empty()) _digest.add(_slots.data(), _slots.size());
        TimedRenderer::endFrame();  // runs the custom commands' draws
        _digest.add(getLastFrameStats());
    }
    void drawArrays(const engine::ArrayDraw& draw) override {
        TimedRenderer::drawArrays(draw);
        addTexture(draw.texture);
        _digest.add(ordinal(draw.programState));
        _digest.add(draw.blend);
        _digest.add(draw.modelToWorld);
        _digest.add(draw.primitive);
        _digest.add(draw.firstVertex);
        _digest.add(draw.vertexCount);
    }
    uint64_t digest() const { return _digest.value(); }

private:
    /// Textures made while playing (labels re-rasterised) are small and count by their
    /// pixels alone: a new one may take a freed one's address, or not, as the heap goes
    /// (the settings writer frees on its own thread). The large ones (sheets) live for the
    /// whole run and count by the order they were first drawn in.
    void addTexture(const engine::Texture2D* texture) {
        if (!texture) {
            _digest.add(size_t{0});
            return;
        }
        const std::vector<uint8_t>& pixels = texture->getPixels();
        _digest.add(pixels.size());
        if (pixels.size() <= kMaxHashedTextureBytes)
            _digest.add(pixels.data(), pixels.size());
        else
            _digest.add(ordinal(texture));
    }
    static constexpr size_t kMaxHashedTextureBytes = 256 * 256 * 4;

    size_t ordinal(const void* p) {
        if (!p) return 0;
        return _ordinals.try_emplace(p, _ordinals.size() + 1).first->second;
    }
    std::unordered_map<const void*, size_t> _ordinals;
    Fnv1a _digest;
};

struct Watched {
    long long score = 0;
    int coins = 0, hearts = 0, course = 0, lap = 0;
};

Watched watch() {
    Watched w;
    const GameScene* play = autoplay::startedRun();
    if (!play) return w;
    w.score = play->getScore();
    w.coins = GameManager::getInstance()->getTotalCoin();
    w.hearts = play->getHeartsLeft();
    if (const GameLayer* field = play->getGameLayer()) {
        w.course = field->getCurrentCourse();
        w.lap = field->getLapCount();
    }
    return w;
}

int usage() {
    std::fprintf(stderr,
                 "usage: play_frame_log [--frames N] [--threshold US] [--out FILE] "
                 "[--digest FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long long frames = 30000;
    double threshold = 30.0;
    std::string outPath, digestPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        if (arg == "--frames") {
            frames = std::atoll(value);
        } else if (arg == "--threshold") {
            threshold = std::atof(value);
        } else if (arg == "--out") {
            outPath = value;
        } else if (arg == "--digest") {
            digestPath = value;
        } else {
            return usage();
        }
    }

    DigestRenderer digestRenderer;
    playbench::TimedRenderer plainRenderer;
    playbench::TimedRenderer& renderer =
        digestPath.empty() ? plainRenderer : static_cast<playbench::TimedRenderer&>(digestRenderer);
    playbench::Session session(renderer);
    if (!session.ready()) {
        std::fprintf(stderr, "play_frame_log: the bot did not get into a run\n");
        return 1;
    }
    session.aroundLoop = countAllocations;

    std::FILE* out = outPath.empty() ? nullptr : std::fopen(outPath.c_str(), "w");
    std::FILE* digests = digestPath.empty() ? nullptr : std::fopen(digestPath.c_str(), "w");
    if ((!outPath.empty() && !out) || (!digestPath.empty() && !digests)) {
        std::fprintf(stderr, "play_frame_log: cannot create %s\n",
                     out ? digestPath.c_str() : outPath.c_str());
        return 1;
    }
    if (out)
        std::fprintf(out,
                     "frame,whole_us,ball_us,objects_us,visit_us,allocs,alloc_bytes,touches,"
                     "score,coins,hearts,course,lap,draw_calls,quads\n");

    long long ofPlay = 0, slow = 0;
    std::map<std::string, int> slowBy;
    for (long long i = 0; i < frames; ++i) {
        const Watched before = watch();
        const playbench::FrameTimes t = session.step();
        const Watched after = watch();
        if (digests)
            std::fprintf(digests, "%lld %016" PRIx64 "\n", session.frame(),
                         digestRenderer.digest());
        if (!t.ofPlay) continue;
        ++ofPlay;
        const engine::RenderStats& stats = renderer.getLastFrameStats();
        const long long dScore = after.score - before.score;
        const int dCoins = after.coins - before.coins, dHearts = after.hearts - before.hearts;
        const int dCourse = after.course != before.course, dLap = after.lap - before.lap;
        if (out)
            std::fprintf(out, "%lld,%.3f,%.3f,%.3f,%.3f,%llu,%llu,%d,%lld,%d,%d,%d,%d,%u,%u\n",
                         session.frame(), t.whole, t.ballStep, t.objectsPass, t.visit,
                         allocationCount, allocationBytes, t.touches, dScore, dCoins, dHearts,
                         dCourse, dLap, stats.drawCalls, stats.quads);
        if (t.whole <= threshold) continue;
        ++slow;
        std::string what;
        if (t.touches) what += "touch ";
        if (dScore) what += "score ";
        if (dCoins) what += "coin ";
        if (dCourse) what += "course ";
        if (dLap) what += "lap ";
        if (allocationCount) what += "alloc ";
        slowBy[what.empty() ? "nothing" : what]++;
    }
    std::printf("frames of play %lld, over %.1f us: %lld\n", ofPlay, threshold, slow);
    for (const auto& [what, count] : slowBy) std::printf("  %5d  %s\n", count, what.c_str());
    bool written = true;
    if (out) written = std::fclose(out) == 0 && written;
    if (digests) written = std::fclose(digests) == 0 && written;
    return written ? 0 : 1;
}
