#pragma once
// The device language. A platform source names the user's locale ("ja_JP.UTF-8" from a
// desktop environment, "ja" or "ja-JP" from a phone host); the engine reduces it to a
// language code and a `Language`.

#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// The languages the engine knows by name; any other one is `Other`.
enum class Language {
    English,
    Japanese,
    Chinese,
    Korean,
    French,
    German,
    Spanish,
    Italian,
    Portuguese,
    Dutch,
    Russian,
    Other,
};

/// Names the user's locale; "" when it does not know.
class LanguageSource {
public:
    virtual ~LanguageSource() = default;
    virtual std::string localeName() const = 0;
};

/// The desktop source: the first non-empty of LC_ALL, LC_MESSAGES and LANG, read at each
/// call (the order in which POSIX lets them override one another).
class EnvironmentLanguageSource final : public LanguageSource {
public:
    std::string localeName() const override;
};

/// Replaces the source; null restores the environment one. Main thread only.
void setLanguageSource(std::unique_ptr<LanguageSource> source);

/// The lower-case ISO 639 code of a locale name: "ja_JP.UTF-8" -> "ja", "pt-BR" -> "pt",
/// "sr@latin" -> "sr". "C", "POSIX", "" and names that are not a locale (the C library
/// falls back to "C" for those) give "en".
std::string languageCodeFromLocale(std::string_view locale);

/// The `Language` of a code from `languageCodeFromLocale`; `Other` for codes not listed.
Language languageFromCode(std::string_view code);

/// The device language's code, e.g. "en", "ja", "fi".
std::string getCurrentLanguageCode();

/// The device language.
Language getCurrentLanguage();

}  // namespace engine
