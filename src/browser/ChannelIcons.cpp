#include "browser/ChannelIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>

ChannelIcons::ChannelIcons(const QString& programFolder)
    : bundlePath(QDir(programFolder).filePath("icons.rcc"))
{
    // registerResource prints nothing and simply fails on a missing file.
    registered = QFileInfo(bundlePath).isFile() && QResource::registerResource(bundlePath);
}

ChannelIcons::~ChannelIcons()
{
    if (registered)
        QResource::unregisterResource(bundlePath);
}

QPixmap ChannelIcons::Pixmap(int number) const
{
    if (!registered || number < FirstNumber || number > LastNumber)
        return QPixmap();
    // Decoded at once, so the pixmap outlives the registration.
    return QPixmap(QStringLiteral(":/channelicons/%1.png").arg(number));
}

QIcon ChannelIcons::Icon(int number) const
{
    const QPixmap pixmap = Pixmap(number);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}
