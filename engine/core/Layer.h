#pragma once
// A full-window node that can take touches itself, and a layer filled with one colour.
//
// Like scenes, layers take their position as their origin and their content size defaults
// to the window size. `setTouchEnabled(true)` registers one one-touch listener at the
// layer's scene-graph priority (swallowing by default) whose callbacks call the virtual
// onTouchBegan/Moved/Ended/Cancelled; enabling twice keeps the one listener, disabling
// removes it. The default onTouchBegan claims nothing, so only subclasses that override it
// receive the rest of a touch.

#include <cstdint>

#include "engine/base/Color.h"
#include "engine/core/Node.h"

namespace engine {

class Event;
class EventListenerTouchOneByOne;
class Touch;

/// How a layer receives touches. Only one-at-a-time dispatch exists in this engine.
enum class TouchDispatchMode { OneByOne, AllAtOnce };

class Layer : public Node {
public:
    static Layer* create();
    /// Public so that a factory can delete an object whose init failed; everything else ends
    /// its life through `release`.
    ~Layer() override;
    bool init() override;

    void setTouchEnabled(bool enabled);
    /// True while the layer's listener is registered (cleanup of the layer removes it).
    bool isTouchEnabled() const;
    /// AllAtOnce is not supported: logged, and the layer stays one-by-one.
    void setTouchMode(TouchDispatchMode mode);
    TouchDispatchMode getTouchMode() const { return TouchDispatchMode::OneByOne; }
    /// Default true; applies to the current listener and to later ones.
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return _swallowsTouches; }

    /// Return true to claim the touch (then moved/ended/cancelled follow). Default: false.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

protected:
    Layer();

private:
    // Retained here as well as by the dispatcher, so that a cleanup that unregistered it
    // leaves no dangling pointer behind.
    EventListenerTouchOneByOne* _touchListener = nullptr;
    bool _swallowsTouches = true;
};

/// A layer drawn as one untextured quad of its colour and displayed opacity (straight
/// alpha). At opacity 0, or with an empty size, it queues nothing.
class LayerColor : public Layer {
public:
    /// Transparent black, window-sized.
    static LayerColor* create();
    /// Window-sized layer of `color` (alpha becomes the opacity).
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool initWithColor(const Color4B& color, float width, float height);
    void changeWidthAndHeight(float width, float height);
    void changeWidth(float width);
    void changeHeight(float height);

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LayerColor() = default;
};

}  // namespace engine
