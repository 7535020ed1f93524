/*
 * Checks that OpeningBoundMs turns the stored opening-bound preference into milliseconds. Each
 * case stores a text value, or nothing, in a fresh library and expects a fixed result, with 15000
 * for any value that is unset or unusable.
 */
#include "library/PlayerPreferences.h"
#include "library/UserLibrary.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

struct BoundCase {
    const char* label;
    std::optional<QString> stored;
    qint64 ms;
};

// Accepted values are seconds above 0 up to 600, with spaces trimmed. " 2.5 " gives 2500 and "600"
// gives 600000, while "601" falls back to the default.
const BoundCase boundCases[] = {
    {"Unset", std::nullopt, 15000},
    {"WholeSeconds", "4", 4000},
    {"Fraction", " 2.5 ", 2500},
    {"Longest", "600", 600000},
    // Values no player could use give the default.
    {"Zero", "0", 15000},
    {"Negative", "-3", 15000},
    {"TooLong", "601", 15000},
    {"Huge", "1e300", 15000},
    {"NotANumber", "soon", 15000},
    {"NaN", "nan", 15000},
    {"Empty", "", 15000},
};

class OpeningBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(OpeningBound, FromTheStoredPreference)
{
    ScratchFolder scratch;
    UserLibrary library;
    ASSERT_TRUE(library.Open(scratch.Path() + "Library.db"));
    // A nullopt case never calls SetPreference, so the read finds no stored value. The Empty case
    // differs: it stores an empty text.
    if (GetParam().stored) {
        ASSERT_TRUE(library.SetPreference(playerpreferences::kOpeningBoundName, *GetParam().stored));
    }
    EXPECT_EQ(playerpreferences::OpeningBoundMs(library), GetParam().ms);
}

INSTANTIATE_TEST_SUITE_P(Values, OpeningBound, ::testing::ValuesIn(boundCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
