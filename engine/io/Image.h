#pragma once
// RGBA8 pixels decoded from PNG, and PNG encoding for screen captures. Rows run top to
// bottom, 4 bytes per pixel, no padding.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Image {
public:
    /// Largest accepted side and pixel count; larger images are refused, not decoded.
    static constexpr int kMaxSide = 16384;
    static constexpr std::int64_t kMaxPixels = 64ll * 1024 * 1024;

    /// Decodes PNG bytes (any PNG colour type, 8 or 16 bits) into RGBA8; with
    /// `premultiplyAlpha` the colour channels are multiplied by alpha once here. False and
    /// one log line naming `nameForLog` on failure; the image is then empty.
    [[nodiscard]] bool initWithPngData(const std::uint8_t* data, size_t size, bool premultiplyAlpha,
                                       std::string_view nameForLog = "(memory)");
    /// The same without the log line, for any thread: on failure `reason` says why (without
    /// a file name). stb keeps its failure reason per thread, so decodes may run at once.
    [[nodiscard]] bool decodePng(const std::uint8_t* data, size_t size, bool premultiplyAlpha,
                                 std::string& reason);
    /// Reads `fileName` through FileUtils and decodes it as above.
    [[nodiscard]] bool initWithFile(const std::string& fileName, bool premultiplyAlpha);
    /// Takes raw RGBA8 pixels (straight alpha, unless `premultipliedAlpha` says their colour
    /// is already multiplied by alpha); false if the size does not match.
    [[nodiscard]] bool initWithRgba(int width, int height, std::vector<std::uint8_t> pixels,
                                    bool premultipliedAlpha = false);

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    bool isPremultipliedAlpha() const { return _premultiplied; }
    const std::vector<std::uint8_t>& getPixels() const { return _pixels; }
    /// Hands the pixels over without a copy; the image is empty afterwards.
    std::vector<std::uint8_t> takePixels();

    /// PNG bytes of this image's pixels; nullopt and one log line on failure.
    std::optional<std::vector<std::uint8_t>> encodePng() const;
    /// Writes this image as PNG to `path` atomically (see AtomicFile.h). The caller picks a
    /// safe path (FileUtils::writableFilePath).
    [[nodiscard]] bool saveToPng(const std::string& path) const;

    /// Multiplies the colour channels of `pixelCount` RGBA8 pixels by their alpha, rounding
    /// to nearest (opaque pixels stay unchanged, fully transparent ones become 0).
    static void premultiplyAlpha(std::uint8_t* rgba, size_t pixelCount);
    /// The same from `from` into `to` (which may be `from`), in one pass.
    static void premultiplyAlpha(const std::uint8_t* from, std::uint8_t* to, size_t pixelCount);

    /// PNG bytes of `height` rows of RGBA8 pixels. `bottomUp` reads the rows in reverse
    /// (what glReadPixels returns). nullopt and one log line on failure.
    static std::optional<std::vector<std::uint8_t>> encodePng(const std::uint8_t* rgba, int width,
                                                              int height, bool bottomUp = false);

private:
    int _width = 0;
    int _height = 0;
    bool _premultiplied = false;
    std::vector<std::uint8_t> _pixels;
};

}  // namespace engine
