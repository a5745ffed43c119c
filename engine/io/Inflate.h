#pragma once
// zlib and gzip decompression with a known result size, so that a small hostile payload
// can never expand into a large allocation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class CompressionFormat { Zlib, Gzip };

/// Inflates `size` bytes into exactly `expectedSize` bytes in `out`. False, `out` empty and
/// a short `reason` when the stream is broken, ends early, or holds more than expected.
[[nodiscard]] bool inflateExactly(const std::uint8_t* data, size_t size, CompressionFormat format,
                                  size_t expectedSize, std::vector<std::uint8_t>& out,
                                  std::string& reason);

}  // namespace engine
