// Turning the level file into the play field's objects: the shipped level, small levels
// that each show one rule, other screen ratios, and files that are missing or broken.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/GameLayer.h"
#include "Game/Object/EnemySprite.h"
#include "Game/Object/LineObject.h"
#include "Game/Object/PRKit/PRFilledPolygon.h"
#include "Game/Object/PlayerObject.h"
#include "Utils/GameManager.h"
#include "engine/sprite/Sprite.h"
#include "tests/game/Game/LevelFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Vec2;

constexpr float kTolerance = 1e-3f;

void expectNear(const Vec2& actual, const Vec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
}

float frameHeight(const char* frame) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite->getContentSize().height : -1.0f;
}

float imageHeight(const char* file) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    return sprite ? sprite->getContentSize().height : -1.0f;
}

class LevelLoadingTest : public qvtest::LevelFixture {};

// Positions below follow from the file: a 1664-pixel-high map, content scale 2 (s = 0.5),
// a 568 x 320 view (rx = ry = 1) and a course x offset of 0.25 * 568 = 142.
TEST_F(LevelLoadingTest, TheShippedLevelFillsEveryListInPlace) {
    qvtest::LogCapture log;
    GameLayer* field = makeField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(log.problemCount(), 0u);
    EXPECT_FLOAT_EQ(field->getCourses().xOffset, 142.0f);
    EXPECT_FLOAT_EQ(field->getCourses().defaultLineWidth, 5.0f);

    // The start line first, then two walls per course in course order.
    ASSERT_EQ(field->getCourses().lines.size(), 7u);
    ASSERT_EQ(field->getCourses().linePoints.size(), 7u);
    const int courses[] = {4, 1, 1, 2, 2, 3, 3};
    for (size_t i = 0; i < 7; ++i) {
        LineObject* line = field->getCourses().lines[i];
        EXPECT_EQ(line->getlineCourse(), courses[i]) << "line " << i;
        EXPECT_FALSE(line->getisBufferLine()) << "line " << i;
        EXPECT_EQ(line->getParent(), field);
        EXPECT_EQ(line->getTag(), GameLayer::kCourseLineTag);
        EXPECT_EQ(line->getLocalZOrder(), i == 0 ? 10 : 9);
        EXPECT_EQ(field->getCourses().linePoints[i], line->getPolylinePoints()) << "line " << i;
        EXPECT_FLOAT_EQ(line->getLineWidth(), 5.0f);
    }
    EXPECT_TRUE(field->getCourses().recyclable);

    LineObject* start = field->getCourses().startLine;
    ASSERT_EQ(start, field->getCourses().lines[0]);
    EXPECT_TRUE(start->getIsStartLine());
    EXPECT_TRUE(start->getNoRoundPoint());
    expectNear(start->getPosition(), {142, 480}, "start line");
    ASSERT_EQ(field->getCourses().linePoints[0].size(), 2u);
    expectNear(field->getCourses().linePoints[0][1], {142, 320}, "start line foot");
    EXPECT_FLOAT_EQ(field->getCourses().startHeight, 400.0f);
    expectNear(field->getPlayer()->getPosition(), {0.35f * 568, 400}, "ball");

    // Walls: floor and ceiling of each course, each course beginning where the last ends.
    struct Wall {
        size_t index;
        Vec2 first, last;
    };
    for (const Wall& w : {Wall{1, {142, 320}, {2574, 320}}, Wall{2, {142, 480}, {2574, 480}},
                          Wall{3, {2574, 320}, {5390, 320}}, Wall{4, {2574, 480}, {5390, 480}},
                          Wall{5, {5390, 320}, {8590, 320}}, Wall{6, {5390, 480}, {8590, 480}}}) {
        const std::vector<Vec2>& points = field->getCourses().linePoints[w.index];
        ASSERT_FALSE(points.empty());
        expectNear(points.front(), w.first, "wall start");
        expectNear(points.back(), w.last, "wall end");
        expectNear(field->getCourses().lines[w.index]->getPosition(), w.first, "wall node");
    }
    // Out of sight at the start: the walls of courses 2 and 3.
    EXPECT_TRUE(field->getCourses().lines[1]->isVisible());
    EXPECT_FALSE(field->getCourses().lines[5]->isVisible());
    EXPECT_FALSE(field->getCourses().lines[6]->isVisible());

    // Longest step of any line: the start line's 320 pixels.
    EXPECT_FLOAT_EQ(field->getCourses().segmentWindow, 160.0f);

    const size_t buffers[] = {2, 3, 3}, coins[] = {18, 17, 21}, saves[] = {3, 3, 4},
                 enemies[] = {3, 4, 5}, polygons[] = {7, 9, 9};
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(field->getCourses().bufferLines[c].size(), buffers[c]) << "course " << c + 1;
        EXPECT_EQ(field->getCourses().coins[c].size(), coins[c]) << "course " << c + 1;
        EXPECT_EQ(field->getCourses().savePoints[c].size(), saves[c]) << "course " << c + 1;
        EXPECT_EQ(field->getCourses().enemies[c].size(), enemies[c]) << "course " << c + 1;
        EXPECT_EQ(field->getCourses().polygons[c].size(), polygons[c]) << "course " << c + 1;
        for (LineObject* line : field->getCourses().bufferLines[c]) {
            EXPECT_TRUE(line->getisBufferLine());
            EXPECT_EQ(line->getlineCourse(), static_cast<int>(c) + 1);
            EXPECT_EQ(line->getTag(), GameLayer::kBufferLineTag);
            EXPECT_EQ(line->getLocalZOrder(), GameLayer::kBufferLineTag);
        }
        for (engine::Sprite* coin : field->getCourses().coins[c]) {
            EXPECT_EQ(coin->getTag(), GameLayer::kCoinTag);
            EXPECT_EQ(coin->getLocalZOrder(), GameLayer::kCoinTag);
        }
        for (EnemySprite* enemy : field->getCourses().enemies[c]) {
            EXPECT_EQ(enemy->getTag(), GameLayer::kEnemyTag);
            EXPECT_EQ(enemy->getLocalZOrder(), GameLayer::kEnemyTag);
            EXPECT_NE(enemy->getBox(), nullptr);
        }
        for (FilledPolygon* polygon : field->getCourses().polygons[c]) {
            EXPECT_EQ(polygon->getTag(), GameLayer::kFilledPolygonTag);
            EXPECT_EQ(polygon->getLocalZOrder(), GameLayer::kFilledPolygonTag);
            EXPECT_GT(polygon->getVertexCount(), 0);
        }
    }

    LineObject* plainBuffer = field->getCourses().bufferLines[0][0];
    LineObject* vertexBuffer = field->getCourses().bufferLines[0][1];
    expectNear(plainBuffer->getPosition(), {962, 253}, "buffer line");
    EXPECT_FALSE(plainBuffer->getisCheckVertex());
    expectNear(vertexBuffer->getPosition(), {1902, 373}, "vertex buffer line");
    EXPECT_TRUE(vertexBuffer->getisCheckVertex());

    expectNear(field->getCourses().coins[0][0]->getPosition(),
               {392, 390 + frameHeight("main_coin.png")}, "coin");

    expectNear(field->getCourses().savePoints[0][0], {222, 400}, "first save point");
    expectNear(field->getCourses().savePoints[0][1], {1182, 339}, "second save point");

    EnemySprite* patrol = field->getCourses().enemies[0][0];
    EXPECT_EQ(patrol->getEnemyType(), ENEMY_LINE);
    expectNear(patrol->getPosition(), {702, 315}, "path enemy");
    ASSERT_EQ(patrol->getListPoint().size(), 2u);
    expectNear(patrol->getListPoint()[1], {0, -66}, "path enemy end (y down)");
    EnemySprite* ring = field->getCourses().enemies[0][2];
    EXPECT_EQ(ring->getEnemyType(), ENEMY_CIRCLE);
    EXPECT_EQ(ring->getNameCircle(), "enemy_ring_1.png");
    expectNear(ring->getPosition(), {1706, 315.5f + frameHeight("enemy_ring_1.png")}, "ring");
    EXPECT_EQ(field->getCourses().enemies[1][2]->getNameCircle(), "enemy_ring_2.png");
    EXPECT_FLOAT_EQ(field->getCourses().enemies[1][3]->getSpeedFactor(), -1.5f);

    // A background whose outline starts at (0, 0) keeps its shape: every triangle corner is
    // one of the outline's points, placed at offset + x + vx * s, -vy * s.
    FilledPolygon* ground = field->getCourses().polygons[0][1];
    const std::vector<Vec2> outline = {{0, 0},      {0, -481},    {64, -465},
                                       {144, -450}, {2176, -696}, {2176, 0}};
    for (const Vec2& corner : ground->getVertices()) {
        const Vec2 placed = corner + ground->getPosition();
        EXPECT_GE(placed.x, 142 + 768 - kTolerance);
        EXPECT_LE(placed.x, 142 + 768 + 1088 + kTolerance);
        EXPECT_GE(placed.y, -kTolerance);
    }
    bool cornersFound[] = {false, false, false, false, false, false};
    for (const Vec2& corner : ground->getVertices()) {
        const Vec2 placed = corner + ground->getPosition();
        for (size_t i = 0; i < outline.size(); ++i)
            if (placed.distance({142 + 768 + outline[i].x * 0.5f, -outline[i].y * 0.5f}) <
                kTolerance)
                cornersFound[i] = true;
    }
    for (size_t i = 0; i < outline.size(); ++i) EXPECT_TRUE(cornersFound[i]) << "corner " << i;
}

// One small level shows the per-object rules; the map is 640 pixels high, so an object at
// file y = Y of height 0 stands at (640 - Y) / 2 points.
const char* const kRulesTileset =
    "<properties><property name=\"DefaultLineWidth\" type=\"float\" value=\"7\"/></properties>\n"
    "<tileset firstgid=\"1\" name=\"rings\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"3\" "
    "columns=\"0\">\n"
    " <tile id=\"0\"><properties><property name=\"fileName\" value=\"main_box.png\"/>"
    "</properties><image width=\"32\" height=\"32\" source=\"tiled_enemy_ring_1.png\"/></tile>\n"
    " <tile id=\"1\"><properties><property name=\"other\" value=\"x\"/></properties>"
    "<image width=\"32\" height=\"32\" source=\"tiled_enemy_ring_1.png\"/></tile>\n"
    " <tile id=\"2\"><properties><property name=\"fileName\" value=\"enemy_ring_2.png\"/>"
    "</properties><image width=\"32\" height=\"32\" source=\"tiled_enemy_ring_1.png\"/></tile>\n"
    "</tileset>\n";

const char* const kRulesGroups = R"(
 <objectgroup id="1" name="start">
  <object id="1" name="start" x="100" y="200"><polyline points="0,0 0,100"/></object>
 </objectgroup>
 <objectgroup id="2" name="course1">
  <object id="2" name="floor" x="0" y="400"><polyline points="0,0 600,0 700,10"/></object>
  <object id="3" name="buffer" x="100" y="300">
   <properties><property name="isBufferLine" type="bool" value="false"/></properties>
   <polyline points="0,0 40,0"/>
  </object>
  <object id="4" name="wall" x="50" y="50" width="10" height="10"/>
  <object id="5" name="enemy" x="60" y="60"><polyline points="0,0 10,0"/></object>
  <object id="6" name="coin" x="200" y="500" width="40" height="40"><ellipse/></object>
  <object id="7" name="ceiling" x="0" y="200"><polyline points="0,0 100,0"/></object>
  <object id="16" name="far" x="3000" y="300"><polyline points="0,0 100,0"/></object>
 </objectgroup>
 <objectgroup id="3" name="extras">
  <object id="8" name="coin" x="400" y="500" width="40" height="40"><ellipse/></object>
 </objectgroup>
 <objectgroup id="4" name="Enemy1">
  <object id="9" name="box" gid="1" x="10" y="100" width="32" height="32"/>
  <object id="10" name="nameless" gid="2" x="10" y="100" width="32" height="32"/>
  <object id="11" name="patrol" x="300" y="300"><polyline points="0,0 0,-40"/></object>
  <object id="12" name="ring" gid="3" x="500" y="340" width="32" height="32">
   <properties><property name="speed" type="float" value="2.5"/></properties>
  </object>
 </objectgroup>
 <objectgroup id="5" name="SavePoint2">
  <object id="13" name="save" x="20" y="240"><polyline points="0,0 100,-20"/></object>
 </objectgroup>
 <objectgroup id="6" name="Background3">
  <object id="14" x="0" y="640"><polyline points="10,0 10,-50 60,-50 60,0"/></object>
 </objectgroup>
 <objectgroup id="7" name="StartPoint">
  <object id="15" name="here" x="0" y="0"/>
 </objectgroup>
)";

TEST_F(LevelLoadingTest, EachObjectFollowsItsRule) {
    serveLevel(qvtest::tmxMap(kRulesGroups, 20, kRulesTileset));
    qvtest::LogCapture log;
    GameLayer* field = makeField();
    ASSERT_NE(field, nullptr);
    EXPECT_FLOAT_EQ(field->getCourses().defaultLineWidth, 7.0f);

    // Start line, floor, ceiling and the far line; the object without vertices and the
    // "enemy" line make nothing. With one course of three lines recycling is off, and that
    // is the one line logged.
    ASSERT_EQ(field->getCourses().lines.size(), 4u);
    EXPECT_FALSE(field->getCourses().recyclable);
    EXPECT_EQ(log.problemCount(), 1u);
    EXPECT_TRUE(log.contains("not be recycled"));

    // The floor's first step (600 pixels) is the longest of any line.
    EXPECT_FLOAT_EQ(field->getCourses().segmentWindow, 300.0f);
    LineObject* floor = field->getCourses().lines[1];
    LineObject* farLine = field->getCourses().lines[3];
    EXPECT_FLOAT_EQ(floor->getLineWidth(), 7.0f);
    EXPECT_TRUE(floor->isVisible());
    // First vertex at 142 + 1500, beyond the 568-point view: hidden from the start.
    EXPECT_FALSE(farLine->isVisible());

    // "isBufferLine" set to false still makes a buffer line.
    ASSERT_EQ(field->getCourses().bufferLines[0].size(), 1u);
    EXPECT_TRUE(field->getCourses().bufferLines[0][0]->getisBufferLine());
    EXPECT_FALSE(field->getCourses().bufferLines[0][0]->getisCheckVertex());

    // The course's coin is collectable; the one in "extras" is shown but in no list.
    ASSERT_EQ(field->getCourses().coins[0].size(), 1u);
    int coinChildren = 0;
    for (engine::Node* child : field->getChildren())
        if (child->getTag() == GameLayer::kCoinTag) ++coinChildren;
    EXPECT_EQ(coinChildren, 2);
    EXPECT_TRUE(field->getCourses().coins[1].empty() && field->getCourses().coins[2].empty());

    // Enemies: the placeholder box and the tile without a frame make none; the path enemy
    // gets speed 1 and the ring its own.
    ASSERT_EQ(field->getCourses().enemies[0].size(), 2u);
    EXPECT_EQ(field->getCourses().enemies[0][0]->getEnemyType(), ENEMY_LINE);
    EXPECT_FLOAT_EQ(field->getCourses().enemies[0][0]->getSpeedFactor(), 1.0f);
    expectNear(field->getCourses().enemies[0][0]->getPosition(), {142 + 150, 170}, "path enemy");
    EXPECT_EQ(field->getCourses().enemies[0][1]->getEnemyType(), ENEMY_CIRCLE);
    EXPECT_FLOAT_EQ(field->getCourses().enemies[0][1]->getSpeedFactor(), 2.5f);

    // Save points of course 2 only.
    ASSERT_EQ(field->getCourses().savePoints[1].size(), 2u);
    EXPECT_TRUE(field->getCourses().savePoints[0].empty());
    expectNear(field->getCourses().savePoints[1][1], {142 + 10 + 50, 200 + 10}, "save point");

    // A background outline that starts off its object's origin is placed by its first vertex.
    ASSERT_EQ(field->getCourses().polygons[2].size(), 1u);
    FilledPolygon* polygon = field->getCourses().polygons[2][0];
    const float patternHeight = imageHeight("pattern_bg.png");
    expectNear(polygon->getPosition(), {142 + 5, -patternHeight / 2}, "polygon");
}

// The screen ratios scale heights of what is drawn from the outline (lines, polygons, save
// point offsets) and the start line's x, never the objects' own y of coins and enemies.
TEST_F(LevelLoadingTest, ScreenRatiosScaleOnlyWhatTheyShould) {
    // A 960 x 512 frame at design height 256: a 480 x 256 view, rx = 480 / 568, ry = 0.8.
    useScreen({960, 512}, 256, 2);
    ASSERT_TRUE(_sheetsLoaded);
    serveLevel(qvtest::tmxMap(kRulesGroups, 20, kRulesTileset));
    GameLayer* field = makeField();
    ASSERT_NE(field, nullptr);
    const float rx = 480.0f / 568.0f, ry = 0.8f, offset = 120.0f;
    EXPECT_FLOAT_EQ(field->getCourses().xOffset, offset);

    LineObject* start = field->getCourses().startLine;
    ASSERT_NE(start, nullptr);
    expectNear(start->getPosition(), {offset + 50 * rx, 220 * ry}, "start line");
    expectNear(field->getCourses().linePoints[0][1], {offset + 50 * rx, 220 * ry - 50 * ry},
               "foot");
    EXPECT_NEAR(field->getCourses().startHeight, 220 * ry - 25 * ry, kTolerance);

    // Other lines: x as read, y and vertex heights scaled.
    expectNear(field->getCourses().lines[1]->getPosition(), {offset, 120 * ry}, "floor");
    expectNear(field->getCourses().linePoints[1][2], {offset + 350, 120 * ry - 5 * ry},
               "floor end");

    expectNear(field->getCourses().coins[0][0]->getPosition(),
               {offset + 100, 50 + frameHeight("main_coin.png")}, "coin");
    expectNear(field->getCourses().enemies[0][0]->getPosition(), {offset + 150, 170}, "path enemy");
    expectNear(field->getCourses().savePoints[1][1], {offset + 10 + 50, 200 + 10 * ry},
               "save point");
    FilledPolygon* polygon = field->getCourses().polygons[2][0];
    const float patternHeight = imageHeight("pattern_bg.png");
    expectNear(polygon->getPosition(), {offset + 5, -patternHeight / 2}, "polygon");
}

// Without a readable level the field still stands: no course objects, the ball mid-screen,
// and one line that names the file.
TEST_F(LevelLoadingTest, AMissingOrBrokenLevelLeavesAnEmptyField) {
    struct Case {
        const char* what;
        int sampleType;
        const char* content;  // null: no such file
        const char* logged;
    };
    const Case cases[] = {
        {"missing", 9, nullptr, "samplelc9.tmx"},
        {"not XML", kTestLevel, "<map><objectgroup", "samplelc7.tmx"},
        {"bad number", kTestLevel,
         "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"32\" "
         "tileheight=\"32\"><objectgroup name=\"course1\"><object id=\"1\" x=\"abc\" y=\"0\">"
         "<polyline points=\"0,0 1,1\"/></object></objectgroup></map>",
         "samplelc7.tmx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.content) serveLevel(c.content);
        GameManager::getInstance()->setSampleType(c.sampleType);
        qvtest::LogCapture log;
        GameLayer* field = makeField();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(log.problemCount(), 1u);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(field->getCourses().lines.empty());
        EXPECT_TRUE(field->getCourses().linePoints.empty());
        EXPECT_EQ(field->getCourses().startLine, nullptr);
        EXPECT_FALSE(field->getCourses().recyclable);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_TRUE(field->getCourses().bufferLines[k].empty());
            EXPECT_TRUE(field->getCourses().enemies[k].empty());
            EXPECT_TRUE(field->getCourses().coins[k].empty());
            EXPECT_TRUE(field->getCourses().savePoints[k].empty());
            EXPECT_TRUE(field->getCourses().polygons[k].empty());
        }
        EXPECT_FLOAT_EQ(field->getPlayer()->getPositionY(), 160.0f);
        // Recycling on an empty field is a no-op.
        field->getPlayer()->setspeedP({100, 0});
        field->recycleCourses();
        EXPECT_EQ(field->getCourses().next, 1);
        EXPECT_EQ(field->getCourses().lap, 0);
    }
}

// An authored wall may run straight for as long as it likes: a step of 6,000 points is kept,
// the tests look that far around the ball, and the wall kills a ball touching its middle.
TEST_F(LevelLoadingTest, ALongStraightWallIsKeptWithItsDeathTest) {
    serveLevel(qvtest::tmxMap(R"(
 <objectgroup id="1" name="course1">
  <object id="1" name="floor" x="0" y="400"><polyline points="0,0 12000,0"/></object>
 </objectgroup>)"));
    qvtest::LogCapture log;
    GameLayer* field = makeField();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->getCourses().lines.size(), 1u);
    EXPECT_FLOAT_EQ(field->getCourses().segmentWindow, 6000.0f);
    EXPECT_EQ(log.problemCount(), 1u) << "only the course layout";

    const std::vector<Vec2> wall = field->getCourses().lines[0]->getPolylinePoints();
    ASSERT_EQ(wall.size(), 2u);
    PlayerObject* ball = field->getPlayer();
    ball->setPosition((wall[0] + wall[1]) * 0.5f);
    ASSERT_TRUE(ball->getIsAlive());
    field->checkCollisionForPlayerWithObjects();
    EXPECT_FALSE(ball->getIsAlive()) << "lost on the wall, 3,000 points from either end";
}

// A hostile file is held to what a frame can test: the lines of a level may take at most
// so many collision samples a frame together. The lines past it (here steps too long to
// measure and the walls beyond the budget) are left out, reported in one line, and the
// rest of the level loads.
TEST_F(LevelLoadingTest, LinesBeyondTheLevelsSampleBudgetAreLeftOutInOneLine) {
    std::string groups = R"(
 <objectgroup id="1" name="course1">
  <object id="1" name="floor" x="0" y="400"><polyline points="0,0 600,0"/></object>
  <object id="2" name="ceiling" x="0" y="300"><polyline points="0,0 100,0 1e15,0"/></object>
  <object id="3" name="buffer" x="0" y="300">
   <properties><property name="isBufferLine" value=""/></properties>
   <polyline points="0,0 0,-1e12"/>
  </object>)";
    // Sixty walls of 100,000 points, each 100,100 samples: 41 fit after the floor's 400.
    for (int id = 4; id < 64; ++id)
        groups += "\n  <object id=\"" + std::to_string(id) +
                  "\" name=\"wall\" x=\"0\" y=\"200\"><polyline points=\"0,0 200000,0\"/></object>";
    groups += "\n </objectgroup>";
    serveLevel(qvtest::tmxMap(groups));
    qvtest::LogCapture log;
    GameLayer* field = makeField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getCourses().lines.size(), 1u + 41u);
    EXPECT_TRUE(field->getCourses().bufferLines[0].empty());
    EXPECT_FLOAT_EQ(field->getCourses().segmentWindow, 100000.0f);
    // The summary and the course layout.
    EXPECT_EQ(log.problemCount(), 2u);
    EXPECT_TRUE(log.contains("21 line(s) left out, the first object 2"));
}

}  // namespace
