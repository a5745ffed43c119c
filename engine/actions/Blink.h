#pragma once
// Blinking: the duration is cut into `blinks` equal slices; in each the target is hidden
// for the first half and shown for the second. When the action stops, finished or not,
// the target gets back the visibility it had when the action started.

#include "engine/core/Action.h"

namespace engine {

class Blink : public ActionInterval {
public:
    /// `seconds` >= 0, `blinks` >= 1. Null (logged) for bad input. Autoreleased.
    static Blink* create(float seconds, int blinks);
    Blink* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Blink() = default;

    int _blinks = 1;
    bool _originalVisible = true;
};

}  // namespace engine
