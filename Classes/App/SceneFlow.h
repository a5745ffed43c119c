#pragma once
// The links between the screens that no single screen owns: where a finished run goes and
// where the pause menu's title choice goes. The play scene cannot name those screens
// itself, since both lead back to it (the result's replay, the title's start); the
// application installs them at launch, and until then a finished run stays where it is.

namespace engine {
class Scene;
}  // namespace engine

class SceneFlow {
public:
    SceneFlow() = delete;

    /// The title scene: the first scene and where a run returns to. Null when it cannot be
    /// built (logged by the screen).
    static engine::Scene* createTitleScene();

    /// Wires the play scene's exits: the end of a run goes to the result screen with the
    /// run's mode and score, and the pause menu's title choice goes to the title.
    static void install();
    /// Removes what `install` wired.
    static void uninstall();
};
