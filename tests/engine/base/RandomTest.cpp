#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Random.h"

using namespace engine;

namespace {

std::vector<uint32_t> draws(int count) {
    std::vector<uint32_t> values;
    for (int i = 0; i < count; ++i) values.push_back(randomU32());
    return values;
}

}  // namespace

TEST(Pcg32, MatchesTheReferenceSequence) {
    // The first outputs of the reference implementation for seed 42, stream 54.
    Pcg32 generator(42, 54);
    for (uint32_t expected :
         {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu})
        EXPECT_EQ(generator.next(), expected);
}

TEST(SharedRandom, ASeedFixesTheDrawsAndAnInstalledSourceStepsAside) {
    seedRandom(7);
    EXPECT_EQ(getRandomSeed(), 7u);
    const std::vector<uint32_t> first = draws(4);
    seedRandom(7);
    EXPECT_EQ(draws(4), first);
    seedRandom(8);
    EXPECT_NE(draws(4), first);

    // A source installed in the middle takes every draw; removing it resumes the generator
    // where it stopped.
    seedRandom(7);
    const std::vector<uint32_t> head = draws(2);
    setRandomSource([] { return 5u; });
    EXPECT_EQ(draws(3), (std::vector<uint32_t>{5, 5, 5}));
    setRandomSource({});
    std::vector<uint32_t> resumed = head;
    for (uint32_t value : draws(2)) resumed.push_back(value);
    EXPECT_EQ(resumed, first);
}
