/*
 * Keeps one shared generator behind the free functions, with an optional source that overrides it.
 * A draw asks the source first, then the generator, which is seeded from the clock if nobody has
 * seeded it yet.
 */
#include "engine/base/Random.h"

#include <chrono>
#include <utility>

namespace engine {
namespace {

struct Shared {
    Pcg32 generator;
    uint64_t seed = 0;
    bool seeded = false;
    RandomSource source;
};

Shared& shared() {
    static Shared state;
    return state;
}

}  // namespace

void Pcg32::reseed(uint64_t seed, uint64_t stream) {
    // The reference initialisation: one step from zero, add the seed, one more step.
    _state = 0;
    // The shift makes room for the low 1 bit that keeps the increment odd, and drops the stream's
    // top bit.
    _increment = (stream << 1u) | 1u;
    next();
    _state += seed;
    next();
}

uint32_t Pcg32::next() {
    const uint64_t old = _state;
    _state = old * kMultiplier + _increment;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<uint32_t>(old >> 59u);
    // The mask matters when rotation is 0: a shift by 32 would be undefined, while 32 & 31 is 0
    // and leaves the value unchanged.
    return (xorshifted >> rotation) | (xorshifted << ((32u - rotation) & 31u));
}

void seedRandom(uint64_t seed) {
    Shared& state = shared();
    state.generator.reseed(seed);
    state.seed = seed;
    state.seeded = true;
    state.source = {};
}

uint64_t getRandomSeed() {
    return shared().seed;
}

uint32_t randomU32() {
    Shared& state = shared();
    // Draws from a source leave the generator's state alone, so removing the source resumes the
    // same sequence.
    if (state.source) return state.source();
    if (!state.seeded) seedRandom(clockSeed());
    return state.generator.next();
}

void setRandomSource(RandomSource source) {
    shared().source = std::move(source);
}

uint64_t clockSeed() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace engine
