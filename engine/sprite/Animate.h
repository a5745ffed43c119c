#pragma once
// The frame-animation action: shows an animation's frames on a sprite over
// (one loop's duration x loops) seconds. Frame i of a loop is shown from the moment the
// units before it have elapsed; when the action is done the last frame is shown (or the
// original frame again when the animation restores it). A target that is not a sprite, or
// an animation without frames, makes the action a plain wait.

#include "engine/base/RefPtr.h"
#include "engine/core/Action.h"
#include "engine/sprite/Animation.h"

namespace engine {

class Sprite;

class Animate : public ActionInterval {
public:
    /// Null and one log line for a null animation. The animation is retained.
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return _animation.get(); }
    /// Index of the frame shown by the last update, or -1 before the first.
    int getCurrentFrameIndex() const { return _shownIndex; }

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animate* clone() const override;

private:
    Animate() = default;
    bool initWithAnimation(Animation* animation);

    RefPtr<Animation> _animation;
    std::vector<float> _frameStarts;  // start of each frame as a fraction of one loop
    Sprite* _sprite = nullptr;        // the target as a sprite, or null
    RefPtr<SpriteFrame> _originalFrame;
    int _shownIndex = -1;
};

}  // namespace engine
