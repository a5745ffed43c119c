/*
 * Turns a run of numbered sprite frame names into an animation, or an action that plays it once,
 * by looking up each name in the shared frame cache.
 */
#include "Utils/AnimateCreator.h"

#include <vector>

#include "Utils/IntFormat.h"
#include "engine/base/Log.h"
#include "engine/sprite/Animate.h"
#include "engine/sprite/Animation.h"
#include "engine/sprite/SpriteFrameCache.h"

namespace {
constexpr const char* kTag = "AnimateCreator";
}  // namespace

engine::Animation* AnimateCreator::createAnimation(const std::string& format, int from, int to,
                                                   float delaySeconds) {
    const long long step = to >= from ? 1 : -1;
    // Worked in 64 bits so that extreme ends cannot overflow. Both ends count: 5 to 3 gives step
    // -1 and (3 - 5) * -1 + 1 = 3 frames, numbered 5, 4, 3; equal ends give one.
    long long count = (static_cast<long long>(to) - from) * step + 1;
    if (count > kMaxFrames) {
        QV_LOGW(kTag, "\"%s\" %d to %d: only the first %d frames are used", format.c_str(), from,
                to, kMaxFrames);
        // Cut before the reserve and the loop, so a mistaken range cannot demand huge memory; the
        // frames nearest `from` stay.
        count = kMaxFrames;
    }
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    std::vector<engine::SpriteFrame*> frames;
    frames.reserve(static_cast<size_t>(count));
    for (long long i = 0; i < count; ++i) {
        const int number = static_cast<int>(from + i * step);
        frames.push_back(cache->getSpriteFrameByName(formatWithInt(format, number)));
    }
    engine::Animation* animation =
        engine::Animation::createWithSpriteFrames(frames, delaySeconds, 1);
    if (animation) animation->setRestoreOriginalFrame(false);
    return animation;
}

engine::Animate* AnimateCreator::createAnimate(const std::string& format, int from, int to,
                                               float delaySeconds) {
    engine::Animation* animation = createAnimation(format, from, to, delaySeconds);
    // A null animation is passed on as null, so callers must check before running the action.
    return animation ? engine::Animate::create(animation) : nullptr;
}
