/*
 * Checks how a value reads as each other kind and that copying a nested container shares nothing
 * with the original.
 */
#include <gtest/gtest.h>

#include "engine/base/Value.h"

using namespace engine;

TEST(Value, ConvertsBetweenKinds) {
    struct Case {
        Value value;
        int asInt;
        double asDouble;
        bool asBool;
        std::string asString;
    };
    // Reading as int truncates 2.5 to 2 and clamps 1e300 to 2147483647. Text reads as true only
    // for "true" here: "12.75" gives 12 and 12.75 as numbers yet false as a bool.
    const Case cases[] = {
        {Value(), 0, 0.0, false, ""},
        {Value(true), 1, 1.0, true, "true"},
        {Value(42), 42, 42.0, true, "42"},
        {Value(2.5), 2, 2.5, true, "2.5"},
        {Value("12.75"), 12, 12.75, false, "12.75"},
        {Value("true"), 0, 0.0, true, "true"},
        {Value("nonsense"), 0, 0.0, false, "nonsense"},
        {Value(1e300), 2147483647, 1e300, true, "1.0000000000000001e+300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.asInt(), c.asInt) << c.asString;
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble) << c.asString;
        EXPECT_EQ(c.value.asBool(), c.asBool) << c.asString;
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Value, NestedContainersCopyDeeply) {
    ValueMap inner{{"x", Value(1)}};
    Value a(ValueVector{Value(inner)});
    Value b = a;
    b.asValueVector()[0].asValueMap()["x"] = Value(2);
    EXPECT_EQ(a.asValueVector()[0].asValueMap().at("x").asInt(), 1);
    EXPECT_EQ(b.asValueVector()[0].asValueMap().at("x").asInt(), 2);
    EXPECT_FALSE(a == b);
    // Asking a number for its map yields an empty one instead of failing.
    EXPECT_TRUE(Value(5).asValueMap().empty());
    EXPECT_EQ(findValue(inner, "missing"), nullptr);
}
