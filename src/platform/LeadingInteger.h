#pragma once

// The integer at the start of `text` as the C library's atoi reads it:
// leading white space, an optional sign, then decimal digits up to the first
// other character; no digits (or a null text) read as 0. Values beyond the
// int range saturate at INT_MIN or INT_MAX instead of being undefined.
// The settings and favourites files read their numbers with it.
int LeadingInteger(const char* text);
