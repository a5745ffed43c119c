/*
 * Interpolates a node's opacity linearly from the value read at start to a fixed end value. FadeIn
 * and FadeOut share that start and update and differ only in the end they pass, so their clones
 * need just the duration.
 */
#include "engine/actions/Fade.h"

#include <cmath>
#include <new>

#include "engine/actions/ActionArguments.h"
#include "engine/core/Node.h"

namespace engine {

namespace args = action_arguments;

FadeTo* FadeTo::create(float seconds, uint8_t opacity) {
    if (!args::isValidDuration("FadeTo", seconds)) return nullptr;
    auto* action = new (std::nothrow) FadeTo();
    return createdOrNull(action, action && action->initWithOpacity(seconds, opacity));
}

bool FadeTo::initWithOpacity(float seconds, uint8_t opacity) {
    _endOpacity = opacity;
    return initWithDuration(seconds);
}

FadeTo* FadeTo::clone() const {
    return FadeTo::create(_duration, _endOpacity);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startOpacity = target ? target->getOpacity() : 255;
}

void FadeTo::update(float t) {
    if (!_target) return;
    // Fading down makes the difference negative: from 200 to 100 at t = 0.25 the value is 200 - 25
    // = 175.
    const float value = static_cast<float>(_startOpacity) +
                        (static_cast<float>(_endOpacity) - static_cast<float>(_startOpacity)) * t;
    // Rounding to nearest avoids the downward bias of a plain cast. For t from 0 to 1 the value
    // lies between two opacities, so it fits in a byte.
    _target->setOpacity(t >= 1.0f ? _endOpacity : static_cast<uint8_t>(std::lround(value)));
}

FadeIn* FadeIn::create(float seconds) {
    if (!args::isValidDuration("FadeIn", seconds)) return nullptr;
    auto* action = new (std::nothrow) FadeIn();
    return createdOrNull(action, action && action->initWithOpacity(seconds, 255));
}

FadeIn* FadeIn::clone() const {
    return FadeIn::create(_duration);
}

FadeOut* FadeOut::create(float seconds) {
    if (!args::isValidDuration("FadeOut", seconds)) return nullptr;
    auto* action = new (std::nothrow) FadeOut();
    return createdOrNull(action, action && action->initWithOpacity(seconds, 0));
}

FadeOut* FadeOut::clone() const {
    return FadeOut::create(_duration);
}

}  // namespace engine
