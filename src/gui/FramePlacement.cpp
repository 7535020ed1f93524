#include "gui/FramePlacement.h"

#include <QMargins>
#include <QWidget>

namespace frameplacement {
namespace {

std::function<QMargins(const QWidget*)> marginsOverride;

QMargins FrameMargins(const QWidget* window)
{
    if (marginsOverride)
        return marginsOverride(window);
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

} // namespace

QMargins Margins(const QWidget* window)
{
    return FrameMargins(window);
}

void SetMarginsForTesting(std::function<QMargins(const QWidget*)> margins)
{
    marginsOverride = std::move(margins);
}

void Apply(QWidget* window, const QRect& outer)
{
    const QMargins margins = FrameMargins(window);
    window->move(outer.topLeft());
    window->resize(outer.width() - margins.left() - margins.right(), outer.height() - margins.top() - margins.bottom());
}

QRect Restored(const QWidget* window)
{
    const QRect client = window->geometry();
    QRect normal = (window->isMaximized() || window->isFullScreen() || window->isMinimized()) ? window->normalGeometry()
                                                                                              : client;
    if (normal.isEmpty())
        normal = client;
    return normal.marginsAdded(FrameMargins(window));
}

} // namespace frameplacement
