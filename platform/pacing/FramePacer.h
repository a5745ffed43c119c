#pragma once
// Turns wall-clock time into the director's frames: at most one update per animation
// interval (a 120 or 144 Hz display still sees 60 updates a second), and a frame's dt is
// the real time since the previous frame, clamped so that a long stall (a dragged window,
// a debugger) becomes one ordinary step instead of one huge one. Times are seconds on a
// steady clock; both hosts feed it (the desktop shell and the phone's runtime), tests drive
// it with made-up times.

namespace pacing {

class FramePacer {
public:
    /// Longest dt handed to the game (seconds).
    static constexpr double kMaxStepSeconds = 0.1;

    explicit FramePacer(double intervalSeconds) { setInterval(intervalSeconds); }
    void setInterval(double intervalSeconds);
    double getInterval() const { return _interval; }

    /// How long to wait at `now` before the next frame is due (0 when it is due).
    double secondsUntilNextFrame(double now) const;
    /// Starts a frame at `now` and returns its dt. The first frame gets one interval.
    double beginFrame(double now);

private:
    double _interval = 1.0 / 60.0;
    double _lastFrame = 0.0;
    double _nextDue = 0.0;
    bool _started = false;
};

}  // namespace pacing
