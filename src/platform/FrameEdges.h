#pragma once

// A window's outer frame rectangle as the settings store it: right and bottom
// are exclusive edges. Any four integers may come from a file.
struct FrameEdges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const FrameEdges&) const = default;
};
