// The roster of balls. Its numbers are what players' settings files store, so this table
// changes only on purpose: a new ball is a new last row, never a renumbering.
#include <gtest/gtest.h>

#include <vector>

#include "Utils/BallRoster.h"

namespace {

TEST(BallRoster, TwelveBallsWithTheStarterFirstAndTheRareOnesLast) {
    using K = BallKind;
    const std::vector<K> expected = {K::Starter,  K::Ordinary, K::Ordinary, K::Ordinary,
                                     K::Ordinary, K::Ordinary, K::Ordinary, K::Ordinary,
                                     K::Ordinary, K::Rare,     K::Rare,     K::Rare};
    ASSERT_EQ(BallRoster::kCount, 12);
    for (int number = 1; number <= 12; ++number) {
        const Ball* ball = BallRoster::find(number);
        ASSERT_NE(ball, nullptr) << number;
        EXPECT_EQ(ball->number, number);
        EXPECT_EQ(ball->kind, expected[static_cast<size_t>(number - 1)]) << number;
        EXPECT_EQ(BallRoster::isRare(number), ball->kind == K::Rare) << number;
    }
    // Numbers no ball has, as an old or edited settings file may hold.
    for (int number : {0, -1, 13}) {
        EXPECT_FALSE(BallRoster::isBall(number)) << number;
        EXPECT_FALSE(BallRoster::isStarter(number) || BallRoster::isRare(number)) << number;
        EXPECT_EQ(BallRoster::trailColor(number), engine::Color3B::white()) << number;
    }
}

}  // namespace
