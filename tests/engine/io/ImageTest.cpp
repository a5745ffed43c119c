/*
 * Checks PNG encoding, decoding and alpha premultiplication on raw RGBA8 buffers, then loading and
 * saving through files. Most inputs are built in memory: a generated pixel pattern is encoded, and
 * the result is decoded, damaged or cut short. The tests that load by file name use a fixture that
 * points the shared FileUtils instance at the test images and resets it afterwards. Failure tests
 * also count log lines, because a refused image must report itself exactly once.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "IoTestSupport.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Image.h"

using namespace engine;
using iotest::TempDir;
using qvtest::LogCapture;

namespace {

// Builds width x height x 4 bytes, row by row from the top, with straight alpha. Pixel (2, 1) is
// {80, 60, 3, 155}. Colour and alpha change along x and green changes along y, so swapped axes or
// channels show up in a comparison.
std::vector<std::uint8_t> gradient(int width, int height) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(static_cast<std::uint8_t>(x * 40));
            pixels.push_back(static_cast<std::uint8_t>(y * 60));
            pixels.push_back(static_cast<std::uint8_t>(x + y));
            pixels.push_back(static_cast<std::uint8_t>(255 - x * 50));
        }
    }
    return pixels;
}

// FileUtils is one shared instance, so it is reset on both sides of a test: before, to drop
// settings left by earlier tests, and after, so that this root and search path don't leak into
// later ones.
class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setResourceRoot("tests/data/io");
        FileUtils::getInstance()->setSearchPaths({"images"});
    }
    void TearDown() override { FileUtils::getInstance()->reset(); }
};

}  // namespace

// The alpha values differ from 255 in most columns, so the decode must be asked not to premultiply
// or the bytes could not match. Unequal sides, 5 and 3, expose a swapped width and height.
TEST(Image, EncodesAndDecodesLosslessly) {
    const auto pixels = gradient(5, 3);
    const auto png = Image::encodePng(pixels.data(), 5, 3);
    ASSERT_TRUE(png.has_value());
    Image image;
    ASSERT_TRUE(image.initWithPngData(png->data(), png->size(), false));
    EXPECT_EQ(image.getWidth(), 5);
    EXPECT_EQ(image.getHeight(), 3);
    EXPECT_FALSE(image.isPremultipliedAlpha());
    EXPECT_EQ(image.getPixels(), pixels);

    // Bottom-up rows (a GL read-back) come out top-down.
    const auto flipped = Image::encodePng(pixels.data(), 5, 3, true);
    ASSERT_TRUE(flipped.has_value());
    ASSERT_TRUE(image.initWithPngData(flipped->data(), flipped->size(), false));
    for (int y = 0; y < 3; ++y) {
        // A row is 5 pixels x 4 bytes = 20 bytes. Decoded row 0 must equal source row 2, which
        // starts at byte 40.
        EXPECT_EQ(std::memcmp(image.getPixels().data() + y * 20, pixels.data() + (2 - y) * 20, 20),
                  0)
            << y;
    }
}

TEST(Image, PremultipliesOnLoadWhenAsked) {
    struct Case {
        std::uint8_t in[4];
        std::uint8_t out[4];
    };
    // The expected values follow (colour * alpha + 127) / 255 in integers. For 200 at alpha 128
    // that is 25727 / 255 = 100. At alpha 1, colour 254 gives 381 / 255 = 1, while colour 1 gives
    // 128 / 255 = 0. Alpha itself is unchanged.
    const Case cases[] = {
        {{200, 100, 50, 128}, {100, 50, 25, 128}},
        {{255, 255, 255, 0}, {0, 0, 0, 0}},
        {{10, 20, 30, 255}, {10, 20, 30, 255}},
        {{255, 1, 254, 1}, {1, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        const auto png = Image::encodePng(c.in, 1, 1);
        ASSERT_TRUE(png.has_value());
        Image image;
        ASSERT_TRUE(image.initWithPngData(png->data(), png->size(), true));
        EXPECT_TRUE(image.isPremultipliedAlpha());
        EXPECT_EQ(image.getPixels(), std::vector<std::uint8_t>(c.out, c.out + 4))
            << int(c.in[0]) << "," << int(c.in[3]);
    }
}

// Every colour and alpha, in place and from one buffer into another: the shortcuts for
// clear and opaque pixels must give what the rounding formula gives.
TEST(Image, PremultiplyMatchesTheRoundingFormulaEverywhere) {
    // Holds 256 x 256 = 65536 pixels, one for each pair of alpha and first colour. The other two
    // channels carry different values, so a result written to the wrong channel is noticed.
    std::vector<std::uint8_t> straight;
    for (unsigned alpha = 0; alpha < 256; ++alpha)
        for (unsigned colour = 0; colour < 256; ++colour)
            straight.insert(straight.end(), {std::uint8_t(colour), std::uint8_t(255 - colour),
                                             std::uint8_t(colour / 2), std::uint8_t(alpha)});
    // Starting from a copy leaves the alpha bytes already right; the loop below rewrites just the
    // three colours and reads its factors from the untouched source.
    std::vector<std::uint8_t> expected = straight;
    for (size_t i = 0; i < expected.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            expected[i + c] = std::uint8_t((straight[i + c] * straight[i + 3] + 127) / 255);

    // The filler makes skipped writes visible: a clear pixel that the shortcut failed to store
    // would keep 0xAB instead of becoming 0.
    std::vector<std::uint8_t> copied(straight.size(), 0xAB);
    // The last argument counts pixels, not bytes, hence the division by 4.
    Image::premultiplyAlpha(straight.data(), copied.data(), straight.size() / 4);
    EXPECT_TRUE(copied == expected);
    std::vector<std::uint8_t> inPlace = straight;
    Image::premultiplyAlpha(inPlace.data(), inPlace.size() / 4);
    EXPECT_TRUE(inPlace == expected);
}

// Whatever the source layout, the result has four bytes per pixel. Grey values are repeated into
// the three colours with alpha 255. Loading without premultiplication matters for the palette
// image, whose clear pixel must keep its white colour.
TEST_F(ImageFiles, DecodesEveryColourTypeToRgba8) {
    struct Case {
        const char* file;
        int width, height;
        std::vector<std::uint8_t> pixels;
    };
    const Case cases[] = {
        {"rgba16.png", 2, 1, {255, 0, 0, 128, 0, 255, 0, 255}},
        {"palette.png", 3, 1, {0, 0, 255, 255, 255, 255, 255, 0, 128, 128, 128, 128}},
        {"gray.png", 2, 2, {0, 0, 0, 255, 255, 255, 255, 255, 128, 128, 128, 255, 64, 64, 64, 255}},
    };
    for (const auto& c : cases) {
        Image image;
        ASSERT_TRUE(image.initWithFile(c.file, false)) << c.file;
        EXPECT_EQ(image.getWidth(), c.width) << c.file;
        EXPECT_EQ(image.getHeight(), c.height) << c.file;
        EXPECT_EQ(image.getPixels(), c.pixels) << c.file;
    }
}

TEST_F(ImageFiles, BrokenInputIsOneLineAndAnEmptyImage) {
    const auto good = Image::encodePng(gradient(4, 4).data(), 4, 4).value();
    std::vector<std::uint8_t> hugeHeader = good;
    // IHDR width at byte 16: claim 100000 pixels wide (stb does not check the CRC).
    hugeHeader[16] = 0x00, hugeHeader[17] = 0x01, hugeHeader[18] = 0x86, hugeHeader[19] = 0xA0;
    // The signature takes 8 bytes and the IHDR chunk 25, so the next chunk starts at 33 and its
    // data at 41. Cutting at 45 leaves a valid header and four bytes of that data.
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 45);
    std::vector<std::uint8_t> corruptData = good;
    // Starts after that chunk's length and type and stops before the 12-byte IEND chunk, so the
    // file structure stays intact while the content is damaged. XOR with a nonzero value changes
    // each byte it touches.
    for (size_t i = 41; i < corruptData.size() - 12; ++i) corruptData[i] ^= 0x5A;
    const std::string jpegLike = "\xFF\xD8\xFF\xE0 not a png at all";

    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not a png", std::vector<std::uint8_t>(jpegLike.begin(), jpegLike.end())},
        {"signature only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8)},
        {"truncated", truncated},
        {"corrupt pixel data", corruptData},
        {"absurd size", hugeHeader},
    };
    for (const auto& c : cases) {
        Image image;
        // The image starts out valid, so the checks below prove that a failed load clears the old
        // size and pixels instead of leaving them in place.
        ASSERT_TRUE(image.initWithRgba(1, 1, {1, 2, 3, 4}));
        LogCapture log(engine::LogLevel::Warning);
        EXPECT_FALSE(image.initWithPngData(c.bytes.data(), c.bytes.size(), false, "broken.png"))
            << c.label;
        // Must be an ASSERT, since the next check indexes the first line.
        ASSERT_EQ(log.lines().size(), 1u) << c.label << "\n" << log.joined();
        EXPECT_NE(log.lines()[0].text().find("broken.png"), std::string::npos) << log.lines()[0];
        EXPECT_EQ(image.getWidth(), 0) << c.label;
        EXPECT_TRUE(image.getPixels().empty()) << c.label;
    }
    Image image;
    LogCapture log(engine::LogLevel::Warning);
    EXPECT_FALSE(image.initWithFile("no_such_image.png", true));
    EXPECT_EQ(log.lines().size(), 1u) << log.joined();
}

TEST(Image, RejectsRawPixelsOfTheWrongSize) {
    Image image;
    LogCapture log(engine::LogLevel::Warning);
    // 2 x 2 pixels need 16 bytes, so 15 is one short. The 0 x 0 call has a matching byte count and
    // is still refused, as is a null pixel pointer. Together the three refusals log three lines.
    EXPECT_FALSE(image.initWithRgba(2, 2, std::vector<std::uint8_t>(15)));
    EXPECT_FALSE(image.initWithRgba(0, 0, {}));
    EXPECT_FALSE(Image::encodePng(nullptr, 1, 1).has_value());
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST(Image, SavesAReadablePng) {
    TempDir dir;
    Image image;
    ASSERT_TRUE(image.initWithRgba(3, 2, gradient(3, 2)));
    ASSERT_TRUE(image.saveToPng(dir / "result.png"));
    const std::string bytes = iotest::readFile(dir / "result.png");
    Image back;
    ASSERT_TRUE(back.initWithPngData(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size(), false));
    EXPECT_EQ(back.getPixels(), image.getPixels());
    // Capturing starts after the successful save, so the single line counted belongs to the save
    // into a folder that was not created.
    LogCapture log(engine::LogLevel::Warning);
    EXPECT_FALSE(image.saveToPng(dir / "missing-folder/result.png"));
    EXPECT_EQ(log.lines().size(), 1u);
}
