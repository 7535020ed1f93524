/*
 * Turns UTF-8 bytes into lines. A leading byte order mark goes, lines split on LF lose a trailing
 * CR, and the empty piece after a final newline is dropped.
 */
#include "catalogue/TextLines.h"

namespace textlines {

QStringList Split(const QByteArray& content)
{
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // Empty content gives an empty list; "a\n\n" keeps one empty line after "a".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace textlines
