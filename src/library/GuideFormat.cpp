/*
 * Turns epoch seconds into wall-clock text in a given zone and finds where a channel's programme
 * list starts. Every time goes through QDateTime in that zone, so daylight-saving shifts come from
 * the zone and not from fixed offsets.
 */
#include "library/GuideFormat.h"

#include <QDateTime>

namespace guideformat {

namespace {
QString Clock(qint64 when, const QTimeZone& zone)
{
    return QDateTime::fromSecsSinceEpoch(when, zone).toString(QStringLiteral("HH:mm"));
}
} // namespace

QString TimeRange(qint64 start, qint64 stop, const QTimeZone& zone)
{
    // A stop at or before the start counts as unknown: a start of 20:00 with a stop of 20:00
    // prints "20:00" alone.
    if (stop <= start)
        return Clock(start, zone);
    return Clock(start, zone) + QChar(0x2013) + Clock(stop, zone);
}

QString Line(const QString& label, const GuideProgramme& programme, const QTimeZone& zone)
{
    return QStringLiteral("%1: %2 (%3)").arg(label, programme.title, TimeRange(programme.start, programme.stop, zone));
}

QString NowNextText(const NowNext& nowNext, const QString& nowLabel, const QString& nextLabel, const QTimeZone& zone)
{
    QStringList lines;
    if (nowNext.now)
        lines.append(Line(nowLabel, *nowNext.now, zone));
    if (nowNext.next)
        lines.append(Line(nextLabel, *nowNext.next, zone));
    // With only a next programme, its line stands alone and no leading newline is added.
    return lines.join(u'\n');
}

qint64 ListStart(qint64 now, const QTimeZone& zone)
{
    const QDate yesterday = QDateTime::fromSecsSinceEpoch(now, zone).date().addDays(-1);
    // A day whose midnight the clock skips starts at its first valid time.
    return QDateTime(yesterday, QTime(0, 0), zone).toSecsSinceEpoch();
}

} // namespace guideformat
