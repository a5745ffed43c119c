#pragma once
// The game's application object. At launch it fixes the screen geometry, the resource
// search paths, the preloaded music and the sprite sheets, tells the host the window size
// and runs the title. Going to the background during a run opens the pause menu (unless
// the game itself sent the player to a rewarded video) and freezes the engine and the
// sound; coming back resumes them, or keeps a paused run frozen behind its pause menu.
// Every trip to the background saves the settings and waits until they are on disk, since
// the process may be killed there without another word.

#include "engine/core/Application.h"

class GameScene;

class AppDelegate : public engine::Application {
public:
    static constexpr const char* kSearchPaths[] = {"particle", "images", "data", "fonts", "sounds"};
    static constexpr const char* kMusicTracks[] = {"BGM_InGame.mp3", "BGM_Result.mp3",
                                                   "BGM_Title.mp3"};
    static constexpr const char* kSpriteSheets[] = {"main_gameimage.plist", "title_gameimage.plist",
                                                    "housead_image.plist", "help_gameimage.plist",
                                                    "select_gacha.plist"};

    AppDelegate() = default;
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    /// The running play scene when its run has started and is not over, else null.
    static GameScene* runningRun();
};
