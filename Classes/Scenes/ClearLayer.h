#pragma once
// The result screen, shown when a run is over: the distance of the run, the stored best,
// the coin bank and five buttons (replay, title, ball selection, gacha, share). The play
// scene has already ranked the score when it gets here. Once the fade into it has ended it
// plays the result music and counts the visit (the play counter the host uses to decide
// on an interstitial advertisement). Gacha and ball selection open over it and tell it to
// refresh its coins when they close; replay and title replace the scene.
//
// `sceneWithResult` wraps the screen in a plain scene: the running scene's child with tag
// `kResultNodeTag` is the ClearLayer. Its replay button is the only item of the menu with
// tag `kTagReplayMenu`, so a driver finds it at {kResultNodeTag, kTagReplayMenu} and the
// menu's first child. Its sheet "ending_gameimage.plist" is loaded when a screen is made and
// unloaded when it goes (sprites keep what they use). A missing frame costs only the
// element drawn from it.

#include <cstdint>
#include <string>

#include "Game/GameScene.h"
#include "Scenes/GachaLayer.h"
#include "Utils/ScreenSheet.h"
#include "engine/core/Scene.h"

namespace engine {
class Label;
class Ref;
class Sprite;
}  // namespace engine

class ClearLayer : public engine::Scene {
public:
    /// Children found again by tag; each tag equals the child's z-order.
    enum Tag : int {
        kTagBackground = 1,
        kTagScoreLabel = 6,
        kTagUnitLabel = 7,
        kTagHeading = 8,
        kTagCoinIcon = 13,
        kTagCoinLabel = 14,
        kTagBestLabel = 16,
        kTagReplayMenu = 18,  ///< one item: the replay button
        kTagButtonRow = 19,   ///< title, select, gacha, share, left to right
        kTagOverlay = 22,     ///< gacha or ball selection
    };
    /// Tag (and z-order) of the screen in the scene `sceneWithResult` makes.
    static constexpr int kResultNodeTag = 1;
    /// Screen code told to the host whenever the screen shows.
    static constexpr int kScreenCode = 2;
    /// More coins than this buy a gacha draw: the gacha button shows its badge.
    static constexpr int kGachaAlertThreshold = GachaLayer::GachaPrice - 1;
    static constexpr const char* kSheet = "ending_gameimage.plist";
    static constexpr const char* kSheetTexture = "ending_gameimage.png";

    /// A plain scene holding the screen; null (logged) when the screen cannot be made.
    static engine::Scene* sceneWithResult(GameMode mode, int64_t score);
    /// Null when the node cannot be initialised. Autoreleased.
    static ClearLayer* createWithResult(GameMode mode, int64_t score);
    bool initWithResult(GameMode mode, int64_t score);
    void initLanscapeLayout();

    /// Tells the host that the result shows and listens for the storage-permission answer.
    void onEnter() override;
    /// Starts the result music and counts the visit (`showInterstitialAd`).
    void onEnterTransitionDidFinish() override;
    /// Removes every listener of this node.
    void onExit() override;

    /// "event_custom_update_coins": the coin total may have changed.
    void updateCoinLabel();

    void titleTouched(engine::Ref* sender);
    void retryTouched(engine::Ref* sender);
    void selectTouched(engine::Ref* sender);
    void gachaTouched(engine::Ref* sender);
    void twitterTouched(engine::Ref* sender);

    /// Shares `FilePath` when granted, text only otherwise.
    void tweetWithPermission(bool granted);
    /// Shares the score text, with the image at `imagePath` unless it is empty.
    void tweet(const std::string& imagePath);
    /// Raises the stored play counter by one and hands the new count to the host.
    void showInterstitialAd();

    /// The share message for `score`.
    static std::string shareMessage(int64_t score);

    virtual GameMode getGameMode() const { return _gameMode; }
    virtual int64_t getScorePoint() const { return _scorePoint; }
    virtual void setScorePoint(int64_t score) { _scorePoint = score; }
    virtual const std::string& getFilePath() const { return _filePath; }
    virtual void setFilePath(const std::string& path) { _filePath = path; }
    /// This screen has no score heading label, best labels or new-record mark: these
    /// return null (the best text is the label with tag `kTagBestLabel`).
    virtual engine::Label* getScoreTitleLabel() const { return nullptr; }
    virtual engine::Label* getScoreLabel() const { return _scoreLabel; }
    virtual engine::Label* getScorePtLabel() const { return _scorePtLabel; }
    virtual engine::Label* getBestTitleLabel() const { return nullptr; }
    virtual engine::Label* getBestLabel() const { return nullptr; }
    virtual engine::Label* getBestPtLabel() const { return nullptr; }
    virtual engine::Sprite* getNewRecord() const { return nullptr; }

    /// The pulsing badge on the gacha button; null when it was not made.
    engine::Sprite* getGachaAlert() const { return _gachaAlert; }

protected:
    ClearLayer() = default;

private:
    void buildButtons(const engine::Size& visible);
    void buildScore(const engine::Size& visible);
    void buildBank(const engine::Size& visible);
    void addOverlay(engine::Node* overlay);

    ScreenSheet _sheet{kSheet, kSheetTexture};
    GameMode _gameMode = GameMode::Normal;
    int64_t _scorePoint = 0;
    std::string _filePath;
    // Children (or grandchildren) of this node: the scene graph keeps them alive.
    engine::Label* _scoreLabel = nullptr;
    engine::Label* _scorePtLabel = nullptr;
    engine::Sprite* _gachaAlert = nullptr;
    // Boxes of the title and replay buttons, and where the replay button stands: the rest
    // of the layout is measured from them.
    engine::Rect _titleBox;
    engine::Rect _replayBox;
    engine::Vec2 _replayAt;
};
