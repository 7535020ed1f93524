// Imports a playlist file into a library, as the importer's worker does, so
// a test can kill the process part way through.
// Usage: library_import_child LIBRARY PLAYLIST_ID FILE
#include "library/PlaylistImport.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s LIBRARY PLAYLIST_ID FILE\n", argv[0]);
        return 2;
    }
    UserLibrary library;
    if (!library.Open(QString::fromLocal8Bit(argv[1])))
        return 3;
    const std::atomic<bool> cancel{false};
    const QString file = QString::fromLocal8Bit(argv[3]);
    // Tells the test that the import has begun.
    std::printf("started\n");
    std::fflush(stdout);
    const ImportSummary summary = playlistimport::Run(library, QByteArray(argv[2]).toLongLong(), file, file, {}, cancel);
    return summary.ok() ? 0 : 1;
}
