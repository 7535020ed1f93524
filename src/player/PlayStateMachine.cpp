#include "player/PlayStateMachine.h"

#include "gui/Messages.h"

std::vector<int> PlayStateMachine::Announce(std::vector<int> states)
{
    std::vector<int> out;
    for (int s : states) {
        if (s != state) {
            state = s;
            out.push_back(s);
        }
    }
    return out;
}

std::vector<int> PlayStateMachine::Opening()
{
    loading = true;
    started = shown = cacheWaiting = false;
    return Announce({playstate::Transitioning});
}

std::vector<int> PlayStateMachine::Loaded()
{
    if (!loading || started)
        return {};
    return Announce({playstate::Buffering});
}

std::vector<int> PlayStateMachine::PlaybackStarted()
{
    if (!loading)
        return {};
    started = true;
    if (!hasVideo)
        shown = true;
    if (shown && !cacheWaiting)
        return Announce({playstate::Playing});
    return {};
}

std::vector<int> PlayStateMachine::FirstFrameShown()
{
    if (!loading || !started)
        return {};
    shown = true;
    if (!cacheWaiting)
        return Announce({playstate::Playing});
    return {};
}

std::vector<int> PlayStateMachine::CacheWait(bool waiting)
{
    cacheWaiting = waiting;
    if (!loading)
        return {};
    if (waiting)
        return Announce({playstate::Buffering});
    if (started && shown)
        return Announce({playstate::Playing});
    return {};
}

std::vector<int> PlayStateMachine::Ended(End how)
{
    if (!loading)
        return {};
    loading = false;
    switch (how) {
    case End::EndOfStream:
        return Announce({playstate::MediaEnded, playstate::Stopped});
    case End::Error:
        return Announce({playstate::Ready});
    case End::Stopped:
        return Announce({playstate::Stopped});
    }
    return {};
}

std::vector<int> PlayStateMachine::StopRequested()
{
    loading = false;
    return Announce({playstate::Stopped});
}
