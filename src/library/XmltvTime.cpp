/*
 * Turns an XMLTV time into seconds since the epoch. ParseTime counts the leading digits, reads the
 * date and time fields from them with Digits, hands the rest to ParseZone, and subtracts the
 * zone's offset from the local seconds. The helpers keep no state, and each failure gives nullopt
 * rather than a partial value.
 */
#include "library/XmltvTime.h"

#include <QDate>

namespace xmltv {

namespace {

// Reads `count` decimal digits from position `at` into `value`. It returns false when the text is
// too short or a character is not an ASCII digit; `value` then holds a partial number.
bool Digits(QStringView text, qsizetype at, qsizetype count, int& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

// The zone's offset east of UTC in seconds.
std::optional<int> ParseZone(QStringView zone)
{
    // An empty zone counts as UTC, and so do "Z", "UTC" and "GMT" in any letter case.
    if (zone.isEmpty() || zone == u"Z" || zone.compare(u"UTC", Qt::CaseInsensitive) == 0
        || zone.compare(u"GMT", Qt::CaseInsensitive) == 0)
        return 0;
    const char16_t sign = zone[0].unicode();
    if (sign != u'+' && sign != u'-')
        return std::nullopt;
    int hours = 0;
    int minutes = 0;
    // Three shapes are accepted: "+hh", "+hhmm" and "+hh:mm". For example "-0530" gives -(5*3600 +
    // 30*60) = -19800.
    if (zone.size() == 3) {
        if (!Digits(zone, 1, 2, hours))
            return std::nullopt;
    } else if (zone.size() == 5) {
        if (!Digits(zone, 1, 2, hours) || !Digits(zone, 3, 2, minutes))
            return std::nullopt;
    } else if (zone.size() == 6 && zone[3] == u':') {
        if (!Digits(zone, 1, 2, hours) || !Digits(zone, 4, 2, minutes))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    const int offset = hours * 3600 + minutes * 60;
    return sign == u'-' ? -offset : offset;
}

} // namespace

std::optional<qint64> ParseTime(QStringView text)
{
    text = text.trimmed();
    qsizetype digits = 0;
    // Counting stops at 14 digits, so any further digits are left for ParseZone, which rejects
    // them.
    while (digits < text.size() && digits < 14 && text[digits] >= u'0' && text[digits] <= u'9')
        ++digits;
    // A year, month and day at least; then whole hours, minutes, seconds.
    if (digits < 8 || digits % 2 != 0)
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The results are not checked because the counting loop has already proved these positions are
    // digits.
    Digits(text, 0, 4, year);
    Digits(text, 4, 2, month);
    Digits(text, 6, 2, day);
    if (digits >= 10)
        Digits(text, 8, 2, hour);
    if (digits >= 12)
        Digits(text, 10, 2, minute);
    if (digits >= 14)
        Digits(text, 12, 2, second);
    // QDate rejects days that do not exist, such as February 29 in a common year. A second of 60
    // is allowed for a leap second.
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    const std::optional<int> offset = ParseZone(text.sliced(digits).trimmed());
    if (!offset)
        return std::nullopt;
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    // Subtracting the offset gives UTC. For example 12:00:00 at +0100 adds 43200 - 3600, which is
    // 11:00 UTC on that day.
    return days * 86400 + hour * 3600 + minute * 60 + second - *offset;
}

} // namespace xmltv
