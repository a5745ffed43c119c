#include <gtest/gtest.h>

#include <cmath>

#include "platform/pacing/FramePacer.h"

using pacing::FramePacer;

namespace {

// Runs one second of a display refreshing at `hertz` whose swaps return on each refresh,
// with the shell sleeping whenever the pacer says so. Returns the updates and their dts.
struct PacedRun {
    int updates = 0;
    double simulated = 0.0;
    double largestDt = 0.0;
};

PacedRun runDisplay(double hertz, double seconds, double stallAt = -1, double stallSeconds = 0) {
    FramePacer pacer(1.0 / 60.0);
    PacedRun run;
    double now = 0.0;
    bool stalled = false;
    while (now < seconds) {
        now += pacer.secondsUntilNextFrame(now);
        const double dt = pacer.beginFrame(now);
        ++run.updates;
        run.simulated += dt;
        run.largestDt = std::fmax(run.largestDt, dt);
        if (!stalled && stallAt >= 0 && now >= stallAt) {
            now += stallSeconds;
            stalled = true;
        }
        now = std::ceil(now * hertz + 1e-9) / hertz;  // the swap waits for the next refresh
    }
    return run;
}

}  // namespace

TEST(FramePacerTest, HoldsSixtyUpdatesPerSecondOnFastDisplays) {
    for (double hertz : {60.0, 75.0, 120.0, 144.0, 240.0}) {
        SCOPED_TRACE(hertz);
        const PacedRun run = runDisplay(hertz, 2.0);
        EXPECT_NEAR(run.updates, 120, hertz == 75.0 ? 25 : 3);
        EXPECT_NEAR(run.simulated, 2.0, 0.05) << "game time follows real time";
    }
}

TEST(FramePacerTest, ALongStallIsOneClampedStepNotABurst) {
    const PacedRun run = runDisplay(60.0, 3.0, /*stallAt=*/1.0, /*stallSeconds=*/1.5);
    EXPECT_DOUBLE_EQ(run.largestDt, FramePacer::kMaxStepSeconds);
    // Frames after the stall come at the normal pace: 1.5 s of wall time are not replayed.
    EXPECT_NEAR(run.updates, 60 * 1.5, 4);
    EXPECT_LT(run.simulated, 1.5 + FramePacer::kMaxStepSeconds + 0.05);
}

TEST(FramePacerTest, FirstFrameAndBadIntervals) {
    FramePacer pacer(1.0 / 30.0);
    EXPECT_DOUBLE_EQ(pacer.secondsUntilNextFrame(5.0), 0.0);
    EXPECT_DOUBLE_EQ(pacer.beginFrame(5.0), 1.0 / 30.0);
    EXPECT_NEAR(pacer.secondsUntilNextFrame(5.0), 1.0 / 30.0, 1e-9);
    EXPECT_DOUBLE_EQ(pacer.beginFrame(4.0), 0.0) << "a clock going back gives no negative dt";
    for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        pacer.setInterval(bad);
        EXPECT_DOUBLE_EQ(pacer.getInterval(), 1.0 / 30.0);
    }
}
