/*
 * Keeps flags for loading, start, first picture, cache wait and reconnect, and turns each engine
 * report into zero, one or two states. Announce drops any state equal to the last one announced.
 * Playing needs a start, a shown picture and no cache wait. While reconnecting, Transitioning and
 * Buffering are held back, so Reconnecting lasts until Playing.
 */
#include "player/PlayStateMachine.h"

std::vector<PlayState> PlayStateMachine::Announce(std::vector<PlayState> states)
{
    std::vector<PlayState> out;
    for (PlayState s : states) {
        // Compares against the running state within a batch as well. After Playing, an end of
        // stream passes both MediaEnded and Stopped, while a second stop passes nothing.
        if (s != state) {
            state = s;
            out.push_back(s);
        }
    }
    return out;
}

std::vector<PlayState> PlayStateMachine::Opening()
{
    reconnecting = false;
    // Clearing reconnecting first means a fresh open announces Transitioning even during a
    // reconnect.
    return EngineOpening();
}

std::vector<PlayState> PlayStateMachine::EngineOpening()
{
    loading = true;
    started = shown = cacheWaiting = false;
    if (reconnecting)
        return {};
    return Announce({PlayState::Transitioning});
}

std::vector<PlayState> PlayStateMachine::Reconnect()
{
    loading = reconnecting = true;
    started = shown = cacheWaiting = false;
    return Announce({PlayState::Reconnecting});
}

std::vector<PlayState> PlayStateMachine::Loaded()
{
    // Ignored once playback has started, so a late Loaded cannot turn Playing back into Buffering.
    if (!loading || started || reconnecting)
        return {};
    return Announce({PlayState::Buffering});
}

std::vector<PlayState> PlayStateMachine::PlaybackStarted()
{
    if (!loading)
        return {};
    started = true;
    // Without video no picture will ever come, so the start alone counts as shown.
    if (!hasVideo)
        shown = true;
    if (shown && !cacheWaiting) {
        reconnecting = false;
        return Announce({PlayState::Playing});
    }
    return {};
}

std::vector<PlayState> PlayStateMachine::FirstFrameShown()
{
    if (!loading || !started)
        return {};
    shown = true;
    if (!cacheWaiting) {
        reconnecting = false;
        return Announce({PlayState::Playing});
    }
    return {};
}

std::vector<PlayState> PlayStateMachine::CacheWait(bool waiting)
{
    // Recorded even while closed, so the next start sees the latest cache state.
    cacheWaiting = waiting;
    if (!loading)
        return {};
    if (waiting)
        return reconnecting ? std::vector<PlayState>{} : Announce({PlayState::Buffering});
    if (started && shown) {
        reconnecting = false;
        return Announce({PlayState::Playing});
    }
    return {};
}

std::vector<PlayState> PlayStateMachine::Ended(End how)
{
    if (!loading)
        return {};
    // Because loading is cleared here, a second end report for the same stream returns nothing.
    loading = reconnecting = false;
    switch (how) {
    case End::EndOfStream:
        return Announce({PlayState::MediaEnded, PlayState::Stopped});
    case End::Error:
        return Announce({PlayState::Ready});
    case End::Stopped:
        return Announce({PlayState::Stopped});
    }
    return {};
}

std::vector<PlayState> PlayStateMachine::StopRequested()
{
    loading = reconnecting = false;
    return Announce({PlayState::Stopped});
}
