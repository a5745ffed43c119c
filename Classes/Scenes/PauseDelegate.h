#pragma once
// Receives the pause menu's choices. The play scene implements it; every operation does
// nothing unless overridden, so a receiver picks only the choices it cares about.

class PauseDelegate {
public:
    /// The back button: continue the run where it stopped.
    virtual void restartTouched() {}
    /// The title button: leave the run for the title.
    virtual void titleTouched() {}
    /// No button of the pause menu sends this or `playTouched`.
    virtual void moreAppsTouched() {}
    virtual void playTouched() {}

protected:
    // The menu never owns its receiver, so nothing deletes one through this type; a
    // protected destructor keeps it that way without adding a slot.
    ~PauseDelegate() = default;
};
