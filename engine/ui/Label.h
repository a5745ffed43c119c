#pragma once
// A line (or lines) of text in a TrueType font.
//
// Size. The font size is in points; glyphs are measured and rasterised at font size x the
// content scale factor in pixels, so text stays sharp on dense screens. The content size
// is the text box in points: the widest line's advance by the number of lines times the
// font's line height. A dimension set to more than 0 replaces that axis of the box, and
// the text is aligned inside it (a width also wraps lines at spaces).
//
// Drawing. The text is rasterised into one texture (white coverage, premultiplied) the
// first time it is drawn after a change, and drawn as one quad in the text colour times
// the node's displayed colour and opacity. Measuring needs no renderer, so labels work
// headless. Characters the font lacks are reported once each and left out.

#include <string>

#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/TextLayout.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class FontFace;

class Label : public Node {
public:
    /// Largest accepted font size in points.
    static constexpr float kMaxFontSize = 512.0f;
    /// Largest side of a label's texture in pixels; larger text is clipped (logged once).
    static constexpr int kMaxTextureSide = 4096;

    /// `text` in `fontFile` (through FileUtils) at `fontSize` points. Null and one log line
    /// for a missing or unreadable font or a size that is not in (0, kMaxFontSize].
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, const Size& dimensions = Size{},
                                TextHAlignment hAlignment = TextHAlignment::Left,
                                TextVAlignment vAlignment = TextVAlignment::Top);

    /// The content size a label of `text` in `fontFile` at `fontSize` points would have
    /// without dimensions, from the font's metrics alone: no node, no rasterising. A size
    /// of zero and the same log line as `createWithTTF` for a missing font or a bad size.
    static Size measureTTF(const std::string& text, const std::string& fontFile, float fontSize);

    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                     const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    const std::string& getFontFile() const { return _fontFile; }
    float getFontSize() const { return _fontSize; }

    /// Colour of the glyphs (default opaque white), multiplied by the node's colour and opacity.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }

    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v) {
        setHorizontalAlignment(h);
        setVerticalAlignment(v);
    }

    /// Box size in points; 0 on an axis means "fit the text".
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }

    /// Lines after breaking and wrapping.
    size_t getLineCount() const { return _layout.lines.size(); }
    /// Height of one line in points.
    float getLineHeight() const;
    /// Size of the text itself in points (without the dimensions).
    Size getTextSize() const;

    /// The rasterised text (made now if stale); null for text that draws nothing.
    Texture2D* getTexture();
    const QuadVertices& getQuad() const { return _quad; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Label() = default;
    ~Label() override;

    void updateColor() override;

private:
    /// Lays the text out again and sets the content size.
    static float rasterScale();
    void relayout();
    void rasterise();
    /// Left edge of `line` inside the box, pixels.
    Fixed26 lineOffset(const TextLine& line, Fixed26 boxWidth) const;

    std::string _text;
    std::string _fontFile;
    float _fontSize = 0.0f;
    FontFace* _face = nullptr;  // owned by the font registry
    Size _dimensions;
    TextHAlignment _hAlignment = TextHAlignment::Left;
    TextVAlignment _vAlignment = TextVAlignment::Top;
    Color4B _textColor = Color4B::white();

    float _scale = 1.0f;  // pixels per point at the last layout
    TextLayoutResult _layout;
    RefPtr<Texture2D> _texture;
    bool _textureDirty = true;
    bool _reportedClip = false;
    QuadVertices _quad;
};

}  // namespace engine
