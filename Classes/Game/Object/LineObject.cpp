#include "Game/Object/LineObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/draw/DrawNode.h"
#include "engine/render/Texture2D.h"
#include "engine/sprite/Sprite.h"

namespace {

constexpr const char* kTag = "LineObject";
constexpr const char* kSegmentPicture = "main_line_2_2.png";
constexpr const char* kJointPicture = "node.png";

constexpr float kDefaultLineWidth = 5.0f;
constexpr float kOutlineScale = 1.5f;
constexpr float kDegreesPerRadian = 57.29578f;

// The start line's outline: a thinner bar shifted left, and a second bar further right.
constexpr float kStartOutlineThinning = 0.75f;
constexpr float kStartOutlineShiftX = -1.5f;
constexpr float kStartBarLengthFactor = 0.942f;
constexpr float kStartBarScaleY = 0.75f;
constexpr float kStartBarOffsetX = 5.0f;

// Culling: the view spans [x - 0.35 W, x + 0.65 W]; sprites stay shown this far outside it
// (the margin counted once on the view and once on the sprite).
constexpr float kViewLeftShare = 0.35f;
constexpr float kViewRightShare = 1.0f - kViewLeftShare;
constexpr float kCullMargin = 200.0f;

// Extremes the bounding box starts from (2^31, exact in a float).
constexpr float kBoxStart = 2147483648.0f;

float windowWidth() {
    return engine::Director::getInstance()->getWinSize().width;
}

/// Trilinear minification keeps the stretched bars smooth when the camera zooms out.
void setUpLineTexture(engine::Sprite& sprite) {
    engine::Texture2D* texture = sprite.getTexture();
    if (!texture) return;
    texture->generateMipmap();
    texture->setTexParameters({engine::TexParam::kLinearMipmapLinear, engine::TexParam::kLinear,
                               engine::TexParam::kClampToEdge, engine::TexParam::kClampToEdge});
}

/// A centred sprite of a line picture in `color`; null (the sprite logged why) when missing.
engine::Sprite* makeLinePicture(const char* fileName, const engine::Color3B& color) {
    engine::Sprite* sprite = engine::Sprite::create(fileName);
    if (!sprite) return nullptr;
    setUpLineTexture(*sprite);
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setColor(engine::Color3B::white());
    sprite->setColor(color);
    return sprite;
}

/// Horizontal scale that stretches `sprite` to `length`; 0 for a picture without width, so
/// a broken picture can never put an infinite scale into a transform.
float stretchFor(const engine::Sprite& sprite, float length) {
    const float width = sprite.getContentSize().width;
    return width > 0.0f ? length / width : 0.0f;
}

/// Places a bar from its segment's geometry.
void layOutBar(engine::Sprite& bar, float scaleX, float scaleY, const engine::Vec2& mid,
               float degrees) {
    bar.setScale(scaleX, scaleY);
    bar.setPosition(mid);
    bar.setVisible(true);
    bar.setRotation(-degrees);
}

}  // namespace

// ---- creation -----------------------------------------------------------------------------

LineObject* LineObject::create() {
    auto* line = new (std::nothrow) LineObject();
    return engine::createdOrNull(line, line && line->init());
}

LineObject* LineObject::createWithPolylinePoints(const std::vector<engine::Vec2>& points) {
    auto* line = new (std::nothrow) LineObject();
    return engine::createdOrNull(line, line && line->initWithPolylinePoints(points));
}

bool LineObject::init() {
    if (!engine::Layer::init()) return false;
    // A line is as large as its points, not the window a layer defaults to.
    setContentSize(engine::Size{});
    _lineWidth = kDefaultLineWidth;
    setCascadeOpacityEnabled(true);
    addDrawNode(0);
    _isLineCourse = false;
    _isBufferLine = false;
    _isCheckVertex = false;
    _isResetPosition = false;
    _noRoundPoint = false;
    _isStartLine = false;
    return true;
}

bool LineObject::initWithPolylinePoints(const std::vector<engine::Vec2>& points) {
    if (!engine::Layer::init()) return false;
    setContentSize(engine::Size{});
    _lineWidth = kDefaultLineWidth;
    setPolylinePoints(points);
    setCascadeOpacityEnabled(true);
    addDrawNode(1);
    addDrawNode(3);
    addDrawNode(0);
    return true;
}

void LineObject::addDrawNode(int zOrderAndTag) {
    if (engine::DrawNode* node = engine::DrawNode::create()) {
        addChild(node, zOrderAndTag, zOrderAndTag);
    }
}

// ---- geometry -----------------------------------------------------------------------------

engine::Rect LineObject::getBoundingBox() const {
    return getNodeToParentTransform().apply(_boundingRect);
}

const std::vector<engine::Vec2>& LineObject::getPolylinePoints() {
    const engine::AffineTransform& toParent = getNodeToParentTransform();
    // The buffer test asks every sub-step while the line stays put: the points are mapped
    // again only under a transform that differs in any bit (so that even a zero of the
    // other sign maps them anew).
    if (_parentPointsValid && std::memcmp(&toParent, &_parentPointsTransform, sizeof toParent) == 0)
        return _parentPoints;
    _parentPoints.resize(_points.size());
    for (size_t i = 0; i < _points.size(); ++i) _parentPoints[i] = toParent.apply(_points[i]);
    _parentPointsTransform = toParent;
    _parentPointsValid = true;
    return _parentPoints;
}

float LineObject::getDistanceLine() const {
    if (_points.empty()) return 0.0f;
    return _points.front().distance(_points.back());
}

void LineObject::setPolylinePoints(const std::vector<engine::Vec2>& points) {
    _points.clear();
    _parentPoints.clear();
    _parentPointsValid = false;
    _points.reserve(points.size());
    size_t dropped = 0;
    for (const engine::Vec2& point : points) {
        if (point.isFinite()) {
            _points.push_back(point);
        } else {
            ++dropped;
        }
    }
    if (dropped > 0) {
        QV_LOGW(kTag, "polyline of %zu points: %zu not finite, left out", points.size(), dropped);
    }

    const size_t segmentCount = _points.size() > 1 ? _points.size() - 1 : 0;
    const engine::Color3B color = tint();

    // A second polyline with fewer segments drops the surplus bars (hidden ones would come
    // back with the next culling pass), and a buffer line keeps no outline.
    while (_segmentSprites.size() > segmentCount) {
        removeChild(_segmentSprites.back().get(), true);
        _segmentSprites.pop_back();
    }
    const size_t outlineCount = _isBufferLine ? 0 : segmentCount;
    while (_outlineSprites.size() > outlineCount) {
        removeChild(_outlineSprites.back().get(), true);
        _outlineSprites.pop_back();
    }
    for (const engine::RefPtr<engine::Sprite>& segment : _segmentSprites) segment->setColor(color);

    while (_segmentSprites.size() < segmentCount) {
        engine::Sprite* segment = makeLinePicture(kSegmentPicture, color);
        if (!segment) break;
        addChild(segment, kSegmentZOrder, kBarTag);
        _segmentSprites.emplace_back(segment);
    }
    while (_outlineSprites.size() < std::min(outlineCount, _segmentSprites.size())) {
        engine::Sprite* outline = makeLinePicture(kSegmentPicture, kOutlineColor);
        if (!outline) break;
        addChild(outline, kOutlineZOrder, kBarTag);
        outline->setScale(kOutlineScale);
        _outlineSprites.emplace_back(outline);
    }

    updateLineWidth();

    _parentPoints.reserve(_points.size());
    if (_points.empty()) {
        // Nothing to enclose: an empty box at the origin rather than inverted extremes.
        _boundingRect = engine::Rect{};
    } else {
        float minX = kBoxStart, minY = kBoxStart, maxX = -kBoxStart, maxY = -kBoxStart;
        for (const engine::Vec2& point : _points) {
            _parentPoints.push_back(point);
            if (point.x < minX) minX = point.x;
            if (point.y < minY) minY = point.y;
            if (point.x > maxX) maxX = point.x;
            if (point.y > maxY) maxY = point.y;
        }
        _boundingRect = engine::Rect{minX, minY, maxX - minX, maxY - minY};
    }
    setContentSize(_boundingRect.size);
    _sizeWidth += _boundingRect.size.width;
}

// ---- sprites ------------------------------------------------------------------------------

void LineObject::removeSprites(std::vector<engine::RefPtr<engine::Sprite>>& sprites) {
    for (const engine::RefPtr<engine::Sprite>& sprite : sprites) removeChild(sprite.get(), true);
    sprites.clear();
}

bool LineObject::addJoint(const engine::Vec2& vertex, const engine::Color3B& color, float scale,
                          int zOrder) {
    engine::Sprite* joint = makeLinePicture(kJointPicture, color);
    if (!joint) return false;
    joint->setScale(scale);
    joint->setPosition(vertex);
    addChild(joint, zOrder);
    _jointSprites.emplace_back(joint);
    return true;
}

void LineObject::updateLineWidth() {
    // The sprites move and the lists change: the culling orders are made again.
    for (CullOrder* order : {&_segmentOrder, &_outlineOrder, &_jointOrder}) order->built = false;
    // A new layout replaces the joints and start-line bars of the previous one.
    removeSprites(_jointSprites);
    removeSprites(_startLineBars);

    const size_t segmentCount = _points.size() > 1 ? _points.size() - 1 : 0;
    for (size_t i = 0; i < segmentCount; ++i) {
        const engine::Vec2 a = _points[i];
        const engine::Vec2 b = _points[i + 1];
        const engine::Vec2 d = b - a;
        const float length = d.length();
        const float degrees = std::atan2(d.y, d.x) * kDegreesPerRadian;
        const engine::Vec2 mid = (a + b) * 0.5f;

        if (i < _segmentSprites.size()) {
            engine::Sprite& segment = *_segmentSprites[i];
            layOutBar(segment, stretchFor(segment, length), 1.0f, mid, degrees);
        }
        if (_isBufferLine || i >= _outlineSprites.size()) continue;
        engine::Sprite& outline = *_outlineSprites[i];
        layOutBar(outline, stretchFor(outline, length), kOutlineScale, mid, degrees);
        if (!_isStartLine) continue;

        outline.setScaleY(outline.getScaleY() * kStartOutlineThinning);
        outline.setPositionX(outline.getPositionX() + kStartOutlineShiftX);
        engine::Sprite* bar = engine::Sprite::createWithSpriteFrame(outline.getSpriteFrame());
        if (!bar) continue;
        bar->setColor(kOutlineColor);
        addChild(bar, kOutlineZOrder, kBarTag);
        layOutBar(*bar, stretchFor(*bar, length) * kStartBarLengthFactor, kStartBarScaleY, mid,
                  degrees);
        bar->setPositionX(outline.getPositionX() + kStartBarOffsetX);
        _startLineBars.emplace_back(bar);
    }
    for (size_t i = segmentCount; i < _segmentSprites.size(); ++i) {
        _segmentSprites[i]->setVisible(false);
    }

    if (_points.size() >= 2) {
        size_t first = 0;
        size_t end = _points.size();
        if (!_isBufferLine) {
            if (_lineCourse == 2) {
                first = 1;
            } else if (_lineCourse == 3) {
                first = 1;
                end -= 1;
            }
        }
        const engine::Color3B color = tint();
        const bool darkJoints = !_noRoundPoint && !_isBufferLine;
        for (size_t i = first; i < end; ++i) {
            // A missing picture was logged once; the other joints would only repeat it.
            if (!addJoint(_points[i], color, 1.0f, kJointZOrder)) break;
            if (darkJoints &&
                !addJoint(_points[i], kOutlineColor, kOutlineScale, kDarkJointZOrder)) {
                break;
            }
        }
    }

    updateLineSprite(windowWidth() * kViewLeftShare);
}

void LineObject::updateLineSprite(float x) {
    const float width = windowWidth();
    const float left = x - width * kViewLeftShare - kCullMargin;
    const float right = x + width * kViewRightShare + kCullMargin;
    cull(_segmentSprites, _segmentOrder, left, right);
    cull(_outlineSprites, _outlineOrder, left, right);
    cull(_jointSprites, _jointOrder, left, right);
}

void LineObject::cull(const std::vector<engine::RefPtr<engine::Sprite>>& list, CullOrder& order,
                      float left, float right) {
    const float lineX = getPositionX();
    // A sprite at s (in the line) is shown when left < (lineX + s) + margin and right >
    // (lineX + s) - margin. Each sum only grows with s (rounding keeps the order), so the
    // first test holds from some s on and the second up to some s: the shown sprites are
    // one run of the x order, found by bisection with the same float expressions.
    const auto pastLeft = [&](float s) { return left < (lineX + s) + kCullMargin; };
    const auto beforeRight = [&](float s) { return right > (lineX + s) - kCullMargin; };

    if (!order.built) {
        order.sprites.clear();
        for (const engine::RefPtr<engine::Sprite>& sprite : list)
            order.sprites.push_back(sprite.get());
        std::stable_sort(order.sprites.begin(), order.sprites.end(),
                         [](const engine::Sprite* a, const engine::Sprite* b) {
                             return a->getPositionX() < b->getPositionX();
                         });
        order.x.clear();
        for (const engine::Sprite* sprite : order.sprites)
            order.x.push_back(sprite->getPositionX());
        // After a layout every sprite is set once; from then on only this line changes them.
        for (size_t i = 0; i < order.sprites.size(); ++i)
            order.sprites[i]->setVisible(pastLeft(order.x[i]) && beforeRight(order.x[i]));
        order.shownBegin = order.shownEnd = 0;
        order.built = true;
    }
    const auto firstShown =
        std::partition_point(order.x.begin(), order.x.end(), [&](float s) { return !pastLeft(s); });
    const auto endShown =
        std::partition_point(firstShown, order.x.end(), [&](float s) { return beforeRight(s); });
    const auto begin = static_cast<size_t>(firstShown - order.x.begin());
    const auto end = static_cast<size_t>(endShown - order.x.begin());
    // Everything outside the last shown run is hidden already: only the sprites that leave
    // or enter the run change.
    const auto setRange = [&](size_t from, size_t to, bool visible) {
        for (size_t i = from; i < to; ++i) order.sprites[i]->setVisible(visible);
    };
    setRange(order.shownBegin, std::min(order.shownEnd, begin), false);
    setRange(std::max(order.shownBegin, end), order.shownEnd, false);
    setRange(begin, std::min(end, order.shownBegin), true);
    setRange(std::max(begin, order.shownEnd), end, true);
    order.shownBegin = begin;
    order.shownEnd = end;
}
