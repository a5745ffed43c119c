/*
 * Checks that player settings start from their defaults, are written to the store under the
 * expected keys and are still there after a reload. Tests that store values open a SettingsSandbox
 * first, change settings through PrivateUserDefault or GameManager, then read the file back
 * through the sandbox or a second UserDefault, so a value held only in memory does not pass for a
 * saved one. The rest check calculations: key names, integer formatting and the landscape scale.
 * GameManager and Director are shared between tests, so a test that changes unsaved state on them
 * puts it back at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <system_error>

#include "Utils/BallRoster.h"
#include "Utils/GameManager.h"
#include "Utils/IntFormat.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "engine/core/Director.h"
#include "engine/io/UserDefault.h"
#include "tests/game/support/SettingsSandbox.h"
#include "tests/support/LogCapture.h"

namespace {

using PUD = PrivateUserDefault;

TEST(Settings, FreshInstallationReadsEveryDefault) {
    qvtest::SettingsSandbox sandbox;
    EXPECT_EQ(PUD::getPlayCount(), 0);
    // Ranks count from 1, and both score tables are read at the same three ranks.
    for (int rank = 1; rank <= 3; ++rank) {
        EXPECT_EQ(PUD::getNormalBestScore(rank), 0) << rank;
        EXPECT_EQ(PUD::getPremiumBestScore(rank), 0) << rank;
    }
    EXPECT_FALSE(PUD::getValue(PUD::kIsPause, false));
    EXPECT_FALSE(PUD::getValue(PUD::kIsEnding, false));
    // With nothing stored, the getter hands back the default passed in, which is 1 for this
    // counter rather than 0.
    EXPECT_EQ(PUD::getValue(PUD::kCountTitle, PUD::kCountTitleDefault), 1);

    GameManager* game = GameManager::getInstance();
    EXPECT_EQ(game->getTotalCoin(), 0);
    EXPECT_EQ(game->getCurrentCharacter(), 1);
    EXPECT_EQ(game->getSampleType(), 1);
    EXPECT_TRUE(game->isUnlockedCharacter(1));
    // Starts at 2 because ball 1 is unlocked even with nothing stored.
    for (int ball = 2; ball <= BallRoster::kLast; ++ball) {
        EXPECT_FALSE(game->isUnlockedCharacter(ball)) << ball;
    }
    EXPECT_TRUE(SoundManager::getInstance()->isSoundEnable());
    EXPECT_TRUE(SoundManager::getInstance()->isBackgroundMusicEnable());
}

// Whatever runs first, the shared store never resolves to the user's real data folder.
TEST(Settings, TestsKeepToAScratchDataFolder) {
    std::error_code error;
    const std::string temp = std::filesystem::temp_directory_path(error).string();
    ASSERT_FALSE(error);
    // Built without a path, so getFilePath shows the location used when nobody chooses one.
    engine::UserDefault atDefaultPlace;
    // rfind with position 0 can only match at the very start, so this is a prefix test: 0 means
    // the path begins with the temp folder, npos that it does not.
    EXPECT_EQ(atDefaultPlace.getFilePath().rfind(temp, 0), 0u) << atDefaultPlace.getFilePath();
}

TEST(Settings, KeyNamesCarryTheProductPrefix) {
    EXPECT_EQ(PUD::getKeyName("playCount"), "Quindlevarsol_playCount");
    // The number is formatted into the name and the prefix goes in front, so 3 ends up at the %d.
    EXPECT_EQ(PUD::getKeyName("BestScore_Premium_Point_%d", 3),
              "Quindlevarsol_BestScore_Premium_Point_3");
    EXPECT_EQ(PUD::getKeyName(PUD::kNormalBestScore, 2), "Quindlevarsol_BestScore_Point_2");
}

TEST(Settings, IntegerFormattingFollowsPrintfAndRefusesOtherConversions) {
    // One number feeds every conversion in a format: "%i-%d" with -7 gives "-7", the literal dash,
    // then "-7". Width and flags work as in printf, while a conversion that takes no int is copied
    // through unchanged.
    const struct {
        const char* format;
        int n;
        const char* expected;
    } cases[] = {
        {"gacha_body_%d.png", 3, "gacha_body_3.png"},
        {"%i-%d", -7, "-7--7"},
        {"f_%03d", 5, "f_005"},
        {"[%4d][%-4d][%+d]", 42, "[  42][42  ][+42]"},
        {"%d", INT_MIN, "-2147483648"},
        {"100%% %d", 1, "100% 1"},
        {"no number", 9, "no number"},
        {"%s and %d", 1, "%s and 1"},  // %s would read the number as a pointer
        {"trailing %", 1, "trailing %"},
    };
    // Must exist before the loop, since the count below covers what the loop logs.
    qvtest::LogCapture log;
    for (const auto& c : cases) EXPECT_EQ(formatWithInt(c.format, c.n), c.expected) << c.format;
    EXPECT_EQ(log.problemCount(), 2u) << "one line each for the %s and the trailing %";
}

TEST(Settings, ScoresKeepTheirLow32Bits) {
    qvtest::SettingsSandbox sandbox;
    // A score keeps its low 32 bits, read back as signed. 2147483648 is 0x80000000 and returns as
    // -2147483648; 4294967297 is 2^32 + 1 and returns as 1; -2147483649 has the low bits
    // 0x7FFFFFFF and returns as 2147483647.
    const struct {
        long long stored;
        long long readBack;
    } cases[] = {
        {2147483647LL, 2147483647LL},  {2147483648LL, -2147483648LL}, {4294967297LL, 1}, {-1, -1},
        {-2147483649LL, 2147483647LL},
    };
    for (const auto& c : cases) {
        PUD::setNormalBestScore(1, c.stored);
        EXPECT_EQ(PUD::getNormalBestScore(1), c.readBack) << c.stored;
        PUD::setPremiumBestScore(3, c.stored);
        EXPECT_EQ(PUD::getPremiumBestScore(3), c.readBack) << c.stored;
    }
    // The file holds a plain 32-bit integer under the prefixed key.
    PUD::setNormalBestScore(2, 2147483648LL);
    EXPECT_EQ(sandbox.storedInt("Quindlevarsol_BestScore_Point_2", 0), INT_MIN);
    // A 64-bit default goes through the same 32 bits.
    EXPECT_EQ(PUD::getValue("absent", 4294967296LL + 5), 5);
}

// Every write is handed to the store's writer at once; the sandbox's readers wait for it.
TEST(Settings, EverySetValueIsSaved) {
    qvtest::SettingsSandbox sandbox;
    PUD::setValue(PUD::kIsEnding, true);
    // This key is stored as it stands, while the play count below goes under the prefixed name.
    EXPECT_TRUE(sandbox.storedBool("isEnding", false));
    PUD::setPlayCount(41);
    EXPECT_EQ(sandbox.storedInt("Quindlevarsol_playCount", 0), 41);
    PUD::setValue("text", "ボール");
    // The second UserDefault below reads the file by itself, so the background write has to finish
    // first; if it fails, the test stops here.
    ASSERT_TRUE(engine::UserDefault::getInstance()->waitForPendingSave());
    EXPECT_EQ(engine::UserDefault(sandbox.path()).getStringForKey("text"), "ボール");
    EXPECT_EQ(PUD::getValue("text", "none"), "ボール");
    // 0.25 is a power of two and exact in binary, so the value read back can be compared with
    // plain equality.
    PUD::setValue("ratio", 0.25f);
    ASSERT_TRUE(engine::UserDefault::getInstance()->waitForPendingSave());
    EXPECT_EQ(engine::UserDefault(sandbox.path()).getFloatForKey("ratio"), 0.25f);
    EXPECT_EQ(PUD::getValue("ratio", 1.0f), 0.25f);
}

TEST(Settings, GameManagerWritesThroughAndSurvivesARestart) {
    qvtest::SettingsSandbox sandbox;
    GameManager* game = GameManager::getInstance();
    game->setTotalCoins(57);
    game->setCurrentCharacter(5);
    game->setUnlockCharacter(5, true);
    game->setSampleType(3);  // memory only
    EXPECT_EQ(sandbox.storedInt(GameManager::kTotalCoinsKey, 0), 57);
    EXPECT_EQ(sandbox.storedInt(GameManager::kCurrentCharacterKey, 0), 5);
    EXPECT_TRUE(sandbox.storedBool("is_unlock_character_5", false));

    // The pointer taken before the restart is used again after it, so callers may keep it across a
    // reload.
    sandbox.restart();
    EXPECT_EQ(game->getTotalCoin(), 57);
    EXPECT_EQ(game->getCurrentCharacter(), 5);
    EXPECT_TRUE(game->isUnlockedCharacter(5));
    EXPECT_FALSE(game->isUnlockedCharacter(6));

    // Ball 1 never depends on what is stored for it.
    engine::UserDefault::getInstance()->setBoolForKey("is_unlock_character_1", false);
    EXPECT_TRUE(game->isUnlockedCharacter(1));
    // The sample type is not in the store, so the shared GameManager gets back the 1 that the
    // defaults test expects.
    game->setSampleType(1);
}

// The scale is the frame's width / height divided by the design's 1.775. 1136 x 640 gives exactly
// 1, 1024 x 768 gives 1.3333 / 1.775 = 0.7512, and 2436 x 1125 gives about 1.22, so wider frames
// are not capped at 1.
TEST(Settings, LandscapeDeviceScaleComparesWithTheDesignAspect) {
    engine::Director* director = engine::Director::getInstance();
    const engine::Size saved = director->getFrameSize();
    director->setFrameSize(1136, 640);
    EXPECT_FLOAT_EQ(GameManager::getInstance()->getLandscapeDeviceScale(), 1.0f);
    director->setFrameSize(1024, 768);
    EXPECT_NEAR(GameManager::getInstance()->getLandscapeDeviceScale(), 0.7512, 1e-4);
    director->setFrameSize(2436, 1125);
    EXPECT_GT(GameManager::getInstance()->getLandscapeDeviceScale(), 1.0f);
    // Reached even when a check above fails, because EXPECT macros do not leave the test; an
    // ASSERT before this line could leave the changed frame size to later tests.
    director->setFrameSize(saved.width, saved.height);
}

}  // namespace
