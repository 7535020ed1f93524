// Time to save and load "Favorites.xml" at several list sizes, with names and
// addresses taken from the shared channel list. Favourites are written on
// every change, so the save time is what an add, delete or move costs.
#include "catalogue/CFavorites.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The reference: the same bytes written in place to a file and synced,
// with no XML and no rename.
qint64 PlainWriteNs(const QString& path, const QByteArray& bytes)
{
    QElapsedTimer t;
    t.start();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return 0;
    [[maybe_unused]] auto n = ::write(fd, bytes.constData(), size_t(bytes.size()));
    ::fsync(fd);
    ::close(fd);
    return t.nsecsElapsed();
}

double MedianMs(std::vector<qint64>& ns)
{
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2] / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QFile tsv(QString(ORVANTIX_SHARED_DIR) + "/data/catalogue.tsv");
    if (!tsv.open(QIODevice::ReadOnly)) {
        std::printf("favorites_file: skipped, %s not found\n", qPrintable(tsv.fileName()));
        return 0;
    }
    std::vector<std::pair<QString, QString>> channels;
    tsv.readLine();
    while (!tsv.atEnd()) {
        const QList<QByteArray> fields = tsv.readLine().trimmed().split('\t');
        if (fields.size() >= 2)
            channels.emplace_back(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
    }

    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    std::printf("%8s %10s %10s %10s %12s %10s\n", "entries", "bytes", "save ms", "load ms", "plain ms", "save/plain");
    for (int size : {10, 100, 1000, int(channels.size())}) {
        CFavorites favorites;
        for (int i = 0; i < size && i < int(channels.size()); ++i) {
            const auto& [name, url] = channels[i];
            // Half as catalogue entries (Base64 Data), half typed in (URL).
            if (i % 2)
                favorites.Append(name, i % 33, url.toUtf8().toBase64(), QString());
            else
                favorites.Append(name, 10, QByteArray(), url);
        }
        std::vector<qint64> save, load, plain;
        for (int run = 0; run < 15; ++run) {
            QElapsedTimer t;
            t.start();
            if (!favorites.SaveFavorites(folder))
                return 1;
            save.push_back(t.nsecsElapsed());
            CFavorites loaded;
            t.start();
            if (!loaded.LoadFavorites(folder) || loaded.Size() != favorites.Size())
                return 1;
            load.push_back(t.nsecsElapsed());
            QFile written(folder + "Favorites.xml");
            written.open(QIODevice::ReadOnly);
            plain.push_back(PlainWriteNs(folder + "plain.xml", written.readAll()));
        }
        const double saveMs = MedianMs(save), plainMs = MedianMs(plain);
        std::printf("%8d %10lld %10.2f %10.2f %12.2f %9.2fx\n", favorites.Size(),
                    static_cast<long long>(QFileInfo(folder + "Favorites.xml").size()), saveMs, MedianMs(load), plainMs,
                    plainMs > 0 ? saveMs / plainMs : 0.0);
    }
    return 0;
}
