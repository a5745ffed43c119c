#pragma once
// The links between the screens that no single screen owns: where a finished run goes and
// where the pause menu's title choice goes. The application installs them at launch;
// until then a finished run stays where it is.

namespace engine {
class Scene;
}  // namespace engine

class SceneFlow {
public:
    SceneFlow() = delete;

    /// The title scene: the first scene and where a run returns to. Null when it cannot be
    /// built (logged by the screen).
    static engine::Scene* createTitleScene();

    /// Wires the play scene's exits: the pause menu's title choice goes to the title, and
    /// so does the end of a run, for as long as the game has no result screen.
    static void install();
    /// Removes what `install` wired.
    static void uninstall();
};
