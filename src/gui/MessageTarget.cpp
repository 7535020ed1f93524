#include "gui/MessageTarget.h"

#include <QWidget>

// Walks up the parent chain from the widget itself and returns the first one that derives from
// MessageTarget.
MessageTarget* MessageTarget::Find(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* target = dynamic_cast<MessageTarget*>(w))
            return target;
    }
    return nullptr;
}
