#pragma once
// A layer that holds menu items and turns one touch at a time into presses.
//
// Like every layer its position is its origin; it defaults to the centre of the window, so
// items placed at (0, 0) sit in the middle of the screen. Its listener has the menu's
// scene-graph priority and swallows what it claims.
//
// A touch is claimed only when it begins on an enabled, visible item of an enabled,
// visible menu whose ancestors are all visible (front-most item first). While the finger
// moves, the selection follows it from item to item (nothing is selected over a gap or a
// disabled item); lifting the finger over the selected item activates it. A cancelled
// touch, disabling the menu or leaving the scene unselects without activating.

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/core/Layer.h"
#include "engine/ui/MenuItem.h"

namespace engine {

class Menu : public Layer {
public:
    /// Gap between items used by the align functions without a padding.
    static constexpr float kDefaultPadding = 5.0f;

    /// An empty menu.
    static Menu* create();
    /// A menu of `items` in that order (nulls are skipped).
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item);
    /// Variadic form: `Menu::create(start, gacha, select)`.
    template <class... Items>
    static Menu* create(MenuItem* first, Items*... rest) {
        return createWithArray(std::vector<MenuItem*>{first, rest...});
    }

    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    /// A disabled menu claims no touch and drops the one it is tracking.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    /// Stacks the children top to bottom, `padding` points apart, centred on the origin.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);
    /// Lines the children up left to right, `padding` points apart, centred on the origin.
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontallyWithPadding(float padding);

    /// The item under the finger while a touch is tracked, else null.
    MenuItem* getSelectedItem() const { return _tracking ? _selectedItem.get() : nullptr; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    /// Registers the touch listener again if a clean-up dropped it (a menu removed with
    /// clean-up and added back still works).
    void onEnter() override;
    void onExit() override;

protected:
    Menu() = default;
    ~Menu() override;

private:
    /// Front-most enabled, visible item under `touch`, or null.
    MenuItem* itemForTouch(const Touch* touch) const;
    bool isShownWithAncestors() const;
    /// Unselects the tracked item (if any) and stops tracking.
    void stopTracking();
    void select(MenuItem* item);

    bool _enabled = true;
    bool _tracking = false;
    RefPtr<MenuItem> _selectedItem;  // kept alive in case a handler removes it mid-touch
};

}  // namespace engine
