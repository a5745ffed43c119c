// The sprite benchmark written against SDL2's own 2D renderer, as a peer to compare our
// engine with in the same run. Same window, texture, simulation, timing and output lines as
// bench/sprites; the drawing goes through SDL instead of the engine.
//
// usage: sdl_renderer_peer --driver opengl|opengles2 --mode geometry|copyex
//                          [--variant draw|small|update] [--counts 1000,10000,50000]
//                          [--frames 600]
//   geometry: all sprites as one SDL_RenderGeometry call per frame (4 vertices, 6 indices
//             each, corners rotated on the CPU);
//   copyex:   one SDL_RenderCopyExF per sprite (SDL rotates and batches internally).

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/common/SpriteSimulation.h"

namespace {

using spritebench::Body;
using spritebench::kHeight;
using spritebench::kWarmupFrames;
using spritebench::kWidth;
using spritebench::processCpuSeconds;
using spritebench::Random;
constexpr float kPi = 3.14159265358979323846f;

struct Options {
    std::string driver = "opengl";
    std::string mode = "geometry";
    std::string variant = "draw";
    std::vector<int> counts = {1000, 10000, 50000};
    int timedFrames = 600;
};

// Every flag takes a value, so an unknown flag, or a known one that comes last with nothing after
// it, makes this return false. Options already read stay changed in that case; main then only
// prints the usage and exits.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--driver") && hasValue) {
            options.driver = argv[++i];
        } else if (!std::strcmp(argv[i], "--mode") && hasValue) {
            options.mode = argv[++i];
        } else if (!std::strcmp(argv[i], "--variant") && hasValue) {
            options.variant = argv[++i];
        } else if (!std::strcmp(argv[i], "--frames") && hasValue) {
            // atoi gives 0 for text that is no number. The floor of 1 matters because main divides
            // by this count and summarizes the frame times.
            options.timedFrames = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--counts") && hasValue) {
            // A given list replaces the defaults instead of adding to them. "1000,x,50" gives 1000
            // and 50: "x" reads as 0 and is dropped, and the inner loop skips to the next comma. A
            // list with no positive number ends up empty and is rejected below.
            options.counts.clear();
            for (const char* p = argv[++i]; *p;) {
                const int n = std::atoi(p);
                if (n > 0) options.counts.push_back(n);
                while (*p && *p != ',') ++p;
                // Step over a comma only; at the terminating zero the pointer must stay put so
                // that the outer loop ends.
                if (*p) ++p;
            }
        } else {
            return false;
        }
    }
    // main tests for "geometry", "small" and "update" and treats anything else as the other case,
    // so a misspelt mode or variant has to be stopped here or it would run and be reported as
    // something it is not.
    return (options.driver == "opengl" || options.driver == "opengles2") &&
           (options.mode == "geometry" || options.mode == "copyex") &&
           (options.variant == "draw" || options.variant == "small" ||
            options.variant == "update") &&
           !options.counts.empty();
}

// 32 x 32 straight-alpha RGBA: a disc of radius 15 with a one-pixel soft edge, RGB a
// left-to-right ramp of (255, 190, 90) everywhere, alpha included or not.
SDL_Texture* makeCircleTexture(SDL_Renderer* renderer) {
    const std::vector<uint8_t> pixels = spritebench::circlePixels();
    // RGBA32 means the bytes R, G, B, A in memory order on any machine. The upload below reads 32
    // rows of 128 bytes, so the pixel vector must hold 4096 bytes.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 32, 32);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), 32 * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

// SDL's y grows downward like the simulation's, and a positive angle turns clockwise on
// screen, so the bodies map onto the screen as they are.
void drawGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const std::vector<Body>& bodies,
                  float half, std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices) {
    const SDL_Color white{255, 255, 255, 255};
    // The caller must have sized the vertices to four per body; they are overwritten in place
    // through this pointer, with no growth or check.
    SDL_Vertex* v = vertices.data();
    for (const Body& b : bodies) {
        const float radians = b.rot * (kPi / 180.0f);
        // Scaling by the half size here turns each corner into plain sums. With rot 90 and half
        // 16, cs is about 0 and sn is 16, so the top-left corner lands at (x + 16, y - 16), the
        // top right: a clockwise quarter turn.
        const float cs = std::cos(radians) * half, sn = std::sin(radians) * half;
        // Corners (-h,-h), (h,-h), (-h,h), (h,h) rotated by the angle.
        v[0] = {{b.x - cs + sn, b.y - sn - cs}, white, {0, 0}};
        v[1] = {{b.x + cs + sn, b.y + sn - cs}, white, {1, 0}};
        v[2] = {{b.x - cs - sn, b.y - sn + cs}, white, {0, 1}};
        v[3] = {{b.x + cs - sn, b.y + sn + cs}, white, {1, 1}};
        v += 4;
    }
    SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

void drawCopyEx(SDL_Renderer* renderer, SDL_Texture* texture, const std::vector<Body>& bodies,
                float half) {
    for (const Body& b : bodies) {
        // SDL wants the unrotated top-left corner and turns about the centre of the rectangle when
        // the centre argument is null. That keeps the body's position as the pivot, as in
        // drawGeometry; the angle stays in degrees.
        const SDL_FRect dst{b.x - half, b.y - half, 2 * half, 2 * half};
        SDL_RenderCopyExF(renderer, texture, nullptr, &dst, b.rot, nullptr, SDL_FLIP_NONE);
    }
}

// The epoch of the steady clock is arbitrary, so only differences between two calls mean anything.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: sdl_renderer_peer --driver opengl|opengles2 --mode geometry|copyex "
                     "[--variant draw|small|update] [--counts N,N,...] [--frames F]\n");
        return 2;
    }
    const std::string impl =
        "sdl2-" + std::string(options.driver == "opengl" ? "gl" : "gles2") + "-" + options.mode;

    // The hints have to be in place before the renderer is created, which is when SDL reads them.
    // With vsync off, presenting does not wait for the display, which would hide the cost of a
    // frame.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, options.driver.c_str());
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // SDL turns command batching off when the application names a driver; the peers are
    // measured as SDL runs by default, with batching on.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: no video: %s\n", impl.c_str(), SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("sprite benchmark (SDL renderer)", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    // The driver hint is only a preference: SDL may fall back to another driver. Comparing the
    // name keeps such a run from being reported under the wrong label.
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || options.driver != info.name) {
        std::fprintf(stderr, "%s: no %s renderer: %s\n", impl.c_str(), options.driver.c_str(),
                     renderer ? info.name : SDL_GetError());
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    std::fprintf(stderr, "%s: renderer %s\n", impl.c_str(), info.name);
    SDL_Texture* texture = makeCircleTexture(renderer);
    if (!texture) {
        std::fprintf(stderr, "%s: texture: %s\n", impl.c_str(), SDL_GetError());
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }

    // Half the side of a sprite: 16 draws the 32-pixel texture at its own size, 2 shrinks it to 4
    // x 4 pixels.
    const float half = options.variant == "small" ? 2.0f : 16.0f;
    const bool draws = options.variant != "update";
    for (int n : options.counts) {
        Random random;
        std::vector<Body> bodies = spritebench::makeBodies(n, random);
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        // The indices never change between frames, so they are built once; drawGeometry rewrites
        // only the vertices. In copyex mode both vectors stay empty.
        if (options.mode == "geometry") {
            vertices.resize(bodies.size() * 4);
            indices.reserve(bodies.size() * 6);
            for (int i = 0; i < n; ++i) {
                const int q = i * 4;
                // Two triangles sharing the diagonal between corners 1 and 2. The second sprite
                // has q = 4 and adds 4, 5, 6, 6, 5, 7.
                for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(q + k);
            }
        }

        std::vector<double> frameTimes;
        // Reserved up front so that no reallocation falls inside a timed frame.
        frameTimes.reserve(static_cast<size_t>(options.timedFrames));
        double cpuStart = 0, last = 0;
        long faultsStart = 0;
        for (int frame = 0; frame < kWarmupFrames + options.timedFrames; ++frame) {
            SDL_Event event;
            // The queue is drained and its events are dropped, so closing the window does not end
            // the run.
            while (SDL_PollEvent(&event)) {
            }
            spritebench::step(bodies, random);
            if (draws) {
                SDL_SetRenderDrawColor(renderer, 24, 26, 38, 255);
                SDL_RenderClear(renderer);
                if (options.mode == "geometry")
                    drawGeometry(renderer, texture, bodies, half, vertices, indices);
                else
                    drawCopyEx(renderer, texture, bodies, half);
                SDL_RenderPresent(renderer);
            }
            const double now = steadySeconds();
            // The last warm-up frame sets the baselines for CPU time and faults, and its end time
            // becomes the start of the first timed frame. This needs at least one warm-up frame.
            if (frame == kWarmupFrames - 1) {
                cpuStart = processCpuSeconds();
                faultsStart = spritebench::processMinorFaults();
            } else if (frame >= kWarmupFrames) {
                // A frame lasts from the end of the previous one to its own end, so event polling
                // and the simulation step count as well as the drawing.
                frameTimes.push_back((now - last) * 1000.0);
            }
            last = now;
        }
        // CPU time and faults are averages over the timed frames, while the wall times are
        // reported as median and 95th percentile.
        const double cpuMs = (processCpuSeconds() - cpuStart) * 1000.0 / options.timedFrames;
        const double faults = static_cast<double>(spritebench::processMinorFaults() - faultsStart) /
                              options.timedFrames;
        const spritebench::FrameSummary summary = spritebench::summarize(frameTimes);
        std::printf(
            "impl=%s variant=%s n=%d ms_per_frame_median=%.3f ms_per_frame_p95=%.3f "
            "cpu_ms_per_frame=%.3f faults_per_frame=%.1f\n",
            impl.c_str(), options.variant.c_str(), n, summary.medianMs, summary.p95Ms, cpuMs,
            faults);
        // The drawing functions take the bodies as const, so the variant and mode do not affect
        // their final state. The number of steps does: compare checksums only between runs with
        // the same count and --frames.
        std::printf("impl=%s variant=%s n=%d checksum=%.6f\n", impl.c_str(),
                    options.variant.c_str(), n, spritebench::checksum(bodies));
        std::fflush(stdout);
    }

    // Children go before their owners: the texture belongs to the renderer, and the renderer to
    // the window.
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
