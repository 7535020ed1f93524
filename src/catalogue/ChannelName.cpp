/*
 * Keeps the channel-name rules in one place: Cut caps the length without splitting a surrogate
 * pair, IsRefusedControl and FindRefusedControl detect forbidden controls, and Escaped makes text
 * printable. Escaped uses IsRefusedControl, so both agree on which characters count.
 */
#include "catalogue/ChannelName.h"

namespace channelname {

QString Cut(const QString& name)
{
    if (name.size() <= kMaxLength)
        return name;
    qsizetype length = kMaxLength;
    // Example: a 300-unit name with a high surrogate at index 254 and a low one at 255 is cut to
    // 254 units.
    if (name.at(length - 1).isHighSurrogate() && name.at(length).isLowSurrogate())
        --length;
    return name.left(length);
}

bool IsRefusedControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t') || (u >= 0x7F && u <= 0x9F);
}

qsizetype FindRefusedControl(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (IsRefusedControl(name.at(i)))
            return i;
    }
    return -1;
}

QString Escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default:
            // Newline and CR are refused too, but the cases above catch them first. The rest
            // become two uppercase hex digits, e.g. U+0007 gives \x07 and U+0085 gives \x85.
            if (IsRefusedControl(c))
                out += QLatin1String("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
            else
                out += c;
        }
    }
    return out;
}

} // namespace channelname
