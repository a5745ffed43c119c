#pragma once
// A frame animation: sprite frames, each shown for a number of delay units, with the
// seconds per unit, the number of loops and whether the sprite gets its original frame
// back when the animation stops. Frames are retained.

#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/sprite/SpriteFrame.h"

namespace engine {

class Animation : public Ref {
public:
    struct Frame {
        RefPtr<SpriteFrame> spriteFrame;
        float delayUnits = 1.0f;
    };

    /// Empty, 0 s per unit, one loop.
    static Animation* create();
    /// One unit per frame; null entries are skipped (a frame the cache lacked adds nothing).
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnitSeconds, unsigned loops = 1);

    /// Appends `frame` for one delay unit; null is ignored.
    void addSpriteFrame(SpriteFrame* frame);
    /// Appends `frame` for `delayUnits` units (non-positive or non-finite: one unit).
    void addSpriteFrame(SpriteFrame* frame, float delayUnits);
    const std::vector<Frame>& getFrames() const { return _frames; }

    /// Seconds per delay unit; negative or non-finite values count as 0.
    void setDelayPerUnit(float seconds);
    float getDelayPerUnit() const { return _delayPerUnit; }
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    /// Seconds of one loop.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }
    /// Times the frames are played; 0 counts as 1.
    void setLoops(unsigned loops) { _loops = loops == 0 ? 1 : loops; }
    unsigned getLoops() const { return _loops; }
    /// Off by default: the last frame stays shown.
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }

    Animation* clone() const;

private:
    Animation() = default;

    std::vector<Frame> _frames;
    float _delayPerUnit = 0.0f;
    float _totalDelayUnits = 0.0f;
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

}  // namespace engine
