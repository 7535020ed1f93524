#pragma once

#include <QColor>
#include <QString>

// Test video made with ffmpeg at test time and kept in the test work folder:
// H.264, left half pure red and right half pure blue, as MPEG-TS and as HLS.
namespace testmedia {

// The folder holding "pattern.ts", "pattern.m3u8" (with its segments),
// "short.ts" (its first second), "pattern.mp4" (the same clip as an MP4 file
// with its index first), "slow.ts" (pure green, two frames a second, no
// sound) and "notvideo.ts"; empty when ffmpeg is missing or fails.
QString Folder();

inline QColor LeftColour() { return QColor(255, 0, 0); }
inline QColor RightColour() { return QColor(0, 0, 255); }
inline QColor SlowColour() { return QColor(0, 255, 0); }

// True when the two colours are within `tolerance` on every channel.
bool Near(QColor a, QColor b, int tolerance = 40);

// Makes a 720p clip of `seconds` (for measurements); returns its path or "".
QString Make720p(int seconds);

} // namespace testmedia
