#pragma once
// The engine demo the executable shows until the game is built in: one scene with every
// kind of node the engine has (colour layers, sprites from the game's sheet, vector
// drawing, a motion streak, a textured polygon drawn by its own command) entered through a
// fade transition. A drag leaves a trail of magenta dots where the touch moved, which the
// window test looks for.

#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace demo {

/// Magenta of the touch trail (straight alpha, opaque).
inline constexpr unsigned char kTrailRed = 255, kTrailGreen = 0, kTrailBlue = 255;
/// Background colour of the demo scene.
inline constexpr unsigned char kBackgroundRed = 40, kBackgroundGreen = 110, kBackgroundBlue = 150;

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
