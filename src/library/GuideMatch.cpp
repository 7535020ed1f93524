/*
 * Folds names and ranks guide-channel candidates. FoldName normalises text, and BaseName strips
 * trailing marks with DropMark until none is left, then folds. Choose folds the wanted names once,
 * gives each candidate the best rank of its id and display names, and keeps the candidate with the
 * smallest tuple of rank, not-preferred, source id and channel id.
 */
#include "library/GuideMatch.h"

#include <algorithm>

namespace guidematch {

namespace {

bool IsMarkWord(QStringView word)
{
    return word.compare(u"HD", Qt::CaseInsensitive) == 0 || word.compare(u"FHD", Qt::CaseInsensitive) == 0
        || word.compare(u"SD", Qt::CaseInsensitive) == 0;
}

// `name` without one trailing mark; the same view when there is none.
QStringView DropMark(QStringView name)
{
    // A "+1" may be glued to the name: "Sport+1" gives "Sport". A bare "+1" stays, because nothing
    // would remain.
    if (name.endsWith(u"+1")) {
        const QStringView rest = name.chopped(2).trimmed();
        return rest.isEmpty() ? name : rest;
    }
    // Walks back over the last run of letters and digits; for "Channel HD", start ends at 8.
    qsizetype start = name.size();
    while (start > 0 && name[start - 1].isLetterOrNumber())
        --start;
    // With start 0 the whole name is one word, such as "HD", and it is kept. With start equal to
    // the size, the name ends in a non-alphanumeric character.
    if (start == 0 || start == name.size() || !IsMarkWord(name.sliced(start)))
        return name;
    // The mark must be a word of its own: "Channel HD", "Channel-HD".
    const QStringView rest = name.first(start);
    QStringView trimmed = rest;
    while (!trimmed.isEmpty() && (trimmed.back().isSpace() || trimmed.back() == u'-' || trimmed.back() == u'.'
                                  || trimmed.back() == u'_'))
        trimmed.chop(1);
    // At least one separator is needed, so "ChannelHD" stays whole, while "Channel-HD" and
    // "Channel HD" become "Channel".
    if (trimmed.size() == rest.size() || trimmed.isEmpty())
        return name;
    return trimmed;
}

// A lower value is a better match, and None sorts after every real rank.
enum Rank { IdExact, IdCase, TvgNameFolded, NameFolded, TvgNameBase, NameBase, None };

} // namespace

QString FoldName(QStringView name)
{
    // Compatibility decomposition splits "é" into "e" plus a combining mark, which the loop then
    // drops.
    const QString decomposed = name.toString().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.isSpace() || c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Other_Control)
            continue;
        // A capital sharp s becomes ß, so both it and ß turn into "ss" after folding.
        out.append(c == QChar(0x1E9E) ? QChar(0x00DF) : c);
    }
    // Full case folding where it differs from the simple one Qt does.
    return out.toCaseFolded().replace(QChar(0x00DF), QLatin1StringView("ss"));
}

QString BaseName(QStringView name)
{
    QStringView rest = name.trimmed();
    // Marks can stack: "News HD +1" gives "News HD", then "News".
    for (;;) {
        const QStringView shorter = DropMark(rest);
        if (shorter.size() == rest.size())
            break;
        rest = shorter;
    }
    return FoldName(rest);
}

std::optional<qint64> Choose(const Wanted& wanted, const std::vector<Candidate>& candidates)
{
    const QString tvgNameFolded = FoldName(wanted.tvgName);
    const QString nameFolded = FoldName(wanted.name);
    const QString tvgNameBase = BaseName(wanted.tvgName);
    const QString nameBase = BaseName(wanted.name);

    auto rankOf = [&](const Candidate& c) {
        // The id is compared only when a tvg-id is given, and an id match outranks every name
        // match.
        if (!wanted.tvgId.isEmpty()) {
            if (c.xmltvId == wanted.tvgId)
                return IdExact;
            if (c.xmltvId.compare(wanted.tvgId, Qt::CaseInsensitive) == 0)
                return IdCase;
        }
        int best = None;
        // The best rank over all display names wins. Empty folded names are skipped, so an empty
        // wanted tvg-name or name never matches.
        for (const QString& n : c.names) {
            const QString folded = FoldName(n);
            if (folded.isEmpty())
                continue;
            // Because of the else, a name equal to both the tvg-name and the name takes the better
            // TvgNameFolded rank.
            if (folded == tvgNameFolded)
                best = std::min<int>(best, TvgNameFolded);
            else if (folded == nameFolded)
                best = std::min<int>(best, NameFolded);
            const QString base = BaseName(n);
            if (base == tvgNameBase)
                best = std::min<int>(best, TvgNameBase);
            else if (base == nameBase)
                best = std::min<int>(best, NameBase);
        }
        return Rank(best);
    };

    const Candidate* chosen = nullptr;
    Rank chosenRank = None;
    bool chosenPreferred = false;
    for (const Candidate& c : candidates) {
        const Rank rank = rankOf(c);
        if (rank == None)
            continue;
        const bool preferred = wanted.preferredSources.contains(c.sourceId);
        // Tuples compare element by element, and false sorts first. For example, two NameFolded
        // (3) candidates give (3,false,3,…) for preferred source 3 and (3,true,1,…) for source 1,
        // so the preferred one wins.
        const auto key = std::make_tuple(int(rank), !preferred, c.sourceId, c.channelId);
        if (!chosen || key < std::make_tuple(int(chosenRank), !chosenPreferred, chosen->sourceId, chosen->channelId)) {
            chosen = &c;
            chosenRank = rank;
            chosenPreferred = preferred;
        }
    }
    if (!chosen)
        return std::nullopt;
    return chosen->channelId;
}

} // namespace guidematch
