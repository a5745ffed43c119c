#pragma once
// A full-screen layer that blocks every touch to what lies behind it while it is in the
// running scene. It claims and swallows each touch that reaches it; its own children are
// in front of it, so their menus still get touches first. Base of the pause menu.

#include "engine/core/Layer.h"

namespace engine {
class Ref;
}  // namespace engine

class ModalLayer : public engine::Layer {
public:
    static ModalLayer* create();
    bool init() override;

    /// Registers the blocking listener at this layer's place in the scene graph.
    void onEnter() override;
    /// Removes every listener registered for this layer, then the ordinary exit.
    void onExit() override;

    /// Removes the layer from its parent with cleanup; close buttons use it as callback.
    virtual void menuCloseCallBack(engine::Ref* sender);

protected:
    ModalLayer() = default;
};
