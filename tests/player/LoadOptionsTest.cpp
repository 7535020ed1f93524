/*
 * Checks how stream headers become one engine option string. Each value is written as
 * name=%N%value, where N is its length in UTF-8 bytes, and WithStart appends a start position.
 */
#include "player/LoadOptions.h"

#include <gtest/gtest.h>

namespace {

struct OptionsCase {
    const char* label;
    StreamHeaders headers;
    QByteArray options;
};

// Worked lengths: "Box/2" is 5 bytes, "Télé" is 6 because each é takes 2, and "Origin: x\,y" is 12
// because the escaping backslash counts.
const OptionsCase optionsCases[] = {
    {"None", {}, ""},
    {"UserAgentOnly", {"Box/2", "", ""}, "user-agent=%5%Box/2"},
    {"All", {"Box/2", "http://r.test/", "http://o.test"},
     "user-agent=%5%Box/2,referrer=%14%http://r.test/,http-header-fields=%21%Origin: http://o.test"},
    // Commas, equals signs and quotes stay inside their value.
    {"SeparatorsInside", {"a,b=c\"d", "", ""}, "user-agent=%7%a,b=c\"d"},
    // Lengths count UTF-8 bytes, not characters.
    {"NonAscii", {"T\u00e9l\u00e9", "", ""}, "user-agent=%6%T\xc3\xa9l\xc3\xa9"},
    // A list item: a comma would split the field in two.
    {"CommaInOrigin", {"", "", "x,y"}, "http-header-fields=%12%Origin: x\\,y"},
};

class LoadOptionsFrom : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(LoadOptionsFrom, Headers)
{
    EXPECT_EQ(loadoptions::FromHeaders(GetParam().headers), GetParam().options);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadOptionsFrom, ::testing::ValuesIn(optionsCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(LoadOptions, AStartPositionFollowsTheHeadersInTheEnginesNumberForm)
{
    // Zero and negative starts add nothing; a positive one is written with three decimals, so
    // 2.6667 becomes 2.667 and 1234.5 becomes the 8-byte "1234.500".
    EXPECT_EQ(loadoptions::WithStart("user-agent=%5%Box/2", 2.6667), "user-agent=%5%Box/2,start=%5%2.667");
    EXPECT_EQ(loadoptions::WithStart("", 1234.5), "start=%8%1234.500");
    EXPECT_EQ(loadoptions::WithStart("", 0), "") << "from the start needs no option";
    EXPECT_EQ(loadoptions::WithStart("", -1), "");
}

} // namespace
