#pragma once

#include "library/GuideSources.h"
#include "library/PlaylistProblem.h"

#include <QDateTime>
#include <atomic>
#include <functional>

struct GuideImportSummary {
    qint64 channels = 0;
    qint64 programmes = 0; // stored for the source after pruning
    int skipped = 0;       // programmes without a readable start or channel
    PlaylistFailure failure;

    bool ok() const { return !failure; }
};

// "2,000 channels, 500,000 programmes" (", 3 skipped" when some were).
QString DescribeGuideSummary(const GuideImportSummary& summary);
// A plain English sentence about a guide's failure, as DescribeFailure does
// for playlists.
QString DescribeGuideFailure(const PlaylistFailure& failure);

namespace guideimport {

// Reads the guide file at `filePath` (plain, gzip or xz XMLTV; a downloaded
// copy of the source or its own file) and replaces the source's channels and
// programmes in one transaction. Runs on the calling thread; `cancel` is
// checked between items and `progress` is called every thousand programmes.
// `now` decides which programmes are old enough to prune.
GuideImportSummary Run(UserLibrary& library, qint64 sourceId, const QString& filePath,
                       const GuideRefreshRecord& record, const std::atomic<bool>& cancel,
                       const std::function<void(qint64 programmes)>& progress = {},
                       qint64 now = QDateTime::currentSecsSinceEpoch());

} // namespace guideimport
