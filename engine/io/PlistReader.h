#pragma once
// Reader of XML property lists (what sprite-sheet packers write). Element kinds map to
// Value kinds: dict → ValueMap, array → ValueVector, string/date/data → string (data keeps
// its base64 text without blanks), integer → int (or double beyond 32 bits), real → double,
// true/false → bool. Untrusted input: anything malformed is refused whole.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Value.h"

namespace engine {

/// Deepest accepted nesting of dicts and arrays.
inline constexpr int kPlistMaxDepth = 128;
/// Largest accepted text (bytes): far above what a packer writes for a sheet (the game's
/// largest: 17 KB), and low enough that no plist within it takes more than about 150 MB
/// while it is read.
inline constexpr size_t kPlistMaxBytes = 4u << 20;

/// The value under the <plist> root; nullopt and one log line naming `nameForLog` when
/// the text is not a well-formed plist or is larger than kPlistMaxBytes.
std::optional<Value> parsePlistValue(std::string_view xml, std::string_view nameForLog);

/// As parsePlistValue, for a plist whose top value is a dict (sprite sheets).
std::optional<ValueMap> parsePlist(std::string_view xml, std::string_view nameForLog);

/// Reads `fileName` through FileUtils and parses it as a dict plist; a file larger than
/// kPlistMaxBytes is refused before it is read.
std::optional<ValueMap> readPlistFile(const std::string& fileName);

}  // namespace engine
