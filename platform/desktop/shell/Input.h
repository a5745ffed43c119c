#pragma once
// Mouse and touch-screen events into one touch at a time, in frame pixels (y down), the
// way the director takes them. A window whose shape no longer matches the frame shows it
// between bars (FrameFit): a touch that begins on a bar is ignored, and one that wanders
// onto a bar stays at the frame's edge. The left mouse button is touch 0; a finger is touch
// 1 + its SDL finger id's slot. While one touch is down every other finger, and the mouse,
// is ignored until it ends. Mouse events that SDL makes up from touches are ignored (the
// finger events themselves arrive).

#include <SDL2/SDL.h>

#include <functional>

#include "platform/desktop/shell/FrameFit.h"

namespace desktop {

/// Where touches go: the director in the shell, a recorder in tests.
struct TouchSink {
    std::function<void(int id, float x, float y)> began, moved, ended, cancelled;
};

class TouchInput {
public:
    explicit TouchInput(TouchSink sink) : _sink(std::move(sink)) {}

    /// Window coordinates (mouse) are scaled by `pixelsPerWindowUnit` to surface pixels
    /// (HiDPI), finger positions (0..1) by the surface size; `fit` takes both to the frame.
    void setFrameGeometry(const FrameFit& fit, float pixelsPerWindowUnit);
    /// The frame over the whole surface.
    void setFrameGeometry(float frameWidth, float frameHeight, float pixelsPerWindowUnit) {
        setFrameGeometry(FrameFit::identity(frameWidth, frameHeight), pixelsPerWindowUnit);
    }

    /// Handles the event if it is one of ours; true when it was.
    bool handleEvent(const SDL_Event& event);
    /// Ends the touch in progress as cancelled (focus loss, minimise).
    void cancelActiveTouch();
    bool isTouchActive() const { return _active != Source::None; }

private:
    enum class Source { None, Mouse, Finger };
    /// Sends a surface point in frame pixels.
    void emit(const std::function<void(int, float, float)>& handler, float x, float y) const;

    TouchSink _sink;
    Source _active = Source::None;
    SDL_FingerID _finger = 0;
    int _touchId = 0;
    float _lastX = 0, _lastY = 0;  // surface pixels
    FrameFit _fit = FrameFit::identity(1136, 640);
    float _pixelScale = 1;
};

}  // namespace desktop
