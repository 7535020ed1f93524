#include "player/LoadOptions.h"

namespace loadoptions {

namespace {

void Append(QByteArray& options, const char* name, const QByteArray& value)
{
    if (!options.isEmpty())
        options += ',';
    options += name;
    options += "=%" + QByteArray::number(value.size()) + '%' + value;
}

// One item of a string list: a comma would split it in two, a backslash
// would escape what follows.
QByteArray ListItem(const QString& text)
{
    QByteArray item = text.toUtf8();
    item.replace('\\', "\\\\");
    item.replace(',', "\\,");
    return item;
}

} // namespace

QByteArray FromHeaders(const StreamHeaders& headers)
{
    QByteArray options;
    if (!headers.userAgent.isEmpty())
        Append(options, "user-agent", headers.userAgent.toUtf8());
    if (!headers.referrer.isEmpty())
        Append(options, "referrer", headers.referrer.toUtf8());
    if (!headers.origin.isEmpty())
        Append(options, "http-header-fields", ListItem(QStringLiteral("Origin: ") + headers.origin));
    return options;
}

QByteArray WithStart(QByteArray options, double seconds)
{
    if (seconds > 0)
        Append(options, "start", QByteArray::number(seconds, 'f', 3));
    return options;
}

} // namespace loadoptions
