/*
 * Passes an address to a test hook when one is set, otherwise to QDesktopServices::openUrl,
 * ignoring its result.
 */
#include "gui/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace urlopener {
namespace {
std::function<void(const QString&)> hook;
}

void SetHook(std::function<void(const QString&)> h) { hook = std::move(h); }

void Open(const QString& address)
{
    if (hook) {
        hook(address);
        return;
    }
    QDesktopServices::openUrl(QUrl(address));
}

} // namespace urlopener
