#pragma once

#include <optional>

// Whether the desktop composites windows (the counterpart of glass being
// available). X11 with a compositing manager or any Wayland session counts.
namespace compositor {

bool IsCompositionEnabled();

// Tests force either answer; std::nullopt returns to the real query.
void SetOverride(std::optional<bool> enabled);

} // namespace compositor
