/*
 * Checks how a locale name becomes a language code and then a Language, and which source supplies
 * the name. One test feeds names straight to the conversion functions. The others change the
 * process environment or install a source of their own and then ask for the current language, so
 * they share a fixture that undoes both kinds of change.
 */
#include "engine/platform/Language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using engine::Language;

namespace {

// The code computed in the first step is the input of the second, so the pair is tested as callers
// would chain it. A well-formed code without its own enum value is kept, as "fi" with
// Language::Other, while a name that yields no usable code, such as "x" or "toolong_XX", becomes
// "en".
TEST(LanguageCode, FromLocaleNames) {
    struct Case {
        const char* locale;
        const char* code;
        Language language;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", "ja", Language::Japanese},
        {"ja", "ja", Language::Japanese},
        {"ja-JP", "ja", Language::Japanese},  // a phone host's tag
        {"en_US.UTF-8", "en", Language::English},
        {"en_GB", "en", Language::English},
        {"de_DE@euro", "de", Language::German},
        {"fr_CA.ISO-8859-1", "fr", Language::French},
        {"zh_CN.GB18030", "zh", Language::Chinese},
        {"ko_KR.UTF-8", "ko", Language::Korean},
        {"pt_BR", "pt", Language::Portuguese},
        {"JA_jp", "ja", Language::Japanese},  // upper case still names the language
        {"fi_FI.UTF-8", "fi", Language::Other},
        {"sr@latin", "sr", Language::Other},
        {"fil_PH", "fil", Language::Other},  // three-letter codes exist
        // The default locale, however it is spelt.
        {"C", "en", Language::English},
        {"C.UTF-8", "en", Language::English},
        {"POSIX", "en", Language::English},
        {"", "en", Language::English},
        // Not a locale at all: the C library would fall back to "C".
        {"x", "en", Language::English},
        {"12_34", "en", Language::English},
        {"j\xC3\xA4_JP", "en", Language::English},
        {"_JP.UTF-8", "en", Language::English},
        {"toolong_XX", "en", Language::English},
    };
    for (const Case& c : cases) {
        const std::string code = engine::languageCodeFromLocale(c.locale);
        EXPECT_EQ(code, c.code) << "locale \"" << c.locale << "\"";
        EXPECT_EQ(engine::languageFromCode(code), c.language) << "locale \"" << c.locale << "\"";
    }
}

// Sets the three locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment : public testing::Test {
protected:
    // _saved follows this order, so TearDown can match names and values by index.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The text is copied at once, since later setenv calls may invalidate the pointer from
            // getenv. An unset variable is kept as nullopt, distinct from one set to "".
            _saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < std::size(kNames); ++i) set(kNames[i], _saved[i]);
        // Drops a source that a test left installed, even if the test stopped early, so the next
        // one reads the environment again.
        engine::setLanguageSource(nullptr);
    }
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            // The final 1 makes setenv replace an existing value.
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    std::vector<std::optional<std::string>> _saved;
};

TEST_F(LocaleEnvironment, LcAllOverridesLcMessagesOverridesLang) {
    using Value = std::optional<std::string>;
    struct Case {
        Value lcAll, lcMessages, lang;
        const char* code;
        Language language;
    };
    // The first variable that is set and not empty decides, even if it says "C": with LC_ALL "C"
    // and LANG "ja_JP.UTF-8" the result is "en". With LC_ALL "" and LC_MESSAGES "ko_KR" it is
    // "ko".
    const Case cases[] = {
        {std::nullopt, std::nullopt, "ja_JP.UTF-8", "ja", Language::Japanese},
        {std::nullopt, "de_DE.UTF-8", "ja_JP.UTF-8", "de", Language::German},
        {"fr_FR.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8", "fr", Language::French},
        {"C", std::nullopt, "ja_JP.UTF-8", "en", Language::English},  // C wins when set
        {"", "", "ja_JP.UTF-8", "ja", Language::Japanese},            // empty counts as unset
        {"", "ko_KR", std::nullopt, "ko", Language::Korean},
        {std::nullopt, std::nullopt, std::nullopt, "en", Language::English},
        {std::nullopt, std::nullopt, "POSIX", "en", Language::English},
        {std::nullopt, std::nullopt, "fi_FI", "fi", Language::Other},
    };
    // Each case sets or removes all three variables, so nothing carries over from the case before.
    for (const Case& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        // Shows an unset variable as "(unset)" and an empty one as nothing, because the table
        // treats them as separate inputs.
        const std::string label = c.lcAll.value_or("(unset)") + " / " +
                                  c.lcMessages.value_or("(unset)") + " / " +
                                  c.lang.value_or("(unset)");
        EXPECT_EQ(engine::getCurrentLanguageCode(), c.code) << label;
        EXPECT_EQ(engine::getCurrentLanguage(), c.language) << label;
    }
}

TEST_F(LocaleEnvironment, AnInstalledSourceReplacesTheEnvironment) {
    struct FixedSource : engine::LanguageSource {
        std::string localeName() const override { return "ja"; }
    };
    set("LC_ALL", "de_DE.UTF-8");
    // The environment says German, so Japanese can only come from the source. Ownership passes to
    // the engine through the unique_ptr.
    engine::setLanguageSource(std::make_unique<FixedSource>());
    EXPECT_EQ(engine::getCurrentLanguage(), Language::Japanese);
    engine::setLanguageSource(nullptr);
    EXPECT_EQ(engine::getCurrentLanguage(), Language::German) << "null restores the environment";
}

}  // namespace
