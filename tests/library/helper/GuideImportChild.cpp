// Imports a guide file into a library, as the writer thread does, so a test
// can kill the process part way through.
// Usage: guide_import_child LIBRARY SOURCE_ID FILE NOW
#include "library/GuideImport.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s LIBRARY SOURCE_ID FILE NOW\n", argv[0]);
        return 2;
    }
    UserLibrary library;
    if (!library.Open(QString::fromLocal8Bit(argv[1])))
        return 3;
    const std::atomic<bool> cancel{false};
    // Tells the test that the import has begun.
    std::printf("started\n");
    std::fflush(stdout);
    const GuideImportSummary summary = guideimport::Run(library, QByteArray(argv[2]).toLongLong(),
                                                        QString::fromLocal8Bit(argv[3]), {}, cancel, {},
                                                        QByteArray(argv[4]).toLongLong());
    return summary.ok() ? 0 : 1;
}
