/*
 * Helpers for showing a channel's programme list: which entry is current, filtering by typed words
 * with case and accents ignored, and a day-and-time label.
 */
#include "library/ProgrammeListing.h"

#include "library/GuideFormat.h"

#include <QDateTime>
#include <QRegularExpression>

namespace programmelisting {

namespace {

// Decomposes, drops non-spacing marks, then case folds, so "Café" becomes "cafe".
QString Fold(const QString& text)
{
    QString folded;
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    }
    return folded.toCaseFolded();
}

} // namespace

// With [10–20, 20–30]: now 25 gives 1, now 5 gives 0 (the first future one), now 40 gives 1 (the
// last); an empty list gives -1.
int CurrentIndex(const std::vector<GuideProgramme>& programmes, qint64 now)
{
    int running = -1;
    for (int i = 0; i < int(programmes.size()); ++i) {
        const GuideProgramme& p = programmes[size_t(i)];
        if (p.start > now)
            return running >= 0 ? running : i;
        if (p.stop > now)
            running = i;
    }
    return running >= 0 ? running : int(programmes.size()) - 1;
}

QStringList FilterWords(const QString& typed)
{
    return Fold(typed).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The words are expected to be folded already, as FilterWords gives them; a match is a substring,
// so "new" matches "news".
bool Matches(const GuideProgramme& programme, const QStringList& words)
{
    if (words.isEmpty())
        return true;
    // Fields are joined with newlines, which no word holds, so a word cannot match across two
    // fields.
    const QString text = Fold(programme.title + u'\n' + programme.subTitle + u'\n' + programme.description);
    for (const QString& word : words) {
        if (!text.contains(word))
            return false;
    }
    return true;
}

QString DayAndTime(const GuideProgramme& programme, const QTimeZone& zone, const QLocale& locale)
{
    // The day is taken in the given zone, so the label's date is that zone's date.
    const QDate day = QDateTime::fromSecsSinceEpoch(programme.start, zone).date();
    return locale.toString(day, QStringLiteral("ddd d MMM")) + u' '
         + guideformat::TimeRange(programme.start, programme.stop, zone);
}

} // namespace programmelisting
