// Typed <properties> of maps, tilesets, tiles, layers and objects.

#include <climits>

#include "engine/io/NumberParse.h"
#include "engine/io/TmxReadContext.h"
#include "engine/io/XmlText.h"

namespace engine::tmx {
namespace {

// The "#" counts in the length, so "#FF8800" has 7 characters and "#80FF8800" has 9, while a bare
// "FF8800" fails. Callers trim the text first, as a surrounding space would fail the test.
bool isHexColor(std::string_view text) {
    if (text.empty()) return true;  // an unset colour property
    if (text.front() != '#' || (text.size() != 7 && text.size() != 9)) return false;
    for (const char c : text.substr(1)) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

// The value of a <property> or a list <item> by its "type" attribute.
bool readTyped(const SourceFile& file, Errors& errors, const pugi::xml_node& node, int depth,
               Value& out) {
    // A missing "type" attribute reads as "", which takes the string branch below.
    const std::string_view type = node.attribute("type").value();
    const auto valueAttribute = node.attribute("value");
    // A string with line breaks is written as the element's text instead of an attribute.
    const std::string text = valueAttribute ? std::string(valueAttribute.value()) : xmlText(node);

    if (type.empty() || type == "string" || type == "file") {
        out = Value(text);
        return true;
    }
    if (type == "int" || type == "object") {
        int number = 0;
        if (!parse::integer(text, number))
            return errors.fail(file, node, "value \"" + text + "\" is not an integer");
        out = Value(number);
        return true;
    }
    if (type == "float") {
        double number = 0;
        if (!parse::real(text, number))
            return errors.fail(file, node, "value \"" + text + "\" is not a finite number");
        out = Value(number);
        return true;
    }
    if (type == "bool") {
        const std::string_view trimmed = parse::trim(text);
        // The comparison is case-sensitive: " true " passes after trimming, "True" is refused.
        if (trimmed != "true" && trimmed != "false" && trimmed != "1" && trimmed != "0")
            return errors.fail(file, node, "value \"" + text + "\" is not true or false");
        out = Value(trimmed == "true" || trimmed == "1");
        return true;
    }
    if (type == "color") {
        if (!isHexColor(parse::trim(text)))
            return errors.fail(file, node, "value \"" + text + "\" is not a #AARRGGBB colour");
        out = Value(std::string(parse::trim(text)));
        return true;
    }
    if (type == "class") {
        ValueMap members;
        // The members sit in a <properties> child of this element, so the two functions call each
        // other. The depth check is at the top of readProperties, and after a failure `out` keeps
        // its old value.
        if (!readProperties(file, errors, node, members, depth + 1)) return false;
        out = Value(std::move(members));
        return true;
    }
    if (type == "list") {
        // Lists recurse through readTyped without passing readProperties, so they need their own
        // check or lists inside lists could nest without bound. With a limit of 64, a list at
        // depth 62 is read with its items at 63; one at depth 63 is refused.
        if (depth + 1 >= kMaxDepth) return errors.fail(file, node, "properties nested too deeply");
        ValueVector items;
        for (const auto item : node.children("item")) {
            Value parsed;
            // Each item has its own "type", so one list may mix kinds and may hold classes and
            // further lists.
            if (!readTyped(file, errors, item, depth + 1, parsed)) return false;
            items.push_back(std::move(parsed));
        }
        out = Value(std::move(items));
        return true;
    }
    // A kind from a newer editor: keep its text rather than refuse the map.
    out = Value(text);
    return true;
}

}  // namespace

bool readProperties(const SourceFile& file, Errors& errors, const pugi::xml_node& owner,
                    ValueMap& out, int depth) {
    // The owner's own properties are normally read at depth 0 and the members of a class among
    // them at depth 1. Depth 63 is the last one accepted, which bounds the recursion.
    if (depth >= kMaxDepth) return errors.fail(file, owner, "properties nested too deeply");
    for (const auto properties : owner.children("properties")) {
        for (const auto property : properties.children("property")) {
            const auto name = property.attribute("name");
            if (!name) return errors.fail(file, property, "property without a name");
            Value value;
            if (!readTyped(file, errors, property, depth, value)) return false;
            // Entries already in `out` stay unless a property has the same name. When a later
            // property fails, those stored before it remain, so a caller must not use `out` after
            // false.
            out[name.value()] = std::move(value);  // a repeated name: the last one wins
        }
    }
    return true;
}

}  // namespace engine::tmx
