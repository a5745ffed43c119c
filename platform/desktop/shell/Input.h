#pragma once
// Mouse and touch-screen events into one touch at a time, in frame pixels (y down), the
// way the director takes them. The left mouse button is touch 0; a finger is touch
// 1 + its SDL finger id's slot. While one touch is down every other finger, and the mouse,
// is ignored until it ends. Mouse events that SDL makes up from touches are ignored (the
// finger events themselves arrive).

#include <SDL2/SDL.h>

#include <functional>

namespace desktop {

/// Where touches go: the director in the shell, a recorder in tests.
struct TouchSink {
    std::function<void(int id, float x, float y)> began, moved, ended, cancelled;
};

class TouchInput {
public:
    explicit TouchInput(TouchSink sink) : _sink(std::move(sink)) {}

    /// Window coordinates (mouse) are scaled by `pixelsPerWindowUnit` to frame pixels
    /// (HiDPI); finger positions (0..1) by the frame size.
    void setFrameGeometry(float frameWidth, float frameHeight, float pixelsPerWindowUnit);

    /// Handles the event if it is one of ours; true when it was.
    bool handleEvent(const SDL_Event& event);
    /// Ends the touch in progress as cancelled (focus loss, minimise).
    void cancelActiveTouch();
    bool isTouchActive() const { return _active != Source::None; }

private:
    enum class Source { None, Mouse, Finger };
    void emit(const std::function<void(int, float, float)>& handler, float x, float y) const;

    TouchSink _sink;
    Source _active = Source::None;
    SDL_FingerID _finger = 0;
    int _touchId = 0;
    float _lastX = 0, _lastY = 0;
    float _frameWidth = 1136, _frameHeight = 640, _pixelScale = 1;
};

}  // namespace desktop
