/*
 * Checks that LeadingInteger reads like atoi: it skips leading whitespace, takes an optional sign,
 * stops at the first non-digit and gives 0 for null or no digits. Unlike atoi, it clamps to
 * INT_MIN or INT_MAX instead of overflowing, however many digits follow.
 */
#include "platform/LeadingInteger.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

TEST(LeadingInteger, ReadsAsAtoiAndSaturatesBeyondTheIntRange)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"42", 42},
        {"  \t\n+7", 7},
        {"-13px", -13},
        {"12 34", 12},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999999", INT_MAX},
        {"-99999999999999999999999999", INT_MIN},
        {"000000000000000000000000005", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(LeadingInteger(c.text), c.value);
    }
}

} // namespace
