/*
 * Keeps a one-byte shared memory segment under a name for as long as this object lives.
 */
#include "platform/InstanceMarker.h"

InstanceMarker::InstanceMarker(const QString& name)
    : memory(name)
{
    // If another instance already made the segment, create fails and attaching to that segment
    // also counts as held.
    held = memory.create(1) || memory.attach();
}

InstanceMarker::~InstanceMarker()
{
    if (memory.isAttached())
        memory.detach();
}
