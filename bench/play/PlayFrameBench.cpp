// One frame of play: the game started as the executable starts it, the autoplay bot playing
// the shipped level through the director's touches, the null renderer, fixed 1/60 s frames
// (PlaySession.h). Each iteration runs one frame; only frames of a run in play with the ball
// alive are counted. Reported per frame, as the median and the 99th percentile (nearest
// rank): the whole frame (the director's loop; also on the thread's CPU clock), the ball's
// step with its collision tests, the objects pass and the visit; the draw calls and quads of
// a frame; and the frames of play run per second of their own time.
//
// Which frames are the slow ones, and what happened in them: `play_frame_log`.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PlaySession.h"

namespace {

struct Samples {
    std::vector<double> frame, frameCpu, ballStep, objectsPass, visit;
    double drawCalls = 0.0, quads = 0.0;
};

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

void BM_FrameOfPlay(benchmark::State& state) {
    static playbench::TimedRenderer renderer;
    static playbench::Session session(renderer);
    if (!session.ready()) {
        state.SkipWithError("the bot did not get into a run");
        return;
    }
    Samples samples;
    for (auto _ : state) {
        const playbench::FrameTimes t = session.step();
        state.SetIterationTime(t.whole * 1e-6);
        if (!t.ofPlay) continue;
        samples.frame.push_back(t.whole);
        samples.frameCpu.push_back(t.wholeCpu);
        samples.ballStep.push_back(t.ballStep);
        samples.objectsPass.push_back(t.objectsPass);
        samples.visit.push_back(t.visit);
        const engine::RenderStats& stats = renderer.getLastFrameStats();
        samples.drawCalls += stats.drawCalls;
        samples.quads += stats.quads;
    }
    const auto n = static_cast<double>(samples.frame.size());
    state.counters["play_frames"] = n;
    double total = 0.0;
    for (double us : samples.frame) total += us;
    state.counters["frames_per_s"] = total > 0.0 ? n / (total * 1e-6) : 0.0;
    state.counters["frame_med_us"] = percentile(samples.frame, 0.5);
    state.counters["frame_p99_us"] = percentile(samples.frame, 0.99);
    state.counters["frame_cpu_med_us"] = percentile(samples.frameCpu, 0.5);
    state.counters["frame_cpu_p99_us"] = percentile(samples.frameCpu, 0.99);
    state.counters["ball_med_us"] = percentile(samples.ballStep, 0.5);
    state.counters["ball_p99_us"] = percentile(samples.ballStep, 0.99);
    state.counters["objects_med_us"] = percentile(samples.objectsPass, 0.5);
    state.counters["objects_p99_us"] = percentile(samples.objectsPass, 0.99);
    state.counters["visit_med_us"] = percentile(samples.visit, 0.5);
    state.counters["visit_p99_us"] = percentile(samples.visit, 0.99);
    state.counters["draw_calls"] = n > 0 ? samples.drawCalls / n : 0.0;
    state.counters["quads"] = n > 0 ? samples.quads / n : 0.0;
}
// 30,000 frames: over eight minutes of play, several courses moved ahead and some lost
// balls, enough frames for a steady 99th percentile.
BENCHMARK(BM_FrameOfPlay)->UseManualTime()->Iterations(30000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
