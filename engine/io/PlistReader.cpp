/*
 * Turns an XML plist into a tree of Value objects, using pugixml for the markup. readPlistFile
 * fetches the text and passes it to parsePlist, which relies on parsePlistValue and then insists
 * on a dict at the top. parsePlistValue checks the size and the root element, then lets Reader
 * walk the tree, with read calling readDict or readArray and these calling read for their
 * children. A problem inside the tree stops the walk, travels up as false and is logged once, with
 * its location, by parsePlistValue.
 */
#include "engine/io/PlistReader.h"

#include <climits>
#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/NumberParse.h"
#include "engine/io/XmlLocation.h"
#include "engine/io/XmlText.h"

namespace engine {
namespace {

constexpr const char* kTag = "plist";

struct Reader {
    std::string_view xml;
    std::string error;  // first problem, with its location; empty while all is well

    // Returns false so that callers can write "return fail(...)". The first message is kept, and
    // it is the most precise one, since the outer levels just pass false on.
    bool fail(const pugi::xml_node& node, const std::string& message) {
        if (error.empty()) error = xmlLocation(xml, node) + message;
        return false;
    }

    // depth counts the containers around node. Scalars need no depth check because they do not
    // recurse. out is assigned after an element has been read successfully, so a failure leaves it
    // untouched.
    bool read(const pugi::xml_node& node, int depth, Value& out) {
        const std::string_view kind = node.name();
        if (kind == "dict") return readDict(node, depth, out);
        if (kind == "array") return readArray(node, depth, out);
        if (kind == "string" || kind == "date") {
            out = Value(xmlText(node));
            return true;
        }
        // The payload stays in its encoded text form; blanks are removed because such data is
        // usually wrapped and indented over several lines. Decoding is left to the user of the
        // value.
        if (kind == "data") {
            std::string packed;
            for (const char c : xmlText(node)) {
                if (!parse::isBlank(c)) packed += c;
            }
            out = Value(std::move(packed));
            return true;
        }
        if (kind == "integer") {
            const std::string text = xmlText(node);
            long long number = 0;
            if (!parse::integer(text, number))
                return fail(node, "'" + text + "' is not an integer");
            // Numbers that fit an int stay ints; 3000000000 does not and becomes a double. A
            // double holds whole numbers exactly up to 2^53, so larger ones may be rounded.
            out = (number >= INT_MIN && number <= INT_MAX) ? Value(static_cast<int>(number))
                                                           : Value(static_cast<double>(number));
            return true;
        }
        if (kind == "real") {
            const std::string text = xmlText(node);
            double number = 0;
            if (!parse::real(text, number))
                return fail(node, "'" + text + "' is not a finite number");
            out = Value(number);
            return true;
        }
        if (kind == "true" || kind == "false") {
            out = Value(kind == "true");
            return true;
        }
        return fail(node, "unknown element");
    }

    bool readDict(const pugi::xml_node& node, int depth, Value& out) {
        // The top element has depth 0, so exactly kPlistMaxDepth containers may be nested. Testing
        // before any child is read bounds the recursion, and with it the stack a deeply nested
        // file can use.
        if (depth >= kPlistMaxDepth)
            return fail(node, "nested deeper than " + std::to_string(kPlistMaxDepth));
        ValueMap map;
        // Keys and values are siblings, so each round consumes two elements. Nodes that are not
        // elements are passed over, among them the blank text between tags, which the parse flags
        // keep.
        for (auto child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            if (std::string_view(child.name()) != "key") return fail(child, "expected <key>");
            std::string key = xmlText(child);
            auto value = child.next_sibling();
            while (value && value.type() != pugi::node_element) value = value.next_sibling();
            // Catches a key at the end of the dict. When a key is followed directly by another
            // key, the second is taken as its value and read refuses it as an unknown element.
            if (!value) return fail(child, "key '" + key + "' has no value");
            Value parsed;
            if (!read(value, depth + 1, parsed)) return false;
            map[std::move(key)] = std::move(parsed);  // a repeated key: the last one wins
            // Moves on to the value, so that the loop's step continues behind it instead of
            // reading it as the next key.
            child = value;
        }
        out = Value(std::move(map));
        return true;
    }

    bool readArray(const pugi::xml_node& node, int depth, Value& out) {
        if (depth >= kPlistMaxDepth)
            return fail(node, "nested deeper than " + std::to_string(kPlistMaxDepth));
        ValueVector items;
        for (const auto child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            Value parsed;
            if (!read(child, depth + 1, parsed)) return false;
            items.push_back(std::move(parsed));
        }
        out = Value(std::move(items));
        return true;
    }
};

}  // namespace

std::optional<Value> parsePlistValue(std::string_view xml, std::string_view nameForLog) {
    const int nameLength = static_cast<int>(nameForLog.size());
    // Checked here as well as in readPlistFile, because callers may pass in text that did not come
    // from a file.
    if (xml.size() > kPlistMaxBytes) {
        QV_LOGE(kTag, "%.*s: too large: %zu bytes, more than %zu", nameLength, nameForLog.data(),
                xml.size(), kPlistMaxBytes);
        return std::nullopt;
    }
    pugi::xml_document document;
    // Blank-only text is kept so that <string> </string> keeps its blank.
    const auto parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed) {
        QV_LOGE(kTag, "%.*s: %s%s", nameLength, nameForLog.data(),
                xmlOffsetLocation(xml, parsed.offset).c_str(), parsed.description());
        return std::nullopt;
    }
    const auto root = document.document_element();
    if (std::string_view(root.name()) != "plist") {
        QV_LOGE(kTag, "%.*s: the root element is <%s>, not <plist>", nameLength, nameForLog.data(),
                root.name());
        return std::nullopt;
    }
    // The first element is the value, after any blank text before it; further elements beside it
    // are ignored.
    auto top = root.first_child();
    while (top && top.type() != pugi::node_element) top = top.next_sibling();
    if (!top) {
        QV_LOGE(kTag, "%.*s: <plist> is empty", nameLength, nameForLog.data());
        return std::nullopt;
    }
    // Reader holds a view of the text, from which it works out locations for its messages, so xml
    // must stay alive during the walk.
    Reader reader{xml, {}};
    Value value;
    if (!reader.read(top, 0, value)) {
        QV_LOGE(kTag, "%.*s: %s", nameLength, nameForLog.data(), reader.error.c_str());
        return std::nullopt;
    }
    return value;
}

std::optional<ValueMap> parsePlist(std::string_view xml, std::string_view nameForLog) {
    auto value = parsePlistValue(xml, nameForLog);
    if (!value) return std::nullopt;
    if (value->getType() != Value::Type::Map) {
        QV_LOGE(kTag, "%.*s: the top value is not a <dict>", static_cast<int>(nameForLog.size()),
                nameForLog.data());
        return std::nullopt;
    }
    return std::move(value->asValueMap());
}

std::optional<ValueMap> readPlistFile(const std::string& fileName) {
    // The limit goes along with the request, so an oversized file is refused before it is read.
    // FileUtils has then logged the failure, and nothing more is logged here.
    const auto text = FileUtils::getInstance()->getStringFromFile(fileName, kPlistMaxBytes);
    if (!text) return std::nullopt;
    return parsePlist(*text, fileName);
}

}  // namespace engine
