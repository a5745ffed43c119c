#pragma once
// The game's button: a sprite menu item built from sprite-frame names. Its selected image
// is tinted grey, so a button made with the same frame for both states darkens while
// pressed; while pressed it can also scale by `selectedScaleRatio` (over 0.1 s) and take
// `selectedColor`, returning to the scale and colour it had before the press.
//
// A quick second press while the release animation still runs keeps the scale and colour
// remembered by the first press, so repeated taps never ratchet the button's size.

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/ui/MenuItemSprite.h"

class MenuItemSpriteFrame : public engine::MenuItemSprite {
public:
    /// Tag of the press and release scale actions.
    static constexpr int kPressActionTag = static_cast<int>(0xC0C05002u);
    static constexpr float kPressSeconds = 0.1f;
    /// The engine's grey, given to the selected image.
    static constexpr engine::Color3B kSelectedImageColor = engine::Color3B::gray();

    /// Each name is a sprite-frame name; "" means no image for that state. Null (logged)
    /// when the normal frame is missing. Autoreleased.
    static MenuItemSpriteFrame* create(const std::string& normal, const std::string& selected,
                                       engine::MenuCallback callback);
    static MenuItemSpriteFrame* create(const std::string& normal, const std::string& selected,
                                       const std::string& disabled, engine::MenuCallback callback);
    static MenuItemSpriteFrame* create(const std::string& normal, const std::string& selected,
                                       const std::string& disabled);

    void activate() override;
    void selected() override;
    void unselected() override;

    float getSelectedScaleRatio() const { return _selectedScaleRatio; }
    void setSelectedScaleRatio(float ratio) { _selectedScaleRatio = ratio; }
    const engine::Vec2& getRestScale() const { return _restScale; }
    const engine::Color3B& getRestColor() const { return _restColor; }
    const engine::Color3B& getSelectedColor() const { return _selectedColor; }
    void setSelectedColor(const engine::Color3B& color) { _selectedColor = color; }

protected:
    MenuItemSpriteFrame() = default;

private:
    bool initWithFrameNames(const std::string& normal, const std::string& selected,
                            const std::string& disabled, engine::MenuCallback callback);
    void runScaleTo(float scaleX, float scaleY);

    float _selectedScaleRatio = 1.0f;
    engine::Vec2 _restScale{1.0f, 1.0f};
    engine::Color3B _restColor = engine::Color3B::white();
    engine::Color3B _selectedColor = engine::Color3B::white();
};
