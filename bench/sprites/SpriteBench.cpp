// The sprite benchmark: N bouncing, turning sprites drawn through the engine's normal path
// (one Sprite node per sprite under one parent, set through the node API, batched by the
// renderer), in a 1136 x 640 window. Prints one result line and one checksum line per N.
//
// usage: bench_sprites [--variant draw|small|update] [--counts 1000,10000,50000] [--frames 600]
//                     [--gl desktop|es]   (the context kind; the shell's default, es, if not given)

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/common/SpriteSimulation.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/GLES2Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/sprite/Sprite.h"
#include "platform/desktop/shell/Window.h"

namespace {

using spritebench::Body;
using spritebench::kHeight;
using spritebench::kWarmupFrames;
using spritebench::kWidth;
using spritebench::processCpuSeconds;
using spritebench::Random;

// Builds the one texture that all sprites share. A failed creation skips the parameters and comes
// back as null.
engine::Texture2D* makeCircleTexture() {
    const std::vector<uint8_t> pixels = spritebench::circlePixels();
    // Straight alpha with (source alpha, one minus source alpha) blending, as defined.
    engine::Texture2D* texture =
        engine::Texture2D::createWithRgba(pixels.data(), 32, 32, /*premultiplyAlpha=*/false);
    // Linear filtering smooths the disc's edge when a sprite turns or is shrunk, and clamping
    // keeps samples at the border from wrapping round to the opposite side.
    if (texture)
        texture->setTexParameters({engine::TexParam::kLinear, engine::TexParam::kLinear,
                                   engine::TexParam::kClampToEdge, engine::TexParam::kClampToEdge});
    return texture;
}

}  // namespace

// Reads the options, opens one window and renderer, then runs the counts one after another, each
// with its own scene, bodies and sprites. Returns 2 for an unknown variant, 1 when video, window
// or renderer cannot be had, and 0 after a full run.
int main(int argc, char** argv) {
    std::string variant = "draw";
    std::vector<int> counts = {1000, 10000, 50000};
    int timedFrames = 600;
    bool desktopGl = false;
    // Options are taken as name and value pairs, so a last name without a value is not read and an
    // unknown name is skipped along with its value. With `--gl`, any value but `desktop` means es.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--variant"))
            variant = argv[i + 1];
        else if (!std::strcmp(argv[i], "--gl"))
            desktopGl = !std::strcmp(argv[i + 1], "desktop");
        else if (!std::strcmp(argv[i], "--frames"))
            timedFrames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--counts")) {
            // A given list replaces the default counts instead of adding to them.
            counts.clear();
            for (const char* p = argv[i + 1]; *p;) {
                // atoi stops at the comma by itself: for "1000,50000" it reads 1000, the loop
                // below walks to the comma, the step past it lands on the 5, and the next round
                // reads 50000.
                counts.push_back(std::atoi(p));
                while (*p && *p != ',') ++p;
                if (*p) ++p;
            }
        }
    }
    if (variant != "draw" && variant != "small" && variant != "update") {
        std::fprintf(stderr, "bench_sprites: --variant draw|small|update\n");
        return 2;
    }
    // Warnings and worse go to stderr, so stdout carries just the result and checksum lines. The
    // views need not end in a null character, hence the explicit lengths.
    engine::setLogSink([](engine::LogLevel level, std::string_view tag, std::string_view message) {
        if (level >= engine::LogLevel::Warning) {
            std::fprintf(stderr, "%.*s: %.*s\n", int(tag.size()), tag.data(), int(message.size()),
                         message.data());
        }
    });
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_sprites: no video: %s\n", SDL_GetError());
        return 1;
    }
    // With vsync on, the swap would wait for the display and frame times would show its refresh
    // rate instead of the drawing cost.
    auto window =
        desktop::Window::create("sprite benchmark", kWidth, kHeight, desktopGl, /*vsync=*/false);
    if (!window) return 1;
    // The shader dialect follows the context the window reports, not the one asked for on the
    // command line.
    auto renderer = engine::GLES2Renderer::create(
        window->getContextKind() == desktop::ContextKind::GLES2 ? engine::ShaderDialect::GLES2
                                                                : engine::ShaderDialect::DesktopGL);
    if (!renderer) return 1;
    std::fprintf(stderr, "context: %s\n", engine::GLES2Renderer::describeContext().c_str());

    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(kWidth, kHeight);
    director->setRenderer(renderer.get());
    director->setClearColor({24 / 255.0f, 26 / 255.0f, 38 / 255.0f, 1.0f});
    // This reference keeps the texture alive across all counts, while scenes and their sprites
    // come and go.
    engine::RefPtr<engine::Texture2D> texture(makeCircleTexture());

    for (int n : counts) {
        // A fresh generator per count, so a count's motion does not carry on from the random state
        // the previous count left behind.
        Random random;
        std::vector<Body> bodies = spritebench::makeBodies(n, random);
        engine::Scene* scene = engine::Scene::create();
        engine::Node* parent = engine::Node::create();
        scene->addChild(parent);
        std::vector<engine::Sprite*> sprites;
        for (int i = 0; i < n; ++i) {
            engine::Sprite* sprite = engine::Sprite::createWithTexture(texture.get());
            // Centred anchor: the position set each frame is the sprite's middle, and it turns
            // about that point.
            sprite->setAnchorPoint({0.5f, 0.5f});
            // Must match the texture, which was uploaded without premultiplying its alpha.
            sprite->setBlendFunc(engine::BlendFunc::alphaNonPremultiplied());
            // 4 / 32 = 0.125, so the 32-pixel texture is drawn 4 units wide: the same number of
            // sprites with far fewer pixels to fill.
            if (variant == "small") sprite->setScale(4.0f / 32.0f);
            parent->addChild(sprite);
            sprites.push_back(sprite);
        }
        // The first count has no running scene to replace; later ones swap out the scene of the
        // count before.
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        director->mainLoop(0.0f);  // the scene change
        // Empties the pool of what the set-up left in it, before timing starts. The raw pointers
        // in `sprites` stay usable only because the parent node, held through the running scene,
        // keeps its children.
        engine::AutoreleasePool::getInstance().clear();

        std::vector<double> frameTimes;
        double cpuStart = 0, last = 0;
        long faultsStart = 0;
        uint32_t drawCalls = 0;
        // The warm-up frames do the same work as the timed ones but leave no entry in
        // `frameTimes`.
        for (int frame = 0; frame < kWarmupFrames + timedFrames; ++frame) {
            // Events are drained and dropped so the queue cannot pile up; closing the window
            // therefore does not end a run.
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
            }
            // The simulation takes no elapsed time: the bodies' final state depends on the number
            // of frames, not on how fast they ran.
            spritebench::step(bodies, random);
            for (size_t i = 0; i < bodies.size(); ++i) {
                // The simulation's y grows downward; the engine's grows upward.
                sprites[i]->setPosition(bodies[i].x, kHeight - bodies[i].y);
                sprites[i]->setRotation(bodies[i].rot);
            }
            // The update variant stops after the simulation and the node setters. Nothing is drawn
            // or swapped in its loop, so its draw call count stays 0.
            if (variant != "update") {
                director->mainLoop(1.0f / 60.0f);
                window->swap();
                drawCalls = renderer->getLastFrameStats().drawCalls;
            }
            const double now =
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            // CPU time and page faults are sampled at the end of the last warm-up frame, so their
            // differences cover exactly the timed frames.
            if (frame == kWarmupFrames - 1) {
                cpuStart = processCpuSeconds();
                faultsStart = spritebench::processMinorFaults();
            } else if (frame >= kWarmupFrames) {
                // Wall time from the end of the previous frame to the end of this one, in
                // milliseconds: events, simulation, setters, drawing and swap together.
                frameTimes.push_back((now - last) * 1000.0);
            }
            // Updated in warm-up frames too, which gives the first timed frame its starting point.
            last = now;
        }
        // Seconds to milliseconds, averaged over the timed frames: 1.2 s of CPU time over 600
        // frames is 2 ms a frame. `timedFrames` is at least 1, so the division holds.
        const double cpuMs = (processCpuSeconds() - cpuStart) * 1000.0 / timedFrames;
        const double faults =
            static_cast<double>(spritebench::processMinorFaults() - faultsStart) / timedFrames;
        const spritebench::FrameSummary summary = spritebench::summarize(frameTimes);
        std::printf(
            "impl=quindlevarsol variant=%s n=%d ms_per_frame_median=%.3f ms_per_frame_p95=%.3f "
            "cpu_ms_per_frame=%.3f draw_calls=%u faults_per_frame=%.1f\n",
            variant.c_str(), n, summary.medianMs, summary.p95Ms, cpuMs, drawCalls, faults);
        // The checksum is taken from the simulated bodies, not from pixels, so it lets runs with
        // equal counts and frames be compared for having moved their sprites alike.
        std::printf("impl=quindlevarsol variant=%s n=%d checksum=%.6f\n", variant.c_str(), n,
                    spritebench::checksum(bodies));
        // Pushes each count's lines out as it finishes, even when stdout is a pipe or a file.
        std::fflush(stdout);
    }
    // The order matters: the director was given a bare pointer to the renderer and holds the last
    // scene, so it goes first. Texture and renderer then go while the window's GL context still
    // exists, and SDL shuts down last.
    engine::Director::destroyInstance();
    texture.reset();
    renderer.reset();
    window.reset();
    SDL_Quit();
    return 0;
}
