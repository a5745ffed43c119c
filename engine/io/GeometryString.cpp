/*
 * Reads geometry strings by moving a cursor over the text and dropping each piece it has consumed
 * from the front. A rect is two pairs inside an outer pair of braces, and a size is parsed as a
 * point, so the three parsers share one set of rules. Text left over after the closing brace fails
 * the parse.
 */
#include "engine/io/GeometryString.h"

#include "engine/io/NumberParse.h"

namespace engine {
namespace {

// A cursor over the text that consumes expected characters and numbers.
struct Cursor {
    std::string_view text;

    void skipBlanks() {
        while (!text.empty() && parse::isBlank(text.front())) text.remove_prefix(1);
    }
    bool expect(char c) {
        skipBlanks();
        if (text.empty() || text.front() != c) return false;
        text.remove_prefix(1);
        return true;
    }
    bool number(float& out) {
        skipBlanks();
        // The slice runs to the next comma or brace: "{12 ,5}" gives "12 ", whose trailing blank
        // realFloat trims, while "{,5}" gives an empty slice, which realFloat refuses.
        size_t length = 0;
        while (length < text.size() && text[length] != ',' && text[length] != '}' &&
               text[length] != '{')
            ++length;
        if (!parse::realFloat(text.substr(0, length), out)) return false;
        text.remove_prefix(length);
        return true;
    }
    bool pair(float& a, float& b) {
        return expect('{') && number(a) && expect(',') && number(b) && expect('}');
    }
    bool atEnd() {
        skipBlanks();
        return text.empty();
    }
};

}  // namespace

bool parseVec2String(std::string_view text, Vec2& out) {
    Cursor cursor{text};
    float x = 0, y = 0;
    const bool ok = cursor.pair(x, y) && cursor.atEnd();
    out = ok ? Vec2(x, y) : Vec2();
    return ok;
}

bool parseSizeString(std::string_view text, Size& out) {
    Vec2 pair;
    const bool ok = parseVec2String(text, pair);
    // No check of ok is needed: a failed parse has already set pair to zero.
    out = Size(pair.x, pair.y);
    return ok;
}

bool parseRectString(std::string_view text, Rect& out) {
    Cursor cursor{text};
    float x = 0, y = 0, w = 0, h = 0;
    const bool ok = cursor.expect('{') && cursor.pair(x, y) && cursor.expect(',') &&
                    cursor.pair(w, h) && cursor.expect('}') && cursor.atEnd();
    out = ok ? Rect(x, y, w, h) : Rect();
    return ok;
}

}  // namespace engine
