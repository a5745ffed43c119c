/*
 * Keeps one textured quad in step with a sprite's texture, rect, trim, flips and colour, and hands
 * it to the renderer in world space. The factories run an init method, which resets the sprite and
 * then sets its texture and rect. Rect changes meet in `applyRect`, which rebuilds positions and
 * texture coordinates from the point rect and the pixel rect. Whatever alters the node-space quad
 * clears `_worldQuadValid`, and the next `draw` of a sprite with an area then copies the quad
 * afresh before transforming it.
 */
#include "engine/sprite/Sprite.h"

#include <new>
#include <utility>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/ContentScale.h"
#include "engine/sprite/SpriteFrameCache.h"

namespace engine {
namespace {

constexpr const char* kTag = "sprite";

// At a content scale of 2, a texture of 200 x 100 pixels gives a rect of 100 x 50 points.
Rect wholeTextureInPoints(const Texture2D& texture) {
    const float scale = currentContentScaleFactor();
    return {0, 0, texture.getPixelsWide() / scale, texture.getPixelsHigh() / scale};
}

}  // namespace

// ---- factories ----------------------------------------------------------------------------

Sprite* Sprite::create() {
    auto* sprite = new (std::nothrow) Sprite();
    return createdOrNull(sprite, sprite && sprite->init());
}

Sprite* Sprite::create(const std::string& fileName) {
    auto* sprite = new (std::nothrow) Sprite();
    return createdOrNull(sprite, sprite && sprite->initWithFile(fileName));
}

Sprite* Sprite::create(const std::string& fileName, const Rect& rectInPoints) {
    auto* sprite = new (std::nothrow) Sprite();
    // The file is first loaded as a whole-image sprite, then initialised again with the wanted
    // rect. The `&&` order matters: `getTexture` has a texture to return only after the first step
    // succeeded.
    return createdOrNull(sprite,
                         sprite && sprite->initWithFile(fileName) &&
                             sprite->initWithTexture(sprite->getTexture(), rectInPoints, false));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    // The check has to be here as well as in `initWithTexture`, because measuring the whole
    // texture dereferences the pointer first.
    if (!texture) {
        QV_LOGE(kTag, "createWithTexture: null texture");
        return nullptr;
    }
    return createWithTexture(texture, wholeTextureInPoints(*texture), false);
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rectInPoints, bool rotated) {
    auto* sprite = new (std::nothrow) Sprite();
    return createdOrNull(sprite, sprite && sprite->initWithTexture(texture, rectInPoints, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* sprite = new (std::nothrow) Sprite();
    return createdOrNull(sprite, sprite && sprite->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* sprite = new (std::nothrow) Sprite();
    return createdOrNull(sprite, sprite && sprite->initWithSpriteFrameName(name));
}

Sprite::~Sprite() = default;

// ---- initialisation -----------------------------------------------------------------------

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    // An empty rect clears `_hasArea`, so `draw` returns at once until a rect with an area is set.
    applyRect(Rect{}, false, Size{}, Vec2{});
    updateColor();
    return true;
}

bool Sprite::initWithFile(const std::string& fileName) {
    TextureCache* textures = TextureCache::getInstance();
    // The cache knows the name under the key loading would use: most sprites stop here.
    Texture2D* texture = textures->getTextureForKey(fileName);
    if (!texture) {
        // One line for a missing image: ask first, so the lookup itself stays quiet.
        if (!FileUtils::getInstance()->isFileExist(fileName)) {
            QV_LOGE(kTag, "image %s not found; no sprite",
                    fileName.empty() ? "(empty name)" : fileName.c_str());
            return false;
        }
        texture = textures->addImage(fileName);  // logs a file that is no image
        if (!texture) return false;
    }
    return initWithTexture(texture, wholeTextureInPoints(*texture), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rectInPoints, bool rotated) {
    if (!texture) {
        QV_LOGE(kTag, "initWithTexture: null texture");
        return false;
    }
    if (!Sprite::init()) return false;  // not virtual: subclasses call this from their init
    // The order from here counts: `init` above empties the rect, so it must run before the rect is
    // set, and the texture must be in place before `setTextureRect`, which divides by the
    // texture's size.
    _texture = texture;
    pickBlendFunc();
    setTextureRect(rectInPoints, rotated, rectInPoints.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        QV_LOGE(kTag, "initWithSpriteFrame: null frame");
        return false;
    }
    if (!Sprite::init()) return false;
    // Comes after `init`, which would otherwise wipe the frame's rect, offset and content size.
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame =
        SpriteFrameCache::getInstance()->getSpriteFrameByName(name);  // logs when missing
    if (!frame) return false;
    return initWithSpriteFrame(frame);
}

// ---- frame and texture --------------------------------------------------------------------

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        QV_LOGW(kTag, "setSpriteFrame: null frame ignored");
        return;
    }
    // Keep the frame alive first: it may hold the only other reference to itself or its texture.
    RefPtr<SpriteFrame> keep(frame);
    // The blend function is chosen again only when the texture changes, so one set by
    // `setBlendFunc` survives an animation whose frames share a single sheet.
    if (_texture.get() != frame->getTexture()) {
        _texture = frame->getTexture();
        pickBlendFunc();
    }
    // Taken from the frame as it is, not recomputed from points, and set before `applyRect`, which
    // derives the texture coordinates from it.
    _rectInPixels = frame->getRectInPixels();
    applyRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize(), frame->getOffset());
    _spriteFrame = std::move(keep);
}

void Sprite::setSpriteFrame(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        setSpriteFrame(frame);
}

// A sprite given only a texture and rect builds its frame on the first call and keeps it until the
// texture or rect changes. Offset and content size are held in points, so they are multiplied back
// to pixels: 50 points at scale 2 become 100. Without a frame or a texture the result is null.
SpriteFrame* Sprite::getSpriteFrame() const {
    if (!_spriteFrame && _texture) {
        _spriteFrame =
            SpriteFrame::createWithTexture(_texture.get(), _rectInPixels, _rectRotated,
                                           _unflippedOffset * currentContentScaleFactor(),
                                           getContentSize() * currentContentScaleFactor());
    }
    return _spriteFrame.get();
}

// Compares texture, rect, rotation and offset rather than the frame pointer, so a different frame
// object with the same values counts as displayed. The original size is not compared.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame && frame->getTexture() == _texture.get() && frame->getRect() == _rect &&
           frame->isRotated() == _rectRotated && frame->getOffset() == _unflippedOffset;
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == _texture.get()) return;
    // Read before the assignment below, which would hide whether this is the first texture.
    const bool hadTexture = static_cast<bool>(_texture);
    _texture = texture;
    _spriteFrame.reset();
    pickBlendFunc();
    if (texture && !hadTexture && _rect.size == Size{}) {
        setTextureRect(wholeTextureInPoints(*texture));
    } else {
        // The pixel rect stays, but its share of the texture depends on the texture's size: 64
        // pixels span 0.25 of a 256-pixel width and 0.125 of a 512-pixel one.
        updateTexCoords();
    }
}

void Sprite::setTextureRect(const Rect& rectInPoints) {
    setTextureRect(rectInPoints, false, rectInPoints.size);
}

void Sprite::setTextureRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSize) {
    const float scale = currentContentScaleFactor();
    // Must be stored before `applyRect`, since `updateTexCoords` reads the pixel rect, not the
    // point rect.
    _rectInPixels = Rect(rectInPoints.origin * scale, rectInPoints.size * scale);
    _spriteFrame.reset();
    // A zero offset centres the rect inside the untrimmed size.
    applyRect(rectInPoints, rotated, untrimmedSize, Vec2{});
}

void Sprite::applyRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSize,
                       const Vec2& offset) {
    _rect = rectInPoints;
    // Written as the negation of "no area" so that a NaN size still draws, as it always did.
    _hasArea = !(rectInPoints.size.width <= 0 || rectInPoints.size.height <= 0);
    _rectRotated = rotated;
    _unflippedOffset = offset;
    // The content size has to be set before `updatePositions`, which places the rect inside that
    // box.
    setContentSize(untrimmedSize);
    updatePositions();
    updateTexCoords();
}

// ---- geometry -----------------------------------------------------------------------------

void Sprite::updatePositions() {
    const Size& box = getContentSize();
    // A flip mirrors the picture inside the content box, so the trim offset mirrors with it.
    const Vec2 offset{_flippedX ? -_unflippedOffset.x : _unflippedOffset.x,
                      _flippedY ? -_unflippedOffset.y : _unflippedOffset.y};
    // Centres the rect in the box, then shifts it by the trim offset. A 60 x 40 rect in a 100 x 80
    // box with offset (5, -10) gets left 25, bottom 10, right 85 and top 50. Flipped in x, the
    // offset is -5, so left is 15 and right 75, the exact mirror image.
    const float left = (box.width - _rect.size.width) * 0.5f + offset.x;
    const float bottom = (box.height - _rect.size.height) * 0.5f + offset.y;
    const float right = left + _rect.size.width;
    const float top = bottom + _rect.size.height;
    _quad.bl.position = {left, bottom};
    _quad.br.position = {right, bottom};
    _quad.tl.position = {left, top};
    _quad.tr.position = {right, top};
    // Corner and edges repeat the quad's positions in the form `placeWorldCorners` needs, so they
    // must be refreshed whenever the positions are.
    _cornerBL = _quad.bl.position;
    _edgeAcross = _quad.br.position - _quad.bl.position;
    _edgeUp = _quad.tl.position - _quad.bl.position;
    _worldQuadValid = false;
}

void Sprite::updateTexCoords() {
    // Cleared before the early return, so that zeroed coordinates also reach the world quad.
    _worldQuadValid = false;
    if (!_texture || _texture->getPixelsWide() <= 0 || _texture->getPixelsHigh() <= 0) {
        _quad.bl.texCoord = _quad.br.texCoord = _quad.tl.texCoord = _quad.tr.texCoord = Vec2{};
        return;
    }
    const float w = static_cast<float>(_texture->getPixelsWide());
    const float h = static_cast<float>(_texture->getPixelsHigh());
    // Texture rows run top to bottom, so v grows downwards from the rect's top edge.
    const Rect& r = _rectInPixels;
    // The rect keeps the picture's unrotated size, so a rotated one covers height by width in the
    // texture. A 60 x 40 rect stored rotated at (10, 20) in a 200 x 100 texture spans u 0.05 to
    // 0.25 and v 0.2 to 0.8.
    const float spanX = _rectRotated ? r.size.height : r.size.width;
    const float spanY = _rectRotated ? r.size.width : r.size.height;
    const float u0 = r.origin.x / w, u1 = (r.origin.x + spanX) / w;
    const float v0 = r.origin.y / h, v1 = (r.origin.y + spanY) / h;

    Vec2 bl, br, tl, tr;
    if (_rectRotated) {
        // Stored turned 90 degrees clockwise: the picture's left edge is the stored top edge.
        bl = {u0, v0};
        // The picture's bottom edge is the stored left edge, so going from left to right in the
        // picture moves along v, not u.
        br = {u0, v1};
        tl = {u1, v0};
        tr = {u1, v1};
    } else {
        bl = {u0, v1};
        br = {u1, v1};
        tl = {u0, v0};
        tr = {u1, v0};
    }
    // Flips swap the finished corner coordinates, so the same swaps serve rotated and unrotated
    // rects, and both flips together turn the picture by 180 degrees.
    if (_flippedX) {
        std::swap(bl, br);
        std::swap(tl, tr);
    }
    if (_flippedY) {
        std::swap(bl, tl);
        std::swap(br, tr);
    }
    _quad.bl.texCoord = bl;
    _quad.br.texCoord = br;
    _quad.tl.texCoord = tl;
    _quad.tr.texCoord = tr;
}

void Sprite::setFlippedX(bool flipped) {
    if (flipped == _flippedX) return;
    _flippedX = flipped;
    // Positions change too, not only texture coordinates, because a trimmed picture moves to the
    // mirrored place in its box.
    updatePositions();
    updateTexCoords();
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped == _flippedY) return;
    _flippedY = flipped;
    updatePositions();
    updateTexCoords();
}

// Replaces any blend function set by hand. The colours are redone as well, because whether they
// are multiplied by the opacity depends on the same property of the texture.
void Sprite::pickBlendFunc() {
    _blend = (_texture && _texture->hasPremultipliedAlpha()) ? BlendFunc::alphaPremultiplied()
                                                             : BlendFunc::alphaNonPremultiplied();
    updateColor();
}

// ---- colour and drawing -------------------------------------------------------------------

void Sprite::updateColor() {
    const Color3B& rgb = getDisplayedColor();
    const uint8_t alpha = getDisplayedOpacity();
    Color4B color{rgb, alpha};
    if (_texture && _texture->hasPremultipliedAlpha()) {
        // The product is computed as an int, so it does not overflow eight bits, and the division
        // rounds down: 200 at opacity 128 gives 25600 / 255, stored as 100.
        color.r = static_cast<uint8_t>(rgb.r * alpha / 255);
        color.g = static_cast<uint8_t>(rgb.g * alpha / 255);
        color.b = static_cast<uint8_t>(rgb.b * alpha / 255);
    }
    _quad.bl.color = _quad.br.color = _quad.tl.color = _quad.tr.color = color;
    _worldQuadValid = false;
}

// An affine transform keeps parallel edges parallel, so one transformed corner plus two
// transformed edges give all four corners. The edges are directions and go through
// `applyToVector`, while the corner is a point and goes through `apply`. The transform is
// remembered for the comparison in `draw`.
inline void Sprite::placeWorldCorners(const AffineTransform& nodeToWorld) {
    const Vec2 bl = nodeToWorld.apply(_cornerBL);
    const Vec2 across = nodeToWorld.applyToVector(_edgeAcross);
    const Vec2 up = nodeToWorld.applyToVector(_edgeUp);
    _worldQuad.bl.position = bl;
    _worldQuad.br.position = bl + across;
    _worldQuad.tl.position = bl + up;
    _worldQuad.tr.position = bl + across + up;
    _worldQuadTransform = nodeToWorld;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!_hasArea) return;
    if (!_worldQuadValid) {
        // Copying also brings in node-space positions, so the corners must be placed after it.
        _worldQuad = _quad;  // for the colours and texture coordinates
        placeWorldCorners(nodeToWorld);
        _worldQuadValid = true;
    } else if (!(nodeToWorld == _worldQuadTransform)) {
        placeWorldCorners(nodeToWorld);
    }
    renderer.addQuad(_texture.get(), _blend, _worldQuad);
}

}  // namespace engine
