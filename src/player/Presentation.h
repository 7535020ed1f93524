#pragma once

#include <QString>

#include <optional>

// How the video reaches the screen: drawn by the engine with OpenGL into the
// view (hardware decoding allowed), or rendered in software on a thread and
// painted by the view.
namespace presentation {

enum class Kind { Software, OpenGL };

struct Choice {
    Kind kind = Kind::Software;
    QString reason;
};

// From what the environment forces ("opengl", "software", "image" or empty) and what
// OpenGL offers: `renderer` is the driver's renderer string, empty when no
// context could be made. Rasterisers that run on the CPU (llvmpipe,
// softpipe, swrast) get the software path.
Choice Decide(const QString& forced, const QString& renderer);

// Decide() with ORVANTIX_VIDEO_PRESENTATION and a probe of the default
// OpenGL context, made only where a GPU device exists; the choice and its
// reason are logged at debug level.
Choice Choose();
// The choice Choose() will make, when it needs no probe: forced, or no GPU
// device. Cheap enough to ask before the first window is shown.
std::optional<Choice> ChooseWithoutProbe();

} // namespace presentation
