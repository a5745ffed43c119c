/*
 * Reduces the locale name given by a replaceable source to a language code, and that code to an
 * enum value. Nothing is cached: each query asks the source again, so a new source or a changed
 * environment shows at the next call.
 */
#include "engine/platform/Language.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace engine {
namespace {

std::unique_ptr<LanguageSource>& source() {
    static std::unique_ptr<LanguageSource> current = std::make_unique<EnvironmentLanguageSource>();
    return current;
}

constexpr std::array<std::pair<std::string_view, Language>, 11> kKnownCodes{{
    {"en", Language::English},
    {"ja", Language::Japanese},
    {"zh", Language::Chinese},
    {"ko", Language::Korean},
    {"fr", Language::French},
    {"de", Language::German},
    {"es", Language::Spanish},
    {"it", Language::Italian},
    {"pt", Language::Portuguese},
    {"nl", Language::Dutch},
    {"ru", Language::Russian},
}};

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string EnvironmentLanguageSource::localeName() const {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // An empty variable counts as unset, as it does for the C library.
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return value;
    }
    return {};
}

void setLanguageSource(std::unique_ptr<LanguageSource> newSource) {
    source() = newSource ? std::move(newSource) : std::make_unique<EnvironmentLanguageSource>();
}

std::string languageCodeFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or a BCP 47 tag with '-'.
    const std::string_view language = locale.substr(0, locale.find_first_of("_-.@"));
    // Without a separator the whole name is the language part, so "ja" stays "ja"; "" has length 0
    // and ends here.
    if (language.size() < 2 || language.size() > 3) return "en";
    std::string code;
    for (const char c : language) {
        if (!isAsciiLetter(c)) return "en";
        // Setting bit 0x20 turns 'J' (0x4A) into 'j' (0x6A) and leaves 'j' alone. It holds for
        // letters only, so the test above must come first.
        code.push_back(static_cast<char>(c | 0x20));  // ASCII lower case
    }
    // "C" is one letter and fails above; "POSIX" is five; both mean the default language.
    return code;
}

Language languageFromCode(std::string_view code) {
    for (const auto& [known, language] : kKnownCodes) {
        if (code == known) return language;
    }
    // The match is exact and expects lower case; a valid code outside the table, such as "fi",
    // ends here.
    return Language::Other;
}

std::string getCurrentLanguageCode() {
    return languageCodeFromLocale(source()->localeName());
}

Language getCurrentLanguage() {
    return languageFromCode(getCurrentLanguageCode());
}

}  // namespace engine
