/*
 * Cycles through a list of menu items, showing one at a time as its only child from that list.
 * _subItems owns all of them, while _shown points to the one attached. activate advances the index
 * through setSelectedIndex, and showSelected then swaps the child.
 */
#include "engine/ui/MenuItemToggle.h"

#include <new>

#include "engine/base/Log.h"

namespace engine {
namespace {
constexpr const char* kTag = "menu";
}  // namespace

MenuItemToggle* MenuItemToggle::createWithCallback(MenuCallback callback,
                                                   const std::vector<MenuItem*>& items) {
    auto* toggle = new (std::nothrow) MenuItemToggle();
    return createdOrNull(toggle, toggle && toggle->initWithCallback(std::move(callback), items));
}

MenuItemToggle::~MenuItemToggle() = default;

bool MenuItemToggle::initWithCallback(MenuCallback callback, const std::vector<MenuItem*>& items) {
    if (items.empty()) {
        QV_LOGE(kTag, "MenuItemToggle: no sub-items");
        return false;
    }
    // Checks the whole list before adding anything, so a null entry fails the toggle with no
    // sub-items stored.
    for (const MenuItem* item : items) {
        if (!item) {
            QV_LOGE(kTag, "MenuItemToggle: null sub-item");
            return false;
        }
    }
    if (!MenuItem::initWithCallback(std::move(callback))) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    for (MenuItem* item : items) addSubItem(item);
    if (_subItems.empty()) return false;  // every one was refused (logged)
    _selectedIndex = 0;
    showSelected();
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) {
        QV_LOGE(kTag, "MenuItemToggle: null sub-item");
        return;
    }
    if (!QV_ASSERT(!item->getParent(), "MenuItemToggle: sub-item already has a parent")) return;
    _subItems.emplace_back(item);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return _selectedIndex < _subItems.size() ? _subItems[_selectedIndex].get() : nullptr;
}

void MenuItemToggle::setSelectedIndex(size_t index) {
    if (!QV_ASSERT(index < _subItems.size(), "MenuItemToggle: index out of range")) return;
    // The _shown test lets the current index through when nothing is displayed yet.
    if (index == _selectedIndex && _shown) return;
    _selectedIndex = index;
    showSelected();
}

void MenuItemToggle::showSelected() {
    if (_shown) removeChild(_shown, false);  // the sub-item list keeps it alive
    _shown = getSelectedItem();
    if (!_shown) return;
    addChild(_shown);
    const Size& size = _shown->getContentSize();
    setContentSize(size);
    // Centres a sub-item anchored in its middle: at 80 by 30 it sits at (40, 15) and fills the
    // toggle's box.
    _shown->setPosition(size.width * 0.5f, size.height * 0.5f);
}

void MenuItemToggle::activate() {
    if (!isEnabled()) return;
    // Advances before the callback, which therefore sees the new index. With three items, index 2
    // goes to (2 + 1) % 3 = 0. The sub-items' own callbacks are not run.
    setSelectedIndex((_selectedIndex + 1) % _subItems.size());
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    // Menu calls this before activate, so it reaches the sub-item that was pressed and not the
    // next one.
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are updated too, so they have the right state when their turn comes.
    for (auto& item : _subItems) item->setEnabled(enabled);
}

void MenuItemToggle::cleanup() {
    MenuItem::cleanup();
    for (auto& item : _subItems) {
        // The shown item is a child and is covered by the base call. The others are outside the
        // child list and need their own.
        if (item.get() != _shown) item->cleanup();
    }
}

}  // namespace engine
