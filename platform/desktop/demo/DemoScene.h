#pragma once
// The engine demo the executable shows until the game is built in: one scene with every
// kind of node the engine has, entered through a fade transition. Along the top the twelve
// balls of the game's sheet turn; below them three cells hold sprites from a rotated and a
// trimmed frame beside their plain originals, the textured polygon drawn by its own
// command, and two progress timers that fill again and again; a light panel along the
// bottom carries a label and a menu (a button and a toggle). A drag leaves a trail of
// magenta dots and a motion streak where the touch moved, which the window test looks for.
//
// Everything is placed from the visible rectangle, so the fixed-height policy shows the
// same scene at any window shape; the window test reads the layout functions below.

#include "engine/base/Math.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace demo {

/// Magenta of the touch trail (straight alpha, opaque).
inline constexpr unsigned char kTrailRed = 255, kTrailGreen = 0, kTrailBlue = 255;
/// Background colour of the demo scene.
inline constexpr unsigned char kBackgroundRed = 40, kBackgroundGreen = 110, kBackgroundBlue = 150;

/// Dark text colour of the game's labels, and the light panel they sit on.
inline constexpr unsigned char kTextRed = 26, kTextGreen = 24, kTextBlue = 23;
inline constexpr unsigned char kPanelRed = 246, kPanelGreen = 238, kPanelBlue = 222;
/// Height of the bottom panel in points.
inline constexpr float kPanelHeight = 44.0f;
/// Side of a ball of the top row in points, at most (narrow windows shrink it).
inline constexpr float kBallSide = 32.0f;

/// Centre of ball `index` (1..12) of the top row, in points of the scene.
engine::Vec2 ballCentre(int index, const engine::Vec2& visibleOrigin,
                        const engine::Size& visibleSize);
/// The panel's label box (left part of the bottom panel), in points of the scene.
engine::Rect labelBox(const engine::Vec2& visibleOrigin, const engine::Size& visibleSize);

class DemoScene : public engine::Scene {
public:
    static DemoScene* create();
    bool init() override;

protected:
    DemoScene() = default;
};

/// Start-up like the game's: design resolution 568 x 320 (landscape) or 320 x 480
/// (portrait) with the fixed-height policy and content scale 2, the game's search paths,
/// its main sheet, then a short dark intro that fades over to the demo scene.
class DemoApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

}  // namespace demo
