#include "platform/LeadingInteger.h"

#include <climits>

int LeadingInteger(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    // Skips the space and the characters tab through carriage return, the same set C's isspace
    // uses in the C locale.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = (*p == '-');
    if (*p == '-' || *p == '+')
        ++p;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Stopping just past INT_MAX + 1 keeps the long long from overflowing, while still
        // reaching INT_MIN for "-2147483648".
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negative)
        return value > static_cast<long long>(INT_MAX) ? INT_MIN : int(-value);
    return value > INT_MAX ? INT_MAX : int(value);
}
