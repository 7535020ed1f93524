#pragma once

#include "library/ProgrammeGuide.h"

#include <QTimeZone>

// Programme times as people read them, in a time zone (the local one in the
// program): daylight-saving changes are the zone's. Label words come from
// the caller, which takes them from the language pack.
namespace guideformat {

// "20:00–21:00"; "20:00" alone when the programme has no known end.
QString TimeRange(qint64 start, qint64 stop, const QTimeZone& zone);
// "Now: Title (20:00–21:00)" for the label "Now".
QString Line(const QString& label, const GuideProgramme& programme, const QTimeZone& zone);
// The now and the next line, one under the other; empty when there is neither.
QString NowNextText(const NowNext& nowNext, const QString& nowLabel, const QString& nextLabel,
                    const QTimeZone& zone);
// Midnight at the start of the day before `now`'s day in `zone`, in seconds
// since the epoch: where a channel's programme list begins.
qint64 ListStart(qint64 now, const QTimeZone& zone);

} // namespace guideformat
