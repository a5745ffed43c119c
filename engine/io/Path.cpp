/*
 * Splits, joins and normalizes paths by looking for '/' in the text. normalizePath treats the
 * segments as a stack, which lets ".." cancel the name before it.
 */
#include "engine/io/Path.h"

#include <vector>

namespace engine {

bool isAbsolutePath(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string joinPath(std::string_view base, std::string_view name) {
    if (base.empty() || isAbsolutePath(name)) return std::string(name);
    if (name.empty()) return std::string(base);
    std::string joined(base);
    if (joined.back() != '/') joined += '/';
    joined.append(name);
    return joined;
}

std::string directoryOf(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // For "/x" the text before the slash is empty, which would read as a bare name, so the root is
    // returned explicitly.
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string fileNameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string normalizePath(std::string_view path) {
    const bool absolute = isAbsolutePath(path);
    std::vector<std::string_view> segments;
    size_t start = 0;
    // With <= a path ending in '/' yields one last empty segment, which is skipped; start then
    // passes the end and the loop stops.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view segment = path.substr(start, slash - start);
        start = slash + 1;
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            // In "a/../../b" the first ".." removes "a" and the second finds nothing to remove, so
            // it is kept: "../b". From "/a/../../b" it is dropped, giving "/b".
            if (!segments.empty() && segments.back() != "..") {
                segments.pop_back();
                continue;
            }
            if (absolute) continue;
        }
        segments.push_back(segment);
    }
    // A relative path that cancels out, such as "a/..", becomes "" and not ".".
    std::string normalized = absolute ? "/" : "";
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) normalized += '/';
        normalized.append(segments[i]);
    }
    return normalized;
}

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

}  // namespace engine
