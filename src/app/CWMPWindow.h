#pragma once

#include "app/PlayStateMachine.h"
#include "catalogue/StreamAddress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>

class MessageTarget;
class QWidget;
class VideoRenderer;
class VideoWidget;
struct mpv_handle;
struct mpv_event;

// Hosts the playback engine (libmpv) in the video area of the main window.
// Engine callbacks arrive on engine threads and are turned into queued calls
// on the GUI thread; from there every event reaches the notify window
// synchronously as UM_PLAYEREVENT.
class CWMPWindow : public QObject {
public:
    CWMPWindow();
    ~CWMPWindow() override;

    // Creates the video area as a child of `parent` (which receives the
    // events) and starts the engine. False on the first failure.
    bool Create(QWidget* parent);
    // Releases whatever Create obtained. Safe to call more than once.
    void Close();

    VideoWidget* HostWindow() const { return hostWindow; }

    // Plays `address` when the allow-list lets it through for its origin
    // (streamaddress::Check); a refused address never reaches the engine and
    // is reported as a stream that failed, its reason logged.
    void OpenUrl(const QString& address, streamaddress::Origin origin = streamaddress::Origin::Outside);
    void SetMute(bool on);

    void put_stretchToFit(bool stretch);
    void put_volume(int volume);
    void put_fullScreen(bool on);
    void play();
    void stop();
    int get_playState() const { return states.State(); }
    int get_bufferingProgress() const { return bufferingProgress; }
    bool get_fullScreen() const;

    // Why the last stream failed: "not found", "refused", "unrecognised
    // format", "not allowed" (by the allow-list) or the engine's own words;
    // empty when nothing failed.
    QString LastError() const { return lastError; }

    // The volume restored when mute ends; the main window writes it.
    int lastVolume = 0;

    // Run Close() when leaving full screen puts the video back; the owner
    // lays its window out again.
    void SetFullScreenLeftHandler(std::function<void()> handler);

    // Measurements: milliseconds from OpenUrl to the engine's playback start
    // and to the first frame in the widget; -1 while not reached.
    qint64 MsToEngineStart() const { return engineStartMs; }
    qint64 MsToFirstFrame() const { return firstFrameMs; }

    // What the engine holds, read back for tests.
    double EngineVolume() const;
    bool EngineUnscaled() const;
    bool EngineMuted() const;

    static void SetCreateFailureForTesting(bool fail);

private:
    void DrainEvents();
    void HandleEvent(const mpv_event& event);
    void Announce(const std::vector<int>& newStates);
    void Notify(uintptr_t kind, intptr_t value);
    void Command(std::initializer_list<const char*> args);
    void SetFlag(const char* name, bool value);
    void OnFrame(const QImage& frame, bool first);
    void OnFrameShown(bool first);
    bool HasVideoTrack() const;
    // Whether the engine is busy with the latest load (and no stop followed).
    bool IsCurrent() const;
    void ReportFailure(const QString& engineError);
    void Refuse(const QString& address, const QString& reason);

    MessageTarget* notifyWindow = nullptr;
    VideoWidget* hostWindow = nullptr;
    mpv_handle* engine = nullptr;
    std::unique_ptr<VideoRenderer> renderer;
    PlayStateMachine states;
    int bufferingProgress = 0;
    QString currentAddress;
    streamaddress::Origin currentOrigin = streamaddress::Origin::Outside;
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
    qint64 engineStartMs = -1;
    qint64 firstFrameMs = -1;
    std::function<void()> fullScreenLeft;
};
