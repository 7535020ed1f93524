#pragma once

#include <QString>
#include <functional>

// Hands an address to the desktop's handler (browser, mail program) without
// waiting for it. The result is ignored.
namespace urlopener {

void Open(const QString& address);

// Tests capture the addresses instead of starting a browser.
void SetHook(std::function<void(const QString&)> hook);

} // namespace urlopener
