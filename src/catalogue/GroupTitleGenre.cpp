/*
 * Maps a group title to a genre. Map splits the title on ";" or ",", then trims and lower-cases
 * each part. GenreOf tries the genre keys first, then a fixed table of common category names. The
 * first part that matches anything decides, and later parts are not read.
 */
#include "catalogue/GroupTitleGenre.h"

#include "catalogue/CatalogueKeys.h"

#include <QRegularExpression>

namespace {

struct Category {
    const char* name; // lower case
    const char* genre;
};

// Category names in common use by public playlists, besides the keys
// themselves (which map onto their own genre).
const Category kCategories[] = {
    {"weather", "News"},        {"business", "News"},          {"legislative", "News"},
    {"comedy", "Entertainment"}, {"family", "Entertainment"},  {"general", "Entertainment"},
    {"culture", "Entertainment"}, {"cooking", "Lifestyle"},     {"travel", "Lifestyle"},
    {"outdoor", "Lifestyle"},    {"auto", "Lifestyle"},         {"movie", "Movies"},
    {"classic", "Movies"},       {"series", "Movies"},          {"gaming", "Games"},
    {"sports", "Sport"},         {"animation", "Kids"},         {"shop", "Shopping"},
};

const char* GenreOf(const QString& category)
{
    // Keys are compared ignoring case and returned as their own genre.
    for (const char* key : cataloguekeys::kGenres) {
        if (category.compare(QLatin1StringView(key), Qt::CaseInsensitive) == 0)
            return key;
    }
    for (const Category& c : kCategories) {
        // An exact compare suffices because Map lower-cases each part and the table names are
        // lower case.
        if (category == QLatin1StringView(c.name))
            return c.genre;
    }
    return nullptr;
}

} // namespace

QString GroupTitleGenre::Map(const QString& groupTitle)
{
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    // Empty parts, as from ";;", are tried like any other part.
    for (const QString& part : groupTitle.split(separators)) {
        if (const char* genre = GenreOf(part.trimmed().toLower()))
            return QString::fromLatin1(genre);
    }
    // Reached when no part matched, including for an empty title.
    return QString::fromLatin1(cataloguekeys::kOtherGenre);
}
