#pragma once

#include "catalogue/Channel.h"
#include "catalogue/StreamAddress.h"
#include "player/PlayState.h"
#include "player/PlayStateMachine.h"
#include "player/StallWatchdog.h"
#include "player/VideoWidget.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <memory>

class VideoRenderer;

struct mpv_handle;
struct mpv_event;
struct mpv_node;

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

// One playback session with the engine (libmpv): the engine handle and its
// options, the event drain, the play-state machine and the filtering of what
// the engine still reports about replaced loads. It owns no widget: the
// video view it is handed (owned by the window) shows its frames and reports
// keys and clicks through it, and without a view it plays all the same.
// Engine callbacks arrive on engine threads and are turned into queued calls
// on the GUI thread; every signal is emitted there.
class PlayerSession : public QObject {
    Q_OBJECT
public:
    // How long a live stream may stall, how long an opening may take and the
    // back-off between reloads; tests pass shorter ones.
    explicit PlayerSession(QObject* parent = nullptr, StallWatchdog::Timing timing = {});
    ~PlayerSession() override;

    // How long a stream may take to show its first picture (the user's
    // preference); applies from the next OpenUrl.
    void SetOpeningBound(qint64 ms) { watchdog.SetOpenBound(ms); }
    qint64 OpeningBound() const { return watchdog.OpenBound(); }

    // Starts the engine and its renderer. False on the first failure.
    bool Create();
    // Releases whatever Create obtained and lets go of the view. Safe to call
    // more than once.
    void Close();

    // The view that shows the frames (may be null); the session does not own it.
    void AttachView(VideoWidget* view);
    VideoWidget* View() const { return view; }

    // Plays `address` when the allow-list lets it through for its origin
    // (streamaddress::Check); a refused address never reaches the engine and
    // is reported as a stream that failed, its reason logged. `headers` go
    // with this stream's requests only.
    void OpenUrl(const QString& address, streamaddress::Origin origin = streamaddress::Origin::Outside,
                 const StreamHeaders& headers = {});
    void SetMute(bool on);

    void put_stretchToFit(bool stretch);
    void put_volume(int volume);
    void put_fullScreen(bool on);
    void play();
    void stop();
    PlayState get_playState() const { return states.State(); }
    int get_bufferingProgress() const { return bufferingProgress; }
    bool get_fullScreen() const;

    // Why the last stream failed: "not found", "refused", "unrecognised
    // format", "not allowed" (by the allow-list) or the engine's own words;
    // empty when nothing failed.
    QString LastError() const { return lastError; }
    // The reload attempt in progress or next while Reconnecting; 0 otherwise.
    int ReconnectAttempt() const { return watchdog.Reconnecting() ? watchdog.Attempt() : 0; }

    // The volume restored when mute ends; the main window writes it.
    int lastVolume = 0;

    // Measurements: milliseconds from OpenUrl to the engine's playback start
    // and to the first frame shown; -1 while not reached.
    qint64 MsToEngineStart() const { return engineStartMs; }
    qint64 MsToFirstFrame() const { return firstFrameMs; }

    // What the engine holds, read back for tests.
    double EngineVolume() const;
    bool EngineUnscaled() const;
    bool EngineMuted() const;

    static void SetCreateFailureForTesting(bool fail);

signals:
    void playStateChanged(PlayState state);
    // The engine's cache fill while it waits for data, in percent.
    void bufferingChanged(int percent);
    // The stream could not be opened or broke; emitted before the Ready state.
    void failed(const QString& reason);
    // A live stream stalled or broke and is loaded again; `attempt` counts
    // from 1 and grows with each failed reload. Emitted after the
    // Reconnecting state, and again for every further attempt.
    void reconnecting(int attempt);
    // Keys and clicks in the video view.
    void keyPressed(int qtKey, Qt::KeyboardModifiers modifiers);
    void videoClicked();
    // The view left full screen and is back in its window.
    void fullScreenLeft();

private:
    void DrainEvents();
    void HandleEvent(const mpv_event& event);
    void Announce(const std::vector<PlayState>& newStates);
    void Command(std::initializer_list<const char*> args);
    void SetFlag(const char* name, bool value);
    void TakeFrame();
    void OnFrameShown(bool first);
    void SetRenderSize(QSize devicePixels);
    // Software frames go straight to the view's window where the platform
    // allows it, else the view paints them.
    void PresentDirectlyWherePossible();
    bool HasVideoTrack() const;
    // A stream with an end of its own (a file, an on-demand playlist), read
    // when playback starts.
    bool IsFinite() const;
    // Whether the engine is busy with the latest load (and no stop followed).
    bool IsCurrent() const;
    void ReportFailure(const QString& engineError);
    void Refuse(const QString& address, const QString& reason);
    // Hands a checked address to the engine, replacing what it plays.
    // A positive `startAt` (seconds) starts it there.
    void Load(const QByteArray& engineAddress, double startAt = -1);
    void OnCacheState(const mpv_node& state);
    void Act(StallWatchdog::Action action);
    void ArmWatchdog();
    void EndAttempts();

    QPointer<VideoWidget> view;
    // The view the engine draws into with OpenGL, when that presentation was chosen.
    QPointer<VideoWidget> glView;
    mpv_handle* engine = nullptr;
    std::unique_ptr<VideoRenderer> renderer;
    PlayStateMachine states;
    int bufferingProgress = 0;
    QString currentAddress;
    streamaddress::Origin currentOrigin = streamaddress::Origin::Outside;
    bool networkStream = false; // the current address is no local file or demo channel
    StreamHeaders currentHeaders;
    QString lastLogError;
    QString lastError;
    int openSerial = 0;
    // The engine's playlist entry of the latest load (-1 until its reply)
    // and of the last file it started. When the load turns out to be a
    // playlist, the engine replaces it with entries up to lastWantedEntry and
    // tries them in turn.
    int64_t wantedEntry = -1;
    int64_t lastWantedEntry = -1;
    int64_t startedEntry = -1;
    bool stopRequested = false;
    QElapsedTimer sinceOpen;
    // The watchdog's clock and the timer that wakes it at its deadline.
    QElapsedTimer clock;
    QTimer watchdogTimer;
    StallWatchdog watchdog;
    double cacheEnd = -1; // the demuxer cache's end time of the current load
    double duration = 0;  // the engine's duration of the current load
    bool fileLoaded = false; // the engine opened the current load
    // Where a finite stream broke: its reload starts there (-1: from the start).
    double resumeAt = -1;
    qint64 engineStartMs = -1;
    qint64 firstFrameMs = -1;
};
