#include "library/SearchText.h"

#include <gtest/gtest.h>

namespace {

struct FoldCase {
    const char* name;
    const char* folded;
};

// Plain ASCII names take a shorter way than the others: both must fold
// alike, or a search finds a name only when it holds an accent somewhere.
TEST(SearchText, FoldsAsciiNamesLikeAnyOther)
{
    const FoldCase cases[] = {
        {"", " "},
        {"BBC One HD", " bbc one hd"},
        {"  Leading and trailing  ", " leading and trailing"},
        {"Tabs\tand\r\nbreaks\x7f" "end", " tabs and breaks end"},
        {"BBC+HD", " bbc+ hd"},
        {"(DE) Das Erste", " ( de) das erste"},
        {"N-TV / RTL", " n- tv / rtl"},
        {"+++", " +++"},
        {"Sky Sports 1 [720p]", " sky sports 1 [ 720p]"},
        {"A.B.C.", " a. b. c."},
        {"   ", " "},
    };
    for (const FoldCase& c : cases)
        EXPECT_EQ(searchtext::FoldName(QString::fromLatin1(c.name)), QByteArray(c.folded)) << '"' << c.name << '"';

    // The same names with one letter beyond ASCII fold the other way; the
    // ASCII part of them must come out the same.
    for (const FoldCase& c : cases) {
        const QByteArray withAccent = searchtext::FoldName(QString::fromLatin1(c.name) + QStringLiteral(" \u00e9"));
        const QByteArray expected = QByteArray(c.folded) + (QByteArray(c.folded) == " " ? "e" : " e");
        EXPECT_EQ(withAccent, expected) << '"' << c.name << '"';
    }
}

} // namespace
