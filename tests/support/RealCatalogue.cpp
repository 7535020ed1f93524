/*
 * Parses the shared TSV channel list and hands its channels to CatalogueWriter, reporting the
 * first failure in `problem`.
 */
#include "RealCatalogue.h"

#include "catalogue/CatalogueWriter.h"
#include "catalogue/TsvChannelList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace realcatalogue {

QString SourcePath()
{
    return QStringLiteral(ORVANTIX_SHARED_DIR "/data/catalogue.tsv");
}

bool Build(const QString& databasePath, ChannelList& channels, QString& problem)
{
    QFile source(SourcePath());
    if (!source.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("the shared channel list %1 is not available").arg(SourcePath());
        return false;
    }
    // `channels` holds the parse result even when it fails, and its error text becomes the
    // problem.
    channels = TsvChannelList::Parse(source.readAll());
    if (!channels.ok()) {
        problem = channels.error;
        return false;
    }
    // Makes the database's parent folders first, so a missing folder does not fail the write.
    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    return CatalogueWriter::Write(databasePath, channels.channels, &problem);
}

} // namespace realcatalogue
