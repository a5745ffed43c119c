#pragma once
// The panel between the title and a run: an animated picture and a gauge that fills while
// the play scene is built, then an OK button that fades over to it. It covers the visible
// area (anchor in the middle; the title adds it at the centre, z 28, tag 28) and swallows
// every touch while it is shown, so nothing behind it can be pressed.
//
// Timeline after it enters the running scene: the gauge scales to 35 % in 0.9 s; then the
// play scene (mode 0) is built in one go and the gauge fills in 1.5 s; 1.5 s after the
// build the OK button is enabled (without its picture, a tap anywhere on the panel does
// what OK does from then on, so the player is never stuck). The panel holds the prepared
// scene until OK hands it to the director; a scene that is never handed over is cleaned up
// with the panel, so no action of it keeps it alive.

#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"

namespace engine {
class Ref;
class Sprite;
}  // namespace engine

class GameScene;
class MenuItemSpriteFrame;

class LoadingLayer : public engine::Node {
public:
    // Children: z-order, each also the child's tag.
    static constexpr int kBackgroundZOrder = 0;
    static constexpr int kGaugeFrameZOrder = 1;
    static constexpr int kGaugeBarZOrder = 2;
    static constexpr int kPictureZOrder = 3;
    static constexpr int kCaptionZOrder = 4;
    static constexpr int kButtonMenuZOrder = 5;
    /// Screen code told to the host when the panel shows.
    static constexpr int kScreenCode = 8;

    static constexpr float kFirstFillSeconds = 0.9f;
    /// Horizontal share of the gauge reached before the play scene is built.
    static constexpr float kFirstFillRatio = 0.35f;
    static constexpr float kSecondFillSeconds = 1.5f;
    /// Wait after the build before OK is enabled (the second fill's length).
    static constexpr float kButtonWaitSeconds = 1.5f;
    static constexpr float kPictureFrameSeconds = 0.3f;
    static constexpr float kFadeSeconds = 0.8f;

    /// Built without any picture that is missing (named in the log). Autoreleased.
    static LoadingLayer* create();
    bool init() override;

    /// Tells the host the loading screen shows, then starts the loading sequence.
    void onEnter() override;
    /// Also cleans up a prepared scene that was never handed over.
    void cleanup() override;

    /// Starts the gauge and the build of the play scene (any earlier prepared scene goes).
    void loadToGameScene();
    /// The OK button: plays the button sound and, once the play scene is built, fades to it.
    void goToGameScene(engine::Ref* sender);

    GameScene* getPreparedScene() const { return _preparedScene.get(); }
    engine::Sprite* getGaugeBar() const { return _gaugeBar; }
    MenuItemSpriteFrame* getOkButton() const { return _okButton; }
    /// The scale `s` the layout used.
    float getLayoutScale() const { return _layoutScale; }

protected:
    LoadingLayer() = default;

private:
    void buildPreparedScene();
    void dropPreparedScene();

    engine::RefPtr<GameScene> _preparedScene;
    engine::Sprite* _gaugeBar = nullptr;       // child of this panel
    MenuItemSpriteFrame* _okButton = nullptr;  // in the button's menu, a child of this panel
    /// The wait is over: OK is enabled (or, without its picture, a tap anywhere goes on).
    bool _ready = false;
    float _layoutScale = 1.0f;
};
