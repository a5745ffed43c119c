/*
 * Holds the state and callback that a menu drives: the flags are only recorded here, and
 * subclasses override the virtual methods to show them.
 */
#include "engine/ui/MenuItem.h"

#include <new>

#include "engine/base/RefPtr.h"

namespace engine {

MenuItem* MenuItem::create(MenuCallback callback) {
    auto* item = new (std::nothrow) MenuItem();
    return createdOrNull(item, item && item->initWithCallback(std::move(callback)));
}

MenuItem::~MenuItem() = default;

bool MenuItem::init() {
    return initWithCallback({});
}

bool MenuItem::initWithCallback(MenuCallback callback) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    _callback = std::move(callback);
    // Set directly rather than through the virtual setEnabled, so no subclass override runs during
    // initialisation.
    _enabled = true;
    _selected = false;
    return true;
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    // The callback may remove this item (or its whole screen) and replace itself.
    RefPtr<MenuItem> keepAlive(this);
    MenuCallback callback = _callback;
    callback(this);
}

void MenuItem::selected() {
    _selected = true;
}

void MenuItem::unselected() {
    _selected = false;
}

void MenuItem::setEnabled(bool enabled) {
    _enabled = enabled;
}

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
    // For a 100 by 40 item at (200, 100) with scale 2 under an untransformed parent, world point
    // (290, 100) becomes local (95, 20), which is inside.
    const Vec2 local = convertToNodeSpace(worldPoint);
    const Size& size = getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}

}  // namespace engine
