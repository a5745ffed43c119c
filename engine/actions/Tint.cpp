/*
 * Blends a node's colour channel by channel from the colour read at start to the requested one.
 * The blend is always taken from the stored start colour, not from the node's current one, so
 * rounding to whole channel values does not build up over the frames.
 */
#include "engine/actions/Tint.h"

#include <cmath>
#include <new>

#include "engine/actions/ActionArguments.h"
#include "engine/core/Node.h"

namespace engine {

namespace {
uint8_t mixChannel(uint8_t from, uint8_t to, float t) {
    // Falling channels work too: 200 to 100 at t = 0.25 gives 175. The result fits a byte while t
    // is within 0 to 1.
    const float value =
        static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    // Rounds to the nearest value instead of cutting off: halfway from 0 to 255 is 127.5, which
    // becomes 128.
    return static_cast<uint8_t>(std::lround(value));
}
}  // namespace

TintTo* TintTo::create(float seconds, Color3B color) {
    if (!action_arguments::isValidDuration("TintTo", seconds)) return nullptr;
    auto* action = new (std::nothrow) TintTo();
    if (action) action->_endColor = color;
    return createdOrNull(action, action && action->initWithDuration(seconds));
}

TintTo* TintTo::clone() const {
    return TintTo::create(_duration, _endColor);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startColor = target ? target->getColor() : Color3B::white();
}

void TintTo::update(float t) {
    if (!_target) return;
    if (t >= 1.0f) {
        _target->setColor(_endColor);
        return;
    }
    _target->setColor(Color3B{mixChannel(_startColor.r, _endColor.r, t),
                              mixChannel(_startColor.g, _endColor.g, t),
                              mixChannel(_startColor.b, _endColor.b, t)});
}

}  // namespace engine
