#pragma once
// The game's front end to the engine's settings file: typed reads with a default, writes
// that flush at once, and the names of the game's own keys, which carry the product prefix.
// A flush hands the values to the store's writer thread, which has them on disk within
// milliseconds without holding up the frame; the trip to the background and the quit wait
// for it, so a value survives the application being killed there.
//
// Keys the game keeps, all in the one settings file (kind, default: meaning):
//   Quindlevarsol_playCount                     int, 0: games that reached the result ad step
//   Quindlevarsol_BestScore_Point_1..3          int, 0: normal-mode best scores
//   Quindlevarsol_BestScore_Premium_Point_1..3  int, 0: premium-mode best scores
//   isPause                                     bool, false: a rewarded video is in progress
//   isEnding                                    bool, false: the title is entered after a run
//   countTitle                                  int, 1: title visits that report screen 1
//   total_quindlevarsol_coins                   int, 0: coin total (GameManager)
//   current_character                           int, 1: chosen ball (GameManager)
//   is_unlock_character_<n>                     bool, false: ball n unlocked (GameManager;
//                                               one per ball of BallRoster but the starter)
//   sound_state, music_state                    bool, false: effects, music off (SoundManager)
//
// There is no 64-bit kind in the file: a 64-bit value keeps its low 32 bits, so a score of
// 2147483648 reads back as -2147483648.

#include <string>

class PrivateUserDefault {
public:
    static constexpr const char* kKeyPrefix = "Quindlevarsol";
    static constexpr const char* kPlayCount = "playCount";
    static constexpr const char* kNormalBestScore = "BestScore_Point_%d";
    static constexpr const char* kPremiumBestScore = "BestScore_Premium_Point_%d";
    static constexpr const char* kIsPause = "isPause";
    static constexpr const char* kIsEnding = "isEnding";
    static constexpr const char* kCountTitle = "countTitle";
    static constexpr int kCountTitleDefault = 1;

    PrivateUserDefault() = delete;

    /// "Quindlevarsol_" + `name`.
    static std::string getKeyName(const std::string& name);
    /// "Quindlevarsol_" + `format` formatted with `n` (%d conversions only).
    static std::string getKeyName(const std::string& format, int n);

    // Typed access with the key as given. Every setValue flushes.
    static bool getValue(const std::string& key, bool defaultValue);
    static void setValue(const std::string& key, bool value);
    static int getValue(const std::string& key, int defaultValue);
    static void setValue(const std::string& key, int value);
    /// Stored as the low 32 bits; read back widened with its sign.
    static long long getValue(const std::string& key, long long defaultValue);
    static void setValue(const std::string& key, long long value);
    static float getValue(const std::string& key, float defaultValue);
    static void setValue(const std::string& key, float value);
    static std::string getValue(const std::string& key, const std::string& defaultValue);
    static void setValue(const std::string& key, const std::string& value);
    // A text literal would otherwise pick the bool overloads.
    static std::string getValue(const std::string& key, const char* defaultValue);
    static void setValue(const std::string& key, const char* value);

    static int getPlayCount();
    static void setPlayCount(int count);
    /// `rank` 1 (best) to 3.
    static long long getNormalBestScore(int rank);
    static void setNormalBestScore(int rank, long long score);
    static long long getPremiumBestScore(int rank);
    static void setPremiumBestScore(int rank, long long score);
};
