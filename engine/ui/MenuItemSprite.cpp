/*
 * Shows one of up to three child images according to the enabled and selected flags kept by the
 * base class. Every change of a flag or an image ends in updateImagesVisibility, which works out
 * the visible image afresh from the current state. replaceImage is the single place where images
 * are attached and detached, so the raw pointers stay in step with the child list.
 */
#include "engine/ui/MenuItemSprite.h"

#include <new>

#include "engine/base/Log.h"

namespace engine {
namespace {
constexpr const char* kTag = "menu";
// Draw order of the images inside the item; only one is visible at a time.
constexpr int kNormalZ = 0;
constexpr int kSelectedZ = 1;
constexpr int kDisabledZ = 2;
}  // namespace

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage,
                                       MenuCallback callback) {
    return create(normalImage, selectedImage, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                       MenuCallback callback) {
    auto* item = new (std::nothrow) MenuItemSprite();
    return createdOrNull(
        item, item && item->initWithNormalSprite(normalImage, selectedImage, disabledImage,
                                                 std::move(callback)));
}

MenuItemSprite::~MenuItemSprite() = default;

bool MenuItemSprite::initWithNormalSprite(Node* normalImage, Node* selectedImage,
                                          Node* disabledImage, MenuCallback callback) {
    if (!normalImage) {
        QV_LOGE(kTag, "MenuItemSprite: no normal image");
        return false;
    }
    if (!initWithCallback(std::move(callback))) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    // The normal image goes first because the item cannot exist without it. If the same node is
    // also passed as an optional image, it already has a parent by then and is refused.
    if (!replaceImage(_normalImage, normalImage, kNormalZ)) return false;
    setContentSize(normalImage->getContentSize());
    // A bad optional image leaves that state without a picture rather than failing the item.
    replaceImage(_selectedImage, selectedImage, kSelectedZ);
    replaceImage(_disabledImage, disabledImage, kDisabledZ);
    updateImagesVisibility();
    return true;
}

bool MenuItemSprite::replaceImage(Node*& slot, Node* image, int zOrder) {
    // Setting the current image again must succeed here, since it already has this item as its
    // parent and would fail the next check. Null for an empty slot also ends here.
    if (image == slot) return true;
    // Checked before the old image is removed, so a refused image leaves the slot as it was.
    if (!QV_ASSERT(!image || !image->getParent(), "MenuItemSprite: image already has a parent"))
        return false;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        // With its anchor at its corner and position (0, 0), the image covers the item's content
        // rectangle exactly when their sizes match.
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        addChild(image, zOrder);
    }
    return true;
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (!image) {
        QV_LOGW(kTag, "MenuItemSprite: the normal image cannot be removed");
        return;
    }
    // The hit area follows the new image, but only if it was accepted. Passing the current image
    // again picks up a changed size.
    if (replaceImage(_normalImage, image, kNormalZ)) setContentSize(image->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(_selectedImage, image, kSelectedZ);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(_disabledImage, image, kDisabledZ);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // Disabled wins over pressed, and a state without its own image falls back to the normal one.
    // Pressed with no selected image, for example, gives false here, so the normal image stays
    // visible.
    const bool pressed = isEnabled() && isSelected() && _selectedImage;
    const bool showDisabled = !isEnabled() && _disabledImage;
    if (_normalImage) _normalImage->setVisible(!pressed && !showDisabled);
    if (_selectedImage) _selectedImage->setVisible(pressed);
    if (_disabledImage) _disabledImage->setVisible(showDisabled);
}

}  // namespace engine
