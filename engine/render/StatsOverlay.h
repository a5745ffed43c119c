#pragma once
// The display-stats overlay: a tiny built-in 3 x 5 pixel font in a texture made in code, and
// the quads of a few text lines in framebuffer pixels. The GL backend draws them after the
// scene, outside the frame's counts.

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

class StatsOverlay {
public:
    /// Characters the font has; others are drawn as spaces.
    static constexpr const char* kGlyphs = "0123456789.:/ ACDFLMPQSU";
    static constexpr int kGlyphWidth = 3;
    static constexpr int kGlyphHeight = 5;

    StatsOverlay();

    /// The lines shown for `stats` and the measured frame time.
    static std::vector<std::string> linesFor(const RenderStats& stats, double frameMilliseconds);
    /// Quads (bottom-left first, pixels, y up) of `lines` drawn from the bottom-left corner at
    /// `pixelScale` framebuffer pixels per font pixel, on a dark backing quad (the first quad).
    std::vector<QuadVertices> buildQuads(const std::vector<std::string>& lines,
                                         float pixelScale) const;

    Texture2D* getTexture() const { return _texture.get(); }

private:
    RefPtr<Texture2D> _texture;
};

}  // namespace engine
