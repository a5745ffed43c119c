#include "platform/pacing/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace pacing {
namespace {
// A frame this close to its due time runs now: sleeping that little would only miss a
// vertical blank.
constexpr double kEarlySlack = 0.002;
}  // namespace

void FramePacer::setInterval(double intervalSeconds) {
    if (std::isfinite(intervalSeconds) && intervalSeconds > 0.0) _interval = intervalSeconds;
}

double FramePacer::secondsUntilNextFrame(double now) const {
    if (!_started) return 0.0;
    const double wait = _nextDue - now;
    return wait > kEarlySlack ? wait : 0.0;
}

double FramePacer::beginFrame(double now) {
    if (!_started) {
        _started = true;
        _lastFrame = now;
        _nextDue = now + _interval;
        return _interval;
    }
    const double dt = std::clamp(now - _lastFrame, 0.0, kMaxStepSeconds);
    _lastFrame = now;
    // The schedule advances by whole intervals; after a stall it restarts from now rather
    // than running the missed frames back to back.
    _nextDue += _interval;
    if (_nextDue < now) _nextDue = now + _interval;
    return dt;
}

}  // namespace pacing
