#pragma once
// The scene of one run. It owns the run's state (mode, score, started, over, hearts,
// continues), the heads-up display (score in metres, coin total, three hearts, pause
// button), the start card shown until the first release, and the play field. The play
// field reports a score step, a coin, a lost ball and the end of the run; the scene turns
// them into display changes, the death-and-revive sequence, the continue offer and, at the
// end, the best-score ranking and the switch to the result screen. It is also the pause
// menu's delegate.

#include <cstdint>
#include <functional>
#include <vector>

#include "Scenes/PauseDelegate.h"
#include "engine/base/Math.h"
#include "engine/core/Scene.h"

namespace engine {
class Label;
class Menu;
class Ref;
class Sprite;
}  // namespace engine

class GameLayer;
class InputLayer;

/// The mode of a run; it picks the best-score table that is read and written.
enum class GameMode : int { Normal = 0, Premium = 1 };

class GameScene : public engine::Scene, public PauseDelegate {
public:
    // Children: z-order and tag.
    static constexpr int kBackgroundZOrder = 0;  // no tag
    static constexpr int kGameLayerTag = 1;
    static constexpr int kScoreFrameTag = 6;
    static constexpr int kUnitLabelTag = 7;
    static constexpr int kScoreLabelTag = 8;
    static constexpr int kCoinLabelTag = 10;
    static constexpr int kEmptyHeartZOrder = 10;  // no tag
    static constexpr int kHeartTag = 11;
    static constexpr int kPauseMenuTag = 12;
    static constexpr int kCardDimmerTag = 13;
    static constexpr int kContinuePopupTag = 20;
    static constexpr int kStartCardTag = 302;
    static constexpr int kNextMarkTag = 303;
    static constexpr int kPauseLayerTag = 304;
    static constexpr int kReviveFadeTag = 305;

    static constexpr int kHeartCount = 3;
    /// A continue is offered when the run ends at most this far below the best score.
    static constexpr int64_t kContinueMargin = 20;
    static constexpr int kRankCount = 3;
    static constexpr int kRankingBoard = 1;
    /// Screen codes told to the host.
    static constexpr int kPlayScreenCode = 0;
    static constexpr int kPauseScreenCode = 4;

    /// Where the run goes when it ends (the result screen, with the mode and the score) and
    /// when the player leaves it from the pause menu (the title). Installed by the start-up
    /// code, which knows those screens; without one the run stays on this scene (logged).
    using ResultSceneFactory = std::function<engine::Scene*(GameMode, int64_t)>;
    using TitleSceneFactory = std::function<engine::Scene*()>;
    static void setExitScenes(ResultSceneFactory result, TitleSceneFactory title);

    /// Null when the play field cannot be made. Autoreleased.
    static GameScene* createWithGameMode(GameMode mode);
    static GameScene* sceneWithGameMode(GameMode mode) { return createWithGameMode(mode); }
    bool initWithGameMode(GameMode mode);

    /// Tells the host the play screen shows and starts the music, as soon as the scene shows
    /// (halfway through the fade that brings it in).
    void onEnter() override;
    /// Runs only while the run is on; the scene has no logic of its own here.
    void update(float dt) override;

    virtual GameMode getGameMode() const { return _gameMode; }
    void restartTouched() override;
    void titleTouched() override;
    void moreAppsTouched() override {}
    virtual int64_t getScore() const { return _score; }
    virtual void setScore(int64_t score) { _score = score; }
    virtual bool getIsGameStart() const { return _isGameStart; }
    virtual void setIsGameStart(bool started) { _isGameStart = started; }
    virtual bool getIsGameOver() const { return _isGameOver; }
    virtual void setIsGameOver(bool over) { _isGameOver = over; }

    GameLayer* getGameLayer() const;
    InputLayer* getInputLayer() const;
    engine::Label* getScorePointerLabel() const;
    engine::Label* getScoreLabel() const;
    engine::Menu* getPauseMenu() const;
    int getHeartsLeft() const { return _heartsLeft; }
    int getContinuesUsed() const { return _continuesUsed; }
    const std::vector<engine::Sprite*>& getHeartSprites() const { return _heartSprites; }
    /// The box of "9999" in the score font: the widest score shown unscaled.
    const engine::Size& getScoreWidth() const { return _scoreWidth; }

    /// Adds `n` to the score and refreshes its display; nothing before the run has started.
    void addScore(int64_t n);
    /// Adds `n` coins to the bank (stored at once) and shows the total.
    void addCoin(int n);
    void gameTapStart();
    void gameStart();
    /// Ends the run (once); the flag has no effect.
    void gameEnd(bool flag);
    /// Ranks the score, reports it and leaves for the result screen.
    void gameClear();
    void decreaseOnceHeart();
    void reviveOnceHeart();
    void pauseGame(bool flag);
    void pauseTouched(engine::Ref* sender);

    /// Rank 1 to 3 of the mode's table; other modes read 0 and write nothing.
    static int64_t getBestPoint(GameMode mode, int rank);
    static void setBestPoint(GameMode mode, int rank, int64_t score);
    /// Puts `score` into the mode's ranking above the first entry it beats (ties stay
    /// below), pushing the rest down; returns the rank taken, or 0.
    static int insertIntoRanking(GameMode mode, int64_t score);

protected:
    GameScene() = default;

private:
    void buildHud();
    void afterHeart(engine::Sprite* heart);
    void decideContinue();
    void setPauseMenuEnabled(bool enabled) const;
    void setInputTouchEnabled(bool enabled) const;
    static void playSound(const char* file);

    GameMode _gameMode = GameMode::Normal;
    int64_t _score = 0;
    bool _isGameStart = false;
    bool _isGameOver = false;
    int _heartsLeft = kHeartCount;
    int _continuesUsed = 0;
    std::vector<engine::Sprite*> _heartSprites;  // children of the scene
    engine::Size _scoreWidth;
};
