/*
 * Keeps texture pixels and sampling parameters on the CPU side and tracks what the GL backend
 * still has to upload or apply. The create functions check the size, allocate, let init take over
 * the pixels and pass the result through finishCreate, which autoreleases or deletes it. Setters
 * only store values and raise dirty flags. A set of living textures, filled by the constructor and
 * emptied by the destructor, lets forgetAllGpuNames reset them all when a context is lost.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <unordered_set>

#include "engine/base/Log.h"
#include "engine/io/Image.h"

namespace {
constexpr const char* kTag = "texture";
}  // namespace

namespace engine {
namespace {

// Every living texture, so that a context change can reset their GL names. Main thread only.
std::unordered_set<Texture2D*>& livingTextures() {
    static std::unordered_set<Texture2D*> textures;
    return textures;
}

Texture2D::GpuNameReleaser& releaser() {
    static Texture2D::GpuNameReleaser current = nullptr;
    return current;
}

// A power of two has a single bit set, so clearing its lowest bit leaves zero: 64 & 63 is 0, while
// 96 & 95 is 64. Zero and negative values are ruled out first.
bool isPowerOfTwo(int value) {
    return value > 0 && (value & (value - 1)) == 0;
}

bool isMipmapFilter(uint32_t filter) {
    return filter == TexParam::kNearestMipmapNearest || filter == TexParam::kLinearMipmapNearest ||
           filter == TexParam::kNearestMipmapLinear || filter == TexParam::kLinearMipmapLinear;
}

// Keeps the filter used within a level and drops the one between levels, so kNearestMipmapLinear
// becomes kNearest. Filters without mipmaps pass through unchanged.
uint32_t baseFilter(uint32_t filter) {
    switch (filter) {
        case TexParam::kNearestMipmapNearest:
        case TexParam::kNearestMipmapLinear:
            return TexParam::kNearest;
        case TexParam::kLinearMipmapNearest:
        case TexParam::kLinearMipmapLinear:
            return TexParam::kLinear;
        default:
            return filter;
    }
}

// A side GL can hold and a pixel count the buffer has; refused with one line otherwise.
bool textureSizeAccepted(int width, int height, size_t bytesGiven) {
    // The sides are tested before the product, so no negative value is cast to size_t, and
    // widening each factor first keeps the multiplication out of int range.
    if (width > 0 && height > 0 && width <= Image::kMaxSide && height <= Image::kMaxSide &&
        bytesGiven >= static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return true;
    QV_LOGE(kTag, "refused a %d x %d texture", width, height);
    return false;
}

}  // namespace

Texture2D::Texture2D() {
    livingTextures().insert(this);
}

Texture2D::~Texture2D() {
    livingTextures().erase(this);
    // A name of 0 means there is nothing to delete. After forgetAllGpuNames the name is 0 as well,
    // so a name from a lost context never reaches the releaser.
    if (_gpuName != 0 && releaser()) releaser()(_gpuName);
}

// Shared end of the create functions. A failed allocation arrives as null and is returned as null;
// a finished texture is autoreleased, so a caller that keeps it must retain it.
Texture2D* Texture2D::finishCreate(Texture2D* texture, bool initialised) {
    // createdOrNull cannot reach the protected destructor.
    if (texture && !initialised) {
        delete texture;
        return nullptr;
    }
    if (texture) texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithImage(const Image& image, bool premultiplyAlpha) {
    if (!textureSizeAccepted(image.getWidth(), image.getHeight(), image.getPixels().size()))
        return nullptr;
    auto* texture = new (std::nothrow) Texture2D();
    const bool ok = texture && texture->init(image.getPixels(), image.getWidth(), image.getHeight(),
                                             image.isPremultipliedAlpha(), premultiplyAlpha);
    return finishCreate(texture, ok);
}

Texture2D* Texture2D::createWithImage(Image&& image, bool premultiplyAlpha) {
    if (!textureSizeAccepted(image.getWidth(), image.getHeight(), image.getPixels().size()))
        return nullptr;
    // The sides and the alpha flag are read before takePixels empties the image. When the size is
    // refused or the allocation fails, the image still has its pixels.
    const int width = image.getWidth(), height = image.getHeight();
    const bool alreadyPremultiplied = image.isPremultipliedAlpha();
    auto* texture = new (std::nothrow) Texture2D();
    const bool ok = texture && texture->init(image.takePixels(), width, height,
                                             alreadyPremultiplied, premultiplyAlpha);
    return finishCreate(texture, ok);
}

Texture2D* Texture2D::createWithRgba(const uint8_t* rgba, int width, int height,
                                     bool premultiplyAlpha) {
    // The caller vouches for the length of `rgba`; only the sides can be checked.
    if (!textureSizeAccepted(width, height, rgba ? SIZE_MAX : 0)) return nullptr;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    auto* texture = new (std::nothrow) Texture2D();
    const bool ok = texture && texture->init(std::vector<uint8_t>(rgba, rgba + bytes), width,
                                             height, false, premultiplyAlpha);
    return finishCreate(texture, ok);
}

bool Texture2D::init(std::vector<uint8_t> pixels, int width, int height, bool alreadyPremultiplied,
                     bool premultiplyAlpha) {
    _width = width;
    _height = height;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Drops bytes beyond width x height x 4, so the stored buffer has exactly that length: 16
    // bytes for a 2 x 2 texture.
    pixels.resize(bytes);
    _pixels = std::move(pixels);
    _premultiplied = alreadyPremultiplied;
    // Multiplying twice would darken translucent pixels, so input that is already premultiplied is
    // left as it is. It also stays premultiplied when premultiplyAlpha is false; nothing converts
    // it back.
    if (premultiplyAlpha && !alreadyPremultiplied) {
        Image::premultiplyAlpha(_pixels.data(), bytes / 4);
        _premultiplied = true;
    }
    return true;
}

bool Texture2D::isPowerOfTwo() const {
    return engine::isPowerOfTwo(_width) && engine::isPowerOfTwo(_height);
}

void Texture2D::setTexParameters(const TexParams& params) {
    _params = params;
    _gpuParamsDirty = true;
}

// The choice depends on whether mipmaps were asked for before this call: calling generateMipmap
// afterwards leaves the stored minification filter at kLinear.
void Texture2D::setAntiAliasTexParameters() {
    TexParams params = _params;
    params.minFilter = _hasMipmaps ? TexParam::kLinearMipmapLinear : TexParam::kLinear;
    params.magFilter = TexParam::kLinear;
    setTexParameters(params);
}

void Texture2D::setAliasTexParameters() {
    TexParams params = _params;
    params.minFilter = _hasMipmaps ? TexParam::kNearestMipmapNearest : TexParam::kNearest;
    params.magFilter = TexParam::kNearest;
    setTexParameters(params);
}

void Texture2D::generateMipmap() {
    if (_hasMipmaps) return;
    if (!isPowerOfTwo()) {
        QV_LOGW(kTag, "%s: no mipmaps for a %d x %d texture (sides must be powers of two)",
                _path.empty() ? "(generated)" : _path.c_str(), _width, _height);
        return;
    }
    _hasMipmaps = true;
    _gpuMipmapPending = true;
    // The effective minification filter can change here: a stored mipmapped filter was reduced to
    // its base until now.
    _gpuParamsDirty = true;
}

// Works on a copy, so the stored parameters survive and a mipmapped filter set early takes effect
// once generateMipmap succeeds.
TexParams Texture2D::getEffectiveTexParameters() const {
    TexParams effective = _params;
    if (!_hasMipmaps && isMipmapFilter(effective.minFilter))
        effective.minFilter = baseFilter(effective.minFilter);
    // GL has no mipmapped magnification filters, so this fallback applies even when the texture
    // has mipmaps.
    if (isMipmapFilter(effective.magFilter)) effective.magFilter = baseFilter(effective.magFilter);
    // A 100 x 64 texture set to kRepeat or kMirroredRepeat therefore clamps on both axes,
    // including the side that is a power of two.
    if (!isPowerOfTwo()) {
        effective.wrapS = TexParam::kClampToEdge;
        effective.wrapT = TexParam::kClampToEdge;
    }
    return effective;
}

// Passing null switches deletion off; destructors then skip the call.
void Texture2D::setGpuNameReleaser(GpuNameReleaser newReleaser) {
    releaser() = newReleaser;
}

void Texture2D::forgetAllGpuNames() {
    for (Texture2D* texture : livingTextures()) {
        // The name is dropped without calling the releaser, since it means nothing in another
        // context.
        texture->_gpuName = 0;
        texture->_gpuParamsDirty = true;
        // A new GL object starts without its mipmap chain, so textures that had one need it built
        // again.
        texture->_gpuMipmapPending = texture->_hasMipmaps;
    }
}

size_t Texture2D::getLivingCount() {
    return livingTextures().size();
}

}  // namespace engine
