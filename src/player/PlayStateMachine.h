#pragma once

#include "player/PlayState.h"

#include <vector>

// Turns what the engine reports into the player's play states. Each input
// returns the states to announce, in order; a state equal to the last one
// announced is not repeated.
class PlayStateMachine {
public:
    enum class End { EndOfStream, Error, Stopped };

    std::vector<PlayState> Opening();              // an address was handed over
    std::vector<PlayState> EngineOpening();        // the engine began loading it (or a reload of it)
    std::vector<PlayState> Loaded();               // the stream is open; waiting for the first picture
    void SetHasVideo(bool video) { hasVideo = video; }
    std::vector<PlayState> PlaybackStarted();      // the engine has its first picture or sound ready
    std::vector<PlayState> FirstFrameShown();      // a picture reached the screen
    std::vector<PlayState> CacheWait(bool waiting);
    std::vector<PlayState> Ended(End how);
    std::vector<PlayState> StopRequested();
    // The stream broke and is being loaded again: Reconnecting stays until a
    // picture is shown again, whatever the reloads report on their way.
    std::vector<PlayState> Reconnect();

    PlayState State() const { return state; }
    // Between the start of an opening and the stop or end of that stream.
    bool IsOpen() const { return loading; }
    bool IsReconnecting() const { return reconnecting; }

private:
    std::vector<PlayState> Announce(std::vector<PlayState> states);

    PlayState state = PlayState::Undefined;
    bool loading = false;
    bool hasVideo = true;
    bool started = false;     // engine reported the playback start
    bool shown = false;       // first picture shown (or no video at all)
    bool cacheWaiting = false;
    bool reconnecting = false;
};
