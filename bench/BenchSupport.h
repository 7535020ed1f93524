#pragma once

// What several benchmarks share: the process's own memory figures, the load
// the figures were taken under, and the channel browser as the program shows it.

#include "browser/CChannelDlg.h"
#include "catalogue/CFavorites.h"
#include "settings/CLanguage.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstring>

namespace benchsupport {

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 when absent.
inline qint64 StatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

inline void PrintLoad()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        std::printf("load average: %s", loadavg.readAll().constData());
}

// The channel browser on screen at 300 x 700 with the English texts and no
// favourites, over the catalogue of the current folder and, when given, the
// user library at `libraryPath`.
struct ShownBrowser {
    explicit ShownBrowser(const QString& libraryPath = {})
    {
        pack.programFolder = QStringLiteral(ORVANTIX_PROGRAM_DIR "/");
        pack.Load("English");
        browser.pack = &pack;
        browser.folder = pack.programFolder;
        browser.favorites = &favorites;
        browser.libraryPath = libraryPath;
        browser.Create(nullptr);
        browser.resize(300, 700);
        browser.show();
        QApplication::processEvents();
    }

    CLanguage pack;
    CFavorites favorites;
    CChannelDlg browser;
};

} // namespace benchsupport
