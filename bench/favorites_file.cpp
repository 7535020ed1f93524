// Time to save and load "Favorites.xml" at several list sizes, with names and
// addresses taken from the shared channel list. Favourites are written on
// every change, so the save time is what an add, delete or move costs.
#include "catalogue/CFavorites.h"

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
    std::printf("%8s %10s %10s %10s\n", "entries", "bytes", "save ms", "load ms");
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
        std::vector<qint64> save, load;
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
        }
        std::printf("%8d %10lld %10.2f %10.2f\n", favorites.Size(),
                    static_cast<long long>(QFileInfo(folder + "Favorites.xml").size()), MedianMs(save),
                    MedianMs(load));
    }
    return 0;
}
