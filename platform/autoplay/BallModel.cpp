/*
 * Predicts the ball's flight one frame at a time. stepFrame moves a BallState, tests it against
 * the samples that Stroke::between took, and on a catch asks Stroke::bounce for a force, using the
 * oldest point in ApproachHistory as the direction the ball came from. That force stays in the
 * BallState until the next stepFrame call applies it, so the same state, stroke and history must
 * be carried from frame to frame. Emptying the samples is what makes a stroke catch just once.
 */
#include "platform/autoplay/BallModel.h"

#include <array>
#include <cmath>

namespace autoplay {
namespace {

using engine::Vec2;

constexpr float kSampleStep = 0.02f;
constexpr int kExtraSamples = 100;
constexpr float kCatchShare = 0.45f;  // of the box width, boundary excluded
constexpr float kSideCap = 0.6f;
constexpr float kDownwardShare = 0.1f;
constexpr float kForceExtra = 40.0f;
constexpr float kNoForceBelow = 45.0f;
constexpr size_t kHistoryLimit = 99;
constexpr size_t kHistoryDrop = 10;

}  // namespace

float BallRules::boxHalf(float rotationDegrees) const {
    // |cos| + |sin| repeats every quarter turn: a table by the degree, read between entries
    // (within a thousandth of a point), is far cheaper than the trigonometry in the flights
    // the planner follows.
    static const std::array<float, 92> kSpread = [] {
        // The remainder below stays under 90, so the highest entry read is 90 and the table has
        // room for it. For a half size of 14, the result grows from 14 at 0 degrees to about 19.8
        // at 45.
        std::array<float, 92> table{};
        for (size_t i = 0; i < table.size(); ++i) {
            const double radians = static_cast<double>(i) * 3.14159265358979323846 / 180.0;
            table[i] = static_cast<float>(std::cos(radians) + std::sin(radians));
        }
        return table;
    }();
    const float quarter = std::fmod(std::fabs(rotationDegrees), 90.0f);
    const auto whole = static_cast<size_t>(quarter);
    const float part = quarter - static_cast<float>(whole);
    return halfSize * (kSpread[whole] + (kSpread[whole + 1] - kSpread[whole]) * part);
}

Stroke Stroke::between(const Vec2& start, const Vec2& end) {
    Stroke stroke{start, end, {}};
    const Vec2 d = end - start;
    // The parameter reaches 1 after about 50 steps; later points lie past the end and are dropped
    // by the tests below. A stroke of no length keeps all 100 samples on one point, so it can
    // still be caught.
    const int steps = static_cast<int>(d.length()) + kExtraSamples;
    float t = 0.0f;
    for (int k = 0; k < steps; ++k, t += kSampleStep) {
        const Vec2 s = start + d * t;
        const bool beyondX = (start.x >= end.x && s.x < end.x) || (start.x <= end.x && s.x > end.x);
        const bool beyondY = (start.y >= end.y && s.y < end.y) || (start.y <= end.y && s.y > end.y);
        if (!beyondX && !beyondY) stroke.samples.push_back(s);
    }
    return stroke;
}

std::optional<Vec2> Stroke::bounce(const Vec2& approach, const Vec2& contact) const {
    const Vec2 d = end - start;
    const float length = d.length();
    if (length == 0.0f) return std::nullopt;
    // The approach mirrored at the stroke's line: its share along the stroke kept, its share
    // across it turned round.
    const Vec2 along = d / length;
    const Vec2 a = contact - approach;
    // For a flat stroke, approach (0, 10) and contact (5, 0) give a = (5, -10) and r = (5, 10),
    // scaled below to (0.5, 1). Swapping the stroke's ends changes nothing here, as the direction
    // enters twice.
    Vec2 r = along * (2.0f * a.dot(along)) - a;
    // A level rebound cannot be divided by its vertical share; it leaves at the side cap, or
    // straight up when approach and contact coincide.
    if (r.y == 0.0f) {
        r = Vec2{r.x > 0.0f ? kSideCap : r.x < 0.0f ? -kSideCap : 0.0f, 1.0f};
    } else {
        r = r / std::fabs(r.y);
    }
    if (std::fabs(r.x) >= kSideCap) r.x = r.x < 0.0f ? -kSideCap : kSideCap;
    // After the scaling a downward rebound has y = -1; it becomes a slight rise of 0.1.
    if (r.y < 0.0f) r.y = kDownwardShare;
    // A length of 60 gives a force of 100. Up to a length of 5 the sum is at most 45 and the force
    // becomes zero, which is still a bounce: the ball is stopped but not pushed.
    float force = length + kForceExtra;
    if (force <= kNoForceBelow) force = 0.0f;
    return r * force;
}

void ApproachHistory::append(const Vec2& position) {
    _ring[(_head + _size) % kRing] = position;
    // The 100th position cuts the history to 90, so the oldest point lies about ten frames back,
    // at nine positions a frame.
    if (++_size > kHistoryLimit) {
        _head = (_head + kHistoryDrop) % kRing;
        _size -= kHistoryDrop;
    }
}

bool stepFrame(const BallRules& rules, BallState& ball, Stroke* stroke, ApproachHistory* history) {
    const bool applyForce = ball.forcePending;
    // Cleared before the sub-steps, so that a catch in this frame can set it again for the next
    // one.
    ball.forcePending = false;
    const Vec2 force = ball.force;
    const float h = rules.frameSeconds / BallRules::kSubSteps;
    bool caught = false;
    for (int i = 0; i < BallRules::kSubSteps; ++i) {
        ball.speed.y += rules.gravity / BallRules::kSubSteps;
        // The nine parts add up to the whole force: a bounce of (50, 100) from rest ends the frame
        // at a vertical speed of 96.5 after gravity's -3.5.
        if (applyForce) ball.speed += force / BallRules::kSubSteps;
        const Vec2 d = ball.speed * h;
        ball.position += d;
        ball.rotation += d.x * BallRules::kRollDegreesPerPoint;
        if (!stroke) continue;
        if (history) history->append(ball.position);
        if (applyForce || stroke->samples.empty()) continue;

        const float half = rules.boxHalf(ball.rotation);
        const float reach = kCatchShare * 2.0f * half;
        float best = 1000.0f;
        bool hit = false;
        Vec2 contact;
        for (const Vec2& s : stroke->samples) {
            // The reach is 0.9 of `half`, so a sample outside the box could not be caught anyway;
            // this test just spares the distance calculation.
            if (std::fabs(s.x - ball.position.x) > half || std::fabs(s.y - ball.position.y) > half)
                continue;
            const float distance = ball.position.distance(s);
            if (distance >= reach) continue;
            hit = true;
            if (distance < best) {
                best = distance;
                contact = s;
            }
        }
        if (!hit) continue;
        const Vec2 approach = history ? history->oldestOr(ball.position) : ball.position;
        // The next bounce should see only where the ball went after this catch.
        if (history) history->clear();
        const std::optional<Vec2> bounce = stroke->bounce(approach, contact);
        stroke->samples.clear();
        caught = true;
        // Without a bounce the stroke is used up, but the ball keeps its speed.
        if (!bounce) continue;
        // The old speed goes, so the next frame's motion comes from the stored force and gravity
        // alone.
        ball.speed = Vec2{};
        ball.forcePending = true;
        ball.force = *bounce;
    }
    return caught;
}

}  // namespace autoplay
