#pragma once
// A menu item drawn with images: the normal one, an optional selected one shown while the
// item is pressed, and an optional disabled one shown while it is disabled (without it
// the normal image stays). The images are children of the item at its origin; the item's
// content size is the normal image's. Colour and opacity cascade to the images, so tinting
// or fading the item tints or fades what it shows.

#include "engine/ui/MenuItem.h"

namespace engine {

class MenuItemSprite : public MenuItem {
public:
    /// Null and one log line without a normal image. Any image may be any node (usually a
    /// sprite); an image that already has a parent is refused.
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage,
                                  MenuCallback callback = {});
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                  MenuCallback callback = {});

    bool initWithNormalSprite(Node* normalImage, Node* selectedImage, Node* disabledImage,
                              MenuCallback callback);

    /// Replaces an image (null removes it; the normal image cannot be removed).
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return _normalImage; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabledImage; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    ~MenuItemSprite() override;

private:
    /// Swaps `slot` for `image` as a child; false (logged) for an image with another parent.
    bool replaceImage(Node*& slot, Node* image, int zOrder);
    void updateImagesVisibility();

    Node* _normalImage = nullptr;  // children, retained by the child list
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

}  // namespace engine
