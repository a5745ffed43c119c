/*
 * Feeds hand-built SDL events straight to TouchInput and compares the calls it makes on its sink,
 * written as text, with an expected list. Each test sets the frame geometry before its first
 * event, because positions are scaled by it. The recorder is declared before the input so that it
 * outlives the callbacks pointing into it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/shell/Input.h"

using desktop::TouchInput;

namespace {

// Turns each callback into a line such as "began 0 20,40": phase, touch id, then the position cut
// to whole pixels.
struct Recorder {
    std::vector<std::string> calls;
    desktop::TouchSink sink() {
        auto record = [this](const char* phase) {
            // Holds a pointer to this recorder, so it must stay in place while the sink is in use.
            return [this, phase](int id, float x, float y) {
                calls.push_back(std::string(phase) + " " + std::to_string(id) + " " +
                                std::to_string(int(x)) + "," + std::to_string(int(y)));
            };
        };
        return {record("began"), record("moved"), record("ended"), record("cancelled")};
    }
};

// The event starts zeroed, so fields a test does not set have a known value. A `which` of
// SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.which = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Finger positions are fractions of the window from 0 to 1, unlike the mouse's window units.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

}  // namespace

TEST(TouchInputTest, MouseDragIsOneTouchInFramePixels) {
    Recorder recorder;
    TouchInput input(recorder.sink());
    input.setFrameGeometry(2272, 1280, 2.0f);  // a HiDPI window: 2 pixels per window unit
    input.handleEvent(mouseMotion(5, 5));      // no button: no touch
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    input.handleEvent(mouseMotion(30, 40));
    input.handleEvent(
        mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT));  // other buttons: nothing
    // The end carries the release position, not the last motion: 31,41 becomes 62,82 at 2 pixels
    // per unit.
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 31, 41));
    input.handleEvent(mouseMotion(50, 50));
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"began 0 20,40", "moved 0 60,80", "ended 0 62,82"}));
    EXPECT_FALSE(input.isTouchActive());
}

TEST(TouchInputTest, ASecondFingerOrTheMouseIsIgnoredWhileOneIsDown) {
    Recorder recorder;
    TouchInput input(recorder.sink());
    input.setFrameGeometry(1000, 500, 1.0f);
    // The reported id is the finger's plus one, which leaves 0 for the mouse: finger 7 becomes 8,
    // at 0.1 x 1000 and 0.2 x 500, so 100,100.
    input.handleEvent(finger(SDL_FINGERDOWN, 7, 0.1f, 0.2f));
    input.handleEvent(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));   // second finger
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 3, 3));  // the mouse too
    // The same press as SDL repeats it for a touch; it must not start a touch either.
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 4, 4, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    input.handleEvent(finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f));
    input.handleEvent(finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    input.handleEvent(finger(SDL_FINGERUP, 8, 0.8f, 0.8f));
    input.handleEvent(finger(SDL_FINGERUP, 7, 0.6f, 0.4f));
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 3, 3));  // its down was ignored
    // After the first finger is up a new touch may start.
    input.handleEvent(finger(SDL_FINGERDOWN, 8, 0.3f, 0.3f));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began 8 100,100", "moved 8 500,250",
                                                        "ended 8 600,200", "began 9 300,150"}));
}

TEST(TouchInputTest, CancellingEndsTheActiveTouchOnce) {
    Recorder recorder;
    TouchInput input(recorder.sink());
    input.setFrameGeometry(100, 100, 1.0f);
    input.cancelActiveTouch();  // nothing down
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    input.handleEvent(mouseMotion(20, 30));
    // A cancel has no position of its own, so the last one, 20,30, is reported. The second cancel
    // and the later button release find no touch and add nothing.
    input.cancelActiveTouch();
    input.cancelActiveTouch();
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 20, 30));
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"began 0 10,10", "moved 0 20,30", "cancelled 0 20,30"}));
    SDL_Event other{};
    other.type = SDL_KEYDOWN;
    // A key press is no pointer event, so the return value tells the caller it was not taken.
    EXPECT_FALSE(input.handleEvent(other));
}

TEST(TouchInputTest, ABarTakesNoTouchAndTouchesComeBackThroughTheScale) {
    // A 1136 x 640 frame shown in a 700 x 900 window: 700 x 394 from y = 253.
    Recorder recorder;
    TouchInput input(recorder.sink());
    input.setFrameGeometry(desktop::FrameFit::fit(1136, 640, 700, 900), 1.0f);
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 350, 100));  // on the bar above
    // This point lies inside the frame, but the press began on the bar, so the whole drag stays
    // silent.
    input.handleEvent(mouseMotion(350, 300));
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 350, 300));
    EXPECT_TRUE(recorder.calls.empty());
    // x is 350 x 1136 / 700 = 568, and y is (450 - 253) x 640 / 394 = 320.
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 350, 450));  // the frame's centre
    // The frame ends at y = 647, so 890 is held at the frame's bottom edge, 640. A touch that
    // began inside goes on over the bar and still gets its end.
    input.handleEvent(mouseMotion(350, 890));                       // dragged onto the bar below
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 350, 890));
    // A finger in the same window: positions are fractions of the window.
    input.handleEvent(finger(SDL_FINGERDOWN, 3, 0.5f, 0.05f));  // bar
    // 0.25 x 700 is 175 in the window, which is 284 in the frame; 0.5 x 900 is 450, the centre row
    // again.
    input.handleEvent(finger(SDL_FINGERDOWN, 4, 0.25f, 0.5f));
    input.handleEvent(finger(SDL_FINGERUP, 4, 0.25f, 0.5f));
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"began 0 568,320", "moved 0 568,640", "ended 0 568,640",
                                        "began 5 284,320", "ended 5 284,320"}));
}
