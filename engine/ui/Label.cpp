/*
 * Shows a block of text as one textured quad. A change of text or box runs relayout, which
 * measures the lines through the shared FontFace, sets the content size and marks the texture
 * dirty; getTexture, called by draw, then has rasterise paint the glyphs once. Colour lives in the
 * quad's vertices over white glyphs, so recolouring touches neither layout nor texture. Layout
 * values are in 1/64 pixel at the stored _scale, and have to be read back with that same scale.
 * Since labels share a face, the pixel size is selected before each use of it.
 */
#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/io/Image.h"
#include "engine/sprite/ContentScale.h"
#include "engine/ui/FontFace.h"

namespace engine {
namespace {

constexpr const char* kTag = "label";

// Nearest whole pixel of a 26.6 value (arithmetic shift, also for negative values).
int roundToPixel(Fixed26 value) {
    // Adding 32, half a pixel, before the shift rounds to nearest: 95 gives 1, 96 gives 2 and -33
    // gives -1.
    return static_cast<int>((value + 32) >> 6);
}

float toPoints(Fixed26 value, float scale) {
    // 1920 units at scale 2 are 30 pixels, or 15 points.
    return static_cast<float>(value) / 64.0f / scale;
}

int ceilToSide(float pixels) {
    // NaN, infinite and negative sides become 0, which rasterise takes as nothing to draw. Other
    // sides round up so that a partly covered pixel has room (20.2 gives 21), and the cap keeps
    // the conversion within int range.
    if (!std::isfinite(pixels) || pixels <= 0.0f) return 0;
    return static_cast<int>(std::ceil(std::min(pixels, 1e7f)));
}

// One line for a size no label can have.
bool fontSizeAccepted(float fontSize, const std::string& fontFile) {
    if (std::isfinite(fontSize) && fontSize > 0.0f && fontSize <= Label::kMaxFontSize) return true;
    QV_LOGE(kTag, "font size %g for %s is not in (0, %g]", static_cast<double>(fontSize),
            fontFile.c_str(), static_cast<double>(Label::kMaxFontSize));
    return false;
}

}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label();
    // The && keeps a failed allocation from reaching initWithTTF and passes false on instead.
    return createdOrNull(label, label && label->initWithTTF(text, fontFile, fontSize, dimensions,
                                                            hAlignment, vAlignment));
}

Label::~Label() = default;

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment,
                        TextVAlignment vAlignment) {
    // Size and font are checked before any state is set; the rest of the class uses _face without
    // testing it for null.
    if (!fontSizeAccepted(fontSize, fontFile)) return false;
    _face = FontFace::get(fontFile);  // logs why not, once per font
    if (!_face) return false;
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    _text = text;
    _fontFile = fontFile;
    _fontSize = fontSize;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    // A negative, NaN or infinite side becomes 0, which means "not fixed": relayout then takes
    // that side from the text.
    _dimensions = {std::isfinite(dimensions.width) ? std::max(0.0f, dimensions.width) : 0.0f,
                   std::isfinite(dimensions.height) ? std::max(0.0f, dimensions.height) : 0.0f};
    // Has to follow the assignments above, as it reads the text, font size and dimensions.
    relayout();
    updateColor();
    return true;
}

// ---- properties ---------------------------------------------------------------------------

void Label::setString(const std::string& text) {
    // Setting the same text again keeps the layout and the texture, so a caller may do it every
    // frame at little cost.
    if (text == _text) return;
    _text = text;
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    _textColor = color;
    updateColor();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == _hAlignment) return;
    _hAlignment = alignment;
    // Alignment moves glyphs inside the box but changes neither the line breaks nor the content
    // size, so painting again is enough.
    _textureDirty = true;
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    if (alignment == _vAlignment) return;
    _vAlignment = alignment;
    _textureDirty = true;
}

void Label::setDimensions(float width, float height) {
    const Size size{std::isfinite(width) ? std::max(0.0f, width) : 0.0f,
                    std::isfinite(height) ? std::max(0.0f, height) : 0.0f};
    // Compared after cleaning, so passing -5 for a side that is already 0 counts as no change.
    if (size == _dimensions) return;
    _dimensions = size;
    relayout();
}

float Label::getLineHeight() const {
    return toPoints(_layout.metrics.height, _scale);
}

Size Label::getTextSize() const {
    // Uses the scale stored by the last relayout, not a fresh rasterScale, because the layout was
    // measured at it.
    return {toPoints(_layout.width, _scale), toPoints(_layout.height, _scale)};
}

// ---- layout -------------------------------------------------------------------------------

// Glyphs are drawn at the window's own pixels per point when that is finer than the
// content scale, so text stays crisp on large screens (metrics are unhinted, so the box in
// points does not depend on it).
float Label::rasterScale() {
    const float scale = currentContentScaleFactor();
    const Director* director = Director::getInstance();
    const float frameHeight = director->getFrameSize().height;
    const float designHeight = director->getDesignResolutionSize().height;
    // Phrased as a negation so that NaN as well as zero heights fall back to the content scale,
    // before the division below.
    if (!(frameHeight > 0.0f && designHeight > 0.0f)) return scale;
    const float windowScale = frameHeight / designHeight;
    // With a content scale of 2 and a design height of 640, a frame 1920 high gives 3 and is used,
    // while one 960 high gives 1.5 and leaves 2. A frame 6400 high gives 10, held to 8 to bound
    // the texture size.
    return (std::isfinite(windowScale) && windowScale > scale) ? std::min(windowScale, 8.0f)
                                                               : scale;
}

Size Label::measureTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    if (!fontSizeAccepted(fontSize, fontFile)) return {};
    FontFace* face = FontFace::get(fontFile);  // logs why not
    if (!face) return {};
    // The same size and layout a label's relayout uses, so both measure alike.
    const float scale = rasterScale();
    face->setPixelSize(fontSize * scale);
    // A wrap width of 0 matches what relayout passes for a label without a fixed width.
    const TextLayoutResult layout = layoutText(*face, text, 0);
    return {toPoints(layout.width, scale), toPoints(layout.height, scale)};
}

void Label::relayout() {
    // Stored for getTextSize and rasterise, so that measuring and painting agree until the next
    // relayout.
    _scale = rasterScale();
    _face->setPixelSize(_fontSize * _scale);
    // The width in points becomes 1/64 pixels: 100 points at scale 2 give 12800.
    const Fixed26 wrap =
        _dimensions.width > 0.0f
            ? static_cast<Fixed26>(std::llround(_dimensions.width * _scale * 64.0f))
            : 0;
    _layout = layoutText(*_face, _text, wrap);
    // Reads _layout and _scale, so both must be up to date by now.
    const Size text = getTextSize();
    // Width and height are settled separately: a label with a fixed width alone wraps to it and
    // grows in height with its text.
    setContentSize({_dimensions.width > 0.0f ? _dimensions.width : text.width,
                    _dimensions.height > 0.0f ? _dimensions.height : text.height});
    _textureDirty = true;
}

Fixed26 Label::lineOffset(const TextLine& line, Fixed26 boxWidth) const {
    switch (_hAlignment) {
        case TextHAlignment::Left:
            return 0;
        case TextHAlignment::Center:
            // In a box of 6400 units a line of 2400 starts at 2000 when centred and at 4000 when
            // right-aligned. A line wider than the box gives a negative start, and rasterise cuts
            // off what falls outside.
            return (boxWidth - line.width) / 2;
        case TextHAlignment::Right:
            return boxWidth - line.width;
    }
    return 0;
}

void Label::rasterise() {
    // Cleared before the early returns, so an empty label or a failed image is not tried again at
    // each draw. Dropping the old texture as well leaves null, which draw takes as nothing to
    // show.
    _textureDirty = false;
    _texture.reset();
    const Size& box = getContentSize();
    int width = ceilToSide(box.width * _scale);
    int height = ceilToSide(box.height * _scale);
    if (_layout.lines.empty() || width == 0 || height == 0) return;
    if (width > kMaxTextureSide || height > kMaxTextureSide) {
        // Warns once per label, as a text that changes often would otherwise fill the log.
        if (!_reportedClip) {
            QV_LOGW(kTag, "text \"%.32s\" needs %dx%d pixels; clipped to %d", _text.c_str(), width,
                    height, kMaxTextureSide);
            _reportedClip = true;
        }
        width = std::min(width, kMaxTextureSide);
        height = std::min(height, kMaxTextureSide);
    }

    // Another label or measureTTF may have left the shared face at a different size since
    // relayout.
    _face->setPixelSize(_fontSize * _scale);
    // Taken from the full box and not from the clipped texture sides, so clipping cuts the right
    // and bottom edges without shifting the text.
    const Fixed26 boxWidth = static_cast<Fixed26>(std::llround(box.width * _scale * 64.0f));
    const Fixed26 boxHeight = static_cast<Fixed26>(std::llround(box.height * _scale * 64.0f));
    Fixed26 blockTop = 0;
    // Top alignment keeps 0. Text taller than its box gives a negative start: a 1920 layout in a
    // 1280 box centres at -320, five pixels above the top edge.
    if (_vAlignment == TextVAlignment::Center) blockTop = (boxHeight - _layout.height) / 2;
    if (_vAlignment == TextVAlignment::Bottom) blockTop = boxHeight - _layout.height;

    // White glyphs whose alpha is the coverage, written premultiplied (every channel the
    // coverage); overlapping glyphs keep the stronger pixel. Value-initialised, so that the
    // clearing is one memset (a fill with an int 0 is a loop over the bytes).
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t lineIndex = 0; lineIndex < _layout.lines.size(); ++lineIndex) {
        const TextLine& line = _layout.lines[lineIndex];
        // Worked out from the line index and rounded only when a glyph is placed, so rounding does
        // not build up. With height 1280 and ascender 960, the second baseline is 2240, or 35
        // pixels down.
        const Fixed26 baseline = blockTop +
                                 static_cast<Fixed26>(lineIndex) * _layout.metrics.height +
                                 _layout.metrics.ascender;
        const Fixed26 left = lineOffset(line, boxWidth);
        for (const PlacedGlyph& placed : line.glyphs) {
            const GlyphBitmap* cached = _face->render(placed.codepoint);
            if (!cached) continue;
            const GlyphBitmap& glyph = *cached;
            const int originX = roundToPixel(left + placed.penX) + glyph.left;
            const int originY = roundToPixel(baseline) - glyph.top;
            // The part of the glyph inside the texture, found once per glyph.
            const int firstColumn = std::max(0, -originX);
            // With originX -3, a 10-wide glyph uses columns 3 to 9; with originX 95 in a 100-wide
            // texture it uses 0 to 4. A glyph wholly outside gets an end no greater than its
            // start, so the loops do not run.
            const int endColumn = std::min(glyph.width, width - originX);
            const int firstRow = std::max(0, -originY);
            const int endRow = std::min(glyph.rows, height - originY);
            for (int row = firstRow; row < endRow; ++row) {
                const uint8_t* from =
                    &glyph.coverage[static_cast<size_t>(row) * static_cast<size_t>(glyph.width)];
                // May lie left of the row when the glyph starts outside: only indices made
                // with a column inside the texture are used.
                const ptrdiff_t rowStart = static_cast<ptrdiff_t>(originY + row) * width + originX;
                for (int column = firstColumn; column < endColumn; ++column) {
                    // Every pixel holds its coverage in all four channels, so a weaker one
                    // leaves it as it is; most glyph pixels are empty and stop here.
                    const uint8_t coverage = from[column];
                    uint8_t* pixel = &rgba[static_cast<size_t>(rowStart + column) * 4];
                    if (coverage > pixel[3]) pixel[0] = pixel[1] = pixel[2] = pixel[3] = coverage;
                }
            }
        }
    }
    Image image;
    if (image.initWithRgba(width, height, std::move(rgba), /*premultipliedAlpha=*/true))
        _texture = Texture2D::createWithImage(std::move(image));

    // The quad covers the box, or the part of it the (clipped) texture holds.
    const float quadWidth = std::min(box.width, static_cast<float>(width) / _scale);
    const float quadHeight = std::min(box.height, static_cast<float>(height) / _scale);
    // The texture side was rounded up, so the quad stops where the box does: 20.2 pixels in a
    // 21-pixel texture give u of about 0.96. On a clipped side the quad shrinks to the texture and
    // the coordinate reaches 1.
    const float u = std::min(1.0f, quadWidth * _scale / static_cast<float>(width));
    const float v = std::min(1.0f, quadHeight * _scale / static_cast<float>(height));
    // Node y points up while texture rows run down, so v 0 sits at the top of the box and a
    // clipped quad hangs from there.
    const float top = box.height;
    _quad.tl.position = {0, top};
    _quad.tr.position = {quadWidth, top};
    _quad.bl.position = {0, top - quadHeight};
    _quad.br.position = {quadWidth, top - quadHeight};
    _quad.tl.texCoord = {0, 0};
    _quad.tr.texCoord = {u, 0};
    _quad.bl.texCoord = {0, v};
    _quad.br.texCoord = {u, v};
}

Texture2D* Label::getTexture() {
    // Painting waits until the texture is asked for, so several changes between two draws cost one
    // pass.
    if (_textureDirty) rasterise();
    return _texture.get();
}

// ---- colour and drawing -------------------------------------------------------------------

void Label::updateColor() {
    const Color3B& tint = getDisplayedColor();
    // A text alpha of 128 under a displayed opacity of 128 gives 64; a red of 200 with a white
    // tint then becomes 200 * 64 / 255 = 50.
    const auto alpha = static_cast<uint8_t>(_textColor.a * getDisplayedOpacity() / 255);
    // Premultiplied, like the texture.
    auto channel = [alpha](uint8_t text, uint8_t node) {
        return static_cast<uint8_t>((text * node / 255) * alpha / 255);
    };
    const Color4B color{channel(_textColor.r, tint.r), channel(_textColor.g, tint.g),
                        channel(_textColor.b, tint.b), alpha};
    // rasterise writes positions and texture coordinates but not colours, so the two can run in
    // either order.
    _quad.bl.color = _quad.br.color = _quad.tl.color = _quad.tr.color = color;
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // Comes before the quad is copied, because a pending rasterise rewrites _quad.
    Texture2D* texture = getTexture();
    if (!texture) return;
    // A copy takes the world positions, so _quad stays in node space for the next draw; colours
    // and texture coordinates carry over unchanged.
    QuadVertices world = _quad;
    world.bl.position = nodeToWorld.apply(_quad.bl.position);
    world.br.position = nodeToWorld.apply(_quad.br.position);
    world.tl.position = nodeToWorld.apply(_quad.tl.position);
    world.tr.position = nodeToWorld.apply(_quad.tr.position);
    renderer.addQuad(texture, BlendFunc::alphaPremultiplied(), world);
}

}  // namespace engine
