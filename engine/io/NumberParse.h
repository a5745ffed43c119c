#pragma once
// Strict number parsing for file readers: the whole text (after trimming ASCII blanks) must
// be one number, in range and finite. Never reads past the view and never yields NaN.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace engine::parse {

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

/// Integer of type T; a leading '+' is accepted.
template <typename T>
bool integer(std::string_view text, T& out) {
    text = trim(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return false;
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

/// Finite decimal number ("1", "-2.5", "3e2"); "inf", "nan" and hex forms are refused.
inline bool real(std::string_view text, double& out) {
    text = trim(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return false;
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

/// As `real`, and the value must also be finite as a float.
inline bool realFloat(std::string_view text, float& out) {
    double value = 0.0;
    if (!real(text, value) || std::fabs(value) > 3.4028234663852886e38) return false;
    out = static_cast<float>(value);
    return true;
}

}  // namespace engine::parse
