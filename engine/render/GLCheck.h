#pragma once
// GL error checks with the name of the GL function that failed. Active in debug builds only:
// glGetError stalls the pipeline, so release builds skip it (the check then yields false).

#include <cstdint>

namespace engine::gl {

/// Logs every pending GL error as "<function> (<file>:<line>): <error>"; true when one was found.
bool logErrors(const char* function, const char* file, int line);
/// Readable name of a GL error code ("GL_INVALID_ENUM").
const char* errorName(uint32_t code);

}  // namespace engine::gl

#ifndef NDEBUG
#define QV_GL_CHECK(function) ::engine::gl::logErrors(function, __FILE__, __LINE__)
#else
#define QV_GL_CHECK(function) (static_cast<void>(function), false)
#endif
