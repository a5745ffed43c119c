#pragma once
// Several PNG files decoded at once. Decoding dominates a cold start (a few large sprite
// sheets), and each file is one long inflate that cannot be split, so the files go to
// worker threads side by side: the slowest file sets the time, not their sum.
//
// Threads. Only the decoding runs on the workers. The files are read, and every failure is
// logged, on the calling thread: the file source and the log sink belong to it. What
// comes back is plain pixels; making textures of them (and their GPU upload) stays with the
// caller on the render thread.

#include <string>
#include <vector>

#include "engine/io/Image.h"

namespace engine {

/// Reads each of `files` through FileUtils and decodes it, premultiplied when asked, on up
/// to one thread per file (the calling thread takes one share). The result has one image
/// per file, in order; a file that is missing or is no PNG yields an empty image (width 0)
/// and one log line naming it. When no worker can be started the calling thread decodes
/// everything itself.
std::vector<Image> loadPngFiles(const std::vector<std::string>& files, bool premultiplyAlpha);

}  // namespace engine
