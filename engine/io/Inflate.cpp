/*
 * Decompresses a zlib or gzip payload held in memory and accepts it when the stream ends properly
 * after exactly the expected number of bytes.
 */
#include "engine/io/Inflate.h"

#include <zlib.h>
#include <climits>

namespace engine {

bool inflateExactly(const std::uint8_t* data, size_t size, CompressionFormat format,
                    size_t expectedSize, std::vector<std::uint8_t>& out, std::string& reason) {
    out.clear();
    if (size > UINT_MAX || expectedSize > UINT_MAX) {
        reason = "payload too large";
        return false;
    }
    z_stream stream{};
    // 15 window bits for a zlib header, +16 for a gzip header.
    const int windowBits = format == CompressionFormat::Gzip ? 15 + 16 : 15;
    if (inflateInit2(&stream, windowBits) != Z_OK) {
        reason = "cannot start decompression";
        return false;
    }
    // One spare byte tells "exactly the expected size" apart from "more than that".
    out.resize(expectedSize + 1);
    stream.next_in = const_cast<Bytef*>(data);  // zlib's API is not const-correct
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // All input is supplied up front, so a truncated stream reaches a call that can make no
    // progress; zlib then returns Z_BUF_ERROR, which ends the loop.
    int status = Z_OK;
    while (status == Z_OK && stream.avail_out > 0) status = inflate(&stream, Z_NO_FLUSH);
    const size_t produced = out.size() - stream.avail_out;
    const std::string zlibMessage = stream.msg ? std::string(": ") + stream.msg : std::string();
    inflateEnd(&stream);

    if (status != Z_STREAM_END) {
        // With 100 bytes expected the buffer holds 101. A stream that fills it without having
        // ended stops here, while one that ends after 99 bytes reaches Z_STREAM_END and fails the
        // count below.
        if (status == Z_OK && stream.avail_out == 0) {
            reason = "decompressed data is larger than expected";
        } else if (status == Z_BUF_ERROR) {
            reason = "compressed data ends early";
        } else {
            reason = "broken compressed data" + zlibMessage;
        }
        out.clear();
        return false;
    }
    if (produced != expectedSize) {
        reason = "decompressed " + std::to_string(produced) + " bytes, expected " +
                 std::to_string(expectedSize);
        out.clear();
        return false;
    }
    // Drops the spare byte, which the stream did not fill.
    out.resize(expectedSize);
    return true;
}

}  // namespace engine
