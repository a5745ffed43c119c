#pragma once
// The balls the player can own, one row each: the only list of them. The game reads it for
// the unlocks, the capsule machine's prizes, the selection grid and the trail colours; the
// art tools read the same rows (tools/art/roster.py) to draw one picture per ball and to
// check that every ball has its frames. A new ball is one row here plus its art.
//
// Rare balls are numbered last (10 to 12). A ball's number is what the settings file stores
// (its unlock flag "is_unlock_character_<n>" and the chosen ball), so a shipped ball keeps
// its number for good: a new ball, ordinary or rare, takes the next free number, and
// nothing may rely on the rare ones being the tail.

#include <cstddef>
#include <iterator>

#include "engine/base/Color.h"

/// How a ball is owned: the starter from the first launch, the others won in the capsule
/// machine, which hands out every ordinary ball before any rare one.
enum class BallKind { Starter, Ordinary, Rare };

struct Ball {
    int number;  ///< 1, 2, ...: the picture "main_ball_<number>.png" and the key
    BallKind kind;
    engine::Color3B trailColor;  ///< the motion streak behind the ball in play
};

class BallRoster {
public:
    // One row per ball, kept so by hand.
    // clang-format off
    static constexpr Ball kBalls[] = {
        // number, kind, trail colour (r, g, b)
        { 1, BallKind::Starter,  {229, 255, 213}},
        { 2, BallKind::Ordinary, {255, 240, 231}},
        { 3, BallKind::Ordinary, {213, 239, 255}},
        { 4, BallKind::Ordinary, {196, 249, 190}},
        { 5, BallKind::Ordinary, {245, 255, 161}},
        { 6, BallKind::Ordinary, {226, 230, 239}},
        { 7, BallKind::Ordinary, {255, 233, 187}},
        { 8, BallKind::Ordinary, {173, 255, 167}},
        { 9, BallKind::Ordinary, {255, 236, 149}},
        {10, BallKind::Rare,     {242, 232, 145}},
        {11, BallKind::Rare,     {255, 203, 169}},
        {12, BallKind::Rare,     {206, 206, 206}},
    };
    // clang-format on
    static constexpr int kCount = static_cast<int>(std::size(kBalls));
    static constexpr int kFirst = 1;
    static constexpr int kLast = kFirst + kCount - 1;

    BallRoster() = delete;

    /// The row of ball `number`; null for a number no ball has (an old or edited settings
    /// file may hold one).
    static constexpr const Ball* find(int number) {
        return number >= kFirst && number <= kLast ? &kBalls[number - kFirst] : nullptr;
    }
    static constexpr bool isBall(int number) { return find(number) != nullptr; }
    static constexpr bool isStarter(int number) { return hasKind(number, BallKind::Starter); }
    static constexpr bool isRare(int number) { return hasKind(number, BallKind::Rare); }
    /// The ball's trail colour; white for a number no ball has.
    static constexpr engine::Color3B trailColor(int number) {
        const Ball* ball = find(number);
        return ball ? ball->trailColor : engine::Color3B::white();
    }

private:
    static constexpr bool hasKind(int number, BallKind kind) {
        const Ball* ball = find(number);
        return ball && ball->kind == kind;
    }
};

// A row's place is its number: find() relies on it.
static_assert(
    [] {
        for (int i = 0; i < BallRoster::kCount; ++i)
            if (BallRoster::kBalls[i].number != BallRoster::kFirst + i) return false;
        return true;
    }(),
    "balls are numbered 1, 2, 3, ... in row order");
static_assert(BallRoster::kBalls[0].kind == BallKind::Starter, "ball 1 is the starter");
