#pragma once

#include "catalogue/ChannelGroupModel.h"
#include "library/GuideLookup.h"
#include "library/GuideRefresh.h"
#include "library/UserLibrary.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QTimeZone>
#include <deque>
#include <memory>
#include <vector>

class CLanguage;

// The browser's programme guides: keeps the guide sources read (in the
// background, on the library's writer thread), knows how far each one is,
// and answers what runs now and next on a channel from the GUI thread's
// own library connection.
class GuideService : public QObject {
    Q_OBJECT
public:
    // What a source is doing now, beside what the library records.
    struct SourceState {
        enum class Activity { Idle, Downloading, Importing };
        Activity activity = Activity::Idle;
        qint64 received = 0;
        qint64 total = 0;     // unknown when 0
        qint64 programmes = 0;
        QString failure;      // why the last read of this run failed, translated
    };

    // `writer` must outlive this object; `pack` gives the texts.
    GuideService(PlaylistImporter& writer, const QString& libraryPath, const CLanguage* pack,
                 QObject* parent = nullptr);
    ~GuideService() override;

    bool IsOpen() const { return library.IsOpen(); }
    // Brings the sources in line with the playlists' guide addresses and
    // then reads every one that is due (at start, and after playlists
    // changed).
    void SyncAndRefreshDue();
    void RefreshDue();
    void Refresh(qint64 sourceId);
    // The user's own guides; sourcesChanged follows.
    void AddUserSource(const QString& source);
    void RemoveUserSource(qint64 sourceId);

    std::vector<GuideSourceRecord> Sources();
    SourceState State(qint64 sourceId) const { return states.value(sourceId); }
    bool IsRunning(qint64 sourceId) const { return refresh.IsRunning(sourceId); }
    // The line a source's state takes in the guide sources dialog.
    static QString DescribeState(const GuideSourceRecord& source, const SourceState& state, const CLanguage& pack,
                                 const QTimeZone& zone = QTimeZone::systemTimeZone());

    // Now and next of a playlist channel (by its id) or of a channel known
    // by its name only; `now` in seconds since the epoch.
    std::optional<qint64> GuideChannel(qint64 playlistChannelId, const QString& name);
    NowNext NowAndNext(std::optional<qint64> guideChannel, qint64 now);
    // "Now: ... (20:00–21:00)\nNext: ..." in the pack's words; empty without
    // guide data.
    QString NowNextText(std::optional<qint64> guideChannel, qint64 now);
    // For ChannelGroupModel and tooltips: the current title and now and next
    // of a playlist channel, or with id 0 of a channel known by its name.
    ChannelGroupModel::GuideTexts ChannelTexts(qint64 playlistChannelId, const QString& name);
    // For the Programme window.
    ProgrammeGuide& Guide() { return lookup.Guide(); }
    GuideRefresh& Refresher() { return refresh; }
    void SetZone(const QTimeZone& z) { zone = z; }
    // For tests: another clock than the system's.
    void SetClock(std::function<qint64()> now) { clock = std::move(now); }
    qint64 Now() const;

signals:
    // The list of sources or the state of one changed.
    void sourcesChanged();
    // A guide was imported or removed, or the minute changed: what runs now
    // may be another programme.
    void guideChanged();

private:
    void OnFinished(qint64 sourceId, const GuideRefreshOutcome& outcome);
    QString FailureText(const PlaylistFailure& failure) const;

    UserLibrary library; // read on the GUI thread
    GuideLookup lookup{library};
    GuideRefresh refresh;
    const CLanguage* pack;
    QHash<qint64, SourceState> states;
    QTimeZone zone = QTimeZone::systemTimeZone();
    QTimer minute;
    std::function<qint64()> clock;
    // Whether the writer's answers to the list changes now queued call for
    // a refresh of what is due (a sync does), in the order they come back.
    std::deque<bool> refreshAfterChange;
    QElapsedTimer sinceProgress;
};
