#pragma once
// The "{x,y}", "{w,h}" and "{{x,y},{w,h}}" strings of plist sprite sheets. Blanks are
// allowed around every number and brace; anything else that is not exactly that shape
// fails, and the output is then zero rather than half-parsed.

#include <string_view>

#include "engine/base/Math.h"

namespace engine {

/// "{x,y}" → true and `out`; false and `out` = (0, 0) when malformed.
[[nodiscard]] bool parseVec2String(std::string_view text, Vec2& out);
/// "{w,h}" → true and `out`; false and `out` = 0 x 0 when malformed.
[[nodiscard]] bool parseSizeString(std::string_view text, Size& out);
/// "{{x,y},{w,h}}" → true and `out`; false and `out` = empty rect when malformed.
[[nodiscard]] bool parseRectString(std::string_view text, Rect& out);

}  // namespace engine
