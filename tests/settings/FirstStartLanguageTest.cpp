/*
 * Runs firststart::PackForLocale over a table of locale strings and compares each result with the
 * name of the language pack expected for it. The cases show that only the language part before a
 * region, encoding or modifier decides, in upper or lower case and after an underscore or a
 * hyphen. Languages without a pack, the C and POSIX locales and an empty string all get English.
 */
#include "settings/FirstStartLanguage.h"

#include <gtest/gtest.h>

struct LocaleCase {
    const char* locale;
    const char* pack;
};

class FirstStartLanguage : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(FirstStartLanguage, PicksThePackOfTheLocalesLanguage)
{
    // Streaming the locale names the failing case in the output.
    EXPECT_EQ(firststart::PackForLocale(QString::fromUtf8(GetParam().locale)), QString::fromUtf8(GetParam().pack))
        << GetParam().locale;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, FirstStartLanguage,
    ::testing::Values(LocaleCase{"de_DE", "Deutsch"}, LocaleCase{"de_AT", "Deutsch"},
                      LocaleCase{"de_CH.UTF-8", "Deutsch"}, LocaleCase{"de", "Deutsch"},
                      LocaleCase{"es_ES", "Español"}, LocaleCase{"es-MX", "Español"},
                      LocaleCase{"fr_FR", "Français"}, LocaleCase{"fr_CA", "Français"},
                      LocaleCase{"it_IT", "Italiano"}, LocaleCase{"it_CH", "Italiano"},
                      LocaleCase{"ru_RU", "Русский"}, LocaleCase{"ru_UA.UTF-8", "Русский"},
                      LocaleCase{"sr_RS@latin", "English"}, LocaleCase{"DE_de", "Deutsch"},
                      // English, other languages and non-locales fall back to English.
                      LocaleCase{"en_US", "English"}, LocaleCase{"en_GB", "English"},
                      LocaleCase{"pt_BR", "English"}, LocaleCase{"uk_UA", "English"},
                      LocaleCase{"nds_DE", "English"}, LocaleCase{"C", "English"},
                      LocaleCase{"POSIX", "English"}, LocaleCase{"", "English"}));
