#pragma once

#include <functional>

// Restarts the screen saver's idle countdown, as user input would.
namespace screensaver {

void ResetIdleCountdown();

// Tests replace the real call to count the resets.
void SetHook(std::function<void()> hook);

} // namespace screensaver
