#pragma once

#include <vector>

// Turns what the engine reports into the player's play states (see
// platform/Messages.h). Each input returns the states to announce, in order;
// a state equal to the last one announced is not repeated.
class PlayStateMachine {
public:
    enum class End { EndOfStream, Error, Stopped };

    std::vector<int> Opening();              // an address was handed over, or loading began
    std::vector<int> Loaded();               // the stream is open; waiting for the first picture
    void SetHasVideo(bool video) { hasVideo = video; }
    std::vector<int> PlaybackStarted();      // the engine has its first picture or sound ready
    std::vector<int> FirstFrameShown();      // a picture reached the screen
    std::vector<int> CacheWait(bool waiting);
    std::vector<int> Ended(End how);
    std::vector<int> StopRequested();

    int State() const { return state; }
    // Between the start of an opening and the stop or end of that stream.
    bool IsOpen() const { return loading; }

private:
    std::vector<int> Announce(std::vector<int> states);

    int state = 0;
    bool loading = false;
    bool hasVideo = true;
    bool started = false;     // engine reported the playback start
    bool shown = false;       // first picture shown (or no video at all)
    bool cacheWaiting = false;
};
