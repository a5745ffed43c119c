/*
 * Reads the director's content scale on each call and substitutes 1 for unusable values.
 */
#include "engine/sprite/ContentScale.h"

#include <cmath>

#include "engine/core/Director.h"

namespace engine {

float currentContentScaleFactor() {
    const float scale = Director::getInstance()->getContentScaleFactor();
    return (std::isfinite(scale) && scale > 0.0f) ? scale : 1.0f;
}

}  // namespace engine
