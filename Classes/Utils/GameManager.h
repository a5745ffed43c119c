#pragma once
// The player's progress outside the scores: coins, the chosen ball, which balls are
// unlocked, and the level to load. One instance for the life of the process, created on
// first use; every setter except `setSampleType` writes through to the settings file and
// flushes, so what is stored always equals what is in memory.
//
// The balls are the rows of BallRoster; the starter (ball 1) is always unlocked.

class GameManager {
public:
    static constexpr const char* kTotalCoinsKey = "total_quindlevarsol_coins";
    static constexpr const char* kCurrentCharacterKey = "current_character";
    static constexpr const char* kUnlockCharacterKeyPrefix = "is_unlock_character_";
    /// The design aspect ratio the landscape layouts are drawn for.
    static constexpr float kDesignWidth = 1136.0f;
    static constexpr float kDesignHeight = 640.0f;

    /// The one instance; the first call loads the coins and the chosen ball.
    static GameManager* getInstance();

    /// Number of the level file "data/samplelc%d.tmx" to load; 1 at start, not stored.
    virtual int getSampleType();
    virtual void setSampleType(int sampleType);
    virtual int getTotalCoin();
    virtual int getCurrentCharacter();

    /// Sets and stores the coin total as given (callers keep it at 0 or more).
    void setTotalCoins(int total);
    /// Sets and stores the chosen ball.
    void setCurrentCharacter(int character);
    /// True for the starter without reading anything; otherwise the stored unlock flag.
    bool isUnlockedCharacter(int character);
    void setUnlockCharacter(int character, bool unlocked);

    /// Frame aspect ratio over the design's 1136 x 640: w / (h x 1136 / 640) with the view's
    /// frame size in pixels; above 1 for relatively wider screens. 1 for a degenerate frame.
    float getLandscapeDeviceScale();

    /// Re-reads the stored coins and ball (the state a fresh launch would see).
    void reload();

protected:
    GameManager();
    // The instance is never destroyed, so the destructor need not take a virtual slot.
    ~GameManager() = default;

private:
    int _sampleType = 1;
    int _totalCoin = 0;
    int _currentCharacter = 1;
};
