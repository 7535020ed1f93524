/*
 * Folds names and queries into one form so that a query can be found in a name as a substring, and
 * ranks where it was found. Fold walks the UTF-16 code points through a Folder, which lowercases,
 * decomposes, drops accents, maps a few letters, collapses white space and puts a space before a
 * word that follows punctuation. FoldAsciiName applies the same rules to pure-ASCII input without
 * those tables. FoldName adds the leading space that both paths share, and FoldQuery removes it.
 * BestMatch scans each occurrence of the query in the name and ranks it by whether it starts and
 * ends a word.
 */
#include "library/SearchText.h"

#include <QChar>
#include <QList>
#include <cstring>
#include <string_view>

namespace searchtext {

namespace {

// Letters without a decomposition that people type without their stroke,
// or that full case folding expands.
const char16_t* Special(char32_t c)
{
    // Upper- and lower-case forms share an entry, so the result is already lower case.
    switch (c) {
    case 0x00DF: // ß
    case 0x1E9E: // ẞ
        return u"ss";
    case 0x00C6:
    case 0x00E6:
        return u"ae";
    case 0x0152:
    case 0x0153:
        return u"oe";
    case 0x00D8:
    case 0x00F8:
        return u"o";
    case 0x0141:
    case 0x0142:
        return u"l";
    case 0x0110:
    case 0x0111:
    case 0x00D0:
    case 0x00F0:
        return u"d";
    case 0x00DE:
    case 0x00FE:
        return u"th";
    case 0x0131: // dotless i
        return u"i";
    default:
        return nullptr;
    }
}

// ASCII counts only letters and digits, so '_', '%' and all other punctuation are not word
// characters. Beyond ASCII, letters, numbers and non-spacing marks count.
bool IsWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // A kept combining breve belongs to its letter.
    return QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Mark_NonSpacing;
}

bool IsCyrillic(char32_t c) { return c >= 0x0400 && c <= 0x04FF; }

// Appends `c` folded to `out` (UTF-16), keeping the word-separation rules.
class Folder {
public:
    explicit Folder(qsizetype reserve) { out.reserve(reserve + 8); }

    void Add(char32_t c)
    {
        // ASCII fast path: controls, space and DEL become a separator, and capitals are shifted
        // down by hand.
        if (c < 0x80) {
            if (c <= 0x20 || c == 0x7F) {
                Space();
                return;
            }
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
            Put(c);
            return;
        }
        if (QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control) {
            Space();
            return;
        }
        if (const char16_t* s = Special(c)) {
            for (; *s; ++s)
                Put(*s);
            return;
        }
        const QChar::Category category = QChar::category(c);
        // Worked case: й decomposes below into и followed by U+0306. Add(и) sets `last` to a
        // Cyrillic letter, so the breve that follows is kept, while any other mark is dropped.
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
            || category == QChar::Mark_SpacingCombining) {
            // Accents go; the breve that makes й and ў letters of their own stays.
            if (c == 0x0306 && IsCyrillic(last))
                Put(c);
            return;
        }
        const QChar::Decomposition tag = QChar::decompositionTag(c);
        // Circle and fraction compatibility forms are not decomposed and go on to case folding as
        // they are.
        if (tag != QChar::NoDecomposition && tag != QChar::Circle && tag != QChar::Fraction) {
            const QString parts = QChar::decomposition(c);
            // Each part goes through Add again, so parts that are capitals or decompose further
            // get the same treatment.
            for (const uint part : parts.toUcs4())
                Add(part);
            return;
        }
        // Single-code-point case folding. Expansions such as ß were handled by Special above.
        Put(QChar::toCaseFolded(c));
    }

    QString Take()
    {
        // Space never writes two spaces in a row, so at most one trailing space needs removing.
        if (out.endsWith(u' '))
            out.chop(1);
        return std::move(out);
    }

private:
    void Space()
    {
        if (!out.isEmpty() && last != u' ') {
            out += u' ';
            last = u' ';
        }
    }

    // Starts a new word when a word character follows something that is neither a space nor a word
    // character: "uk:bbc" gives "uk: bbc".
    void Put(char32_t c)
    {
        const bool word = IsWordCharacter(c);
        if (word && !out.isEmpty() && last != u' ' && !IsWordCharacter(last)) {
            out += u' ';
            last = u' ';
        }
        if (QChar::requiresSurrogates(c)) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
        last = c;
    }

    QString out;
    char32_t last = 0;
};

QString Fold(QStringView text)
{
    Folder folder(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A valid surrogate pair is joined into one code point. A lone surrogate is passed to the
        // folder as it is.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        folder.Add(c);
    }
    return folder.Take();
}

// The code point starting at `p` (well-formed UTF-8 from Qt's encoder).
char32_t Decode(const unsigned char* p, const unsigned char* end)
{
    const unsigned char b = *p;
    if (b < 0x80)
        return b;
    // The lead byte gives the number of continuation bytes, and the mask keeps its payload bits:
    // 0x1F for two-byte sequences, 0x0F for three and 0x07 for four. Reading stops at `end`.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    char32_t c = b & (0x3F >> extra);
    for (int i = 1; i <= extra && p + i < end; ++i)
        c = (c << 6) | (p[i] & 0x3F);
    return c;
}

// Fold() for a text of ASCII characters only, straight into UTF-8 after the
// leading space of a folded name: the same rules without decoding, case
// tables or a second copy. Empty when `name` holds anything else.
QByteArray FoldAsciiName(QStringView name)
{
    QByteArray out;
    for (const QChar c : name) {
        if (c.unicode() >= 0x80)
            return {};
    }
    out.reserve(name.size() + 8);
    out += ' ';
    char last = 0;
    for (const QChar qc : name) {
        char c = char(qc.unicode());
        if (c <= 0x20 || c == 0x7F) {
            // `out.size() > 1` plays the part of Folder's "out is empty" check, since `out`
            // already holds the leading space.
            if (out.size() > 1 && last != ' ') {
                out += ' ';
                last = ' ';
            }
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
        // A word starts after punctuation: "bbc+hd" folds to "bbc+ hd".
        if (IsWordCharacter(char32_t(c)) && out.size() > 1 && last != ' ' && !IsWordCharacter(char32_t(last)))
            out += ' ';
        out += c;
        last = c;
    }
    // The size guard keeps the lone leading space of a name that had no visible characters.
    if (out.size() > 1 && out.endsWith(' '))
        out.chop(1);
    return out;
}

} // namespace

QByteArray FoldName(QStringView name)
{
    // Empty here only when the name holds a non-ASCII character.
    if (QByteArray ascii = FoldAsciiName(name); !ascii.isEmpty())
        return ascii;
    QString folded = Fold(name);
    QByteArray out;
    out.reserve(folded.size() + 1);
    out += ' ';
    out += folded.toUtf8();
    return out;
}

QByteArray FoldQuery(QStringView query)
{
    QString folded = Fold(query);
    if (folded.startsWith(u' '))
        folded.remove(0, 1);
    return folded.toUtf8();
}

int CharacterCount(const QByteArray& utf8)
{
    int n = 0;
    // Counts every byte that is not a continuation byte (10xxxxxx), that is one per code point.
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Match values run from best to worst, so std::min keeps the better one, and WholeWord returns at
// once because nothing ranks higher. Example with name " bbc one hd": query "one" is WholeWord,
// "on" is WordStart and "ne" is Inside.
Match BestMatch(const char* name, int nameSize, const QByteArray& query)
{
    if (query.isEmpty())
        return Match::None;
    const std::string_view text(name, size_t(nameSize));
    const std::string_view q(query.constData(), size_t(query.size()));
    Match best = Match::None;
    // Searching again from at + 1 also finds overlapping occurrences, so a later word-start hit
    // can improve an earlier inside hit.
    for (size_t at = text.find(q); at != std::string_view::npos; at = text.find(q, at + 1)) {
        const bool start = at == 0 || text[at - 1] == ' ';
        if (!start) {
            best = std::min(best, Match::Inside);
            continue;
        }
        const size_t after = at + q.size();
        const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + after;
        const auto* end = reinterpret_cast<const unsigned char*>(text.data()) + text.size();
        // The match ends a word when the name ends there, or when the code point after it is
        // punctuation or a space.
        const bool whole = after == text.size() || !IsWordCharacter(Decode(p, end));
        if (whole)
            return Match::WholeWord;
        best = Match::WordStart;
    }
    return best;
}

} // namespace searchtext
