#include "platform/autoplay/StrokePlanner.h"

#include <algorithm>
#include <cmath>

#include "platform/autoplay/BallModel.h"
#include "platform/autoplay/FieldModel.h"

namespace autoplay {
namespace {

using engine::Vec2;

// A stroke of length L pushes with L + 40 (nothing at 5 or less); the finger may go at most
// 220 from where it went down, kept a little shorter against rounding in the conversions.
constexpr float kForceExtra = 40.0f;
constexpr float kLongestStroke = 218.0f;
constexpr float kStopStroke = 3.0f;

// A flight is followed until the next stroke would be drawn, or this far.
constexpr int kFlightFrames = 120;
constexpr int kFollowFrames = 90;
// A free flight is checked this far ahead; harm within kReactFrames asks for a stroke now.
constexpr int kLookoutFrames = 20;
constexpr int kReactFrames = 16;
// However clear the way looks, the field is read again after this many frames (enemies
// start, stop and move with their course).
constexpr int kLookAgainFrames = 12;
// Frames a new flight lasts at least before it counts as sinking into the low zone again.
constexpr int kSettleFrames = 6;
constexpr int kLaunchCatchFrames = 45;
constexpr float kLaunchDrop = 16.0f;

// The low zone: the lower part of the corridor where a sinking ball gets its next stroke.
constexpr float kLowShare = 0.3f;
constexpr float kLowMin = 34.0f;
constexpr float kLowMax = 60.0f;

// Scoring a flight: forward speed up to a cap, room to spare, coins; the best next flight
// after it counts in part.
constexpr float kSpeedCap = 110.0f;
constexpr float kClearanceCap = 25.0f;
constexpr float kClearanceWeight = 2.0f;
// Enemies are given a wider berth than walls: they move, and a plan is only as good as its
// timing.
constexpr float kEnemyClearanceCap = 40.0f;
constexpr float kEnemyClearanceWeight = 1.5f;
constexpr float kCoinWeight = 10.0f;
constexpr float kDeathScore = -1e6f;
constexpr float kBufferScore = -1e5f;
constexpr float kNextWeight = 0.7f;
constexpr size_t kFollowedFlights = 6;
// Flights within this many points of score are near enough alike to be chosen by a draw.
constexpr float kJitter = 8.0f;

struct Candidate {
    float side;  ///< horizontal share of the new direction
    bool up;     ///< upward (share 1) or nearly level (the stroke turns a downward mirror up)
    float force;
};

std::vector<Candidate> fan(std::initializer_list<float> upSides,
                           std::initializer_list<float> upForces,
                           std::initializer_list<float> levelSides,
                           std::initializer_list<float> levelForces) {
    std::vector<Candidate> all;
    for (float side : upSides)
        for (float force : upForces) all.push_back({side, true, force});
    for (float side : levelSides)
        for (float force : levelForces) all.push_back({side, false, force});
    return all;
}

const std::vector<Candidate>& firstStrokes() {
    static const std::vector<Candidate> list =
        fan({-0.6f, -0.3f, 0.0f, 0.2f, 0.4f, 0.6f},
            {0.0f, 60.0f, 85.0f, 110.0f, 135.0f, 160.0f, 190.0f, 225.0f, 258.0f},
            {-0.6f, 0.3f, 0.6f}, {110.0f, 170.0f, 258.0f});
    return list;
}

const std::vector<Candidate>& nextStrokes() {
    static const std::vector<Candidate> list =
        fan({-0.3f, 0.0f, 0.3f, 0.6f}, {0.0f, 80.0f, 120.0f, 160.0f, 210.0f}, {0.6f}, {170.0f});
    return list;
}

bool inLowZone(const FieldModel& field, const BallState& ball) {
    if (ball.speed.y >= 0.0f) return false;
    float floor = 0.0f, ceiling = 0.0f;
    if (!field.floorBelow(ball.position, floor)) return false;
    const float gap = field.ceilingAbove(ball.position, ceiling) ? ceiling - floor : 200.0f;
    const float low = std::clamp(kLowShare * gap, kLowMin, kLowMax);
    return ball.position.y - floor < low;
}

/// Where a prediction starts: the ball and its approach history, `frame` frames from now.
struct Start {
    BallState ball;
    ApproachHistory history;
    int frame = 0;
};

struct Flight {
    bool caught = false;
    bool died = false;
    bool buffer = false;
    bool reachedLowZone = false;
    int frames = 0;
    float minClearance = 1e9f;
    float minEnemyClearance = 1e9f;
    int coins = 0;
    BallState end;
    ApproachHistory history;
    std::vector<Vec2> path;
};

/// Follows the ball from `start` with `stroke` drawn (caught within `catchFrames` frames or
/// never), then in free flight until harm, the next low-zone moment or `maxFrames`.
Flight fly(const FieldModel& field, const Start& start, Stroke stroke, int catchFrames,
           int maxFrames, bool keepPath) {
    const BallRules& rules = field.rules();
    Flight flight;
    flight.end = start.ball;
    flight.history = start.history;
    BallState& ball = flight.end;
    std::vector<bool> taken(field.coinCount(), false);
    int sinceCatch = 0;
    for (int frame = 1; frame <= maxFrames; ++frame) {
        // After the catch the stroke has no samples left; it keeps the history going.
        if (!flight.caught) {
            flight.caught = stepFrame(rules, ball, &stroke, &flight.history);
        } else {
            stepFrame(rules, ball, &stroke, &flight.history);
            ++sinceCatch;
        }
        flight.frames = frame;
        if (keepPath) flight.path.push_back(ball.position);
        if (!flight.caught && frame >= catchFrames) return flight;
        const float half = rules.boxHalf(ball.rotation);
        const Contact contact = field.contactAt(ball.position, half, start.frame + frame);
        flight.minClearance = std::min(flight.minClearance, contact.clearance);
        flight.minEnemyClearance = std::min(flight.minEnemyClearance, contact.enemyClearance);
        if (contact.deadly) {
            flight.died = true;
            return flight;
        }
        if (contact.buffer) {
            flight.buffer = true;
            return flight;
        }
        const int coin = field.coinAt(ball.position, half);
        if (coin >= 0 && !taken[static_cast<size_t>(coin)]) {
            taken[static_cast<size_t>(coin)] = true;
            ++flight.coins;
        }
        if (flight.caught && sinceCatch >= kSettleFrames && inLowZone(field, ball)) {
            flight.reachedLowZone = true;
            return flight;
        }
    }
    return flight;
}

bool isSafe(const Flight& flight) {
    return flight.caught && !flight.died && !flight.buffer;
}

float scoreOf(const Flight& flight, float startX) {
    if (!flight.caught) return kDeathScore * 2.0f;
    if (flight.died) return kDeathScore + 1000.0f * static_cast<float>(flight.frames);
    if (flight.buffer) return kBufferScore + 100.0f * static_cast<float>(flight.frames);
    const float speed =
        (flight.end.position.x - startX) / static_cast<float>(flight.frames) * 60.0f;
    return std::min(speed, kSpeedCap) +
           kClearanceWeight * std::min(flight.minClearance, kClearanceCap) +
           kEnemyClearanceWeight * std::min(flight.minEnemyClearance, kEnemyClearanceCap) +
           kCoinWeight * static_cast<float>(flight.coins);
}

/// The direction of a stroke that mirrors `approach` into `wanted`: halfway between them.
Vec2 strokeDirection(Vec2 approach, Vec2 wanted) {
    approach = approach.length() > 1e-4f ? approach.getNormalized() : Vec2{0.0f, -1.0f};
    wanted = wanted.getNormalized();
    Vec2 u = approach + wanted;
    if (u.length() < 1e-4f) u = Vec2{-approach.y, approach.x};
    return u.getNormalized();
}

/// A stroke of `length` along `u` through `through`, slid (and if need be shortened) to lie
/// on the screen; none when `through` itself is off it. Without `view`, centred on `through`.
std::optional<PlannedStroke> placeStroke(const engine::Rect* view, const Vec2& through,
                                         const Vec2& u, float length) {
    if (!view) return PlannedStroke{through - u * (0.5f * length), through + u * (0.5f * length)};
    // The stretch of the line through `through` along u inside the view: t in [lo, hi].
    float lo = -1e9f, hi = 1e9f;
    const float origin[2] = {through.x, through.y};
    const float dir[2] = {u.x, u.y};
    const float minB[2] = {view->getMinX(), view->getMinY()};
    const float maxB[2] = {view->getMaxX(), view->getMaxY()};
    for (int axis = 0; axis < 2; ++axis) {
        if (origin[axis] < minB[axis] || origin[axis] > maxB[axis]) return std::nullopt;
        if (std::fabs(dir[axis]) < 1e-6f) continue;
        float t0 = (minB[axis] - origin[axis]) / dir[axis];
        float t1 = (maxB[axis] - origin[axis]) / dir[axis];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
    }
    length = std::min(length, hi - lo);
    const float first =
        std::clamp(-0.5f * length, std::max(lo, -length), std::min(0.0f, hi - length));
    return PlannedStroke{through + u * first, through + u * (first + length)};
}

/// Where a stroke catches a ball in flight from `start`: on its position after the next
/// frame's first sub-step, and the approach the bounce will mirror from there.
void catchPoint(const FieldModel& field, const Start& start, Vec2& through, Vec2& approach) {
    const BallRules& rules = field.rules();
    Vec2 speed = start.ball.speed;
    speed.y += rules.gravity / BallRules::kSubSteps;
    through = start.ball.position + speed * (rules.frameSeconds / BallRules::kSubSteps);
    ApproachHistory history = start.history;
    history.append(through);
    approach = through - history.oldestOr(through);
}

struct Tried {
    PlannedStroke stroke;
    Flight flight;
    float score = 0.0f;
};

std::vector<Tried> tryStrokes(const FieldModel& field, const Start& start, const Vec2& through,
                              const Vec2& approach, int catchFrames,
                              const std::vector<Candidate>& candidates, bool onScreen,
                              int maxFrames) {
    std::vector<Tried> tried;
    for (const Candidate& c : candidates) {
        const float length =
            c.force <= 0.0f ? kStopStroke : std::min(c.force - kForceExtra, kLongestStroke);
        const Vec2 u = strokeDirection(approach, Vec2{c.side, c.up ? 1.0f : -1.0f});
        const std::optional<PlannedStroke> placed =
            placeStroke(onScreen ? &field.reachableView() : nullptr, through, u, length);
        if (!placed) continue;
        Flight flight = fly(field, start, Stroke::between(placed->start, placed->end), catchFrames,
                            maxFrames, false);
        const float score = scoreOf(flight, start.ball.position.x);
        tried.push_back({*placed, std::move(flight), score});
    }
    return tried;
}

/// The best stroke through `through` for a ball at `start`, looking one stroke further for
/// the most promising flights.
Plan bestPlan(const FieldModel& field, const Start& start, const Vec2& through,
              const Vec2& approach, int catchFrames, engine::Pcg32& random) {
    std::vector<Tried> first = tryStrokes(field, start, through, approach, catchFrames,
                                          firstStrokes(), true, kFlightFrames);
    if (first.empty()) return {};
    for (Tried& t : first)
        t.score += kJitter * (static_cast<float>(random.next() >> 8) / 16777216.0f);
    std::sort(first.begin(), first.end(),
              [](const Tried& a, const Tried& b) { return a.score > b.score; });
    size_t chosen = 0;
    float bestTotal = -1e30f;
    for (size_t i = 0; i < first.size(); ++i) {
        const Tried& t = first[i];
        float total = t.score * (1.0f + kNextWeight);  // a flight with no next stroke in view
        if (i < kFollowedFlights && isSafe(t.flight) && t.flight.reachedLowZone) {
            const Start next{t.flight.end, t.flight.history, start.frame + t.flight.frames};
            Vec2 nextThrough, nextApproach;
            catchPoint(field, next, nextThrough, nextApproach);
            float bestNext = kDeathScore * 2.0f;
            for (const Tried& n : tryStrokes(field, next, nextThrough, nextApproach, 2,
                                             nextStrokes(), false, kFollowFrames))
                bestNext = std::max(bestNext, n.score);
            total = t.score + kNextWeight * bestNext;
        } else if (i >= kFollowedFlights) {
            break;
        }
        if (total > bestTotal) {
            bestTotal = total;
            chosen = i;
        }
    }
    const Tried& pick = first[chosen];
    Plan plan;
    plan.stroke = pick.stroke;
    plan.path = fly(field, start, Stroke::between(pick.stroke.start, pick.stroke.end), catchFrames,
                    pick.flight.frames, true)
                    .path;
    plan.lookAgainAfter = std::clamp(pick.flight.frames - 2, 1, kLookAgainFrames);
    return plan;
}

}  // namespace

Plan StrokePlanner::inFlight(const FieldModel& field) {
    const BallRules& rules = field.rules();
    const Start now{field.ball(), ApproachHistory(field.approachHistory()), 0};
    if (now.ball.forcePending) return Plan{std::nullopt, {}, 1};

    // Let it fly while its path is clear and it has not sunk low.
    Plan coast;
    BallState ball = now.ball;
    int harmAt = kLookoutFrames + 1, lowAt = kLookoutFrames + 1;
    for (int frame = 1; frame <= kLookoutFrames; ++frame) {
        stepFrame(rules, ball, nullptr, nullptr);
        coast.path.push_back(ball.position);
        const Contact contact = field.contactAt(ball.position, rules.boxHalf(ball.rotation), frame);
        if ((contact.deadly || contact.buffer) && harmAt > kLookoutFrames) harmAt = frame;
        if (inLowZone(field, ball) && lowAt > kLookoutFrames) lowAt = frame;
    }
    if (lowAt > 1 && harmAt > kReactFrames) {
        coast.lookAgainAfter =
            std::clamp(std::min(lowAt - 1, harmAt - kReactFrames), 1, kLookAgainFrames);
        return coast;
    }
    Vec2 through, approach;
    catchPoint(field, now, through, approach);
    return bestPlan(field, now, through, approach, 2, _random);
}

Plan StrokePlanner::launch(const FieldModel& field) {
    // The ball falls straight down onto a stroke just under it.
    const Start now{field.ball(), ApproachHistory(field.approachHistory()), 0};
    return bestPlan(field, now, now.ball.position - Vec2{0.0f, kLaunchDrop}, Vec2{0.0f, -1.0f},
                    kLaunchCatchFrames, _random);
}

}  // namespace autoplay
