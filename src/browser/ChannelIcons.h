#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The channel icons of the bundle "icons.rcc" in the program folder: numbers
// 101 to 133 at 16 x 16 pixels. The browser's image lists count from 0, so
// image i is number 101 + i: 0 a channel, 1-10 the genres, 11 the countries
// group, 12 a Local sub-group, 13-20 spare, 21-32 the country flags.
//
// The bundle stays registered while the object lives. A missing or broken
// bundle is no error: every icon is then null and the views show none.
class ChannelIcons {
public:
    static constexpr int FirstNumber = 101;
    static constexpr int LastNumber = 133;
    static constexpr int Count = LastNumber - FirstNumber + 1;

    explicit ChannelIcons(const QString& programFolder);
    ~ChannelIcons();
    ChannelIcons(const ChannelIcons&) = delete;
    ChannelIcons& operator=(const ChannelIcons&) = delete;

    bool Available() const { return registered; }

    // Null for numbers outside 101-133 and when the bundle is not available.
    QPixmap Pixmap(int number) const;
    QIcon Icon(int number) const;
    // The icon of image-list entry `image` (number - 101).
    QIcon ImageIcon(int image) const { return Icon(FirstNumber + image); }

private:
    QString bundlePath;
    bool registered = false;
};
