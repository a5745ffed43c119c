#pragma once
// The game's one source of random numbers. Every random draw (a gacha prize, a shake's
// offsets, anything later) asks it, so a run is fixed by its seed: the desktop shell seeds
// it from --seed, from a recording being replayed, or from the clock; tests install draws
// of their own. Unseeded, it seeds itself from the clock at its first draw.
//
// The generator is PCG32 (a 64-bit linear congruential state, output permuted by
// xorshift-high and a random rotation). The sequence of a seed never changes: recordings
// of runs depend on it. Main thread only, like the rest of the game.

#include <cstdint>
#include <functional>

namespace engine {

/// PCG32: 32 uniform bits per draw. `stream` picks one of 2^63 distinct sequences.
class Pcg32 {
public:
    static constexpr uint64_t kDefaultStream = 1442695040888963407ULL >> 1;

    explicit Pcg32(uint64_t seed = 0, uint64_t stream = kDefaultStream) { reseed(seed, stream); }
    void reseed(uint64_t seed, uint64_t stream = kDefaultStream);
    uint32_t next();

private:
    static constexpr uint64_t kMultiplier = 6364136223846793005ULL;
    uint64_t _state = 0;
    uint64_t _increment = 1;  // always odd: a full period
};

/// Seeds the shared generator (and drops an installed source).
void seedRandom(uint64_t seed);
/// The seed in use: the last one given, or the clock's once the generator seeded itself;
/// 0 before either.
uint64_t getRandomSeed();
/// Uniform 32-bit draw from the installed source, else the shared generator.
uint32_t randomU32();

/// Replaces every draw with `source` (tests fix the draws); an empty source restores the
/// generator where it was.
using RandomSource = std::function<uint32_t()>;
void setRandomSource(RandomSource source);

/// A seed taken from the wall clock (nanoseconds since the epoch).
uint64_t clockSeed();

}  // namespace engine
