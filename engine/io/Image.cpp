/*
 * Decodes PNG bytes to RGBA8 with stb_image, holds the pixels, and encodes them again with
 * stb_image_write. Loading is layered: initWithFile reads the bytes, initWithPngData logs a
 * failure, and decodePng does the work and hands back the reason as text. Each of these, like
 * initWithRgba, first resets the object and fills in the size and the alpha flag after its checks
 * have passed, so a refused input leaves an empty image. Decoding, raw input and encoding share
 * the same size limits.
 */
#include "engine/io/Image.h"

#include <climits>
#include <cstring>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/FileUtils.h"

namespace engine {
namespace {

constexpr const char* kTag = "image";
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The sides are bounded before they are multiplied, and the product is 64-bit, so it cannot
// overflow. 16384x4096 is exactly kMaxPixels and passes; 16384x4097 has legal sides but is refused
// for its pixel count.
bool sizeAccepted(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= Image::kMaxSide && height <= Image::kMaxSide &&
           width * height <= Image::kMaxPixels;
}

// Callback for stb's PNG writer: context is the vector that encodePng passes in, and the bytes are
// appended, so output that arrives in several calls still ends up in order.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size > 0) out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool Image::initWithPngData(const std::uint8_t* data, size_t size, bool premultiplyAlpha,
                            std::string_view nameForLog) {
    std::string reason;
    if (decodePng(data, size, premultiplyAlpha, reason)) return true;
    // A string_view need not end in NUL, so the name is printed with an explicit length.
    QV_LOGE(kTag, "%.*s: %s", static_cast<int>(nameForLog.size()), nameForLog.data(),
            reason.c_str());
    return false;
}

bool Image::decodePng(const std::uint8_t* data, size_t size, bool premultiplyAlpha,
                      std::string& reason) {
    *this = Image();
    // stb_image can recognise other formats by their content, so the signature is compared here to
    // keep the input to PNG. The null and length tests must come first, because memcmp reads all
    // eight bytes.
    if (data == nullptr || size < sizeof kPngSignature ||
        std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0) {
        reason = "not a PNG file";
        return false;
    }
    // stb takes the length as an int; without this test the cast below could turn a huge size into
    // a negative or shortened one.
    if (size > static_cast<size_t>(INT_MAX)) {
        reason = "file too large";
        return false;
    }
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    // Check the header first so that a forged size is refused before any allocation.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        reason = std::string("broken PNG: ") + stbi_failure_reason();
        return false;
    }
    if (!sizeAccepted(width, height)) {
        reason = "image size " + std::to_string(width) + "x" + std::to_string(height) +
                 " is out of range";
        return false;
    }
    // The final 4 asks for RGBA whatever the file holds, so the buffer has four bytes per pixel.
    // channels receives the file's own count and must not be used to size the copy.
    stbi_uc* decoded = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (decoded == nullptr) {
        reason = std::string("broken PNG: ") + stbi_failure_reason();
        return false;
    }
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (premultiplyAlpha) {
        // Out of stb's buffer and multiplied in the same pass.
        _pixels.resize(pixels * 4);
        Image::premultiplyAlpha(decoded, _pixels.data(), pixels);
    } else {
        _pixels.assign(decoded, decoded + pixels * 4);
    }
    stbi_image_free(decoded);
    _width = width;
    _height = height;
    _premultiplied = premultiplyAlpha;
    return true;
}

bool Image::initWithFile(const std::string& fileName, bool premultiplyAlpha) {
    *this = Image();
    const auto bytes = FileUtils::getInstance()->getDataFromFile(fileName);
    if (!bytes) return false;  // FileUtils has logged the missing file
    return initWithPngData(bytes->data(), bytes->size(), premultiplyAlpha, fileName);
}

bool Image::initWithRgba(int width, int height, std::vector<std::uint8_t> pixels,
                         bool premultipliedAlpha) {
    *this = Image();
    // The size test runs first, so a negative side never reaches the casts to size_t. A 2x2 image
    // must come with exactly 16 bytes.
    if (!sizeAccepted(width, height) ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        QV_LOGE(kTag, "raw pixels: %zu bytes do not make a %dx%d RGBA image", pixels.size(), width,
                height);
        return false;
    }
    _width = width;
    _height = height;
    _pixels = std::move(pixels);
    _premultiplied = premultipliedAlpha;
    return true;
}

std::vector<std::uint8_t> Image::takePixels() {
    // The pixels have to leave before the reset, which would discard them; the reset then zeroes
    // the sides so that they do not describe a buffer that is gone.
    std::vector<std::uint8_t> pixels = std::move(_pixels);
    *this = Image();
    return pixels;
}

void Image::premultiplyAlpha(std::uint8_t* rgba, size_t pixelCount) {
    premultiplyAlpha(rgba, rgba, pixelCount);
}

void Image::premultiplyAlpha(const std::uint8_t* from, std::uint8_t* to, size_t pixelCount) {
    if (from == nullptr || to == nullptr) return;
    for (size_t i = 0; i < pixelCount * 4; i += 4) {
        const unsigned alpha = from[i + 3];
        // Sheets are mostly clear or opaque pixels: those need no arithmetic.
        if (alpha == 255) {
            std::memcpy(to + i, from + i, 4);
        } else if (alpha == 0) {
            std::memset(to + i, 0, 4);
        } else {
            // Adding 127 before the division rounds to nearest: colour 3 at alpha 128 gives (384 +
            // 127) / 255 = 2, where plain division would give 1.
            for (size_t c = 0; c < 3; ++c)
                to[i + c] = static_cast<std::uint8_t>((from[i + c] * alpha + 127) / 255);
            to[i + 3] = static_cast<std::uint8_t>(alpha);
        }
    }
}

std::optional<std::vector<std::uint8_t>> Image::encodePng(const std::uint8_t* rgba, int width,
                                                          int height, bool bottomUp) {
    // An empty image has sides of 0 and is refused here.
    if (rgba == nullptr || !sizeAccepted(width, height)) {
        QV_LOGE(kTag, "cannot encode a %dx%d image", width, height);
        return std::nullopt;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> flipped;
    const std::uint8_t* rows = rgba;
    if (bottomUp) {
        // A copy rather than stb's global flip flag, which would race with other encoders.
        flipped.resize(rowBytes * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            // Row y comes from source row height - 1 - y: with three rows, row 0 takes row 2 and
            // row 1 stays in place.
            std::memcpy(flipped.data() + rowBytes * static_cast<size_t>(y),
                        rgba + rowBytes * static_cast<size_t>(height - 1 - y), rowBytes);
        }
        rows = flipped.data();
    }
    std::vector<std::uint8_t> png;
    if (!stbi_write_png_to_func(appendBytes, &png, width, height, 4, rows,
                                static_cast<int>(rowBytes)) ||
        png.empty()) {
        QV_LOGE(kTag, "PNG encoding of a %dx%d image failed", width, height);
        return std::nullopt;
    }
    return png;
}

std::optional<std::vector<std::uint8_t>> Image::encodePng() const {
    return encodePng(_pixels.data(), _width, _height, false);
}

bool Image::saveToPng(const std::string& path) const {
    // Encoding finishes in memory before the path is touched, so an encoding failure, already
    // logged there, leaves an existing file as it was.
    const auto png = encodePng();
    if (!png) return false;
    std::string reason;
    if (!writeFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()),
            reason)) {
        QV_LOGE(kTag, "%s: %s", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
