/*
 * Holds what the TMX reading steps share: the first error of a read, the running totals against
 * the limits, XML parsing and strict attribute readers. Each step returns false through
 * Errors::fail, so a caller can pass the failure straight up while the earliest message is kept. A
 * SourceFile is parsed first, and its text must then stay unchanged, because error locations are
 * worked out from it. Budget amounts add up over all files that are read with the same Budget
 * object.
 */
#include "engine/io/TmxReadContext.h"

#include <climits>
#include <cmath>

#include "engine/io/NumberParse.h"
#include "engine/io/Path.h"
#include "engine/io/XmlLocation.h"

namespace engine::tmx {

// Only the first failure works out a location; later ones, often just consequences of it, leave
// the message alone. The constant false lets callers write "return errors.fail(...)".
bool Errors::fail(const SourceFile& file, const pugi::xml_node& node, const std::string& message) {
    if (_first.empty()) _first = file.name + ": " + xmlLocation(file.text, node) + message;
    return false;
}

// An empty `_first` means no problem is recorded, so `message` must not be empty or failed() would
// still report false.
bool Errors::fail(const std::string& message) {
    if (_first.empty()) _first = message;
    return false;
}

namespace {

struct Limit {
    std::uint64_t most;
    const char* before;  // the message is before + most + after
    const char* after;
};
// In the order of Budget::Kind.
constexpr Limit kLimits[] = {
    {TmxLimits::kInputBytes, "too large: the map and the files it uses pass ", " bytes"},
    {TmxLimits::kCells, "too large: the tile layers together pass ", " cells"},
    {TmxLimits::kObjects, "too many objects: more than ", ""},
    {TmxLimits::kShapePoints, "too many polygon and polyline points: more than ", ""},
    {TmxLimits::kTiles, "too many tileset tile entries: more than ", ""},
};

}  // namespace

std::uint64_t Budget::left(Kind kind) const {
    const auto index = static_cast<size_t>(kind);
    // This cannot wrap below zero, since take() never lets the used amount pass the limit.
    return kLimits[index].most - _used[index];
}

bool Budget::take(Errors& errors, const SourceFile& file, const pugi::xml_node& node, Kind kind,
                  std::uint64_t amount) {
    const auto index = static_cast<size_t>(kind);
    const Limit& limit = kLimits[index];
    // Comparing with what is left avoids the sum of used and amount, which could wrap for a huge
    // amount. With 4194300 of the 4194304 cells used, 4 more fit and 5 are refused. A refused
    // amount is not counted.
    if (amount <= limit.most - _used[index]) {
        _used[index] += amount;
        return true;
    }
    const std::string message = limit.before + std::to_string(limit.most) + limit.after;
    return node ? errors.fail(file, node, message) : errors.fail(file.name + ": " + message);
}

// load_buffer parses its own copy, so `file.text` stays as read and offsets into it remain valid
// for messages.
bool parseXml(SourceFile& file, Errors& errors) {
    // Blank text is kept so that a multi-line string property keeps its exact text.
    const auto parsed = file.document.load_buffer(file.text.data(), file.text.size(),
                                                  pugi::parse_default | pugi::parse_ws_pcdata);
    // A failed parse gives no element to point at, so the location comes from the byte offset
    // where the parser stopped.
    if (!parsed) {
        return errors.fail(file.name + ": " + xmlOffsetLocation(file.text, parsed.offset) +
                           parsed.description());
    }
    return true;
}

namespace {

bool malformed(const SourceFile& file, Errors& errors, const pugi::xml_node& node, const char* name,
               const char* value, const char* expected) {
    return errors.fail(file, node, std::string(name) + "=\"" + value + "\" is not " + expected);
}

}  // namespace

bool readInt(const SourceFile& file, Errors& errors, const pugi::xml_node& node, const char* name,
             int& out) {
    const auto attribute = node.attribute(name);
    if (!attribute) return true;
    // Parsing into a local keeps the caller's default in `out` when the text is malformed.
    int value = 0;
    if (!parse::integer(attribute.value(), value))
        return malformed(file, errors, node, name, attribute.value(), "an integer");
    out = value;
    return true;
}

// Tile ids need the unsigned reader because the flip flags use the top bits: id 1 flipped
// horizontally is 2147483649, too large for an int.
bool readUint32(const SourceFile& file, Errors& errors, const pugi::xml_node& node,
                const char* name, std::uint32_t& out) {
    const auto attribute = node.attribute(name);
    if (!attribute) return true;
    std::uint32_t value = 0;
    if (!parse::integer(attribute.value(), value))
        return malformed(file, errors, node, name, attribute.value(), "a tile id");
    out = value;
    return true;
}

bool readDouble(const SourceFile& file, Errors& errors, const pugi::xml_node& node,
                const char* name, double& out) {
    const auto attribute = node.attribute(name);
    if (!attribute) return true;
    double value = 0;
    // Far beyond any map; keeps later sums and products finite.
    if (!parse::real(attribute.value(), value) || std::fabs(value) > 1e15)
        return malformed(file, errors, node, name, attribute.value(), "a finite number");
    out = value;
    return true;
}

bool readFloat(const SourceFile& file, Errors& errors, const pugi::xml_node& node, const char* name,
               float& out) {
    // Starting from `out` lets an absent attribute write the same float back, as a float survives
    // the trip through double exactly.
    double value = out;
    if (!readDouble(file, errors, node, name, value)) return false;
    out = static_cast<float>(value);
    return true;
}

bool readBool(const SourceFile& file, Errors& errors, const pugi::xml_node& node, const char* name,
              bool& out) {
    const auto attribute = node.attribute(name);
    if (!attribute) return true;
    // Surrounding blanks are ignored, but an attribute that is present and blank is an error, not
    // false.
    const std::string_view text = parse::trim(attribute.value());
    if (text == "1" || text == "true") {
        out = true;
    } else if (text == "0" || text == "false") {
        out = false;
    } else {
        return malformed(file, errors, node, name, attribute.value(), "0 or 1");
    }
    return true;
}

// For the base "maps/a/level.tmx", the name "../tiles/t.tsx" is joined to the folder "maps/a" and
// normalised to "maps/tiles/t.tsx".
std::string resolveBeside(const std::string& base, const std::string& name) {
    if (isAbsolutePath(name)) return normalizePath(name);
    return normalizePath(joinPath(directoryOf(base), name));
}

}  // namespace engine::tmx
