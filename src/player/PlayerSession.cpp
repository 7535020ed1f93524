#include "player/PlayerSession.h"

#include "player/LoadOptions.h"
#include "player/Presentation.h"
#include "player/StreamLength.h"
#include "player/VideoRenderer.h"
#include "player/VideoWidget.h"
#include "player/XShmPresenter.h"

#include <QMetaObject>
#include <algorithm>
#include <QTimer>
#include <mpv/client.h>

Q_LOGGING_CATEGORY(lcPlayer, "orvantix.player", QtWarningMsg)

namespace {
bool failCreateForTesting = false;

// The engine's protocols a stream may use: the network ones and what HLS,
// DASH, RTSP and RTMP open underneath. Nothing reads local files or devices,
// so neither can a playlist or manifest that a stream serves.
constexpr char kProtocolWhitelist[] = "http,https,tls,tcp,udp,rtp,srtp,rtmp,rtmpe,rtmps,rtmpt,rtmpte,rtmpts,"
                                      "ffrtmpcrypt,ffrtmphttp,srt,mmsh,mmst,crypto,httpproxy";

// What the renderer draws while no view is attached: small, since nobody sees it.
constexpr QSize HeadlessRenderSize(160, 90);

enum ObservedProperty : uint64_t { PausedForCache = 1, CacheBuffering, CacheState, Duration };
// The engine's log: warnings and worse, and while a stream opens the
// verbose lines too, which tell whether the server answered at all.
constexpr char LogWhilePlaying[] = "warn";
constexpr char LogWhileOpening[] = "v";

// Reply tags of the asynchronous load commands: this base plus the load's serial.
constexpr uint64_t LoadReplyBase = 1000;

// The playlist entry a load command created, from its reply.
int64_t LoadedEntry(const mpv_node& result)
{
    if (result.format != MPV_FORMAT_NODE_MAP)
        return -1;
    for (int i = 0; i < result.u.list->num; ++i) {
        if (qstrcmp(result.u.list->keys[i], "playlist_entry_id") == 0 && result.u.list->values[i].format == MPV_FORMAT_INT64)
            return result.u.list->values[i].u.int64;
    }
    return -1;
}

QString ClassifyFailure(const QString& log)
{
    const QString l = log.toLower();
    if (l.contains("404") || l.contains("not found") || l.contains("no such file"))
        return "not found";
    if (l.contains("refused"))
        return "refused";
    if (l.contains("recognize") || l.contains("unrecogni") || l.contains("invalid data"))
        return "unrecognised format";
    return log.trimmed().section('\n', -1);
}
} // namespace

void PlayerSession::SetCreateFailureForTesting(bool fail) { failCreateForTesting = fail; }

PlayerSession::PlayerSession(QObject* parent, StallWatchdog::Timing timing)
    : QObject(parent)
    , watchdog(std::move(timing))
{
    clock.start();
    watchdogTimer.setSingleShot(true);
    connect(&watchdogTimer, &QTimer::timeout, this, [this] { Act(watchdog.Tick(clock.elapsed())); });
}

PlayerSession::~PlayerSession() { Close(); }

bool PlayerSession::Create()
{
    if (failCreateForTesting)
        return false;
    engine = mpv_create();
    if (!engine)
        return false;

    // Brackets quote the commas of the list inside the engine's list of options.
    const QByteArray whitelist = QByteArray("protocol_whitelist=[") + kProtocolWhitelist + "]";
    const QByteArray streamOptions = "reconnect=1,reconnect_streamed=1,reconnect_delay_max=5," + whitelist;
    const std::pair<const char*, const char*> options[] = {
        {"vo", "libmpv"},
        {"config", "no"},
        {"load-scripts", "no"},
        // The engine's own scripts (a console, a statistics page, profile
        // switching) answer keys and hooks this player never gives them; each
        // would only cost a Lua state, a thread and a subtitle renderer.
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"terminal", "no"},
        {"idle", "yes"},
        {"keep-open", "no"},
        {"hwdec", "no"},
        {"video-timing-offset", "0"},
        {"network-timeout", "15"},
        {"audio-client-name", "Orvantix"},
        {"stream-lavf-o", streamOptions.constData()},
        {"demuxer-lavf-o", whitelist.constData()},
        // Entries of a playlist served from the network never name local files.
        {"load-unsafe-playlists", "no"},
        {"keepaspect", "yes"},
        // Bytes that are no media are given up on after a megabyte, not
        // read for ever; a media stream is recognised long before.
        {"demuxer-lavf-probesize", "1000000"},
        {"demuxer-lavf-analyzeduration", "3"},
    };
    for (const auto& [name, value] : options) {
        if (const int error = mpv_set_option_string(engine, name, value); error < 0)
            qCWarning(lcPlayer) << "the engine refused option" << name << "=" << value << ":" << mpv_error_string(error);
    }
    // OpenGL presentation on a real GPU, which may also decode.
    const bool openGL = view && presentation::Choose().kind == presentation::Kind::OpenGL;
    if (openGL)
        mpv_set_option_string(engine, "hwdec", "auto-safe");
    if (const QByteArray ao = qgetenv("ORVANTIX_AUDIO_OUTPUT"); !ao.isEmpty()) {
        if (const int error = mpv_set_option_string(engine, "ao", ao.constData()); error < 0)
            qCWarning(lcPlayer) << "the engine refused option ao =" << ao << ":" << mpv_error_string(error);
    }
    mpv_request_log_messages(engine, LogWhilePlaying);

    if (const int error = mpv_initialize(engine); error < 0) {
        qCWarning(lcPlayer) << "the engine did not start:" << mpv_error_string(error);
        return false;
    }

    mpv_observe_property(engine, PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(engine, CacheBuffering, "cache-buffering-state", MPV_FORMAT_INT64);
    mpv_observe_property(engine, CacheState, "demuxer-cache-state", MPV_FORMAT_NODE);
    mpv_observe_property(engine, Duration, "duration", MPV_FORMAT_DOUBLE);

    if (openGL) {
        glView = view;
        view->PresentWithOpenGL(engine);
    } else {
        renderer = std::make_unique<VideoRenderer>(engine, [this] {
            QMetaObject::invokeMethod(this, &PlayerSession::TakeFrame, Qt::QueuedConnection);
        });
        // The way of presenting is settled before the first frame.
        SetRenderSize(view ? view->RenderSize() : HeadlessRenderSize);
        PresentDirectlyWherePossible();
        if (!renderer->Start()) {
            qCWarning(lcPlayer) << "the engine's software renderer did not start";
            renderer.reset();
            return false;
        }
    }

    mpv_set_wakeup_callback(
        engine,
        [](void* self) {
            QMetaObject::invokeMethod(static_cast<PlayerSession*>(self), &PlayerSession::DrainEvents,
                                      Qt::QueuedConnection);
        },
        this);
    return true;
}

void PlayerSession::AttachView(VideoWidget* newView)
{
    if (view) {
        disconnect(view, nullptr, this, nullptr);
        if (renderer)
            renderer->SetPresenter(nullptr);
        view->ReleasePresenter();
    }
    view = newView;
    if (!view) {
        SetRenderSize(HeadlessRenderSize);
        return;
    }
    connect(view, &VideoWidget::keyPressed, this, &PlayerSession::keyPressed);
    connect(view, &VideoWidget::clicked, this, &PlayerSession::videoClicked);
    connect(view, &VideoWidget::resized, this, &PlayerSession::SetRenderSize);
    connect(view, &VideoWidget::frameShown, this, &PlayerSession::OnFrameShown);
    connect(view, &VideoWidget::fullScreenLeft, this, &PlayerSession::fullScreenLeft);
    SetRenderSize(view->RenderSize());
    // When software frames are sure before the engine starts, the view's
    // window is theirs before it is first painted: Qt's window buffer then
    // never holds the video area.
    const std::optional<presentation::Choice> early = presentation::ChooseWithoutProbe();
    if (renderer || (early && early->kind == presentation::Kind::Software))
        PresentDirectlyWherePossible();
}

void PlayerSession::PresentDirectlyWherePossible()
{
    if (!view)
        return;
    std::shared_ptr<XShmPresenter> presenter = view->DirectPresenter();
    if (!presenter) {
        QString reason;
        if (qEnvironmentVariable("ORVANTIX_VIDEO_PRESENTATION").trimmed().toLower() == "image")
            reason = "forced by ORVANTIX_VIDEO_PRESENTATION";
        else
            presenter = XShmPresenter::Create(&reason);
        if (presenter && !view->PresentDirectly(presenter)) {
            reason = "the view's window has other pixels than the screen";
            presenter.reset();
        }
        qCDebug(lcPlayer).noquote() << "software frames:"
                                    << (presenter ? "put on the window through X shared memory" : "painted by the view")
                                    << "-" << reason;
    }
    if (presenter && states.IsOpen())
        view->AcceptFrames();
    if (renderer)
        renderer->SetPresenter(presenter);
}

void PlayerSession::SetRenderSize(QSize devicePixels)
{
    if (renderer)
        renderer->SetTargetSize(devicePixels);
}

void PlayerSession::Close()
{
    EndAttempts();
    if (engine)
        mpv_set_wakeup_callback(engine, nullptr, nullptr);
    // The render context must go before the engine it draws for.
    renderer.reset();
    if (glView)
        glView->ReleaseEngine();
    glView = nullptr;
    if (engine) {
        mpv_terminate_destroy(engine);
        engine = nullptr;
    }
    AttachView(nullptr);
}

void PlayerSession::Command(std::initializer_list<const char*> args)
{
    if (!engine)
        return;
    std::vector<const char*> argv(args);
    argv.push_back(nullptr);
    mpv_command_async(engine, 0, argv.data());
}

void PlayerSession::SetFlag(const char* name, bool value)
{
    if (!engine)
        return;
    int flag = value ? 1 : 0;
    mpv_set_property_async(engine, 0, name, MPV_FORMAT_FLAG, &flag);
}

void PlayerSession::OpenUrl(const QString& address, streamaddress::Origin origin, const StreamHeaders& headers)
{
    currentAddress = address;
    currentOrigin = origin;
    currentHeaders = headers;
    ++openSerial;
    stopRequested = false;
    lastError.clear();
    lastLogError.clear();
    engineStartMs = firstFrameMs = -1;
    resumeAt = -1;
    sinceOpen.start();
    EndAttempts();
    Announce(states.Opening());
    const streamaddress::Verdict verdict = streamaddress::Check(address, origin);
    if (verdict.kind == streamaddress::Kind::Refused) {
        Refuse(address, verdict.reason);
        return;
    }
    if (!engine)
        return;
    // Only network streams are live; a local file or a demo channel ends as it ends.
    networkStream = verdict.kind == streamaddress::Kind::Network;
    watchdog.Open(clock.elapsed(), networkStream);
    ArmWatchdog();
    Load(verdict.engineAddress.toUtf8());
}

void PlayerSession::Load(const QByteArray& engineAddress, double startAt)
{
    // Until the engine starts this load, what it reports belongs to the
    // stream being replaced; the load's reply names the entry to wait for.
    wantedEntry = lastWantedEntry = -1;
    cacheEnd = -1;
    duration = 0;
    fileLoaded = false;
    mpv_request_log_messages(engine, LogWhileOpening);
    // Per-file options: the engine drops them when this stream ends.
    const QByteArray options = loadoptions::WithStart(loadoptions::FromHeaders(currentHeaders), startAt);
    const char* args[] = {"loadfile", engineAddress.constData(), "replace",
                          options.isEmpty() ? nullptr : options.constData(), nullptr};
    mpv_command_async(engine, LoadReplyBase + uint64_t(openSerial), args);
    if (renderer)
        renderer->PrepareForPictures();
}

void PlayerSession::EndAttempts()
{
    watchdog.Stop();
    watchdogTimer.stop();
}

void PlayerSession::ArmWatchdog()
{
    const qint64 deadline = watchdog.Deadline();
    if (deadline < 0)
        watchdogTimer.stop();
    else
        watchdogTimer.start(int(std::max<qint64>(0, deadline - clock.elapsed())));
}

void PlayerSession::Act(StallWatchdog::Action action)
{
    switch (action) {
    case StallWatchdog::Action::Reconnecting:
        qCInfo(lcPlayer).noquote() << "stream stalled or broke, reconnecting (attempt" << watchdog.Attempt() << "):"
                                   << currentAddress.left(300);
        // A file goes on where it broke: as far as the engine had read it.
        if (!watchdog.Live())
            resumeAt = std::max(resumeAt, cacheEnd);
        // Let go of the broken load; the picture stays until the reload shows one.
        ++openSerial;
        wantedEntry = lastWantedEntry = -1;
        Command({"stop"});
        Announce(states.Reconnect());
        emit reconnecting(watchdog.Attempt());
        break;
    case StallWatchdog::Action::Reload: {
        // The same address through the same check as the user's load.
        const streamaddress::Verdict verdict = streamaddress::Check(currentAddress, currentOrigin);
        if (verdict.kind == streamaddress::Kind::Refused) {
            EndAttempts();
            Refuse(currentAddress, verdict.reason);
            return;
        }
        ++openSerial;
        lastLogError.clear();
        Load(verdict.engineAddress.toUtf8(), watchdog.Live() ? -1 : resumeAt);
        break;
    }
    case StallWatchdog::Action::Recovered:
        qCInfo(lcPlayer).noquote() << "stream recovered:" << currentAddress.left(300);
        break;
    case StallWatchdog::Action::Unavailable:
        qCWarning(lcPlayer).noquote() << "stream unavailable:" << currentAddress.left(300) << "-" << watchdog.Reason();
        ++openSerial;
        wantedEntry = lastWantedEntry = -1;
        Command({"stop"});
        lastError = watchdog.Reason();
        emit failed(lastError);
        Announce(states.Ended(PlayStateMachine::End::Error));
        break;
    case StallWatchdog::Action::None:
    case StallWatchdog::Action::EndAsToday:
        break;
    }
    ArmWatchdog();
}

void PlayerSession::OnCacheState(const mpv_node& state)
{
    if (state.format != MPV_FORMAT_NODE_MAP)
        return;
    for (int i = 0; i < state.u.list->num; ++i) {
        const char* key = state.u.list->keys[i];
        const mpv_node& value = state.u.list->values[i];
        if (qstrcmp(key, "cache-end") == 0 && value.format == MPV_FORMAT_DOUBLE && value.u.double_ > cacheEnd) {
            cacheEnd = value.u.double_;
            watchdog.DataArrived(clock.elapsed());
        } else if (qstrcmp(key, "eof") == 0 && value.format == MPV_FORMAT_FLAG) {
            watchdog.DemuxerAtEnd(value.u.flag != 0);
        }
    }
    ArmWatchdog();
}

void PlayerSession::SetMute(bool on) { put_volume(on ? 0 : lastVolume); }

void PlayerSession::put_stretchToFit(bool stretch) { SetFlag("video-unscaled", !stretch); }

void PlayerSession::put_volume(int volume)
{
    if (!engine)
        return;
    double v = volume;
    mpv_set_property_async(engine, 0, "volume", MPV_FORMAT_DOUBLE, &v);
}

void PlayerSession::put_fullScreen(bool on)
{
    if (view)
        view->SetFullScreen(on);
}

bool PlayerSession::get_fullScreen() const { return view && view->IsFullScreen(); }

void PlayerSession::play()
{
    if (currentAddress.isEmpty() || !engine)
        return;
    if (states.State() == PlayState::Playing || states.State() == PlayState::Buffering)
        return;
    OpenUrl(currentAddress, currentOrigin, currentHeaders);
}

void PlayerSession::stop()
{
    EndAttempts();
    ++openSerial;
    stopRequested = true;
    Command({"stop"});
    Announce(states.StopRequested());
}

double PlayerSession::EngineVolume() const
{
    double v = -1;
    if (engine)
        mpv_get_property(engine, "volume", MPV_FORMAT_DOUBLE, &v);
    return v;
}

bool PlayerSession::EngineUnscaled() const
{
    int flag = 0;
    if (engine)
        mpv_get_property(engine, "video-unscaled", MPV_FORMAT_FLAG, &flag);
    return flag != 0;
}

bool PlayerSession::EngineMuted() const
{
    int flag = 0;
    if (engine)
        mpv_get_property(engine, "mute", MPV_FORMAT_FLAG, &flag);
    return flag != 0;
}

void PlayerSession::ReportFailure(const QString& engineError)
{
    lastError = ClassifyFailure(lastLogError + "\n" + engineError);
    if (states.State() != PlayState::Ready && states.State() != PlayState::Stopped) {
        qCWarning(lcPlayer).noquote() << "stream failed:" << currentAddress.left(300) << "-" << lastError << "(engine:" << engineError + ")";
        emit failed(lastError);
    }
    Announce(states.Ended(PlayStateMachine::End::Error));
}

void PlayerSession::Refuse(const QString& address, const QString& reason)
{
    qCWarning(lcPlayer).nospace() << "not playing " << address.left(300) << ": " << reason;
    // Whatever played before stops, as it would for a stream that failed.
    stopRequested = true;
    Command({"stop"});
    lastError = QStringLiteral("not allowed");
    emit failed(lastError);
    Announce(states.Ended(PlayStateMachine::End::Error));
}

bool PlayerSession::IsCurrent() const
{
    return !stopRequested && wantedEntry >= 0 && startedEntry == wantedEntry;
}

bool PlayerSession::IsFinite() const
{
    if (!engine)
        return false;
    StreamFacts facts;
    int seekable = 0;
    int64_t size = -1;
    mpv_get_property(engine, "duration", MPV_FORMAT_DOUBLE, &facts.duration);
    if (mpv_get_property(engine, "seekable", MPV_FORMAT_FLAG, &seekable) >= 0)
        facts.seekable = seekable != 0;
    if (mpv_get_property(engine, "file-size", MPV_FORMAT_INT64, &size) >= 0)
        facts.size = size;
    if (char* format = mpv_get_property_string(engine, "file-format")) {
        facts.format = QString::fromUtf8(format);
        mpv_free(format);
    }
    return streamlength::IsFinite(facts);
}

bool PlayerSession::HasVideoTrack() const
{
    // Read once when playback starts; "no" does not convert to a number.
    int64_t id = 0;
    return engine && mpv_get_property(engine, "vid", MPV_FORMAT_INT64, &id) >= 0 && id > 0;
}

void PlayerSession::Announce(const std::vector<PlayState>& newStates)
{
    if (!newStates.empty() && !states.IsOpen()) {
        // A stopped, ended or failed stream leaves a black area, not its last picture.
        if (view)
            view->ClearFrame();
        if (engine)
            mpv_request_log_messages(engine, LogWhilePlaying);
    } else if (!newStates.empty() && view) {
        view->AcceptFrames();
    }
    for (PlayState s : newStates) {
        qCDebug(lcPlayer, "play state %d", static_cast<int>(s));
        emit playStateChanged(s);
    }
    // Pictures (or, without video, sound) of the current load flow.
    if (std::find(newStates.begin(), newStates.end(), PlayState::Playing) != newStates.end()) {
        if (engine)
            mpv_request_log_messages(engine, LogWhilePlaying);
        Act(watchdog.FrameShown(clock.elapsed()));
    }
}

void PlayerSession::TakeFrame()
{
    if (!renderer)
        return;
    const VideoRenderer::Frame frame = renderer->TakeLatest();
    // Pictures still on their way when the stream stopped are dropped.
    if ((frame.image.isNull() && !frame.presented) || !states.IsOpen())
        return;
    if (view && frame.presented)
        view->FramePresented(frame.firstAfterStart);
    else if (view)
        view->ShowFrame(frame.image, frame.firstAfterStart); // the view reports it shown
    else
        OnFrameShown(frame.firstAfterStart);
}

void PlayerSession::OnFrameShown(bool first)
{
    if (!first)
        return;
    if (firstFrameMs < 0 && sinceOpen.isValid())
        firstFrameMs = sinceOpen.elapsed();
    Announce(states.FirstFrameShown());
}

void PlayerSession::DrainEvents()
{
    while (engine) {
        mpv_event* event = mpv_wait_event(engine, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        HandleEvent(*event);
    }
}

void PlayerSession::HandleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        // Whichever load started it, what played before is gone now.
        if (renderer)
            renderer->BeginFile();
        startedEntry = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        if (IsCurrent())
            Announce(states.EngineOpening());
        return;
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata != LoadReplyBase + uint64_t(openSerial))
            return; // an older load, or another command
        if (event.error < 0) {
            ReportFailure(QString::fromUtf8(mpv_error_string(event.error)));
            return;
        }
        wantedEntry = lastWantedEntry = LoadedEntry(static_cast<const mpv_event_command*>(event.data)->result);
        if (IsCurrent())
            Announce(states.EngineOpening());
        return;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (stopRequested || end->playlist_entry_id != wantedEntry)
            return;
        if (end->reason == MPV_END_FILE_REASON_REDIRECT && end->playlist_insert_num_entries > 0) {
            // A playlist: the engine goes on with the entries it listed.
            wantedEntry = end->playlist_insert_id;
            lastWantedEntry = wantedEntry + end->playlist_insert_num_entries - 1;
            return;
        }
        if ((end->reason == MPV_END_FILE_REASON_ERROR || end->reason == MPV_END_FILE_REASON_EOF)
            && wantedEntry < lastWantedEntry) {
            ++wantedEntry; // the engine goes on with the playlist's next entry
            return;
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE:
    case MPV_EVENT_PROPERTY_CHANGE:
        break;
    default:
        if (!IsCurrent())
            return;
        break;
    }

    switch (event.event_id) {
    case MPV_EVENT_FILE_LOADED:
        fileLoaded = true;
        Announce(states.Loaded());
        break;
    case MPV_EVENT_PLAYBACK_RESTART: {
        if (engineStartMs < 0 && sinceOpen.isValid())
            engineStartMs = sinceOpen.elapsed();
        // The first picture is usually rendered, and often shown, before
        // this event comes through the GUI thread's queue.
        const bool firstShownAlready = renderer && renderer->ExpectFirstFrame();
        if (glView)
            glView->ExpectFirstFrame();
        states.SetHasVideo(HasVideoTrack());
        if (engine)
            mpv_get_property(engine, "duration", MPV_FORMAT_DOUBLE, &duration);
        if (IsFinite())
            watchdog.SetFinite(); // its end is no break
        Announce(states.PlaybackStarted());
        if (firstShownAlready && states.IsOpen()) {
            if (view)
                view->ReportFirstFrameShown(); // the view reports it shown
            else
                OnFrameShown(true);
        }
        break;
    }
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (end->reason == MPV_END_FILE_REASON_EOF || end->reason == MPV_END_FILE_REASON_ERROR) {
            // A live stream that played (or is being reloaded) is tried again,
            // and so is a file served over the network whose connection broke
            // before its end. A reload of such a file that opened and had
            // nothing more to give was at its end too (its duration may have
            // been an overestimate). A local file ends as it ends.
            const bool wholeStreamRead = !networkStream
                || (end->reason == MPV_END_FILE_REASON_EOF
                    && (streamlength::ReadToTheEnd(cacheEnd, duration)
                        || (resumeAt >= 0 && fileLoaded && cacheEnd <= resumeAt + 1.0)));
            if (const auto action = watchdog.Ended(clock.elapsed(), wholeStreamRead);
                action != StallWatchdog::Action::EndAsToday) {
                if (action != StallWatchdog::Action::None) {
                    Act(action);
                    break;
                }
            }
            ArmWatchdog();
        }
        if (end->reason == MPV_END_FILE_REASON_EOF) {
            Announce(states.Ended(PlayStateMachine::End::EndOfStream));
        } else if (end->reason == MPV_END_FILE_REASON_ERROR || end->reason == MPV_END_FILE_REASON_REDIRECT) {
            // The engine's log lines that say why may still be on their way:
            // give them a moment before telling the window. A redirect here
            // is a playlist without entries.
            const QString engineError = end->reason == MPV_END_FILE_REASON_ERROR
                ? QString::fromUtf8(mpv_error_string(end->error))
                : QStringLiteral("empty playlist");
            const int serial = openSerial;
            QTimer::singleShot(100, this, [this, engineError, serial] {
                if (serial == openSerial)
                    ReportFailure(engineError);
            });
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        // Kept since the last OpenUrl, to tell why a stream failed.
        const auto* log = static_cast<const mpv_event_log_message*>(event.data);
        if (log->log_level > MPV_LOG_LEVEL_WARN) {
            // The engine probes what the server sent.
            if (qstrcmp(log->prefix, "demux") == 0 && qstrncmp(log->text, "Trying demuxers", 15) == 0)
                watchdog.StreamAnswered();
            break;
        }
        if (lastLogError.size() < 4000)
            lastLogError += QString::fromUtf8(log->prefix) + ": " + QString::fromUtf8(log->text);
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* prop = static_cast<const mpv_event_property*>(event.data);
        switch (event.reply_userdata) {
        case PausedForCache:
            if (prop->format == MPV_FORMAT_FLAG && IsCurrent())
                Announce(states.CacheWait(*static_cast<int*>(prop->data) != 0));
            break;
        case CacheState:
            if (prop->format == MPV_FORMAT_NODE && IsCurrent())
                OnCacheState(*static_cast<mpv_node*>(prop->data));
            break;
        case Duration:
            if (prop->format == MPV_FORMAT_DOUBLE && IsCurrent())
                duration = *static_cast<double*>(prop->data);
            break;
        case CacheBuffering: {
            const int progress = prop->format == MPV_FORMAT_INT64 ? int(*static_cast<int64_t*>(prop->data)) : 0;
            if (progress != bufferingProgress) {
                bufferingProgress = progress;
                emit bufferingChanged(progress);
            }
            break;
        }
        }
        break;
    }
    default:
        break;
    }
}
