#pragma once

#include <QSharedMemory>

// A named marker that exists while any instance runs. It is never exclusive:
// a second instance runs exactly like the first.
class InstanceMarker {
public:
    explicit InstanceMarker(const QString& name);
    ~InstanceMarker();
    bool IsHeld() const { return held; }

private:
    QSharedMemory memory;
    bool held = false;
};
