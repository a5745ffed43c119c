/*
 * Tests the two stages that turn a plist file into sprite frames: XML text is parsed into a tree
 * of Values, and a sheet reader then interprets that tree as frames, texture data and aliases.
 * Small plists are written inline, while the format 2 and 3 sheets come from files found through
 * FileUtils, which is shared and so is reset around those tests. Refusals are checked by result
 * and by log, with one line expected for a refused document and one for a skipped frame. The
 * limits on depth, bytes, frames and aliases are tested by generating input just past them.
 */
#include <gtest/gtest.h>

#include <string>

#include "IoTestSupport.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/io/SpriteSheet.h"

using namespace engine;
using iotest::LogCapture;

namespace {

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

// Sets up the shared FileUtils so that a bare sheet name is found under "sheets", and resets it
// before and after so that no path setting passes between tests.
class SheetFiles : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setResourceRoot("tests/data/io");
        FileUtils::getInstance()->setSearchPaths({"sheets"});
    }
    void TearDown() override { FileUtils::getInstance()->reset(); }

    // Runs both stages under one log capture and requires complete silence, so a sheet that loads
    // with a warning also fails. It uses EXPECT because ASSERT cannot be used in a function that
    // returns a value. After a failed parse it returns a default sheet, so callers assert `loaded`
    // before looking at the frames.
    SpriteSheetInfo read(const char* name) {
        LogCapture log;
        const auto dict = readPlistFile(name);
        EXPECT_TRUE(dict.has_value()) << name << "\n" << log.joined();
        SpriteSheetInfo sheet = dict ? readSpriteSheet(*dict, name) : SpriteSheetInfo();
        EXPECT_TRUE(log.lines.empty()) << log.joined();
        return sheet;
    }
};

struct ExpectedFrame {
    const char* name;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size originalSize;
};

// Compares by position, so the expected list must be in the order the reader produces. The ASSERT
// on the count guards the indexing below, but it leaves only this helper: the calling test
// continues.
void expectFrames(const SpriteSheetInfo& sheet, const std::vector<ExpectedFrame>& expected) {
    ASSERT_EQ(sheet.frames.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const SpriteSheetFrame& frame = sheet.frames[i];
        const ExpectedFrame& e = expected[i];
        EXPECT_EQ(frame.name, e.name);
        EXPECT_EQ(frame.rect.origin, e.rect.origin) << e.name;
        EXPECT_EQ(frame.rect.size.width, e.rect.size.width) << e.name;
        EXPECT_EQ(frame.rect.size.height, e.rect.size.height) << e.name;
        EXPECT_EQ(frame.rotated, e.rotated) << e.name;
        EXPECT_EQ(frame.offset, e.offset) << e.name;
        EXPECT_EQ(frame.originalSize.width, e.originalSize.width) << e.name;
        EXPECT_EQ(frame.originalSize.height, e.originalSize.height) << e.name;
    }
}

}  // namespace

TEST(PlistReader, MapsEveryElementKindToAValue) {
    // The entity and the CDATA section in "text" must join into one string, and the base64 in
    // "blob" is split over two indented lines to show what happens to whitespace inside <data>.
    const auto value = parsePlistValue(plist(R"(<dict>
  <key>text</key><string>a &amp; b <![CDATA[<c>]]></string>
  <key>blank</key><string> </string>
  <key>empty</key><string/>
  <key>int</key><integer>-42</integer>
  <key>big</key><integer>4294967296</integer>
  <key>real</key><real>2.5e1</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>when</key><date>2024-01-02T03:04:05Z</date>
  <key>blob</key><data>
    SGVs
    bG8=
  </data>
  <key>list</key><array><integer>1</integer><array><string>x</string></array><dict/></array>
  <key>dup</key><integer>1</integer>
  <key>dup</key><integer>2</integer>
</dict>)"),
                                       "kinds.plist");
    ASSERT_TRUE(value.has_value());
    const ValueMap& map = value->asValueMap();
    struct Case {
        const char* key;
        Value expected;
    };
    // 4294967296 is 2^32, too large for a 32-bit int, so it is expected as a double, while -42
    // stays an int. Dates remain text. Data is not decoded: its base64 text is kept with the
    // whitespace removed. For a repeated key the last value wins, so "dup" is 2.
    const Case cases[] = {
        {"text", Value("a & b <c>")},
        {"blank", Value(" ")},
        {"empty", Value("")},
        {"int", Value(-42)},
        {"big", Value(4294967296.0)},
        {"real", Value(25.0)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"when", Value("2024-01-02T03:04:05Z")},
        {"blob", Value("SGVsbG8=")},
        {"dup", Value(2)},
    };
    for (const auto& c : cases) {
        const Value* found = findValue(map, c.key);
        ASSERT_NE(found, nullptr) << c.key;
        EXPECT_EQ(*found, c.expected) << c.key;
    }
    // Arrays keep document order and may nest. The empty <dict/> must still be a Map, not a Null,
    // so that a reader can tell an empty dictionary from a missing one.
    const ValueVector& list = findValue(map, "list")->asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], Value(1));
    EXPECT_EQ(list[1].asValueVector().at(0), Value("x"));
    EXPECT_EQ(list[2].getType(), Value::Type::Map);
}

TEST(PlistReader, MalformedInputIsOneLineNamingTheFile) {
    std::string deep = "<string>x</string>";
    // Wraps the string in kPlistMaxDepth + 2 arrays, which passes the limit whether or not the
    // innermost string counts as a level.
    for (int i = 0; i < kPlistMaxDepth + 2; ++i) deep = "<array>" + deep + "</array>";
    struct Case {
        const char* label;
        std::string xml;
        const char* expected;
    };
    // The last column is a fragment that the log line must contain, which shows that the input was
    // refused for the intended reason and not by some earlier check. The final case is
    // well-formed, but parsePlist accepts only a <dict> at the top.
    const Case cases[] = {
        {"not xml", "<plist><dict>", "line"},
        {"empty text", "", ""},
        {"wrong root", "<dict/>", "<dict>"},
        {"empty plist", plist(""), "empty"},
        {"key without value", plist("<dict><key>a</key></dict>"), "has no value"},
        {"value without key", plist("<dict><string>a</string></dict>"), "expected <key>"},
        {"bad integer", plist("<dict><key>a</key><integer>12x</integer></dict>"),
         "line 3: <integer>"},
        {"integer too big",
         plist("<dict><key>a</key><integer>99999999999999999999</integer></dict>"), "integer"},
        {"nan real", plist("<dict><key>a</key><real>nan</real></dict>"), "finite"},
        {"unknown element", plist("<dict><key>a</key><number>1</number></dict>"), "unknown"},
        {"too deep", plist(deep), "nested deeper"},
        {"top is not a dict", plist("<array/>"), "not a <dict>"},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the count separate, so a second line from one case
        // can't be hidden by a silent one.
        LogCapture log;
        EXPECT_FALSE(parsePlist(c.xml, "broken.plist").has_value()) << c.label;
        ASSERT_EQ(log.lines.size(), 1u) << c.label << "\n" << log.joined();
        EXPECT_NE(log.lines[0].find("broken.plist"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.expected), std::string::npos)
            << c.label << ": " << log.lines[0];
    }
}

TEST_F(SheetFiles, ReadsFormat2WithTrimmedAndRotatedFrames) {
    const SpriteSheetInfo sheet = read("format2.plist");
    ASSERT_TRUE(sheet.loaded);
    EXPECT_EQ(sheet.format, 2);
    EXPECT_EQ(sheet.textureFileName, "format2.png");
    EXPECT_EQ(sheet.textureSize.width, 128);
    // The heart's offset is the distance from the image centre to the centre of the trimmed part,
    // with y pointing up. Across: 2 + 20 / 2 = 12, equal to 24 / 2, so 0. Down: 4 + 18 / 2 = 13,
    // one below the centre at 12, so -1.
    expectFrames(
        sheet,
        {
            {"main_ball_1.png", Rect(2, 2, 60, 60), false, Vec2(0, 0), Size(60, 60)},
            {"main_coin.png", Rect(64, 2, 30, 34), false, Vec2(1, 1), Size(40, 40)},
            // No "offset": it follows from sourceColorRect {{2,4},{20,18}} in a 24 x 24 image.
            {"main_heart.png", Rect(96, 2, 20, 18), false, Vec2(0, -1), Size(24, 24)},
            // Rotated: the rect keeps the frame's own size (it covers 20 x 100 texels).
            {"main_line_2_2.png", Rect(2, 64, 100, 20), true, Vec2(-2, 3), Size(112, 40)},
        });
}

TEST_F(SheetFiles, ReadsFormat3WithAliases) {
    const SpriteSheetInfo sheet = read("format3.plist");
    ASSERT_TRUE(sheet.loaded);
    EXPECT_EQ(sheet.format, 3);
    EXPECT_EQ(sheet.textureFileName, "format3.png");
    expectFrames(sheet,
                 {
                     {"title_button.png", Rect(200, 0, 64, 32), true, Vec2(0, 0), Size(64, 32)},
                     {"title_logo.png", Rect(0, 0, 200, 80), false, Vec2(3, -2), Size(210, 90)},
                 });
    EXPECT_TRUE(sheet.frames[0].aliases.empty());
    // Aliases are stored on the frame they belong to and don't become frames themselves: the sheet
    // has two frames although four names refer to them.
    EXPECT_EQ(sheet.frames[1].aliases,
              (std::vector<std::string>{"logo.png", "title_logo_copy.png"}));
}

TEST(SpriteSheet, ReadsFormatsZeroAndOneAndSkipsBrokenFrames) {
    // Format 0 spells out each number under its own key. The negative originalHeight, -16, must
    // come out as 16. Without offset and original size, a frame counts as untrimmed: offset 0 and
    // its own 3 x 5 size. The last two frames can't be used, one for a text x and a missing size,
    // the other for x = -4.
    const auto dict = parsePlist(plist(R"(<dict>
  <key>frames</key><dict>
    <key>old.png</key><dict>
      <key>x</key><integer>4</integer><key>y</key><integer>6</integer>
      <key>width</key><integer>10</integer><key>height</key><real>12</real>
      <key>offsetX</key><real>1.5</real><key>offsetY</key><integer>-1</integer>
      <key>originalWidth</key><integer>14</integer><key>originalHeight</key><integer>-16</integer>
    </dict>
    <key>untrimmed.png</key><dict>
      <key>x</key><integer>0</integer><key>y</key><integer>0</integer>
      <key>width</key><integer>3</integer><key>height</key><integer>5</integer>
    </dict>
    <key>broken.png</key><dict><key>x</key><string>left</string></dict>
    <key>negative.png</key><dict>
      <key>x</key><integer>-4</integer><key>y</key><integer>0</integer>
      <key>width</key><integer>3</integer><key>height</key><integer>5</integer>
    </dict>
  </dict>
</dict>)"),
                                 "old.plist");
    ASSERT_TRUE(dict.has_value());
    // Declared after parsing, so the two lines counted below come from the sheet reader. A bad
    // frame is dropped with one line and the rest of the sheet still loads.
    LogCapture log;
    const SpriteSheetInfo sheet = readSpriteSheet(*dict, "old.plist");
    ASSERT_TRUE(sheet.loaded);
    EXPECT_EQ(sheet.format, 0) << "no metadata: format 0";
    EXPECT_EQ(log.lines.size(), 2u) << "one line per skipped frame\n" << log.joined();
    expectFrames(sheet, {
                            {"old.png", Rect(4, 6, 10, 12), false, Vec2(1.5f, -1), Size(14, 16)},
                            {"untrimmed.png", Rect(0, 0, 3, 5), false, Vec2(0, 0), Size(3, 5)},
                        });

    const auto format1 = parsePlist(plist(R"(<dict>
  <key>frames</key><dict><key>f.png</key><dict>
    <key>frame</key><string>{{1,2},{3,4}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><true/><key>sourceSize</key><string>{3,4}</string>
  </dict></dict>
  <key>metadata</key><dict><key>format</key><integer>1</integer></dict>
</dict>)"),
                                    "f1.plist");
    const SpriteSheetInfo one = readSpriteSheet(*format1, "f1.plist");
    // The frame says rotated, yet false is expected: the flag has no effect in format 1.
    expectFrames(one, {{"f.png", Rect(1, 2, 3, 4), false, Vec2(), Size(3, 4)}});
}

TEST(SpriteSheet, RefusesWhatIsNotASheet) {
    struct Case {
        const char* label;
        std::string body;
    };
    // All four bodies are valid plists, as the ASSERT below confirms, so the refusal has to come
    // from readSpriteSheet. Formats 0 to 3 are read elsewhere in these tests; 4 and -1 lie just
    // outside that range. Unlike a bad frame, these faults reject the whole sheet.
    const Case cases[] = {
        {"no frames", "<dict><key>metadata</key><dict/></dict>"},
        {"frames not a dict", "<dict><key>frames</key><array/></dict>"},
        {"format 4",
         "<dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>4</"
         "integer></dict></dict>"},
        {"format -1",
         "<dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>-1</"
         "integer></dict></dict>"},
    };
    for (const auto& c : cases) {
        const auto dict = parsePlist(plist(c.body), "x.plist");
        ASSERT_TRUE(dict.has_value()) << c.label;
        LogCapture log;
        EXPECT_FALSE(readSpriteSheet(*dict, "x.plist").loaded) << c.label;
        EXPECT_EQ(log.lines.size(), 1u) << c.label << "\n" << log.joined();
    }
}

TEST_F(SheetFiles, MissingSheetIsOneLineAndNoResult) {
    // One line must cover the whole failure: the lookup and the parser may not both report the
    // same missing file.
    LogCapture log;
    EXPECT_FALSE(readPlistFile("no_such_sheet.plist").has_value());
    ASSERT_EQ(log.lines.size(), 1u) << log.joined();
    EXPECT_NE(log.lines[0].find("no_such_sheet.plist"), std::string::npos);
}

TEST(SpriteSheet, ASheetPastItsLimitsIsRefusedWithOneLine) {
    // Builds a format 3 sheet with `count` frames. The names f0, f1 and so on are distinct,
    // because repeated keys would collapse into one entry and lower the count. `extra` is placed
    // inside each frame's dictionary.
    auto frames = [](size_t count, const std::string& extra) {
        std::string body = "<dict><key>frames</key><dict>";
        for (size_t i = 0; i < count; ++i) {
            body += "<key>f" + std::to_string(i) +
                    "</key><dict><key>textureRect</key><string>{{0,0},{1,1}}</string>" + extra +
                    "</dict>";
        }
        return plist(body +
                     "</dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
                     "</dict></dict>");
    };
    // With two aliases a frame uses three names, so a third of the frame limit plus one is enough
    // to pass it. If the limit were 10, 10 / 3 + 1 = 4 frames would give 12 names, though 4 frames
    // alone are allowed. The alias names repeat between frames, so repeats have to count too.
    const std::string twoAliases =
        "<key>aliases</key><array><string>a</string><string>b</string></array>";
    struct Case {
        const char* label;
        std::string xml;
        const char* expected;
    };
    const Case cases[] = {
        {"bytes", plist("<dict>" + std::string(kPlistMaxBytes, ' ') + "</dict>"), "too large"},
        {"frames", frames(kSpriteSheetMaxFrames + 1, ""), "too many frames"},
        {"aliases", frames(kSpriteSheetMaxFrames / 3 + 1, twoAliases), "with the aliases"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const auto dict = parsePlist(c.xml, "hostile.plist");
        // Either stage may refuse the input. If parsing fails, the reader is not run, and in both
        // cases exactly one line is expected.
        const bool loaded = dict && readSpriteSheet(*dict, "hostile.plist").loaded;
        EXPECT_FALSE(loaded) << c.label;
        ASSERT_EQ(log.lines.size(), 1u) << c.label << "\n" << log.joined();
        EXPECT_NE(log.lines[0].find("hostile.plist"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.expected), std::string::npos)
            << c.label << ": " << log.lines[0];
    }
    // At the limit the sheet is read.
    LogCapture log;
    // Exactly the maximum must still load in full and in silence, which pins the limit as
    // inclusive. It also requires a sheet of this size to fit within the parser's byte limit.
    const auto dict = parsePlist(frames(kSpriteSheetMaxFrames, ""), "big.plist");
    ASSERT_TRUE(dict.has_value());
    EXPECT_EQ(readSpriteSheet(*dict, "big.plist").frames.size(), kSpriteSheetMaxFrames);
    EXPECT_TRUE(log.lines.empty()) << log.joined();
}
