#include "App/AppDelegate.h"

#include <string>
#include <vector>

#include "App/SceneFlow.h"
#include "App/ScreenGeometry.h"
#include "Game/GameScene.h"
#include "Native/NativeInterface.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/sprite/SpriteFrameCache.h"

namespace {
constexpr const char* kLogTag = "AppDelegate";
}  // namespace

AppDelegate::~AppDelegate() {
    SceneFlow::uninstall();
}

bool AppDelegate::applicationDidFinishLaunching() {
    // The platform shell owns the window and its GL surface and has given the director the
    // frame size before this call, so there is no view to create here.
    engine::Director* director = engine::Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);

    const ScreenGeometry geometry = ScreenGeometry::forFrame(director->getFrameSize());
    director->setDesignResolutionSize(geometry.designSize.width, geometry.designSize.height,
                                      engine::ResolutionPolicy::FixedHeight);
    director->setContentScaleFactor(geometry.contentScaleFactor);

    // No rewarded video can be under way at launch: a stored "isPause" was left by a run
    // that ended while away at one, and would keep the next trip away from pausing.
    if (PrivateUserDefault::getValue(PrivateUserDefault::kIsPause, false))
        PrivateUserDefault::setValue(PrivateUserDefault::kIsPause, false);

    engine::FileUtils::getInstance()->setSearchPaths(
        std::vector<std::string>(std::begin(kSearchPaths), std::end(kSearchPaths)));

    const engine::Size window = director->getWinSize();
    QV_LOGI(kLogTag, "windowSize %f x %f", static_cast<double>(window.width),
            static_cast<double>(window.height));
    NativeInterface::setWindowSize(window.width, window.height);

    engine::AudioPlayer* audio = engine::AudioPlayer::getInstance();
    for (const char* track : kMusicTracks) audio->preloadBackgroundMusic(track);

    // A missing sheet is logged by the cache; the screens then skip what they cannot show.
    // The sheets' pictures are decoded side by side: they are most of the start-up time.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFiles(
        std::vector<std::string>(std::begin(kSpriteSheets), std::end(kSpriteSheets)));

    SceneFlow::install();
    if (engine::Scene* title = SceneFlow::createTitleScene()) {
        director->runWithScene(title);
    } else {
        // Without a first scene the window would stay empty; the shell reports the failure.
        QV_LOGE(kLogTag, "the title scene could not be built");
        return false;
    }
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    if (GameScene* play = runningRun()) {
        // A trip the game caused itself (its rewarded video) must not open the pause menu.
        if (!PrivateUserDefault::getValue(PrivateUserDefault::kIsPause, false))
            play->pauseGame(false);
    }
    engine::Director* director = engine::Director::getInstance();
    director->pause();
    director->stopAnimation();
    SoundManager::getInstance()->pauseAll();
    // The process may be ended in the background without another word: the saves of this
    // launch, the coin of the last frame included, must be on disk before this returns.
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->flush();
    settings->waitForPendingSave();
}

void AppDelegate::applicationWillEnterForeground() {
    bool resume = true;
    if (GameScene* play = runningRun()) {
        if (PrivateUserDefault::getValue(PrivateUserDefault::kIsPause, false)) {
            // Back from the rewarded video: the run goes on.
            PrivateUserDefault::setValue(PrivateUserDefault::kIsPause, false);
        } else if (play->getChildByTag(GameScene::kPauseLayerTag)) {
            // The pause menu opened on the way out stays up over a frozen run.
            resume = false;
        }
    }
    engine::Director* director = engine::Director::getInstance();
    if (resume) {
        director->resume();
        SoundManager::getInstance()->resumeAll();
    } else {
        director->pause();
    }
    director->startAnimation();
}

GameScene* AppDelegate::runningRun() {
    auto* play = dynamic_cast<GameScene*>(engine::Director::getInstance()->getRunningScene());
    if (!play || !play->getIsGameStart() || play->getIsGameOver()) return nullptr;
    return play;
}
