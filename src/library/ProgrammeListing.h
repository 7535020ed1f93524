#pragma once

#include "library/ProgrammeGuide.h"

#include <QLocale>
#include <QStringList>
#include <QTimeZone>
#include <vector>

// A channel's programme list as the Programme window shows it: which row
// is current, what a typed filter keeps, and each row's day and time.
namespace programmelisting {

// The programme running at `now` (of overlapping ones, the one that started
// last); else the first one starting after `now`; else the last one. -1 for
// an empty list. `programmes` are ordered by start.
int CurrentIndex(const std::vector<GuideProgramme>& programmes, qint64 now);

// The words of a typed filter, case and accents folded.
QStringList FilterWords(const QString& typed);
// True when each word occurs in the title, the sub-title or the description
// (case and accents ignored); an empty list keeps everything.
bool Matches(const GuideProgramme& programme, const QStringList& words);

// "Sat 13 Dec 20:00–21:00" in `zone`, the day's name in `locale`.
QString DayAndTime(const GuideProgramme& programme, const QTimeZone& zone, const QLocale& locale = QLocale());

} // namespace programmelisting
