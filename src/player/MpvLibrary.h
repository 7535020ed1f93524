#pragma once

#include <QString>

// The playback engine's shared library is not linked: it is opened on first
// use, so the program's window comes up without loading the engine and the
// many libraries it pulls in. The engine's C functions the player calls are
// defined here and forward to the library once it is open; until then, or
// when it cannot be opened, they fail the way the engine reports failures
// (no handle, an error code, an empty event).
namespace mpvlibrary {

// Opens the library and looks up its functions; later calls return the
// first answer. Thread-safe. The environment variable
// ORVANTIX_ENGINE_LIBRARY names another file to open (for tests).
bool Load();
bool IsLoaded();
// Why Load() failed; empty after a success or before the first call.
QString LoadError();

} // namespace mpvlibrary
