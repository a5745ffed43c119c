// The play field's level loading and course recycling.
#include "Game/GameLayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/Object/EnemySprite.h"
#include "Game/Object/LineObject.h"
#include "Game/Object/PRKit/PRFilledPolygon.h"
#include "Game/Object/PlayerObject.h"
#include "Utils/GameManager.h"
#include "Utils/GameViewHelper.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/TmxMap.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/Sprite.h"

namespace {

constexpr const char* kTag = "level";
constexpr const char* kPatternImage = "pattern_bg.png";
constexpr const char* kCoinFrame = "main_coin.png";
/// A tile enemy drawn with this frame is a placeholder in the editor, not an enemy.
constexpr const char* kPlaceholderEnemyFrame = "main_box.png";

using engine::Value;
using engine::ValueMap;
using engine::Vec2;

// ---- reading the map ------------------------------------------------------------------

enum class GroupKind { Background, SavePoint, StartPoint, Enemy, StartLine, Lines };

struct GroupRole {
    GroupKind kind;
    int course;  ///< 1 to 3, or 0 for none
};

GroupRole roleOfGroup(const std::string& name) {
    struct Entry {
        const char* name;
        GroupRole role;
    };
    static constexpr Entry kRoles[] = {
        {"Background", {GroupKind::Background, 1}},  {"Background2", {GroupKind::Background, 2}},
        {"Background3", {GroupKind::Background, 3}}, {"SavePoint1", {GroupKind::SavePoint, 1}},
        {"SavePoint2", {GroupKind::SavePoint, 2}},   {"SavePoint3", {GroupKind::SavePoint, 3}},
        {"StartPoint", {GroupKind::StartPoint, 0}},  {"Enemy1", {GroupKind::Enemy, 1}},
        {"Enemy2", {GroupKind::Enemy, 2}},           {"Enemy3", {GroupKind::Enemy, 3}},
        {"start", {GroupKind::StartLine, 0}},        {"course1", {GroupKind::Lines, 1}},
        {"course2", {GroupKind::Lines, 2}},          {"course3", {GroupKind::Lines, 3}},
    };
    for (const Entry& entry : kRoles)
        if (name == entry.name) return entry.role;
    // Lines and coins of a group without a course are still shown.
    return {GroupKind::Lines, 0};
}

const Value* find(const ValueMap& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

bool has(const ValueMap& object, const char* key) {
    return find(object, key) != nullptr;
}

float number(const ValueMap& object, const char* key, float fallback = 0.0f) {
    const Value* value = find(object, key);
    return value ? value->asFloat() : fallback;
}

std::string text(const ValueMap& object, const char* key) {
    const Value* value = find(object, key);
    return value ? value->asString() : std::string();
}

/// The polyline's vertices as written (pixels, y down, relative to the object).
std::vector<Vec2> fileVertices(const ValueMap& object) {
    std::vector<Vec2> vertices;
    const Value* points = find(object, "polylinePoints");
    if (!points || points->getType() != Value::Type::Vector) return vertices;
    for (const Value& point : points->asValueVector()) {
        if (point.getType() != Value::Type::Map) continue;
        vertices.push_back({number(point.asValueMap(), "x"), number(point.asValueMap(), "y")});
    }
    return vertices;
}

float longestSegment(const std::vector<Vec2>& points) {
    float longest = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
        longest = std::max(longest, points[i - 1].distance(points[i]));
    return longest;
}

/// Samples one frame's tests take along a line of `points` when all of it lies near the
/// ball: the wall test once a frame, the buffer test once per sub-step. Over the points the
/// line keeps (it drops those that are not finite); infinite for points too far apart to
/// measure.
double frameSamples(const std::vector<Vec2>& points, bool buffer) {
    double samples = 0.0;
    const Vec2* previous = nullptr;
    for (const Vec2& point : points) {
        if (!point.isFinite()) continue;
        if (previous) {
            const double length = std::floor(static_cast<double>(previous->distance(point)));
            samples +=
                buffer ? length * PlayerObject::kSubSteps : length + GameLayer::kWallExtraSamples;
        }
        previous = &point;
    }
    return samples;
}

/// What every object of the map is converted with.
struct LevelReader {
    GameLayer& field;
    GameLayer::Courses& courses;
    const engine::TmxMap& map;
    std::string fileName;         ///< as the game names it, for log lines
    float pointsPerPixel = 1.0f;  // s: 1 / content scale factor
    Vec2 ratio{1.0f, 1.0f};       // (rx, ry)
    float patternHeight = 0.0f;
    engine::Texture2D* pattern = nullptr;

    /// Line, polygon and save-point vertices: (vx·s, −(vy·s)·ry).
    std::vector<Vec2> localPoints(const ValueMap& object) const {
        std::vector<Vec2> points = fileVertices(object);
        for (Vec2& p : points) p = {p.x * pointsPerPixel, -(p.y * pointsPerPixel) * ratio.y};
        return points;
    }

    /// Line samples left for the rest of the level, and what did not fit.
    double samplesLeft = GameLayer::kMaxLevelLineSamples;
    int linesLeftOut = 0;
    int firstLeftOutId = 0;

    /// Takes the samples of a line about to be added; false (and counted for the report)
    /// when they do not fit in what is left.
    bool takeSamples(const ValueMap& object, const std::vector<Vec2>& points, bool buffer) {
        const double samples = frameSamples(points, buffer);
        if (samples <= samplesLeft) {
            samplesLeft -= samples;
            return true;
        }
        if (linesLeftOut++ == 0) {
            const Value* id = find(object, "id");
            firstLeftOutId = id ? id->asInt() : 0;
        }
        return false;
    }

    void reportLinesLeftOut() const {
        if (linesLeftOut == 0) return;
        QV_LOGW(kTag,
                "%s: %d line(s) left out, the first object %d: the level's lines would take "
                "more than %.0f collision samples a frame",
                fileName.c_str(), linesLeftOut, firstLeftOutId, GameLayer::kMaxLevelLineSamples);
    }

    void readGroup(const engine::TmxObjectGroup& group) {
        const GroupRole role = roleOfGroup(group.name);
        for (const Value& entry : group.objects) {
            if (entry.getType() != Value::Type::Map) continue;
            const ValueMap& object = entry.asValueMap();
            const Vec2 at{number(object, "x"), number(object, "y")};
            switch (role.kind) {
                case GroupKind::Background:
                    addPolygon(object, at, role.course);
                    break;
                case GroupKind::SavePoint:
                    addSavePoints(object, at, role.course);
                    break;
                case GroupKind::StartPoint:
                    break;
                case GroupKind::Enemy:
                    addEnemy(object, at, role.course);
                    break;
                case GroupKind::StartLine:
                case GroupKind::Lines:
                    addLineOrCoin(object, at, role);
                    break;
            }
        }
    }

    void addPolygon(const ValueMap& object, Vec2 at, int course) {
        std::vector<Vec2> points = localPoints(object);
        if (points.empty() || !pattern) return;
        // The outline is drawn from its first vertex; the pattern's half height below it
        // keeps the texture's seam off the ground line.
        const Vec2 reference = points.front();
        for (Vec2& p : points) p = {p.x - reference.x, p.y + patternHeight / 2.0f};
        FilledPolygon* polygon = FilledPolygon::create(pattern, points, false);
        if (!polygon) return;
        polygon->setPosition(courses.xOffset + at.x + reference.x,
                             at.y * ratio.y - patternHeight / 2.0f);
        field.addChild(polygon, GameLayer::kFilledPolygonTag, GameLayer::kFilledPolygonTag);
        polygon->setVisible(false);
        field.addFilledPolygon(course, polygon);
    }

    void addSavePoints(const ValueMap& object, Vec2 at, int course) {
        for (const Vec2& p : localPoints(object))
            field.addSavePoint(course, {p.x + at.x + courses.xOffset, p.y + at.y});
    }

    void addEnemy(const ValueMap& object, Vec2 at, int course) {
        const float speed = has(object, "speed") ? number(object, "speed") : 1.0f;
        const Value* gidValue = find(object, "gid");
        const int gid = gidValue ? std::max(0, gidValue->asInt()) : 0;

        std::string ringFrame;
        float lift = 0.0f;
        if (gid != 0) {
            const ValueMap& tile = map.getPropertiesForGID(static_cast<std::uint32_t>(gid));
            ringFrame = text(tile, "fileName");
            if (ringFrame.empty() || ringFrame == kPlaceholderEnemyFrame) return;
            engine::Sprite* ring = engine::Sprite::createWithSpriteFrameName(ringFrame);
            if (!ring) return;  // the frame cache has named the missing frame
            lift = ring->getContentSize().height;
        }

        EnemySprite* enemy = EnemySprite::create();
        if (!enemy) return;
        if (gid == 0) {
            // Path enemies keep the file's y-down direction; the enemy mirrors it itself.
            std::vector<Vec2> path = fileVertices(object);
            for (Vec2& p : path) p = p * pointsPerPixel;
            enemy->setListPoint(path);
            enemy->setEnemyType(ENEMY_LINE);
        } else {
            enemy->setEnemyType(ENEMY_CIRCLE);
            enemy->setNameCircle(ringFrame);
        }
        enemy->setPosition(courses.xOffset + at.x, at.y + lift);
        field.addChild(enemy, GameLayer::kEnemyTag, GameLayer::kEnemyTag);
        enemy->buildEnemy();
        enemy->setSpeedFactor(speed);
        enemy->setVisible(false);
        field.addEnemy(course, enemy);
    }

    void addLineOrCoin(const ValueMap& object, Vec2 at, GroupRole role) {
        const std::string name = text(object, "name");
        if (name == "coin") return addCoin(at, role.course);
        if (name == "enemy") return;

        const std::vector<Vec2> points = localPoints(object);
        if (points.empty()) return;
        const bool buffer = role.kind != GroupKind::StartLine && has(object, "isBufferLine");
        // Checked before the line is built: a hostile one may hold very many vertices.
        if (!takeSamples(object, points, buffer)) return;
        LineObject* line = LineObject::create();
        if (!line) return;
        line->setPosition(courses.xOffset + at.x * ratio.x, at.y * ratio.y);
        line->setLineWidth(courses.defaultLineWidth);

        if (role.kind == GroupKind::StartLine) {
            line->setIsStartLine(true);
            line->setNoRoundPoint(true);
            line->setlineCourse(LineObject::kStartLineCourse);
            line->setPolylinePoints(points);
            growSegmentWindow(*line);
            field.addCourseLine(line, line->getPolylinePoints());
            courses.startLine = line;
            const std::vector<Vec2> placed = line->getPolylinePoints();
            if (!placed.empty())
                courses.startHeight =
                    placed.size() < 2 ? placed[0].y : (placed[0].y + placed[1].y) / 2;
            field.addChild(line, GameLayer::kStartLineZOrder, GameLayer::kCourseLineTag);
            return;
        }

        line->setisBufferLine(buffer);
        if (buffer) line->setisCheckVertex(has(object, "isCheckVertex"));
        if (role.course != 0) line->setlineCourse(role.course);
        line->setPolylinePoints(points);
        growSegmentWindow(*line);
        // Only the start line follows the screen's width ratio.
        line->setPositionX(courses.xOffset + at.x);
        if (buffer) {
            field.addChild(line, GameLayer::kBufferLineTag, GameLayer::kBufferLineTag);
            field.addBufferLine(role.course, line);
        } else {
            field.addChild(line, GameLayer::kCourseLineTag, GameLayer::kCourseLineTag);
            field.addCourseLine(line, line->getPolylinePoints());
        }
        const std::vector<Vec2> placed = line->getPolylinePoints();
        if (!placed.empty() && placed.front().x > field.getVisibleSize().width)
            line->setVisible(false);
    }

    /// The tests look as far around the ball as the longest step of a line (of the
    /// points it kept: unusable ones are dropped).
    void growSegmentWindow(LineObject& line) const {
        courses.segmentWindow =
            std::max(courses.segmentWindow, longestSegment(line.getPolylinePoints()));
    }

    void addCoin(Vec2 at, int course) {
        engine::Sprite* coin = engine::Sprite::createWithSpriteFrameName(kCoinFrame);
        if (!coin) return;
        coin->setPosition(courses.xOffset + at.x, at.y + coin->getContentSize().height);
        field.addChild(coin, GameLayer::kCoinTag, GameLayer::kCoinTag);
        // A coin outside the three courses is scenery: in no list, so never collected.
        field.addCoin(course, coin);
    }
};

/// Recycling indexes the course lines by position: the start line, then two walls of
/// course 1, two of course 2 and two of course 3.
bool hasRecyclableLayout(const std::vector<LineObject*>& lines) {
    static constexpr std::array<int, 7> kCourses{LineObject::kStartLineCourse, 1, 1, 2, 2, 3, 3};
    if (lines.size() != kCourses.size()) return false;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i]->getlineCourse() != kCourses[i]) return false;
    return true;
}

}  // namespace

void GameLayer::initLevels() {
    char fileName[64];
    std::snprintf(fileName, sizeof fileName, kLevelFileFormat,
                  GameManager::getInstance()->getSampleType());
    const float contentScale = engine::Director::getInstance()->getContentScaleFactor();
    engine::TmxMap map;
    // The reader has logged why; the field stays without a course and the ball falls freely.
    if (!map.initWithFile(fileName, contentScale)) return;

    const Value& width = map.getProperty("DefaultLineWidth");
    _courses.defaultLineWidth = width.isNull() ? 0.0f : width.asFloat();
    if (!std::isfinite(_courses.defaultLineWidth)) _courses.defaultLineWidth = 0.0f;

    LevelReader reader{*this, _courses, map, fileName};
    reader.pointsPerPixel = 1.0f / contentScale;
    reader.ratio = GameViewHelper::scaleRatio();
    reader.pattern = engine::TextureCache::getInstance()->addImage(kPatternImage);
    // Without the picture (logged by the cache) the backgrounds are left out.
    engine::Sprite* patternSprite =
        reader.pattern ? engine::Sprite::createWithTexture(reader.pattern) : nullptr;
    if (patternSprite) reader.patternHeight = patternSprite->getContentSize().height;

    for (const engine::TmxObjectGroup& group : map.getObjectGroups()) reader.readGroup(group);
    reader.reportLinesLeftOut();
    _courses.recyclable = hasRecyclableLayout(_courses.lines);
    if (!_courses.recyclable)
        QV_LOGW(kTag,
                "%s: the course lines are not the start line and two walls each of course1, "
                "course2 and course3 in order; the courses will not be recycled",
                fileName);
}

// ---- course recycling -----------------------------------------------------------------

void GameLayer::shiftCourse(int course, float dx) {
    if (course < 1 || course > kCourseCount) return;
    const auto index = static_cast<size_t>(course - 1);
    for (LineObject* line : _courses.bufferLines[index])
        line->setPositionX(line->getPositionX() + dx);
    updateListPointArray(2 * course - 1, dx);
    updateListPointArray(2 * course, dx);
    for (engine::Vec2& point : _courses.savePoints[index]) point.x += dx;
    for (EnemySprite* enemy : _courses.enemies[index]) {
        enemy->setPositionX(enemy->getPositionX() + dx);
        enemy->stopMove();
    }
    for (FilledPolygon* polygon : _courses.polygons[index])
        polygon->setPositionX(polygon->getPositionX() + dx);
    for (engine::Sprite* coin : _courses.coins[index]) {
        // A fly-up still running would put the coin back where it was taken and hide it.
        coin->stopAllActions();
        coin->setOpacity(255);
        coin->setVisible(true);
        coin->setPositionX(coin->getPositionX() + dx);
    }
}

void GameLayer::recycleCourses() {
    if (_courses.recyclingBusy || !_courses.recyclable || !_player) return;
    _courses.recyclingBusy = true;
    const auto firstX = [this](int entry) {
        return _courses.linePoints[static_cast<size_t>(entry)].front().x;
    };
    const auto lastX = [this](int entry) {
        return _courses.linePoints[static_cast<size_t>(entry)].back().x;
    };
    // Moves the line to `x` and, when it is the course's first wall, the course with it.
    const auto placeFirstWall = [this](LineObject* line, int course, float x) {
        line->setisResetPosition(true);
        const float dx = x - line->getPositionX();
        line->setPositionX(x);
        shiftCourse(course, dx);
    };

    int found = 0;
    const float vx = _player->getspeedP().x;
    for (LineObject* line : _courses.lines) {
        const int course = line->getlineCourse();
        if (line->isVisible() || course == LineObject::kStartLineCourse) continue;
        if (vx > 0 && course == _courses.next) {
            // Ahead: after the end of the course that precedes it in the cycle 1, 2, 3.
            const int before = course == 1 ? 3 : course - 1;
            if (++found == 2) {
                _courses.next = _courses.next == 3 ? 1 : _courses.next + 1;
                ++_courses.lap;
                line->setPositionX(lastX(2 * before));
            } else if (!line->getisResetPosition()) {
                placeFirstWall(line, course, lastX(2 * before - 1));
            }
        } else if (vx < 0 && _courses.next == 1 && _courses.lap != 0 && course == 3) {
            // Back: course 3 returns in front of course 1.
            if (++found == 2) {
                _courses.next = 3;
                --_courses.lap;
                line->setPositionX(firstX(2) - line->getDistanceLine());
            } else if (!line->getisResetPosition()) {
                placeFirstWall(line, 3, firstX(1) - line->getDistanceLine());
            }
        } else if (vx < 0 && course == _courses.next - 1) {
            // Back: course 1 returns in front of course 2, or course 2 in front of course 3.
            const int after = course + 1;
            if (++found == 2) {
                --_courses.next;
                --_courses.lap;
                line->setPositionX(firstX(2 * after) - line->getDistanceLine());
            } else if (!line->getisResetPosition()) {
                placeFirstWall(line, course, firstX(2 * after - 1) - line->getDistanceLine());
            }
        }
        if (found == 2) break;
    }
    _courses.recyclingBusy = false;
}
