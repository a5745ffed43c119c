#include "App/SceneFlow.h"

#include "Game/GameScene.h"
#include "Scenes/TitleLayer.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/core/Scene.h"

engine::Scene* SceneFlow::createTitleScene() {
    return TitleLayer::scene();
}

void SceneFlow::install() {
    // No result screen yet: a finished run goes straight back to the title, marked as the
    // result screen's title button marks it, so the title counts it as a visit after a run.
    GameScene::setExitScenes(
        [](GameMode, int64_t) {
            PrivateUserDefault::setValue(PrivateUserDefault::kIsEnding, true);
            return createTitleScene();
        },
        [] { return createTitleScene(); });
}

void SceneFlow::uninstall() {
    GameScene::setExitScenes({}, {});
}
