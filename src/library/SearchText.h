#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// How channel names and search queries are compared: both go through the
// same folding, and a query matches a name when its folded form occurs in
// the name's folded form.
//
// Folding: compatibility decomposition with the accents dropped (é → e,
// ñ → n, ё → е; the breve of й and ў stays, those are letters of their own),
// full case folding including Cyrillic and Greek, ß → ss and a few letters
// without a decomposition (æ → ae, œ → oe, ø → o, ł → l, đ → d, þ → th).
// Runs of white space and control characters become one space, and a space
// is put before a word that follows punctuation ("UK:BBC" → "uk: bbc"), so a
// word always starts after a space. Everything else (punctuation, %, _, ",
// ', *) is kept as it is and matched literally.
namespace searchtext {

// The folded name as stored in the index, in UTF-8: one leading space, so
// that the first word starts after a space like every other.
QByteArray FoldName(QStringView name);

// The folded query without leading or trailing space, in UTF-8.
QByteArray FoldQuery(QStringView query);

// Number of characters (code points) of UTF-8 text.
int CharacterCount(const QByteArray& utf8);

// How well a folded query matches a folded name, best first.
enum class Match { WholeWord = 0, WordStart = 1, Inside = 2, None = 3 };

// The best match of `query` in `name` (both folded as above).
Match BestMatch(const char* name, int nameSize, const QByteArray& query);

} // namespace searchtext
