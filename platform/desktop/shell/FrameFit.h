#pragma once
// Where the game's frame lands in the window. The game lays itself out once, for the frame
// it starts with; a window resized afterwards shows that same frame scaled to fit, never
// stretched, centred between black bars where the shapes differ. Touches go back through
// the same scale. The game is landscape, as on the phone, whose host locks the
// orientation: a frame taller than wide is the same phone turned.

namespace desktop {

/// Swaps `width` and `height` when the shape is taller than wide; true when it did.
bool turnToLandscape(int& width, int& height);

struct FramePoint {
    float x = 0, y = 0;
};

struct FrameFit {
    /// The frame the game was laid out for, in pixels.
    float frameWidth = 1, frameHeight = 1;
    /// The window's drawable surface in pixels.
    int surfaceWidth = 1, surfaceHeight = 1;
    /// The part of the surface the frame is drawn into (pixels, origin top-left).
    int x = 0, y = 0, width = 1, height = 1;

    /// The largest centred rectangle of the frame's shape inside the surface (at least
    /// one pixel each way).
    static FrameFit fit(float frameWidth, float frameHeight, int surfaceWidth, int surfaceHeight);
    /// The frame drawn over the whole surface.
    static FrameFit identity(float frameWidth, float frameHeight);

    /// Whether a surface point (pixels, y down) falls on the frame rather than on a bar.
    bool contains(float surfaceX, float surfaceY) const;
    /// A surface point in frame pixels (y down), kept inside the frame: a finger held on a
    /// bar stays at the frame's edge, as at a phone screen's edge.
    FramePoint toFrame(float surfaceX, float surfaceY) const;
};

}  // namespace desktop
