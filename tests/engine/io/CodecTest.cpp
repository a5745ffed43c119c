// The small decoders under the map reader: base64, bounded inflate, path normalising.

#include <gtest/gtest.h>

#include <zlib.h>

#include "engine/io/Base64.h"
#include "engine/io/Image.h"
#include "engine/io/Inflate.h"
#include "engine/io/Path.h"

using namespace engine;

// Whitespace is skipped wherever it stands, even between padding signs. Padding may be left out
// altogether, but if present it must be complete and last: "QQ" and "QQ==" pass, "QQ=" fails. A
// single character carries only six bits, less than a byte, so "Q" fails too.
TEST(Base64, DecodesPaddedUnpaddedAndWrappedTextAndRejectsTheRest) {
    struct Case {
        const char* text;
        bool ok;
        const char* bytes;
    };
    const Case cases[] = {
        {"", true, ""},
        {"QQ==", true, "A"},
        {"QUI=", true, "AB"},
        {"QUJD", true, "ABC"},
        {"QQ", true, "A"},
        {"QUI", true, "AB"},
        {"\n   QUJD\n   QUJD\t\r\n", true, "ABCABC"},
        {"Q Q = =", true, "A"},
        {"Q", false, ""},
        {"QQ=", false, ""},
        {"QQ===", false, ""},
        {"Q===", false, ""},
        {"=QQ=", false, ""},
        {"QQ==QQ==", false, ""},
        {"QQ-=", false, ""},
        {"QUJD*", false, ""},
    };
    for (const auto& c : cases) {
        // The output starts with a stale byte, so the check below also shows that decoding
        // replaces old content, and that a failure leaves the output empty.
        std::vector<std::uint8_t> out{9};
        EXPECT_EQ(decodeBase64(c.text, out), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << "'" << c.text << "'";
    }
}

TEST(Inflate, ProducesExactlyTheExpectedSizeOrFails) {
    const std::string plain = "sixteen bytes!!!";
    // The size is the worst case for this input; compress then writes the real length into
    // packedSize, and the resize below cuts off the unused tail.
    std::vector<std::uint8_t> packed(compressBound(plain.size()));
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(plain.data()),
                       plain.size()),
              Z_OK);
    packed.resize(packedSize);

    std::vector<std::uint8_t> out;
    std::string reason;
    ASSERT_TRUE(inflateExactly(packed.data(), packed.size(), CompressionFormat::Zlib, plain.size(),
                               out, reason));
    EXPECT_EQ(std::string(out.begin(), out.end()), plain);

    struct Case {
        const char* label;
        size_t inputSize;
        CompressionFormat format;
        size_t expected;
    };
    const Case cases[] = {
        {"fewer bytes than expected", packed.size(), CompressionFormat::Zlib, plain.size() + 1},
        {"more bytes than expected", packed.size(), CompressionFormat::Zlib, plain.size() - 1},
        {"cut short", packed.size() / 2, CompressionFormat::Zlib, plain.size()},
        {"gzip header expected", packed.size(), CompressionFormat::Gzip, plain.size()},
        {"nothing", 0, CompressionFormat::Zlib, plain.size()},
    };
    // The first row starts with the 16 bytes of the successful call still in the output, so an
    // empty result proves that a failure clears it.
    for (const auto& c : cases) {
        reason.clear();
        EXPECT_FALSE(inflateExactly(packed.data(), c.inputSize, c.format, c.expected, out, reason))
            << c.label;
        EXPECT_TRUE(out.empty()) << c.label;
        EXPECT_FALSE(reason.empty()) << c.label;
    }
}

TEST(Path, NormalisesDotsAndDoubleDots) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A double dot removes the directory before it. With none left, a relative path keeps it, so
    // "a/../../x.tsx" becomes "../x.tsx", while an absolute path drops it, because nothing lies
    // above the root.
    const Case cases[] = {
        {"maps/../tilesets/enemies.tsx", "tilesets/enemies.tsx"},
        {"maps/./a//b.tsx", "maps/a/b.tsx"},
        {"../x.tsx", "../x.tsx"},
        {"a/../../x.tsx", "../x.tsx"},
        {"/top/../../x", "/x"},
        {"/a/b/../c", "/a/c"},
        {"", ""},
        {"a/..", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normalizePath(c.in), c.out) << c.in;
}

TEST(Image, PremultipliesRawPixelsInPlace) {
    std::uint8_t pixels[] = {200, 100, 50, 128, 255, 255, 255, 0, 10, 20, 30, 255};
    // The count is in pixels, not bytes: three pixels of four bytes. In the first, 200 * 128 / 255
    // is about 100.4 and is stored as 100. Alpha 0 clears the colour, and alpha 255 leaves it as
    // it was.
    Image::premultiplyAlpha(pixels, 3);
    const std::uint8_t expected[] = {100, 50, 25, 128, 0, 0, 0, 0, 10, 20, 30, 255};
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + 12),
              std::vector<std::uint8_t>(expected, expected + 12));
    Image::premultiplyAlpha(nullptr, 4);  // a no-op, not a crash
}
