/*
 * Runs the programme guide sources and answers what a channel shows now and next. GuideRefresh
 * does the downloads and imports, and its progress and results fill the states map, one entry per
 * source. That map is what the dialog describes through DescribeState. Any change to the guide or
 * its sources clears the lookup cache and emits guideChanged. Requests that change the source list
 * queue a flag in refreshAfterChange, taken in order, one for each sourcesChanged answer from
 * GuideRefresh.
 */
#include "browser/GuideService.h"

#include "library/GuideFormat.h"
#include "settings/CLanguage.h"

#include <QFileInfo>
#include <QLocale>

GuideService::GuideService(PlaylistImporter& writer, const QString& libraryPath, const CLanguage* pack_,
                           QObject* parent)
    : QObject(parent)
    , refresh(writer)
    , pack(pack_)
{
    library.Open(libraryPath);
    sinceProgress.start();
    connect(&refresh, &GuideRefresh::downloadProgress, this, [this](qint64 id, qint64 received, qint64 total) {
        // operator[] creates an entry for a source this object has not started itself.
        SourceState& state = states[id];
        state.activity = SourceState::Activity::Downloading;
        // Integer percentages are compared, and only when both totals are known. For example,
        // going from 500 of 1000 to 509 of 1000 stays at 50 percent and is no change.
        const bool percentChanged = total > 0 && state.total > 0 && received * 100 / total != state.received * 100 / state.total;
        state.received = received;
        state.total = total;
        // A fast download reports often; the dialog needs a few lines a second.
        if (percentChanged || sinceProgress.elapsed() >= 100) {
            sinceProgress.restart();
            emit sourcesChanged();
        }
    });
    connect(&refresh, &GuideRefresh::importProgress, this, [this](qint64 id, qint64 programmes) {
        SourceState& state = states[id];
        state.activity = SourceState::Activity::Importing;
        state.programmes = programmes;
        emit sourcesChanged();
    });
    connect(&refresh, &GuideRefresh::finished, this, &GuideService::OnFinished);
    connect(&refresh, &GuideRefresh::sourcesChanged, this, [this](qint64 addedId, bool) {
        // The front flag belongs to the oldest request still waiting. If the queue is empty, no
        // due refresh follows.
        const bool refreshDue = !refreshAfterChange.empty() && refreshAfterChange.front();
        if (!refreshAfterChange.empty())
            refreshAfterChange.pop_front();
        lookup.Forget();
        // A non-zero addedId is a newly added source, which is read at once.
        if (addedId)
            Refresh(addedId);
        if (refreshDue)
            RefreshDue();
        emit sourcesChanged();
        emit guideChanged();
    });
    // What runs now changes with the clock too.
    minute.setInterval(30 * 1000);
    connect(&minute, &QTimer::timeout, this, &GuideService::guideChanged);
    minute.start();
}

GuideService::~GuideService() = default;

qint64 GuideService::Now() const
{
    // A clock, when set, replaces the system time.
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

void GuideService::SyncAndRefreshDue()
{
    // true marks that the answer to this sync also refreshes whatever is due.
    refreshAfterChange.push_back(true);
    refresh.SyncWithPlaylists();
}

void GuideService::RefreshDue()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const GuideSourceRecord& source : Sources()) {
        // Files pass their modification time to IsDue; addresses pass a null time.
        const QDateTime modified = source.IsAddress() ? QDateTime() : QFileInfo(source.source).lastModified();
        if (!refresh.IsRunning(source.id) && guidesources::IsDue(source, now, modified))
            Refresh(source.id);
    }
}

void GuideService::Refresh(qint64 sourceId)
{
    const std::optional<GuideSourceRecord> source = GuideSources(library).Source(sourceId);
    // Unknown ids and refreshes already running are ignored, so a source never runs twice.
    if (!source || refresh.IsRunning(sourceId))
        return;
    SourceState state;
    state.activity = source->IsAddress() ? SourceState::Activity::Downloading : SourceState::Activity::Importing;
    // insert replaces any earlier state, a failure text included.
    states.insert(sourceId, state);
    refresh.Start(*source);
    emit sourcesChanged();
}

void GuideService::AddUserSource(const QString& source)
{
    // false here: an added source is read through addedId instead, and a removal needs no refresh.
    refreshAfterChange.push_back(false);
    refresh.AddUserSource(source);
}

void GuideService::RemoveUserSource(qint64 sourceId)
{
    // The state goes at once, so the dialog no longer shows progress for the source.
    states.remove(sourceId);
    refreshAfterChange.push_back(false);
    refresh.RemoveUserSource(sourceId);
}

std::vector<GuideSourceRecord> GuideService::Sources()
{
    return library.IsOpen() ? GuideSources(library).Sources() : std::vector<GuideSourceRecord>{};
}

void GuideService::OnFinished(qint64 sourceId, const GuideRefreshOutcome& outcome)
{
    const PlaylistFailure& failure = outcome.summary.failure;
    // A cancelled run leaves no failure text; success and cancellation both clear the state.
    if (outcome.result == GuideRefreshOutcome::Result::Failed && failure.problem != PlaylistProblem::Cancelled) {
        SourceState state;
        state.failure = FailureText(failure);
        states.insert(sourceId, state);
    } else {
        states.remove(sourceId);
    }
    if (outcome.result == GuideRefreshOutcome::Result::Imported) {
        // Only an import changes the programmes, so only then is the cache cleared.
        lookup.Forget();
        emit guideChanged();
    }
    emit sourcesChanged();
}

QString GuideService::FailureText(const PlaylistFailure& failure) const
{
    const auto withDetail = [&failure](const QString& text) {
        // The detail goes in only where the text has a %1 slot for it.
        return text.contains(QLatin1String("%1")) ? text.arg(failure.detail) : text;
    };
    if (!pack)
        return DescribeGuideFailure(failure);
    switch (failure.problem) {
    case PlaylistProblem::NotFound: return pack->Text(CLanguage::GuideFailedNotFound);
    case PlaylistProblem::TooLarge: return withDetail(pack->Text(CLanguage::GuideFailedTooLarge));
    case PlaylistProblem::NotAPlaylist: return withDetail(pack->Text(CLanguage::GuideFailedNotAGuide));
    // The reader's own sentence names the file and what is wrong with it.
    case PlaylistProblem::CannotRead: return failure.detail;
    default: break;
    }
    const int problem = int(failure.problem);
    constexpr int first = int(PlaylistProblem::InvalidAddress);
    constexpr int last = int(PlaylistProblem::LibraryError);
    if (problem < first || problem > last)
        return DescribeGuideFailure(failure);
    // Relies on the Message values from PlaylistFailedInvalidAddress on being in PlaylistProblem's
    // order. For example, InvalidAddress + 2 maps to PlaylistFailedInvalidAddress + 2.
    return withDetail(pack->Text(CLanguage::Message(CLanguage::PlaylistFailedInvalidAddress + problem - first)));
}

QString GuideService::DescribeState(const GuideSourceRecord& source, const SourceState& state, const CLanguage& pack,
                                    const QTimeZone& zone)
{
    const QLocale locale;
    switch (state.activity) {
    case SourceState::Activity::Downloading:
        // For example, 300 of 1200 bytes shows 25.
        if (state.total > 0)
            return pack.Text(CLanguage::PlaylistDownloadingPercent).arg(int(state.received * 100 / state.total));
        return pack.Text(CLanguage::PlaylistDownloading);
    case SourceState::Activity::Importing:
        return pack.Text(CLanguage::GuideImporting).arg(locale.toString(state.programmes));
    case SourceState::Activity::Idle:
        break;
    }
    QString read;
    if (source.refreshed.isValid())
        read = pack.Text(CLanguage::GuideRead)
                   .arg(locale.toString(source.programmeCount),
                        locale.toString(source.refreshed.toTimeZone(zone), QLocale::ShortFormat));
    // A failure from this session wins over the one stored with the source.
    const QString failure = !state.failure.isEmpty() ? state.failure : source.lastError;
    if (failure.isEmpty())
        return read.isEmpty() ? pack.Text(CLanguage::GuideNotRead) : read;
    // The previous guide stays in use: say so beside the reason.
    const QString failed = pack.Text(CLanguage::GuideFailed).arg(failure);
    return read.isEmpty() ? failed : failed + QStringLiteral(" \u2014 ") + read;
}

std::optional<qint64> GuideService::GuideChannel(qint64 playlistChannelId, const QString& name)
{
    if (!library.IsOpen())
        return std::nullopt;
    // A positive playlist channel id is looked up by id; otherwise the name is used.
    return playlistChannelId > 0 ? lookup.ForPlaylistChannel(playlistChannelId) : lookup.ForName(name);
}

NowNext GuideService::NowAndNext(std::optional<qint64> guideChannel, qint64 now)
{
    return guideChannel ? lookup.NowAndNext(*guideChannel, now) : NowNext{};
}

QString GuideService::NowNextText(std::optional<qint64> guideChannel, qint64 now)
{
    if (!pack || !guideChannel)
        return QString();
    return guideformat::NowNextText(NowAndNext(guideChannel, now), pack->Text(CLanguage::GuideNow),
                                    pack->Text(CLanguage::GuideNext), zone);
}

ChannelGroupModel::GuideTexts GuideService::ChannelTexts(qint64 playlistChannelId, const QString& name)
{
    const std::optional<qint64> channel = GuideChannel(playlistChannelId, name);
    if (!channel)
        return {};
    // One time is taken for both texts, so they agree.
    const qint64 now = Now();
    const NowNext nowNext = NowAndNext(channel, now);
    return {nowNext.now ? nowNext.now->title : QString(), NowNextText(channel, now)};
}
