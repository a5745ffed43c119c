#pragma once
// The title: the first scene of the game and the one a player returns to after a run. An
// endlessly scrolling landscape with a rolling, jumping ball behind the logo, the best
// score and the coin bank, a main menu (start, gacha, ball selection) and a side menu
// (sound switch, world ranking, review, share). It tells the host when it shows, may show
// the house-advertisement popup the host asks for, and shares a screenshot on Twitter.
//
// The title is itself a scene. Its sheet "title_gameimage.plist" is loaded when a title is
// made and unloaded when the last living title goes (sprites keep what they use).

#include <string>
#include <vector>

#include "Game/GameScene.h"
#include "Scenes/GachaLayer.h"
#include "Utils/ScreenSheet.h"
#include "engine/base/Math.h"
#include "engine/core/Scene.h"

namespace engine {
class Event;
class Node;
class Ref;
class Sprite;
}  // namespace engine

class TitleLayer : public engine::Scene {
public:
    /// Children found again by tag; each tag equals the child's z-order.
    enum Tag : int {
        kTagScrollContainer = 1,
        kTagStripTile = 1,  ///< in the scroll container
        kTagBall = 7,       ///< in the scroll container
        kTagLogo = 8,
        kTagMainMenu = 9,
        kTagSideMenu = 10,
        kTagSoundToggle = 18,    ///< in the side menu
        kTagReviewButton = 19,   ///< in the side menu
        kTagShareButton = 19,    ///< in the side menu, sharing the review button's tag
        kTagRankingButton = 20,  ///< in the side menu
        kTagCoinIcon = 23,
        kTagCoinLabel = 24,
        kTagBestLabel = 26,
        kTagOverlay = 28,  ///< gacha, ball selection, loading screen
        kTagHouseAdBlocker = 29,
        kTagHouseAdPopup = 30,
        kTagHouseAdInstall = 32,
        kTagHouseAdClose = 33,
        kTagHouseAdCloseItem = 34,  ///< in the close menu
        kTagHouseAdPopupItem = 35,  ///< in the popup menu
    };

    /// Points per second the landscape scrolls left (and the ball rolls right in it).
    static constexpr float kScrollSpeed = 150.0f;
    /// Once the scroll container has gone this far it is moved back by whole multiples of
    /// it (its children forward), so positions stay small for any run time. Nothing on
    /// screen moves.
    static constexpr float kRebaseDistance = 65536.0f;
    /// Coins at which a gacha draw is affordable and the gacha button shows its badge.
    static constexpr int kGachaAlertCoins = GachaLayer::GachaPrice;
    static constexpr const char* kSheet = "title_gameimage.plist";
    static constexpr const char* kSheetTexture = "title_gameimage.png";
    static constexpr const char* kShareFile = "result.png";

    static TitleLayer* scene() { return create(); }
    /// Built without any picture or label that cannot be made (each named in the log).
    /// Autoreleased.
    static TitleLayer* create();
    bool init() override;

    /// No key listener is registered; both do nothing.
    virtual void onKeyPressed(int keyCode, engine::Event* event);
    virtual void onKeyReleased(int keyCode, engine::Event* event);

    /// Reports the visit to the host, starts the scroll, the ball, the music and the
    /// storage-permission listener: as soon as the title shows, so the landscape already
    /// moves and the music plays while a fade brings the title in.
    void onEnter() override;
    /// Removes every listener of this node.
    void onExit() override;

    void initLandscapeLayout();

    /// "event_custom_update_coins": the coin total may have changed.
    void updateCoinLabel();
    /// "housead": the host asks for the house-advertisement popup.
    void addHouseAdLayout();
    void removeHouseAdLayout();
    void houseAdTouched(engine::Ref* sender);
    void houseAdCloseTouched(engine::Ref* sender);

    void startTouched(engine::Ref* sender);
    void gachaTouched(engine::Ref* sender);
    void selectTouched(engine::Ref* sender);
    void soundTouched(engine::Ref* sender);
    void rankingTouched(engine::Ref* sender);
    void reviewTouched(engine::Ref* sender);
    void twitterTouched(engine::Ref* sender);

    /// Opens the loading screen, which builds and enters the play scene.
    void gameStart(GameMode mode);

    void tweetWithPermission(bool granted);
    void afterCaptured(bool succeeded, const std::string& file);
    void tweet(const std::string& imagePath);

    void update(float dt) override;
    /// The largest right edge of the strip tiles, in the container's space (0 at least).
    float getMaxXOfListBg() const;

    const engine::Size& getWindowSize() const { return _windowSize; }
    engine::Node* getScrollContainer() const { return _scrollContainer; }
    const std::vector<engine::Sprite*>& getListBg() const { return _listBg; }
    engine::Sprite* getBall() const { return _ball; }
    engine::Sprite* getGachaAlert() const { return _gachaAlert; }

protected:
    TitleLayer() = default;

private:
    void buildLandscape(const engine::Size& visible);
    void buildLabels(const engine::Size& visible);
    void buildMainMenu(const engine::Size& visible);
    void buildSideMenu(const engine::Size& visible);
    void addOverlay(engine::Node* overlay);
    void startBallMotion();
    void catchUpStrip();
    void rebaseScroll();

    ScreenSheet _sheet{kSheet, kSheetTexture};
    engine::Size _windowSize;
    engine::Vec2 _centre;
    // Children (or grandchildren) of this scene: the scene graph keeps them alive.
    std::vector<engine::Sprite*> _listBg;
    engine::Node* _scrollContainer = nullptr;
    engine::Sprite* _ball = nullptr;
    engine::Sprite* _gachaAlert = nullptr;
};
