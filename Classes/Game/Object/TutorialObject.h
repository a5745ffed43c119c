#pragma once
// The first-run hint of how to draw a jump line: a slanted line fills from its upper-left
// end to its lower-right end while a finger slides along it, over and over. The play field
// creates it hidden, shows it and starts the loops when the run starts, and removes it when
// the player lifts the finger for the first time.
//
// The node's content size is the line picture's and its anchor the middle. Both loops last
// 2.05 s and start together, so the finger traces the line while it fills.

#include "engine/base/Math.h"
#include "engine/core/Node.h"
#include "engine/draw/ProgressTimer.h"
#include "engine/sprite/Sprite.h"

class TutorialObject : public engine::Node {
public:
    static constexpr float kLineRotationDegrees = 25.0f;
    /// How far the finger's tip sits below the line's edge.
    static constexpr float kFingerGap = 9.0f;
    static constexpr float kSlideSeconds = 0.65f;
    static constexpr float kFadeOutSeconds = 0.5f;
    static constexpr float kLineWaitSeconds = 0.9f;
    static constexpr float kFingerWaitSeconds = 0.4f;
    static constexpr float kFingerFadeInSeconds = 0.3f;
    static constexpr float kFingerRiseSeconds = 0.2f;
    /// The finger reappears this far below its resting place and rises back into it.
    static constexpr float kFingerDrop = 6.0f;
    static constexpr float kLoopSeconds = kSlideSeconds + kFadeOutSeconds + kLineWaitSeconds;

    /// Null (logged by the frame cache) when a picture is missing. Autoreleased.
    static TutorialObject* create();
    bool init() override;

    /// Starts both endless loops. Calling it again restarts them from the beginning.
    void startAnimation();

    engine::ProgressTimer* getLineTimer() const { return _lineTimer; }
    engine::Sprite* getFinger() const { return _finger; }
    /// Where the finger rests between slides, in the node's space.
    const engine::Vec2& getFingerStart() const { return _fingerStart; }
    /// Where a slide ends: the line's lower-right end, in the node's space.
    engine::Vec2 getFingerTarget() const;

protected:
    TutorialObject() = default;

private:
    // Children of this node, alive as long as it is.
    engine::ProgressTimer* _lineTimer = nullptr;
    engine::Sprite* _finger = nullptr;
    engine::Vec2 _fingerStart;
};
