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

constexpr int kWidth = 1136, kHeight = 640;
constexpr int kWarmupFrames = 120;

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

engine::Texture2D* makeCircleTexture() {
    std::vector<uint8_t> pixels(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float dx = x + 0.5f - 16.0f, dy = y + 0.5f - 16.0f;
            const float alpha = std::clamp(15.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            const float ramp = x / 31.0f;
            uint8_t* p = &pixels[(y * 32 + x) * 4];
            p[0] = static_cast<uint8_t>(std::lround(255 * ramp));
            p[1] = static_cast<uint8_t>(std::lround(190 * ramp));
            p[2] = static_cast<uint8_t>(std::lround(90 * ramp));
            p[3] = static_cast<uint8_t>(std::lround(255 * alpha));
        }
    }
    // Straight alpha with (source alpha, one minus source alpha) blending, as defined.
    engine::Texture2D* texture =
        engine::Texture2D::createWithRgba(pixels.data(), 32, 32, /*premultiplyAlpha=*/false);
    if (texture)
        texture->setTexParameters({engine::TexParam::kLinear, engine::TexParam::kLinear,
                                   engine::TexParam::kClampToEdge, engine::TexParam::kClampToEdge});
    return texture;
}

void step(std::vector<Body>& bodies, Random& random) {
    for (Body& b : bodies) {
        b.x += b.vx;
        b.y += b.vy;
        b.vy += 0.5f;
        b.rot += b.vrot;
        b.rot = std::fmod(b.rot, 360.0f);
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

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    std::string variant = "draw";
    std::vector<int> counts = {1000, 10000, 50000};
    int timedFrames = 600;
    bool desktopGl = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--variant"))
            variant = argv[i + 1];
        else if (!std::strcmp(argv[i], "--gl"))
            desktopGl = !std::strcmp(argv[i + 1], "desktop");
        else if (!std::strcmp(argv[i], "--frames"))
            timedFrames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--counts")) {
            counts.clear();
            for (const char* p = argv[i + 1]; *p;) {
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
    auto window =
        desktop::Window::create("sprite benchmark", kWidth, kHeight, desktopGl, /*vsync=*/false);
    if (!window) return 1;
    auto renderer = engine::GLES2Renderer::create(
        window->getContextKind() == desktop::ContextKind::GLES2 ? engine::ShaderDialect::GLES2
                                                                : engine::ShaderDialect::DesktopGL);
    if (!renderer) return 1;
    std::fprintf(stderr, "context: %s\n", engine::GLES2Renderer::describeContext().c_str());

    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(kWidth, kHeight);
    director->setRenderer(renderer.get());
    engine::RefPtr<engine::Texture2D> texture(makeCircleTexture());

    for (int n : counts) {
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
            sprite->setBlendFunc(engine::BlendFunc::alphaNonPremultiplied());
            if (variant == "small") sprite->setScale(4.0f / 32.0f);
            parent->addChild(sprite);
            sprites.push_back(sprite);
        }
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        director->mainLoop(0.0f);  // the scene change
        engine::AutoreleasePool::getInstance().clear();

        std::vector<double> frameTimes;
        double cpuStart = 0, last = 0;
        uint32_t drawCalls = 0;
        for (int frame = 0; frame < kWarmupFrames + timedFrames; ++frame) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
            }
            step(bodies, random);
            for (size_t i = 0; i < bodies.size(); ++i) {
                // The simulation's y grows downward; the engine's grows upward.
                sprites[i]->setPosition(bodies[i].x, kHeight - bodies[i].y);
                sprites[i]->setRotation(bodies[i].rot);
            }
            if (variant != "update") {
                director->mainLoop(1.0f / 60.0f);
                window->swap();
                drawCalls = renderer->getLastFrameStats().drawCalls;
            }
            const double now =
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            if (frame == kWarmupFrames - 1) {
                cpuStart = processCpuSeconds();
            } else if (frame >= kWarmupFrames) {
                frameTimes.push_back((now - last) * 1000.0);
            }
            last = now;
        }
        const double cpuMs = (processCpuSeconds() - cpuStart) * 1000.0 / timedFrames;
        std::vector<double> sorted = frameTimes;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.size() % 2
                                  ? sorted[sorted.size() / 2]
                                  : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
        const size_t rank =
            static_cast<size_t>(std::ceil(0.95 * static_cast<double>(sorted.size())));
        const double p95 = sorted[std::max<size_t>(rank, 1) - 1];
        std::printf(
            "impl=quindlevarsol variant=%s n=%d ms_per_frame_median=%.3f ms_per_frame_p95=%.3f "
            "cpu_ms_per_frame=%.3f draw_calls=%u\n",
            variant.c_str(), n, median, p95, cpuMs, drawCalls);
        double checksum = 0;
        for (size_t i = 0; i < bodies.size(); ++i) {
            const Body& b = bodies[i];
            checksum +=
                (double(b.x) + 3.0 * double(b.y) + 7.0 * double(b.rot)) * double((i % 13) + 1);
        }
        std::printf("impl=quindlevarsol variant=%s n=%d checksum=%.6f\n", variant.c_str(), n,
                    checksum);
        std::fflush(stdout);
    }
    engine::Director::destroyInstance();
    texture.reset();
    renderer.reset();
    window.reset();
    SDL_Quit();
    return 0;
}
