/*
 * Checks the reader of Tiled maps, from plain attributes to objects built from templates, and how
 * it refuses broken or oversized input. The tests for good input read a feature map at scale
 * factor 2 and compare it with values worked out by hand. The tests for bad input mostly pass XML
 * text straight to the reader and expect false, a single log line and an empty map. FileUtils is
 * one instance shared by the tests, so the fixture resets it before and after each test, and a
 * test may point it elsewhere in between. A LogCapture has to exist before the read whose lines it
 * counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "IoTestSupport.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TmxMap.h"

using namespace engine;
using qvtest::LogCapture;

namespace {

class TmxFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops whatever root or search paths an earlier test left behind. The new root is a
        // relative path, so the tests depend on the folder they are started from.
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setResourceRoot("tests/data/io");
    }
    void TearDown() override { FileUtils::getInstance()->reset(); }

    // The feature map read as the game reads its level: content scale factor 2.
    const TmxMap& features() {
        // Reads the map at the first call and hands out the same one afterwards. GoogleTest builds
        // a new fixture for each test, so nothing is carried from one test to the next.
        if (!_features.isLoaded()) {
            LogCapture log(engine::LogLevel::Warning);
            // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
            // returns a value. After a failed read the caller gets an unloaded map.
            EXPECT_TRUE(_features.initWithFile("maps/features.tmx", 2.0f));
            EXPECT_TRUE(log.lines().empty()) << log.joined();
        }
        return _features;
    }

private:
    TmxMap _features;
};

// Returns the first object with that name, so a later one with the same name can only be reached
// by its index.
const ValueMap& objectByName(const TmxObjectGroup& group, const std::string& name) {
    for (const auto& object : group.objects) {
        const Value* found = findValue(object.asValueMap(), "name");
        if (found && found->asString() == name) return object.asValueMap();
    }
    // Static, so the reference stays valid after the return. A miss is recorded as a failure and
    // the test goes on with an empty map instead of crashing.
    static const ValueMap kNone;
    ADD_FAILURE() << "no object named " << name << " in " << group.name;
    return kNone;
}

// A missing key fails the test by name and yields a null value, so the comparison around it can
// still run. Where absence is the expected result, the tests call findValue instead.
const Value& at(const ValueMap& map, const std::string& key) {
    static const Value kNull;
    const Value* value = findValue(map, key);
    if (!value) ADD_FAILURE() << "no key " << key;
    return value ? *value : kNull;
}

// Turns the list of x and y maps into pairs, which a test can compare with a literal list in one
// go.
std::vector<std::pair<double, double>> pointsOf(const Value& points) {
    std::vector<std::pair<double, double>> out;
    for (const auto& point : points.asValueVector())
        out.emplace_back(at(point.asValueMap(), "x").asDouble(),
                         at(point.asValueMap(), "y").asDouble());
    return out;
}

}  // namespace

TEST_F(TmxFiles, ReadsMapAttributesAndTypedProperties) {
    const TmxMap& map = features();
    ASSERT_TRUE(map.isLoaded());
    EXPECT_EQ(map.getOrientation(), "orthogonal");
    EXPECT_EQ(map.getRenderOrder(), "right-down");
    // Counted in tiles, while the tile size below is in pixels: the map is 4 x 32 = 128 pixels
    // wide and 3 x 16 = 48 high.
    EXPECT_EQ(map.getMapSize().width, 4);
    EXPECT_EQ(map.getMapSize().height, 3);
    EXPECT_EQ(map.getTileSize().width, 32);
    EXPECT_EQ(map.getTileSize().height, 16);
    EXPECT_FALSE(map.isInfinite());
    EXPECT_EQ(map.getBackgroundColor(), "#ff1d2733");
    EXPECT_FLOAT_EQ(map.getContentScaleFactor(), 2.0f);

    struct Case {
        const char* name;
        Value expected;
    };
    const Case cases[] = {
        {"DefaultLineWidth", Value(5.5)},
        {"hard", Value(true)},
        {"lives", Value(-3)},
        {"music", Value("../sounds/BGM_InGame.mp3")},  // file: as written, relative to the map
        {"notes", Value("first line\nsecond line\n  indented & third")},
        {"target", Value(8)},
        {"tint", Value("#ff336699")},
        {"title", Value("Features")},
    };
    for (const auto& c : cases) EXPECT_EQ(map.getProperty(c.name), c.expected) << c.name;
    // A property can itself hold properties; they arrive as a nested map and not as text.
    const ValueMap& spawn = map.getProperty("spawn").asValueMap();
    EXPECT_EQ(at(spawn, "count"), Value(2));
    EXPECT_EQ(at(spawn, "kind"), Value("ring"));
    // An unknown name gives a null value, so a caller can ask without checking first.
    EXPECT_TRUE(map.getProperty("absent").isNull());
}

TEST_F(TmxFiles, ReadsInlineAndExternalTilesetsAndTilePropertiesByGid) {
    const TmxMap& map = features();
    // The first tileset starts at gid 1 and the second at gid 5, so gids 1 to 4 belong to the
    // first and those from 5 on to the second.
    ASSERT_EQ(map.getTilesets().size(), 2u);
    const TmxTileset& tiles = map.getTilesets()[0];
    EXPECT_EQ(tiles.firstGid, 1u);
    EXPECT_EQ(tiles.name, "tiles");
    EXPECT_EQ(tiles.columns, 2);
    EXPECT_EQ(tiles.tileOffset, Vec2(2, -3));
    // The path comes out ready for FileUtils, so a caller needn't know which folder the tileset
    // was written in.
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(tiles.imagePath)) << tiles.imagePath;
    EXPECT_EQ(tiles.imageSize.width, 64);

    const TmxTileset& enemies = map.getTilesets()[1];
    EXPECT_EQ(enemies.firstGid, 5u);
    EXPECT_EQ(enemies.name, "enemies");
    // The source keeps the text from the map file, unlike the image paths, which are resolved.
    EXPECT_EQ(enemies.source, "../tilesets/enemies.tsx");
    EXPECT_EQ(at(enemies.properties, "kind"), Value("enemies"));
    // Checked for null before it is used below. Gid 8 is local tile 3 of the second tileset, 8 - 5
    // = 3.
    ASSERT_NE(map.getTile(8), nullptr);
    // Images of a .tsx are relative to the .tsx, not to the map.
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(map.getTile(8)->imagePath))
        << map.getTile(8)->imagePath;
    EXPECT_EQ(map.getTile(8)->type, "ring");

    struct Case {
        std::uint32_t gid;
        const char* key;
        Value expected;
    };
    // The top three bits of a gid are flip flags and must be masked off before the lookup:
    // 0x60000005 is 0x40000000 + 0x20000000 + 5, so it finds the same tile as plain 5.
    const Case cases[] = {
        {5, "fileName", Value("enemy_ring_1.png")},
        {5, "damage", Value(2)},
        {0x80000005u, "fileName", Value("enemy_ring_1.png")},  // flipped horizontally
        {0x60000005u, "fileName", Value("enemy_ring_1.png")},  // vertically and diagonally
        {6, "fileName", Value("main_box.png")},
        {8, "fileName", Value("enemy_ring_3.png")},  // ids with a gap: local 3
        {8, "notes", Value("spins\ntwice")},
        {2, "solid", Value(true)},  // inline tileset
    };
    for (const auto& c : cases) {
        const ValueMap& properties = map.getPropertiesForGID(c.gid);
        const Value* value = findValue(properties, c.key);
        ASSERT_NE(value, nullptr) << c.gid << " " << c.key;
        EXPECT_EQ(*value, c.expected) << c.gid << " " << c.key;
    }
    // Nothing to find in any of these: 0 is the empty cell, 1 is a tile without properties, 7
    // falls in the gap between local ids 1 and 3, 9 lies past the last entry, and 0x80000000 is a
    // flag on an empty cell.
    for (const std::uint32_t gid : {0u, 1u, 7u, 9u, 0x80000000u})
        EXPECT_TRUE(map.getPropertiesForGID(gid).empty()) << gid;

    struct Owner {
        std::uint32_t gid;
        int tileset;
    };
    // The owner is the tileset with the highest first gid that isn't above the gid. Gid 4 is the
    // last of the first tileset and 5 the first of the second. No upper end is checked, so 500
    // still belongs to the second.
    const Owner owners[] = {{0, -1},          {1, 0},           {4, 0},  {5, 1},
                            {0x80000004u, 0}, {0x40000006u, 1}, {500, 1}};
    for (const auto& o : owners) {
        const TmxTileset* owner = map.getTilesetForGID(o.gid);
        // The tilesets lie in one block of memory, so the distance from its start is the index; no
        // owner is written as -1.
        EXPECT_EQ(owner ? static_cast<int>(owner - map.getTilesets().data()) : -1, o.tileset)
            << o.gid;
    }
}

TEST_F(TmxFiles, DecodesEveryLayerEncodingWithFlipFlagsKept) {
    const TmxMap& map = features();
    struct Case {
        const char* name;
        std::vector<std::uint32_t> gids;
        Vec2 offset;
    };
    // Each list holds 4 x 3 = 12 cells, row after row from the top. The flip flags stay in the
    // stored gids, so whoever draws a cell has to split them off.
    const Case cases[] = {
        {"ground", {1, 2, 0, 0x80000005u, 0, 3, 0x40000002u, 0, 5, 6, 0, 0x20000001u}, Vec2()},
        {"zlib layer", {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0xC0000004u}, Vec2(10, 4)},
        {"gzip layer", {6, 6, 6, 6, 0, 0, 0, 0, 1, 2, 3, 4}, Vec2(10, 4)},
        {"plain layer", {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8}, Vec2(10, 4)},
    };
    // Must match before the loop, which indexes the layers by the number of cases.
    ASSERT_EQ(map.getLayers().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TmxTileLayer& layer = map.getLayers()[i];
        EXPECT_EQ(layer.name, cases[i].name) << "file order";
        EXPECT_EQ(layer.width, 4);
        EXPECT_EQ(layer.height, 3);
        EXPECT_EQ(layer.gids, cases[i].gids) << layer.name;
        EXPECT_EQ(layer.offset, cases[i].offset) << layer.name;
    }
    const TmxTileLayer* ground = map.getLayer("ground");
    ASSERT_NE(ground, nullptr);
    // The cell index is y x width + x: (3, 0) is cell 3, and (0, 2) is 2 x 4 + 0 = cell 8, which
    // holds 5.
    EXPECT_EQ(ground->gidAt(3, 0), 0x80000005u);
    EXPECT_EQ(ground->gidAt(0, 2), 5u);
    // A column or row outside the layer reads as 0, the same as an empty cell, so callers may
    // probe past the edges.
    EXPECT_EQ(ground->gidAt(4, 0), 0u);
    EXPECT_EQ(ground->gidAt(0, -1), 0u);
    EXPECT_EQ(at(ground->properties, "depth"), Value(3));
    EXPECT_FLOAT_EQ(map.getLayer("zlib layer")->opacity, 0.5f);
    EXPECT_TRUE(ground->visible);
    EXPECT_FALSE(map.getLayer("gzip layer")->visible) << "inside a hidden group";
    EXPECT_TRUE(map.getObjectGroup("Enemy1")->visible);
    EXPECT_EQ(map.getLayer("missing"), nullptr);
}

TEST_F(TmxFiles, ObjectGroupsInFileOrderWithPositionsInPointsYUp) {
    const TmxMap& map = features();
    // Collects the names in the order the reader stored them, so the comparison covers the order
    // as well as the set.
    std::vector<std::string> names;
    for (const auto& group : map.getObjectGroups()) names.push_back(group.name);
    // The group inside the group layer comes where it is in the file.
    EXPECT_EQ(names, (std::vector<std::string>{"Enemy1", "start", "course1", "Background"}));
    EXPECT_EQ(map.getObjectGroup("Enemy1")->offset, Vec2(11, 6));
    EXPECT_EQ(map.getObjectGroup("enemy1"), nullptr) << "names compare exactly";

    // Map height 3 x 16 = 48 px; y = (48 - file y - file height) / 2, x = file x / 2.
    const TmxObjectGroup& course = *map.getObjectGroup("course1");
    ASSERT_EQ(course.objects.size(), 6u);
    const ValueMap& wall = course.objects[0].asValueMap();
    EXPECT_EQ(at(wall, "id"), Value(2));
    // An object without a name still has the key, with empty text, so the lookup itself doesn't
    // fail.
    EXPECT_EQ(at(wall, "name"), Value(""));
    EXPECT_EQ(at(wall, "x"), Value(0.0));
    EXPECT_EQ(at(wall, "y"), Value(9.0));
    EXPECT_EQ(at(wall, "shape"), Value("polyline"));
    EXPECT_EQ(at(wall, "isBufferLine"), Value(false)) << "present, whatever its value";
    EXPECT_EQ(at(wall, "isCheckVertex"), Value(true));
    using Points = std::vector<std::pair<double, double>>;
    // Only the object's own position is scaled and turned to y up. Its points stay in the file's
    // pixels, relative to the object and with y down, so the user of the points has to convert
    // them.
    EXPECT_EQ(pointsOf(at(wall, "polylinePoints")), (Points{{0, 0}, {60, 2}, {120, -6}}))
        << "as written";

    struct Case {
        const char* name;
        double x, y, width, height;
        const char* shape;
    };
    // Traced back through the formula, the coin at 25, 10 with size 4 x 4 is at 50, 20 with size 8
    // x 8 in the file: (48 - 20 - 8) / 2 = 10. The polygon has no height, so its y of 9 stands for
    // 48 - 30 = 18, halved.
    const Case cases[] = {
        {"coin", 25, 10, 4, 4, "rectangle"}, {"oval", 5, 13, 10, 5, "ellipse"},
        {"marker", 2, 21, 0, 0, "point"},    {"shape", 15, 9, 0, 0, "polygon"},
        {"sign", 35, 14, 20, 6, "text"},
    };
    for (const auto& c : cases) {
        const ValueMap& object = objectByName(course, c.name);
        EXPECT_EQ(at(object, "x"), Value(c.x)) << c.name;
        EXPECT_EQ(at(object, "y"), Value(c.y)) << c.name;
        EXPECT_EQ(at(object, "width"), Value(c.width)) << c.name;
        EXPECT_EQ(at(object, "height"), Value(c.height)) << c.name;
        EXPECT_EQ(at(object, "shape"), Value(c.shape)) << c.name;
    }
    EXPECT_EQ(at(objectByName(course, "oval"), "type"), Value("decoration"))
        << "class from Tiled 1.9";
    EXPECT_EQ(at(objectByName(course, "oval"), "rotation"), Value(45.0));
    // Both spellings in the file, the older type and the newer class, end up under the key "type",
    // so callers look in one place.
    EXPECT_EQ(at(objectByName(course, "shape"), "type"), Value("legacy"));
    // The key is there for visible and hidden objects alike, as the coin on the next line shows.
    EXPECT_EQ(at(objectByName(course, "marker"), "visible"), Value(false));
    EXPECT_EQ(at(objectByName(course, "coin"), "visible"), Value(true));
    EXPECT_EQ(pointsOf(at(objectByName(course, "shape"), "points")),
              (Points{{0, 0}, {10, 0}, {10, -10}}));
    EXPECT_EQ(at(objectByName(course, "sign"), "text"), Value("Hello\nworld"));

    // at() throws if the group is empty, where an index would read past the end.
    const ValueMap& start = map.getObjectGroup("start")->objects.at(0).asValueMap();
    EXPECT_EQ(at(start, "x"), Value(4.0));
    EXPECT_EQ(at(start, "y"), Value(4.0));
    EXPECT_EQ(pointsOf(at(start, "polylinePoints")), (Points{{0, 0}, {16, -4}, {40, -4.5}}));
    const ValueMap& background = map.getObjectGroup("Background")->objects.at(0).asValueMap();
    // Positions outside the map are kept, not clamped: -10 is 20 pixels left of the edge in the
    // file.
    EXPECT_EQ(at(background, "x"), Value(-10.0));
    EXPECT_EQ(at(background, "y"), Value(0.0));
}

TEST_F(TmxFiles, TileObjectsCarryTheirGidFlagsAndTemplates) {
    const TmxMap& map = features();
    const TmxObjectGroup& enemies = *map.getObjectGroup("Enemy1");
    ASSERT_EQ(enemies.objects.size(), 4u);

    const ValueMap& ring = objectByName(enemies, "ring");
    EXPECT_EQ(at(ring, "shape"), Value("tile"));
    // The flags become separate true or false entries, which leaves the gid usable for a lookup as
    // it is.
    EXPECT_EQ(at(ring, "gid"), Value(5)) << "flip flags cleared";
    EXPECT_EQ(at(ring, "flippedHorizontally"), Value(true));
    EXPECT_EQ(at(ring, "flippedVertically"), Value(false));
    EXPECT_EQ(at(ring, "speed"), Value(1.25));
    EXPECT_EQ(at(ring, "x"), Value(32.0));
    EXPECT_EQ(at(ring, "y"), Value(-12.0));  // (48 - 40 - 32) / 2
    // What the level loader does: the object's gid as text, then the tile's properties.
    const auto gid = static_cast<std::uint32_t>(std::stoul(at(ring, "gid").asString()));
    // Goes from the object's gid through its tile to the picture's name, the chain that needs the
    // flags cleared: with them in place the number wouldn't fit a positive int.
    EXPECT_EQ(at(map.getPropertiesForGID(gid), "fileName"), Value("enemy_ring_1.png"));
    EXPECT_EQ(
        at(map.getPropertiesForGID(at(objectByName(enemies, "box"), "gid").asInt()), "fileName"),
        Value("main_box.png"));

    const ValueMap& path = objectByName(enemies, "path");
    // A shape without a tile has no gid key at all rather than a gid of 0, so the presence of the
    // key tells the two kinds apart.
    EXPECT_EQ(findValue(path, "gid"), nullptr);
    EXPECT_EQ(at(path, "speed"), Value(-2.0));
    EXPECT_EQ(pointsOf(at(path, "polylinePoints")).size(), 3u);

    // A templated object: its own attributes and properties win, the rest comes from the
    // template, and the template's gid is moved into the map's numbering (its tileset is
    // the map's second, first gid 5).
    const ValueMap& templated = enemies.objects[3].asValueMap();
    // Taken by index because it is also named "ring", and a search by name would stop at the first
    // one.
    EXPECT_EQ(at(templated, "id"), Value(11));
    EXPECT_EQ(at(templated, "name"), Value("ring"));
    EXPECT_EQ(at(templated, "type"), Value("templated"));
    EXPECT_EQ(at(templated, "gid"), Value(5));
    EXPECT_EQ(at(templated, "speed"), Value(3.0));
    EXPECT_EQ(at(templated, "fromTemplate"), Value(true));
    EXPECT_EQ(at(templated, "x"), Value(50.0));
    EXPECT_EQ(at(templated, "y"), Value(-14.0));  // (48 - 44 - 32) / 2
    // The size is scaled as well, so 16 points stand for 32 pixels.
    EXPECT_EQ(at(templated, "width"), Value(16.0));
}

// Reads the level that ships with the game, with the game's own resource folders. Only what must
// hold after the level is edited is checked: the groups exist, the objects have positions and each
// tile object leads to a picture.
TEST_F(TmxFiles, ReadsTheGameLevel) {
    // Replaces the root set by the fixture; the reset in TearDown undoes this for the next test.
    FileUtils::getInstance()->setResourceRoot("Resources");
    FileUtils::getInstance()->setSearchPaths({"particle", "images", "data", "fonts", "sounds"});
    LogCapture log(engine::LogLevel::Warning);
    TmxMap map;
    ASSERT_TRUE(map.initWithFile("data/samplelc1.tmx", 2.0f));
    EXPECT_TRUE(log.lines().empty()) << log.joined();
    EXPECT_EQ(map.getProperty("DefaultLineWidth").asFloat(), 5.0f);
    for (const char* name :
         {"Background", "start", "course1", "course2", "course3", "Enemy1", "SavePoint1"})
        EXPECT_NE(map.getObjectGroup(name), nullptr) << name;
    size_t objects = 0;
    for (const auto& group : map.getObjectGroups()) {
        for (const auto& object : group.objects) {
            ++objects;
            const ValueMap& fields = object.asValueMap();
            EXPECT_TRUE(at(fields, "x").isNumber() && at(fields, "y").isNumber());
            // Only tile objects have a gid. For those the tile must name a picture file, because
            // this is the one link between a placed object and its image.
            if (const Value* gid = findValue(fields, "gid")) {
                EXPECT_NE(findValue(map.getPropertiesForGID(gid->asInt()), "fileName"), nullptr);
            }
        }
    }
    // Without a lower bound the loops above would pass on a level that had lost its objects.
    EXPECT_GT(objects, 50u);
    // The level is content that changes: positions are checked on the feature map.
    const ValueMap& first = map.getObjectGroup("Background")->objects.at(0).asValueMap();
    EXPECT_GE(pointsOf(at(first, "polylinePoints")).size(), 3u);
}

// Each case breaks one thing in an otherwise readable map. The reader must stop at the first
// fault, say in one line which file and element it was, and leave nothing half read behind.
TEST_F(TmxFiles, UnreadableInputIsOneLocatedLineAndAnEmptyMap) {
    const std::string head = R"(<?xml version="1.0"?>
<map version="1.10" orientation="orthogonal" width="2" height="1" tilewidth="8" tileheight="8">
)";
    auto inMap = [&](const std::string& body) { return head + body + "\n</map>\n"; };
    std::string nested = "<objectgroup name=\"deep\"/>";
    // Each round wraps the text in one more group, giving 70 levels. A reader that calls itself
    // for each level needs such a limit, or a small file could use up its stack.
    for (int i = 0; i < 70; ++i) nested = "<group>" + nested + "</group>";

    struct Case {
        const char* label;
        std::string xml;
        const char* expected;
    };
    // Many of these values would slip through a lenient conversion: 1.5 would be cut to 1, nan is
    // a valid float to strtod, 1e999 overflows a double and -2 would wrap to a huge unsigned gid.
    // In the huge layer 100000 x 100000 is ten billion cells, more than 32 bits can count.
    const Case cases[] = {
        {"not xml", "<map", "line 1"},
        {"wrong root", "<tileset/>", "<tileset>"},
        {"bad map size", "<map width=\"wide\"/>", "width=\"wide\""},
        {"bad int property",
         inMap(R"(<properties><property name="n" type="int" value="1.5"/></properties>)"),
         "line 3: <property>"},
        {"bad bool property",
         inMap(R"(<properties><property name="b" type="bool" value="yes"/></properties>)"),
         "<property>"},
        {"bad float property",
         inMap(R"(<properties><property name="f" type="float" value="nan"/></properties>)"),
         "<property>"},
        {"bad colour",
         inMap(R"(<properties><property name="c" type="color" value="red"/></properties>)"),
         "<property>"},
        {"nameless property", inMap(R"(<properties><property value="1"/></properties>)"),
         "<property>"},
        {"bad points",
         inMap(
             R"(<objectgroup><object id="1"><polyline points="0,0 1;2"/></object></objectgroup>)"),
         "<polyline>"},
        {"bad object x", inMap(R"(<objectgroup><object id="7" x="1e999"/></objectgroup>)"),
         "<object>"},
        {"too few cells",
         inMap(R"(<layer width="2" height="1"><data encoding="csv">1</data></layer>)"), "<data>"},
        {"too many cells",
         inMap(R"(<layer width="2" height="1"><data encoding="csv">1,2,3</data></layer>)"),
         "<data>"},
        {"bad csv cell",
         inMap(R"(<layer width="2" height="1"><data encoding="csv">1,x</data></layer>)"), "<data>"},
        {"negative cell",
         inMap(R"(<layer width="2" height="1"><data encoding="csv">1,-2</data></layer>)"),
         "<data>"},
        {"broken base64",
         inMap(R"(<layer width="2" height="1"><data encoding="base64">AAA*</data></layer>)"),
         "<data>"},
        {"short base64",
         inMap(R"(<layer width="2" height="1"><data encoding="base64">AQAAAA==</data></layer>)"),
         "<data>"},
        {"broken zlib",
         inMap(
             R"(<layer width="2" height="1"><data encoding="base64" compression="zlib">AAAAAAAA</data></layer>)"),
         "zlib"},
        {"zlib too long",
         inMap(
             R"(<layer width="1" height="1"><data encoding="base64" compression="zlib">eJxjZMAETFjEmIGYhYHhAAABgADL</data></layer>)"),
         "larger"},
        {"zstd",
         inMap(
             R"(<layer width="1" height="1"><data encoding="base64" compression="zstd">AAAA</data></layer>)"),
         "zstd"},
        {"unknown encoding",
         inMap(R"(<layer width="1" height="1"><data encoding="hex">00</data></layer>)"), "hex"},
        {"chunks",
         inMap(
             R"(<layer width="1" height="1"><data encoding="csv"><chunk x="0" y="0" width="1" height="1">1</chunk></data></layer>)"),
         "chunk"},
        {"huge layer",
         inMap(R"(<layer width="100000" height="100000"><data encoding="csv">1</data></layer>)"),
         "too large"},
        {"negative layer", inMap(R"(<layer width="-1" height="1"/>)"), "negative"},
        {"tileset without firstgid", inMap(R"(<tileset name="t"/>)"), "firstgid"},
        {"bad tile id", inMap(R"(<tileset firstgid="1" name="t"><tile id="-4"/></tileset>)"),
         "<tile>"},
        {"missing tsx", inMap(R"(<tileset firstgid="1" source="nowhere.tsx"/>)"),
         "nowhere.tsx: file not found"},
        {"missing template",
         inMap(R"(<objectgroup><object id="1" template="gone.tx"/></objectgroup>)"),
         "gone.tx: file not found"},
        {"nested too deeply", inMap(nested), "nested too deeply"},
    };
    for (const auto& c : cases) {
        TmxMap map;
        LogCapture log(engine::LogLevel::Warning);
        // The path needs no file behind it: it names the map in the log line.
        EXPECT_FALSE(map.initWithXml(c.xml, "maps/broken.tmx", 2.0f)) << c.label;
        // Exactly one line, so a single fault doesn't set off a chain of further messages.
        ASSERT_EQ(log.lines().size(), 1u) << c.label << "\n" << log.joined();
        EXPECT_NE(log.lines()[0].text().find("broken.tmx"), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].text().find(c.expected), std::string::npos)
            << c.label << ": " << log.lines()[0];
        // After a failure the map looks as if nothing had been read, so a caller that ignores the
        // result sees no partial level.
        EXPECT_FALSE(map.isLoaded()) << c.label;
        EXPECT_TRUE(map.getObjectGroups().empty() && map.getLayers().empty() &&
                    map.getProperties().empty());
    }

    // One object goes through three reads: refused, read, refused. The last one shows that a
    // failed read also clears what the object held before.
    TmxMap map;
    LogCapture log(engine::LogLevel::Warning);
    EXPECT_FALSE(map.initWithXml(inMap(""), "maps/ok.tmx", 0.0f))
        << "a scale of 0 would divide by zero";
    // A map without layers or objects is valid, so the refusal above is due to the scale alone.
    EXPECT_TRUE(map.initWithXml(inMap(""), "maps/ok.tmx", 1.0f));
    EXPECT_FALSE(map.initWithFile("maps/no_such_map.tmx", 2.0f));
    EXPECT_FALSE(map.isLoaded());
    // One line for the scale and one for the missing file; the good read between them adds none,
    // which puts the missing file at index 1.
    ASSERT_EQ(log.lines().size(), 2u) << log.joined();
    EXPECT_NE(log.lines()[1].text().find("maps/no_such_map.tmx"), std::string::npos)
        << log.lines()[1];
}

TEST_F(TmxFiles, ReadsTheDeprecatedPerCellFormAndLenientDetails) {
    // Gathers details that older or newer editors write: cells as single tile elements, a class on
    // a tile, a property of an unknown type, elements the reader has no use for and a polyline
    // without points. None of them may fail or log.
    const std::string xml = R"(<?xml version="1.0"?>
<map width="3" height="1" tilewidth="8" tileheight="8" infinite="0">
 <editorsettings><export format="json"/></editorsettings>
 <tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="2" columns="2">
  <tile id="0" class="spike"><properties><property name="future" type="vector" value="1,2"/></properties></tile>
 </tileset>
 <layer name="cells"><data><tile gid="2"/><tile/><tile gid="1"/></data></layer>
 <imagelayer name="sky"><image source="sky.png"/></imagelayer>
 <objectgroup name="empty points"><object id="1" x="4" y="4"><polyline points=""/></object></objectgroup>
</map>)";
    TmxMap map;
    LogCapture log(engine::LogLevel::Warning);
    ASSERT_TRUE(map.initWithXml(xml, "", 1.0f)) << log.joined();
    EXPECT_TRUE(log.lines().empty()) << log.joined();
    // A tile element without a gid is an empty cell and still takes its place, so the third gid
    // stays third.
    EXPECT_EQ(map.getLayers().at(0).gids, (std::vector<std::uint32_t>{2, 0, 1}));
    EXPECT_EQ(map.getLayers().at(0).width, 3) << "a layer without a size takes the map's";
    // Local id 0 plus the first gid 1 makes gid 1.
    EXPECT_EQ(map.getTile(1)->type, "spike");
    EXPECT_EQ(at(map.getPropertiesForGID(1), "future"), Value("1,2"))
        << "unknown kinds keep their text";
    const ValueMap& object = map.getObjectGroup("empty points")->objects.at(0).asValueMap();
    // The key is present with an empty list, so code that walks the points needs no special case.
    EXPECT_TRUE(at(object, "polylinePoints").asValueVector().empty());
}

namespace {

// States a map of only 4 x 4 tiles; the layers put inside carry their own, much larger sizes.
std::string mapWith(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<map version=\"1.10\" width=\"4\" height=\"4\" "
           "tilewidth=\"8\" "
           "tileheight=\"8\">\n" +
           body + "\n</map>\n";
}

std::string repeated(const std::string& piece, size_t count) {
    std::string text;
    // Reserves the full length first, since some of these texts are large and would otherwise be
    // copied again and again while growing.
    text.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i) text += piece;
    return text;
}

}  // namespace

// Each limit holds over the whole map, not per layer or per group: a small file cannot
// make the reader take memory far beyond its size.
TEST(TmxLimitsTest, AMapPastALimitIsRefusedWithOneLine) {
    // 2048 x 1024 is 2097152 cells, exactly half of the limit of 4194304. The layer has no data,
    // so a few dozen characters ask for 8 MB of gids at four bytes each.
    const std::string twoMillionCells = "<layer width=\"2048\" height=\"1024\"/>";
    struct Case {
        const char* label;
        std::string xml;
        const char* expected;  // in the line
    };
    // The first case passes the limit by a single cell, 2 x 2097152 + 1, and the second spreads
    // three such layers over nested groups. No single layer, group or shape in these cases is past
    // a limit alone, so a count that started again for each would let them through.
    const Case cases[] = {
        {"cells over all layers",
         mapWith(repeated(twoMillionCells, 2) + "<layer width=\"1\" height=\"1\"/>"),
         "tile layers together pass 4194304 cells"},
        {"cells over layers in groups",
         mapWith("<group>" + twoMillionCells + "</group><group><group>" + twoMillionCells +
                 twoMillionCells + "</group></group>"),
         "4194304 cells"},
        {"objects over all groups",
         mapWith("<objectgroup>" + repeated("<object/>", TmxLimits::kObjects / 2) +
                 "</objectgroup><objectgroup>" +
                 repeated("<object/>", TmxLimits::kObjects / 2 + 1) + "</objectgroup>"),
         "too many objects"},
        {"shape points over all objects",
         mapWith("<objectgroup>" +
                 repeated("<object><polyline points=\"" +
                              repeated("0,0 ", TmxLimits::kShapePoints / 4) + "\"/></object>",
                          4) +
                 "<object><polygon points=\"1,1\"/></object></objectgroup>"),
         "too many polygon and polyline points"},
        {"tile entries over all tilesets",
         mapWith("<tileset firstgid=\"1\" name=\"a\">" +
                 [] {
                     std::string tiles;
                     // Runs up to and including the limit, which makes one entry more than
                     // allowed, each with an id of its own.
                     for (std::uint64_t i = 0; i <= TmxLimits::kTiles; ++i)
                         tiles += "<tile id=\"" + std::to_string(i) + "\" type=\"t\"/>";
                     return tiles;
                 }() +
                 "</tileset>"),
         "too many tileset tile entries"},
        {"bytes", mapWith("<!--" + std::string(TmxLimits::kInputBytes, ' ') + "-->"),
         "pass 4194304 bytes"},
    };
    for (const Case& c : cases) {
        TmxMap map;
        LogCapture log(engine::LogLevel::Warning);
        EXPECT_FALSE(map.initWithXml(c.xml, "maps/hostile.tmx")) << c.label;
        // The limits report like any other fault: one line with the file and the reason, and no
        // further lines for the rest of the text.
        ASSERT_EQ(log.lines().size(), 1u) << c.label << "\n" << log.joined();
        EXPECT_NE(log.lines()[0].text().find("hostile.tmx"), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].text().find(c.expected), std::string::npos)
            << c.label << ": " << log.lines()[0];
        EXPECT_TRUE(map.getLayers().empty() && map.getObjectGroups().empty());
    }

    // Right at the cell limit the map is read.
    TmxMap map;
    LogCapture log(engine::LogLevel::Warning);
    // Two layers add up to exactly 4194304 cells, so the check must refuse only what is above the
    // limit, not what is equal to it.
    EXPECT_TRUE(map.initWithXml(mapWith(repeated(twoMillionCells, 2)), "maps/big.tmx"));
    EXPECT_EQ(map.getLayers().size(), 2u);
    EXPECT_TRUE(log.lines().empty()) << log.joined();
}

TEST_F(TmxFiles, EveryUseOfATemplateCountsItsBytes) {
    // A template is copied into each object that names it, so 40 uses of a 128 KB template
    // weigh 5 MB, past the byte limit, though the map itself is small.
    iotest::TempDir dir;
    // Points the root at the temporary folder, so the map and its template are found there and not
    // in the test data.
    FileUtils::getInstance()->setResourceRoot(dir.path());
    std::string properties;
    // Numbers the properties so that no two share a name, and stops once the text has reached 128
    // KB.
    for (int i = 0; properties.size() < 128 * 1024; ++i)
        properties += "<property name=\"" + std::to_string(i) + "\"/>";
    iotest::writeFile(dir / "maps/big.tx", "<template><object><properties>" + properties +
                                               "</properties></object></template>");
    // Each use adds only some 27 characters to the map, so even 40 of them make little more than 1
    // KB. The template is named relative to the map's folder, maps.
    auto objects = [](int count) {
        return mapWith("<objectgroup>" +
                       repeated("<object template=\"big.tx\"/>", static_cast<size_t>(count)) +
                       "</objectgroup>");
    };
    // Eight uses come to about 1 MB and stay under the 4 MB limit, which would be reached at about
    // 32 uses; the 40 below are clearly past it.
    iotest::writeFile(dir / "maps/few.tmx", objects(8));
    iotest::writeFile(dir / "maps/many.tmx", objects(40));
    LogCapture log(engine::LogLevel::Warning);
    TmxMap map;
    // The good read shows that the template itself is fine, so the refusal below can only come
    // from the number of uses.
    EXPECT_TRUE(map.initWithFile("maps/few.tmx"));
    EXPECT_TRUE(log.lines().empty()) << log.joined();
    EXPECT_FALSE(map.initWithFile("maps/many.tmx"));
    ASSERT_EQ(log.lines().size(), 1u) << log.joined();
    EXPECT_NE(log.lines()[0].text().find("pass 4194304 bytes"), std::string::npos)
        << log.lines()[0];
}
