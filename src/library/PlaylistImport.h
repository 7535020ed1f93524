#pragma once

#include "library/PlaylistProblem.h"
#include "library/UserLibrary.h"

#include <atomic>
#include <functional>

struct ImportSummary {
    qint64 channels = 0;
    int skipped = 0;
    PlaylistFailure failure;

    bool ok() const { return !failure; }
};

// "41,200 channels, 3 skipped" (the skipped part only when there are some).
QString DescribeSummary(const ImportSummary& summary);

namespace playlistimport {

// Reads the playlist file at `filePath` (the playlist's own file or a
// downloaded copy of `source`) and replaces the playlist's channels with
// its channels in one transaction. Runs on the calling thread; `cancel` is
// checked between channels and `progress` is called now and then with the
// number of channels read so far.
ImportSummary Run(UserLibrary& library, qint64 playlistId, const QString& filePath, const QString& source,
                  const RefreshRecord& record, const std::atomic<bool>& cancel,
                  const std::function<void(qint64 channels)>& progress = {});

} // namespace playlistimport
