#pragma once

#include <QString>
#include <QtGlobal>

// What the engine reports about a stream once it plays.
struct StreamFacts {
    double duration = 0;  // seconds; a live stream has one too (what it holds so far)
    bool seekable = false;
    qint64 size = -1;     // bytes of what the engine reads, -1 when unknown
    QString format;       // the demuxer's name
};

namespace streamlength {

// Whether the stream has an end of its own (a file, an on-demand playlist)
// rather than being live. A file is known by its size; a manifest format's
// size is only the manifest's, so there the stream counts as finite when the
// engine can seek in it, which a live manifest never allows.
bool IsFinite(const StreamFacts& facts);

// Whether a finite stream whose data ended at `readUpTo` seconds was read to
// its end, or whether its connection broke before.
bool ReadToTheEnd(double readUpTo, double duration);

} // namespace streamlength
