#pragma once

#include <cstdint>

class QWidget;

// A window that takes private messages and numbered commands. Senders call
// these directly, so the receiver has acted before the call returns.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual intptr_t SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual void OnCommand(int id) { (void)id; }

    // The nearest ancestor of `widget` (or the widget itself) that takes messages.
    static MessageTarget* Find(QWidget* widget);
};
