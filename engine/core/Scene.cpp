#include "engine/core/Scene.h"

#include "engine/core/Director.h"

namespace engine {

Scene* Scene::create() {
    auto* scene = new (std::nothrow) Scene();
    return createdOrNull(scene, scene && scene->init());
}

Scene::Scene() {
    // The anchor is the pivot of scale and rotation only; the position is the origin.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
