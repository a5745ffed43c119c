#pragma once
// Reading a file whole, for tests that check what a program or a writer left on disk.

#include <cstdio>
#include <string>

namespace qvtest {

/// The bytes of the file at `path`; "" when it cannot be opened.
inline std::string readFile(const std::string& path) {
    std::string content;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
        std::fclose(file);
    }
    return content;
}

}  // namespace qvtest
