#pragma once
// An RGBA8 texture. It works without a GL context: the null backend and tests see the same
// sizes and parameters. The GL object is made lazily by the GL backend the first time the
// texture is drawn, and the texture keeps its pixels so a lost context can be refilled.
//
// Pixels are premultiplied by alpha on load unless asked otherwise; sprites pick their
// blend function and vertex colours from `hasPremultipliedAlpha`.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace engine {

class Image;

/// Filter and wrap values with GL's numbers, usable without a GL header.
namespace TexParam {
inline constexpr uint32_t kNearest = 0x2600;
inline constexpr uint32_t kLinear = 0x2601;
inline constexpr uint32_t kNearestMipmapNearest = 0x2700;
inline constexpr uint32_t kLinearMipmapNearest = 0x2701;
inline constexpr uint32_t kNearestMipmapLinear = 0x2702;
inline constexpr uint32_t kLinearMipmapLinear = 0x2703;
inline constexpr uint32_t kRepeat = 0x2901;
inline constexpr uint32_t kClampToEdge = 0x812F;
inline constexpr uint32_t kMirroredRepeat = 0x8370;
}  // namespace TexParam

/// Default: bilinear, clamped.
struct TexParams {
    uint32_t minFilter = TexParam::kLinear;
    uint32_t magFilter = TexParam::kLinear;
    uint32_t wrapS = TexParam::kClampToEdge;
    uint32_t wrapT = TexParam::kClampToEdge;
    constexpr bool operator==(const TexParams&) const = default;
};

class Texture2D : public Ref {
public:
    /// A texture from decoded pixels; `image` may already be premultiplied (then it is not
    /// multiplied again). Null and one log line for an empty image.
    static Texture2D* createWithImage(const Image& image, bool premultiplyAlpha = true);
    /// As above, taking the image's pixels instead of copying them (the image is left empty).
    static Texture2D* createWithImage(Image&& image, bool premultiplyAlpha = true);
    /// A texture from straight-alpha RGBA8 rows (top row first); null and one log line when
    /// the size is not positive or `rgba` is too short.
    static Texture2D* createWithRgba(const uint8_t* rgba, int width, int height,
                                     bool premultiplyAlpha = true);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSizeInPixels() const {
        return {static_cast<float>(_width), static_cast<float>(_height)};
    }
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    /// Both sides powers of two (what GL ES 2 needs for mipmaps and repeat).
    bool isPowerOfTwo() const;

    /// Stored as given; the GL backend applies them on the next draw (see
    /// `getEffectiveTexParameters`).
    void setTexParameters(const TexParams& params);
    const TexParams& getTexParameters() const { return _params; }
    /// Bilinear filtering, keeping the wrap modes (with mipmaps: trilinear).
    void setAntiAliasTexParameters();
    /// Nearest filtering, keeping the wrap modes.
    void setAliasTexParameters();

    /// Asks for a mipmap chain (built by the GL backend at upload). GL ES 2 cannot mipmap a
    /// texture whose sides are not powers of two: that is refused with one log line.
    void generateMipmap();
    bool hasMipmaps() const { return _hasMipmaps; }

    /// What GL ES 2 can do with the stored parameters: without mipmaps a mipmapped
    /// minification filter falls back to its base filter; a texture whose sides are not
    /// powers of two clamps instead of repeating. The GL backend uploads these.
    TexParams getEffectiveTexParameters() const;

    /// Straight or premultiplied RGBA8 rows as stored (top row first).
    const std::vector<uint8_t>& getPixels() const { return _pixels; }

    /// Where the file came from (set by the texture cache), for log lines.
    const std::string& getPath() const { return _path; }
    void setPath(std::string path) { _path = std::move(path); }

    // GL backend bookkeeping: the GL object name (0 = not uploaded) and what must be
    // (re)applied before the next draw. Not for game code.
    // The backend reaches textures through const pointers (batches hold them so), hence
    // const setters on mutable fields: none of this changes what the texture shows.
    uint32_t getGpuName() const { return _gpuName; }
    void setGpuName(uint32_t name) const { _gpuName = name; }
    bool isGpuParamsDirty() const { return _gpuParamsDirty; }
    void setGpuParamsDirty(bool dirty) const { _gpuParamsDirty = dirty; }
    bool isGpuMipmapPending() const { return _gpuMipmapPending; }
    void setGpuMipmapPending(bool pending) const { _gpuMipmapPending = pending; }

    /// Lets the GL backend delete the object names of textures that die while it lives, and
    /// forget every name when its context goes away. Set by the GL backend only.
    using GpuNameReleaser = void (*)(uint32_t name);
    static void setGpuNameReleaser(GpuNameReleaser releaser);
    /// Marks every living texture as not uploaded (a new or lost context).
    static void forgetAllGpuNames();

    /// Number of living textures (tests of the caches' ownership).
    static size_t getLivingCount();

protected:
    Texture2D();
    ~Texture2D() override;

private:
    static Texture2D* finishCreate(Texture2D* texture, bool initialised);
    /// `pixels` holds at least width x height x 4 bytes (checked by the callers).
    bool init(std::vector<uint8_t> pixels, int width, int height, bool alreadyPremultiplied,
              bool premultiplyAlpha);

    int _width = 0;
    int _height = 0;
    bool _premultiplied = false;
    bool _hasMipmaps = false;
    TexParams _params;
    std::vector<uint8_t> _pixels;
    std::string _path;
    mutable uint32_t _gpuName = 0;
    mutable bool _gpuParamsDirty = true;
    mutable bool _gpuMipmapPending = false;
};

}  // namespace engine
