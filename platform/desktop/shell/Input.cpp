/*
 * Turns SDL mouse and finger events into a single stream of began, moved, ended and cancelled
 * calls. _active names the device that owns the touch, and handleEvent drops whatever comes from
 * another source until it returns to None. Positions stay in surface pixels until emit() maps them
 * with the current fit, so the geometry has to be set before events are handled.
 */
#include "platform/desktop/shell/Input.h"

namespace desktop {

void TouchInput::setFrameGeometry(const FrameFit& fit, float pixelsPerWindowUnit) {
    _fit = fit;
    // Zero, negative and NaN scales all fail the comparison and become 1.
    _pixelScale = pixelsPerWindowUnit > 0 ? pixelsPerWindowUnit : 1.0f;
}

void TouchInput::emit(const std::function<void(int, float, float)>& handler, float x,
                      float y) const {
    const FramePoint point = _fit.toFrame(x, y);
    if (handler) handler(_touchId, point.x, point.y);
}

bool TouchInput::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return true;
            const float x = static_cast<float>(event.button.x) * _pixelScale;
            const float y = static_cast<float>(event.button.y) * _pixelScale;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                // A press refused here leaves _active unchanged, so its later motion and release
                // are dropped too.
                if (_active != Source::None || !_fit.contains(x, y)) return true;
                _active = Source::Mouse;
                _touchId = 0;
                _lastX = x, _lastY = y;
                emit(_sink.began, x, y);
            } else if (_active == Source::Mouse) {
                // Cleared before the handler runs, so a cancelActiveTouch() call from inside it
                // finds nothing to cancel.
                _active = Source::None;
                emit(_sink.ended, x, y);
            }
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID || _active != Source::Mouse) return true;
            _lastX = static_cast<float>(event.motion.x) * _pixelScale;
            _lastY = static_cast<float>(event.motion.y) * _pixelScale;
            emit(_sink.moved, _lastX, _lastY);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const float x = event.tfinger.x * static_cast<float>(_fit.surfaceWidth);
            const float y = event.tfinger.y * static_cast<float>(_fit.surfaceHeight);
            if (event.type == SDL_FINGERDOWN) {
                // A second finger while one is down, or one on a bar.
                if (_active != Source::None || !_fit.contains(x, y)) return true;
                _active = Source::Finger;
                _finger = event.tfinger.fingerId;
                // The low 16 bits plus one give 1 to 65536, never the mouse's 0: finger id 0x10005
                // becomes touch 6. Ids that differ only in higher bits share a number, which is
                // why later events are matched on the full _finger.
                _touchId = 1 + static_cast<int>(event.tfinger.fingerId & 0xffff);
                _lastX = x, _lastY = y;
                emit(_sink.began, x, y);
                return true;
            }
            if (_active != Source::Finger || event.tfinger.fingerId != _finger) return true;
            _lastX = x, _lastY = y;
            if (event.type == SDL_FINGERMOTION) {
                emit(_sink.moved, x, y);
            } else {
                _active = Source::None;
                emit(_sink.ended, x, y);
            }
            return true;
        }
        default:
            return false;
    }
}

void TouchInput::cancelActiveTouch() {
    if (_active == Source::None) return;
    _active = Source::None;
    // A cancel has no event of its own to give a position, so the last one seen is sent.
    emit(_sink.cancelled, _lastX, _lastY);
}

}  // namespace desktop
