/*
 * Shakes a node by setting its position to a tracked rest point plus a random offset. Both
 * factories end in initWithDuration, which checks the arguments. startWithTarget must then record
 * the rest point before the first update, since update and stop both measure the target's movement
 * against the last position written.
 */
#include "Game/Object/FShake.h"

#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Node.h"

namespace {

constexpr const char* kTag = "FShake";
// Draws are taken as 31-bit values.
constexpr float kRandRange = 2147483648.0f;

bool isValidMagnitude(float value) {
    return std::isfinite(value) && value >= 0.0f;
}

}  // namespace

float fgRangeRand(float min, float max) {
    // The shift drops the lowest bit, so the draw fits in 31 bits and r never exceeds 1.
    const float r = static_cast<float>(engine::randomU32() >> 1) / kRandRange;
    const float value = (max - min) * r + min;
    // Draws near 2^31 round to 1.0 as floats; keep the upper bound open.
    if (min < max && value >= max) return std::nextafter(max, min);
    return value;
}

FShake* FShake::actionWithDuration(float durationSeconds, float strength) {
    return actionWithDuration(durationSeconds, strength, strength);
}

FShake* FShake::actionWithDuration(float durationSeconds, float strengthX, float strengthY) {
    auto* shake = new (std::nothrow) FShake();
    return engine::createdOrNull(
        shake, shake && shake->initWithDuration(durationSeconds, strengthX, strengthY));
}

bool FShake::initWithDuration(float durationSeconds, float strengthX, float strengthY) {
    if (!isValidMagnitude(durationSeconds) || !isValidMagnitude(strengthX) ||
        !isValidMagnitude(strengthY)) {
        QV_LOGE(kTag, "no shake of %g s with strength (%g, %g): each must be finite and >= 0",
                static_cast<double>(durationSeconds), static_cast<double>(strengthX),
                static_cast<double>(strengthY));
        return false;
    }
    if (!engine::ActionInterval::initWithDuration(durationSeconds)) return false;
    _strengthX = strengthX;
    _strengthY = strengthY;
    return true;
}

void FShake::startWithTarget(engine::Node* target) {
    engine::ActionInterval::startWithTarget(target);
    if (!target) return;
    _restPosition = target->getPosition();
    // With no offset applied yet, both positions must match, or the first update would count the
    // difference as an outside move.
    _lastSetPosition = _restPosition;
}

void FShake::update(float) {
    if (!_target) return;
    const float rx = fgRangeRand(-_strengthX, _strengthX);
    const float ry = fgRangeRand(-_strengthY, _strengthY);
    // With rest x 100 and last set x 103, a target found at 113 was moved 10 by others, so rest
    // becomes 110.
    _restPosition += _target->getPosition() - _lastSetPosition;
    _lastSetPosition = _restPosition + engine::Vec2{rx, ry};
    _target->setPosition(_lastSetPosition);
    _displacedX = rx;
    _displacedY = ry;
}

void FShake::stop() {
    if (_target) {
        // Also keeps a move made since the last update: rest 100, last set 103 and target at 108
        // give 105.
        _target->setPosition(_restPosition + (_target->getPosition() - _lastSetPosition));
    }
    // At rest nothing is displaced; a shake run again starts from there.
    _displacedX = 0.0f;
    _displacedY = 0.0f;
    engine::ActionInterval::stop();
}

FShake* FShake::clone() const {
    return actionWithDuration(_duration, _strengthX, _strengthY);
}

FShake* FShake::reverse() const {
    // Zero passes the argument check, and a zero strength makes each offset zero.
    return actionWithDuration(0.0f, 0.0f);
}
