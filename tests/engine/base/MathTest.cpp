#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/base/Math.h"

using namespace engine;

TEST(Vec2, NormalizingZeroStaysZeroInsteadOfNaN) {
    const Vec2 n = Vec2{}.getNormalized();
    EXPECT_TRUE(n.isFinite());
    EXPECT_EQ(n, Vec2{});
    EXPECT_FLOAT_EQ(Vec2(3, 4).getNormalized().length(), 1.0f);
}

TEST(Rect, ContainsAndIntersectsCountEdges) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsPoint({10, 10}));
    EXPECT_FALSE(r.containsPoint({10.01f, 5}));
    EXPECT_TRUE(r.intersectsRect(Rect(10, 10, 5, 5)));
    EXPECT_FALSE(r.intersectsRect(Rect(10.5f, 0, 5, 5)));
}

TEST(AffineTransform, ComposesInOrderAndInverts) {
    const auto t = AffineTransform::scaling(2, 3)
                       .then(AffineTransform::rotation(degreesToRadians(90)))
                       .then(AffineTransform::translation(10, 20));
    const Vec2 p = t.apply(Vec2{1, 1});
    EXPECT_NEAR(p.x, 10 - 3, 1e-5);
    EXPECT_NEAR(p.y, 20 + 2, 1e-5);
    const Vec2 back = t.inverted().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 1, 1e-5);
}

TEST(AffineTransform, SingularInverseIsIdentityNotInfinity) {
    EXPECT_EQ(AffineTransform::scaling(0, 1).inverted(), AffineTransform::identity());
}

TEST(AffineTransform, RectBoxOfRotationGrows) {
    const Rect box = AffineTransform::rotation(degreesToRadians(45)).apply(Rect(-1, -1, 2, 2));
    EXPECT_NEAR(box.size.width, 2 * std::sqrt(2.0f), 1e-5);
}

TEST(MinMax, GiveTheLibraryResultsBitForBit) {
    // Boxes and line tests moved from std::fmin/fmax to the inline versions: any difference,
    // a NaN let through or a zero of the other sign, would change what the game computes.
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, 1e-40f, -1e-40f, 3e38f, inf, -inf, nan};
    const auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (float a : values) {
        for (float b : values) {
            SCOPED_TRACE(::testing::Message() << a << ", " << b);
            const float min = minOf(a, b), max = maxOf(a, b);
            ASSERT_EQ(std::isnan(min), std::isnan(std::fmin(a, b)));
            ASSERT_EQ(std::isnan(max), std::isnan(std::fmax(a, b)));
            if (!std::isnan(min)) {
                EXPECT_EQ(bits(min), bits(std::fmin(a, b)));
            }
            if (!std::isnan(max)) {
                EXPECT_EQ(bits(max), bits(std::fmax(a, b)));
            }
        }
    }
}

TEST(RoundHalfAway, GivesTheLibraryResultForEveryFloatTried) {
    // The streak's colours moved from std::lround to the inline version: one value rounded
    // the other way would change a drawn byte. Every float near each integer and each half
    // (where rounding turns), both signs, then the edges of the fast range and the specials.
    const auto expectSame = [](float v) {
        ASSERT_EQ(roundHalfAway(v), std::lround(v)) << std::hexfloat << v;
    };
    for (int n = -600; n <= 600; ++n) {
        for (const float centre : {static_cast<float>(n), n + 0.5f}) {
            float below = centre, above = centre;
            for (int step = 0; step < 40; ++step) {
                expectSame(below);
                expectSame(above);
                below = std::nextafter(below, -std::numeric_limits<float>::infinity());
                above = std::nextafter(above, std::numeric_limits<float>::infinity());
            }
        }
    }
    const float inf = std::numeric_limits<float>::infinity();
    const float edge = 2147483648.0f;
    const float specials[] = {0.0f,
                              -0.0f,
                              1e-45f,
                              -1e-45f,
                              1e-30f,
                              0.49999997f,
                              -0.49999997f,
                              8388607.5f,
                              -8388607.5f,
                              16777217.0f,
                              edge,
                              -edge,
                              std::nextafter(edge, 0.0f),
                              std::nextafter(-edge, 0.0f),
                              1e12f,
                              -1e12f};
    for (float v : specials) expectSame(v);
    // Out of long's range or NaN the library result is unspecified; only ask for the same.
    for (float v : {inf, -inf, std::nanf(""), 3e38f, -3e38f}) {
        EXPECT_EQ(roundHalfAway(v), std::lround(v)) << v;
    }
}
