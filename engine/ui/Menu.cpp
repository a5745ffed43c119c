/*
 * Follows one touch from press to release and turns it into selected, unselected and activate
 * calls on the items. onTouchBegan starts tracking, onTouchMoved shifts the selection, and
 * release, cancel, disabling or leaving the scene ends it. _tracking and _selectedItem are updated
 * before an item's unselected runs, so code reached from that call already sees the new state.
 * Separately, the align methods place the children from their scaled sizes.
 */
#include "engine/ui/Menu.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/Touch.h"

namespace engine {

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithItem(MenuItem* item) {
    return createWithArray({item});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new (std::nothrow) Menu();
    // A failed nothrow allocation gives null, so the && keeps initWithArray from being called on
    // it.
    return createdOrNull(menu, menu && menu->initWithArray(items));
}

Menu::~Menu() = default;

bool Menu::init() {
    return initWithArray({});
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    const Size window = Director::getInstance()->getWinSize();
    setPosition(window.width * 0.5f, window.height * 0.5f);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    for (MenuItem* item : items) {
        if (item) addChild(item);
    }
    setTouchEnabled(true);
    return true;
}

void Menu::setEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled) stopTracking();
}

// ---- layout -------------------------------------------------------------------------------

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Heights 40 and 20 with padding 5 give a total of 65, so top starts at 32.5. The centres land
    // at 12.5 and -22.5, and the stack ends at -32.5. This relies on children anchored in their
    // middle, as MenuItem sets up. Hidden children take up room too.
    float height = 0.0f;
    for (const Node* child : getChildren())
        height += child->getContentSize().height * child->getScaleY();
    // Without the empty check, size() - 1 would wrap around to a huge unsigned value.
    if (!getChildren().empty()) height += padding * static_cast<float>(getChildren().size() - 1);

    float top = height * 0.5f;
    for (Node* child : getChildren()) {
        const float childHeight = child->getContentSize().height * child->getScaleY();
        child->setPosition(0.0f, top - childHeight * 0.5f);
        top -= childHeight + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = 0.0f;
    for (const Node* child : getChildren())
        width += child->getContentSize().width * child->getScaleX();
    if (!getChildren().empty()) width += padding * static_cast<float>(getChildren().size() - 1);

    // Widths 30 and 50 with padding 10 total 90: left starts at -45, and the centres land at -30
    // and 20.
    float left = -width * 0.5f;
    for (Node* child : getChildren()) {
        const float childWidth = child->getContentSize().width * child->getScaleX();
        child->setPosition(left + childWidth * 0.5f, 0.0f);
        left += childWidth + padding;
    }
}

// ---- touches ------------------------------------------------------------------------------

bool Menu::isShownWithAncestors() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    const auto& children = getChildren();
    // Walks the children backwards so that where items overlap, the one in front wins. Children
    // that are not menu items are passed over.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() &&
            item->containsWorldPoint(touch->getLocation()))
            return item;
    }
    return nullptr;
}

void Menu::select(MenuItem* item) {
    // Moves within the same item stop here, so selected runs once per entry rather than on each
    // move.
    if (item == _selectedItem.get()) return;
    RefPtr<MenuItem> previous = std::move(_selectedItem);
    _selectedItem = item;
    if (previous) previous->unselected();
    if (item) item->selected();
}

void Menu::stopTracking() {
    if (!_tracking) return;
    _tracking = false;
    RefPtr<MenuItem> previous = std::move(_selectedItem);
    if (previous) previous->unselected();
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // While one touch is tracked, a second finger is turned down here and cannot disturb the
    // selection.
    if (_tracking || !touch || !_enabled || !isShownWithAncestors()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    _tracking = true;
    select(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!_tracking || !touch) return;
    select(itemForTouch(touch));
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    if (!_tracking) return;
    _tracking = false;
    // The local reference keeps the item alive through unselected and the checks below, even if a
    // handler removes it from the menu.
    RefPtr<MenuItem> item = std::move(_selectedItem);
    if (!item) return;
    item->unselected();
    // Only a release over the selected item counts (the last move may predate the release
    // point), and a handler may have taken the item out of the menu while the finger was down.
    if (!touch || item->getParent() != this || itemForTouch(touch) != item.get()) return;
    RefPtr<Menu> keepAlive(this);  // activation may remove the menu's screen
    item->activate();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    stopTracking();
}

void Menu::onEnter() {
    Layer::onEnter();
    setTouchEnabled(true);
}

void Menu::onExit() {
    // Unselects before the base class exits, so no item is still pressed when the menu enters
    // again.
    stopTracking();
    Layer::onExit();
}

}  // namespace engine
