#pragma once
// Frame-by-frame animations from numbered sprite-frame names ("gacha_body_%d.png").

#include <string>

namespace engine {
class Animate;
class Animation;
}  // namespace engine

class AnimateCreator {
public:
    /// More frames than any sheet holds; a larger range is cut here with a log line.
    static constexpr int kMaxFrames = 1000;

    AnimateCreator() = delete;

    /// The frames named by `format` (%d) with each number from `from` to `to`, both
    /// included, counting down when `to` < `from`; `delaySeconds` per frame, played once,
    /// the last frame left shown. A name the sprite-frame cache lacks adds no frame.
    /// Autoreleased.
    static engine::Animation* createAnimation(const std::string& format, int from, int to,
                                              float delaySeconds);
    /// An action running `createAnimation(format, from, to, delaySeconds)`. Autoreleased.
    static engine::Animate* createAnimate(const std::string& format, int from, int to,
                                          float delaySeconds);
};
