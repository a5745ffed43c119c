#pragma once
// The overlay over a paused run: a dimmed window and a row of two buttons, title (left) and
// back (right). It is built while the engine is paused and schedules nothing; touch dispatch
// and the button handlers keep working then. As a modal layer it keeps every touch from
// what lies behind it, and it closes only through its buttons, after telling its delegate.
//
// Each choice is taken once: after a handler has run, further calls do nothing, so a quick
// second press can neither resume twice nor start a second transition.

#include "Utils/ModalLayer.h"
#include "engine/base/Color.h"

namespace engine {
class Menu;
}  // namespace engine

class MenuItemSpriteFrame;
class PauseDelegate;

class PauseLayer : public ModalLayer {
public:
    static constexpr int kDimmerZOrder = 1;
    static constexpr int kDimmerTag = 1;
    static constexpr int kMenuZOrder = 7;
    static constexpr int kMenuTag = 7;
    static constexpr int kTitleButtonTag = 5;
    static constexpr engine::Color4B kDimmerColor{0, 0, 0, 128};
    /// Points between the two buttons.
    static constexpr float kButtonSpacing = 15.0f * 1.5f;
    static constexpr const char* kTitleButtonFrame = "pause_btn_title.png";
    static constexpr const char* kBackButtonFrame = "pause_btn_back.png";
    /// Screen codes told to the host when a choice is made.
    static constexpr int kPlaySceneCode = 0;
    static constexpr int kTitleSceneCode = 1;

    /// `delegate` is not owned and may be null (the choices then only close the layer).
    /// `flag` is the play scene's pause argument; every caller passes false, and both
    /// values build the same menu. A button whose frame is missing is left out (the frame
    /// is named in the log); null (logged) when neither can be made.
    static PauseLayer* create(PauseDelegate* delegate, bool flag);
    bool initWithDelegate(PauseDelegate* delegate, bool flag);

    PauseDelegate* getDelegate() const { return _delegate; }
    /// The child with the menu's tag if it is a menu, else null.
    engine::Menu* getMenu() const;

    /// Back button: stop all sound, tell the host the play scene shows, tell the delegate,
    /// close.
    virtual void restartTouched(engine::Ref* sender);
    /// Title button: stop all sound, disable the button, tell the host the title shows,
    /// tell the delegate, ask for an interstitial ad, close.
    virtual void titleTouched(engine::Ref* sender);
    /// Forwarded to the delegate; no button is bound to it.
    virtual void moreAppsTouched(engine::Ref* sender);

protected:
    PauseLayer() = default;

private:
    MenuItemSpriteFrame* createButton(const char* frame, void (PauseLayer::*handler)(engine::Ref*));

    PauseDelegate* _delegate = nullptr;
    bool _choiceMade = false;
};
