/*
 * Turns a map of typed values into XML text and back. The index of the variant alternative ties
 * the two directions together: writing uses it to pick the element name, and reading finds it from
 * the name to pick the parser. Reading walks the root's children once, stores known entries, notes
 * what it skips in UnknownParts, and empties the result at the first damaged entry, so a caller
 * gets all known entries or none.
 */
#include "engine/io/SettingsFormat.h"

#include <charconv>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>

#include "engine/io/NumberParse.h"
#include "engine/io/XmlLocation.h"
#include "engine/io/XmlText.h"

namespace engine {
namespace {

constexpr const char* kRoot = "settings";
// Compared as text, so "1.0" counts as another version.
constexpr const char* kVersion = "1";
// Element names by the index of the kind in SettingValue.
constexpr const char* kKindNames[] = {"bool", "int", "float", "double", "string"};

// Without a format or precision, to_chars gives the fewest digits that read back to the same value
// of type T: the float 0.1 becomes "0.1", not the longer digits of its double. It ignores the
// locale and adds no terminating null, hence the string built from two pointers.
template <typename T>
std::string shortest(T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool hasElementChild(const pugi::xml_node& node) {
    for (const auto child : node.children()) {
        if (child.type() == pugi::node_element) return true;
    }
    return false;
}

// The value of an entry element of kind `kind`; false when malformed.
bool parseValue(size_t kind, const std::string& text, SettingValue& out) {
    // The case numbers are positions in SettingValue and kKindNames; a new kind has to take the
    // same position in both, here and in writeSettings.
    switch (kind) {
        case 0:
            // Only these exact spellings pass: "True", "1" or "true" with a blank beside it make
            // the entry malformed.
            if (text != "true" && text != "false") return false;
            out = text == "true";
            return true;
        case 1: {
            int value = 0;
            if (!parse::integer(text, value)) return false;
            out = value;
            return true;
        }
        // Read straight into a float, not through a double, so that the value is rounded only once
        // and the text from `shortest` gives back the same float.
        case 2: {
            const std::string_view trimmed = parse::trim(text);
            float value = 0;
            const auto [end, error] =
                std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
            // from_chars stops at the first character it cannot use, so "0.5x" gives 0.5 with the
            // end short of the text and is refused. It also accepts "inf" and "nan", which the
            // finite test turns away.
            if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size() ||
                !std::isfinite(value))
                return false;
            out = value;
            return true;
        }
        case 3: {
            double value = 0;
            if (!parse::real(text, value)) return false;
            out = value;
            return true;
        }
        // Not trimmed, unlike the float: blanks at either end belong to the value.
        case 4:
            out = text;
            return true;
    }
    return false;
}

// The parts of a file that the reader skips: the first one located, and how many.
class UnknownParts {
public:
    explicit UnknownParts(std::string_view text) : _text(text) {}

    void add(const pugi::xml_node& node, const std::string& what) {
        if (_count++ == 0) _first = xmlLocation(_text, node) + what;
    }
    // Each attribute other than `known` counts as a part of its own, so an element with two
    // strange ones adds two.
    void addAttributesOtherThan(const pugi::xml_node& node, std::string_view known) {
        for (const auto attribute : node.attributes()) {
            if (attribute.name() != known)
                add(node, std::string("unknown attribute ") + attribute.name());
        }
    }
    // With three parts this gives the first one and ", and 2 more"; with none, `_first` is still
    // empty and so is the result.
    std::string describe() const {
        if (_count <= 1) return _first;
        return _first + ", and " + std::to_string(_count - 1) + " more";
    }

private:
    // A view, not a copy: the parsed text must outlive this object.
    std::string_view _text;
    std::string _first;
    size_t _count = 0;
};

}  // namespace

// The entries come out in the order of the map, by key, so equal entries give equal text.
std::string writeSettings(const SettingEntries& entries) {
    pugi::xml_document document;
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    auto root = document.append_child(kRoot);
    root.append_attribute("version") = kVersion;
    for (const auto& [key, value] : entries) {
        auto entry = root.append_child(kKindNames[value.index()]);
        entry.append_attribute("key") = key.c_str();
        std::string text;
        switch (value.index()) {
            case 0:
                text = std::get<bool>(value) ? "true" : "false";
                break;
            case 1:
                text = std::to_string(std::get<int>(value));
                break;
            case 2:
                text = shortest(std::get<float>(value));
                break;
            case 3:
                text = shortest(std::get<double>(value));
                break;
            case 4:
                text = std::get<std::string>(value);
                break;
        }
        // Only an empty string value leaves `text` empty here; its element then gets no text node.
        if (!text.empty()) entry.append_child(pugi::node_pcdata).set_value(text.c_str());
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

bool readSettings(std::string_view text, SettingEntries& out, std::string& reason,
                  std::string* skipped) {
    // Cleared before parsing, so that even text which is not XML leaves no old entries behind.
    out.clear();
    if (skipped) skipped->clear();
    pugi::xml_document document;
    // Blanks and line breaks inside strings are the value: keep them exactly.
    const unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol;
    const auto parsed =
        document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!parsed) {
        reason = xmlOffsetLocation(text, parsed.offset) + parsed.description();
        return false;
    }
    const auto root = document.document_element();
    if (std::string_view(root.name()) != kRoot) {
        reason = "the root element is not <settings>";
        return false;
    }
    UnknownParts unknown(text);
    // A missing attribute reads as "" and is noted as another version too; neither stops the
    // reading.
    if (std::string_view(root.attribute("version").value()) != kVersion)
        unknown.add(root, std::string("version \"") + root.attribute("version").value() + "\"");
    unknown.addAttributesOtherThan(root, "version");
    for (const auto entry : root.children()) {
        // parse_ws_pcdata also keeps the line breaks and indentation between entries as text
        // nodes, so blank ones are passed over. Any other text goes on to the refusal below.
        if (entry.type() == pugi::node_pcdata && parse::trim(entry.value()).empty()) continue;
        if (entry.type() == pugi::node_comment) continue;
        if (entry.type() != pugi::node_element) {
            reason = xmlLocation(text, entry) + "unexpected content";
            out.clear();
            return false;
        }
        const std::string_view name = entry.name();
        size_t kind = 0;
        while (kind < std::size(kKindNames) && name != kKindNames[kind]) ++kind;
        // Decided before the key and the content are looked at, so an element of an unknown kind
        // cannot make the file unreadable, however it is built.
        if (kind == std::size(kKindNames)) {
            unknown.add(entry, "unknown kind");
            continue;
        }
        const auto key = entry.attribute("key");
        SettingValue value;
        // The key attribute must be there, though it may be empty. Nested elements are tested
        // before the text is read as a value.
        if (!key || hasElementChild(entry) || !parseValue(kind, xmlText(entry), value)) {
            reason = xmlLocation(text, entry) + "not a readable entry";
            out.clear();
            return false;
        }
        unknown.addAttributesOtherThan(entry, "key");
        // When a key occurs twice the later entry wins, even if its kind differs.
        out[key.value()] = std::move(value);
    }
    // Filled only on success; after a failure it stays empty, as cleared at the start.
    if (skipped) *skipped = unknown.describe();
    return true;
}

}  // namespace engine
