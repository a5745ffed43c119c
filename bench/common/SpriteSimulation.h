#pragma once
// The sprite benchmark's definition, shared by our program, its headless scene-graph
// variant and the peer programs, so every one of them simulates, draws and reports exactly
// the same thing: the random sequence, the bodies' start and step, the circle texture, the
// checksum and the frame-time summary. Standard library only (the peers do not link us).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

#include <sys/resource.h>

namespace spritebench {

constexpr int kWidth = 1136, kHeight = 640;
constexpr int kWarmupFrames = 120;

/// xorshift32 with the benchmark's seed; `u()` in [0, 1).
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

/// One sprite's state; y grows downward.
struct Body {
    float x, y, vx, vy, rot, vrot;
};

inline std::vector<Body> makeBodies(int count, Random& random) {
    std::vector<Body> bodies(static_cast<size_t>(std::max(count, 0)));
    for (Body& b : bodies) {
        b.x = 16 + random.u() * (kWidth - 32);
        b.y = 16 + random.u() * (kHeight - 32);
        b.vx = random.u() * 10 - 5;
        b.vy = random.u() * 10 - 5;
        b.rot = random.u() * 360;
        b.vrot = random.u() * 10 - 5;
    }
    return bodies;
}

inline void step(std::vector<Body>& bodies, Random& random) {
    for (Body& b : bodies) {
        b.x += b.vx;
        b.y += b.vy;
        b.vy += 0.5f;
        // |vrot| < 360, so one compare-and-subtract wraps exactly where fmod would: the
        // subtraction of 360 from a value in [360, 720) is exact in float.
        b.rot += b.vrot;
        if (b.rot >= 360.0f)
            b.rot -= 360.0f;
        else if (b.rot < 0)
            b.rot += 360.0f;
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

/// 32 x 32 straight-alpha RGBA: a disc of radius 15 with a one-pixel soft edge, RGB a
/// left-to-right ramp of (255, 190, 90) everywhere, where alpha is 0 too.
inline std::vector<uint8_t> circlePixels() {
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
    return pixels;
}

/// Equal across implementations that ran the same steps.
inline double checksum(const std::vector<Body>& bodies) {
    double sum = 0;
    for (size_t i = 0; i < bodies.size(); ++i) {
        const Body& b = bodies[i];
        sum += (double(b.x) + 3.0 * double(b.y) + 7.0 * double(b.rot)) * double((i % 13) + 1);
    }
    return sum;
}

struct FrameSummary {
    double medianMs = 0;
    double p95Ms = 0;  // nearest rank
};

inline FrameSummary summarize(std::vector<double> frameMs) {
    if (frameMs.empty()) return {};
    std::sort(frameMs.begin(), frameMs.end());
    const size_t count = frameMs.size();
    const double median =
        count % 2 ? frameMs[count / 2] : (frameMs[count / 2 - 1] + frameMs[count / 2]) / 2;
    const size_t rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(count)));
    return {median, frameMs[std::max<size_t>(rank, 1) - 1]};
}

inline double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// Page faults the process has taken so far that needed no disk: memory the allocator or the
/// driver handed back to the kernel and touched again shows up here, frame after frame.
inline long processMinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

}  // namespace spritebench
