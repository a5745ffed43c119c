#pragma once
// The offer of one continue after the last heart: a white dimmer, the panel and a row of
// two buttons (no, yes). From the moment it is added (it waits hidden before it shows) it
// claims every touch, so nothing below it reacts. Each button plays the button sound, runs
// its action and closes the popup.

#include <functional>

#include "engine/core/Node.h"

namespace engine {
class Menu;
class Ref;
class Sprite;
}  // namespace engine

class ContinuePopup : public engine::Node {
public:
    using ButtonAction = std::function<void(engine::Ref* button)>;

    // Children: z-order = tag.
    static constexpr int kDimmerTag = 0;
    static constexpr int kPanelTag = 1;
    static constexpr int kButtonsTag = 2;
    static constexpr unsigned char kDimmerOpacity = 125;
    static constexpr float kButtonGap = 30.0f;

    /// Built without any picture that is missing (named in the log); null (logged) when
    /// neither button can be made. Either action may be empty. Autoreleased.
    static ContinuePopup* createPopupContinue(ButtonAction yesAction, ButtonAction noAction);
    bool initWithActions(ButtonAction yesAction, ButtonAction noAction);
    /// Removes the popup from its parent, with clean-up.
    void closePopup();

    engine::Menu* getButtons() const { return _buttons; }

protected:
    ContinuePopup() = default;

private:
    void buttonTouched(const ButtonAction& action, engine::Ref* button);

    engine::Menu* _buttons = nullptr;  // child
};
