/*
 * Connects a window-sized node to touch dispatch, and draws a coloured rectangle as one quad.
 * Enabling touches builds a listener whose lambdas forward to the virtual handlers, then registers
 * it against this node; disabling unregisters it and drops the layer's reference. The listener's
 * registered flag, not the pointer, decides whether touches count as enabled, because the
 * dispatcher can unregister it on its own. The colour layer reuses the node's content size, colour
 * and opacity, and reads them at each draw.
 */
#include "engine/core/Layer.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/render/Renderer.h"

namespace {
constexpr const char* kTag = "layer";
}  // namespace

namespace engine {

// ---- Layer --------------------------------------------------------------------------------

Layer* Layer::create() {
    auto* layer = new (std::nothrow) Layer();
    return createdOrNull(layer, layer && layer->init());
}

Layer::Layer() {
    // The position places the bottom-left corner while the centre stays the pivot: a 960x640 layer
    // at (0, 0) fills (0, 0) to (960, 640) and turns about (480, 320).
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
}

Layer::~Layer() {
    if (_touchListener) {
        if (_touchListener->isRegistered()) {
            // The director may be gone by now, so it is peeked at and tested; the layer's own
            // reference is released either way.
            if (Director* director = Director::peekInstance()) {
                director->getEventDispatcher()->removeEventListener(_touchListener);
            }
        }
        _touchListener->release();
    }
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

bool Layer::isTouchEnabled() const {
    return _touchListener && _touchListener->isRegistered();
}

void Layer::setTouchEnabled(bool enabled) {
    EventDispatcher& dispatcher = *Director::getInstance()->getEventDispatcher();
    if (!enabled) {
        if (_touchListener) {
            dispatcher.removeEventListener(_touchListener);
            _touchListener->release();
            _touchListener = nullptr;
        }
        return;
    }
    if (isTouchEnabled()) return;
    // A listener still held here was unregistered elsewhere, for instance by `cleanup`; drop it so
    // that its reference is not lost when the pointer is replaced.
    if (_touchListener) {
        _touchListener->release();
        _touchListener = nullptr;
    }
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    if (!listener) return;
    listener->setSwallowTouches(_swallowsTouches);
    // The lambdas hold a bare `this`, so the listener must be unregistered before the layer dies;
    // the destructor and disabling both see to that.
    listener->onTouchBegan = [this](Touch* touch, Event* event) {
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) {
        onTouchCancelled(touch, event);
    };
    listener->retain();
    _touchListener = listener;
    dispatcher.addEventListenerWithSceneGraphPriority(listener, this);
}

void Layer::setTouchMode(TouchDispatchMode mode) {
    if (mode == TouchDispatchMode::AllAtOnce) {
        QV_LOGW(kTag, "setTouchMode: all-at-once touches are not supported; staying one by one");
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    _swallowsTouches = swallows;
    if (_touchListener) _touchListener->setSwallowTouches(swallows);
}

bool Layer::onTouchBegan(Touch*, Event*) {
    return false;
}
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}

// ---- LayerColor ---------------------------------------------------------------------------

LayerColor* LayerColor::create() {
    return create(Color4B{0, 0, 0, 0});
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new (std::nothrow) LayerColor();
    return createdOrNull(layer, layer && layer->initWithColor(color, width, height));
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // The base init has set the window size, so the requested size comes after it. Alpha travels
    // separately as opacity because the node's colour has three channels.
    setColor(color.rgb());
    setOpacity(color.a);
    changeWidthAndHeight(width, height);
    return true;
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize({width, height});
}
void LayerColor::changeWidth(float width) {
    setContentSize({width, getContentSize().height});
}
void LayerColor::changeHeight(float height) {
    setContentSize({getContentSize().width, height});
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const Size size = getContentSize();
    if (size.width <= 0.0f || size.height <= 0.0f) return;
    const Color4B color{getDisplayedColor(), getDisplayedOpacity()};
    if (color.a == 0) return;  // nothing to see; saves a batch break
    QuadVertices quad;
    // Corners go out already in world space, so rotation and scale are baked into the four points.
    quad.bl = {nodeToWorld.apply(Vec2{0, 0}), color, {0, 0}};
    quad.br = {nodeToWorld.apply(Vec2{size.width, 0}), color, {1, 0}};
    quad.tl = {nodeToWorld.apply(Vec2{0, size.height}), color, {0, 1}};
    quad.tr = {nodeToWorld.apply(Vec2{size.width, size.height}), color, {1, 1}};
    renderer.addQuad(nullptr, BlendFunc::alphaNonPremultiplied(), quad);
}

}  // namespace engine
