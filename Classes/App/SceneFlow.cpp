/*
 * Gives the play scene two callbacks that build the result or the title scene when called, and
 * takes them back with empty ones.
 */
#include "App/SceneFlow.h"

#include "Game/GameScene.h"
#include "Scenes/ClearLayer.h"
#include "Scenes/TitleLayer.h"
#include "engine/core/Scene.h"

engine::Scene* SceneFlow::createTitleScene() {
    return TitleLayer::scene();
}

void SceneFlow::install() {
    GameScene::setExitScenes(
        [](GameMode mode, int64_t score) { return ClearLayer::sceneWithResult(mode, score); },
        [] { return createTitleScene(); });
}

void SceneFlow::uninstall() {
    GameScene::setExitScenes({}, {});
}
