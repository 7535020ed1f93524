#include "skin/CPanelMenu.h"

#include "gui/Modal.h"

#include "skin/CMemDC.h"
#include "skin/CaptionText.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

QRect CaptionRect(const QRect& item)
{
    return QRect(item.left() + 8, item.top() + 3, item.width() - 8, item.height() - 3);
}

} // namespace

// Watches an open popup for the left press outside it that closes it. The
// window system hands that press to the popup, not to the window under the
// pointer, so this is how the strip learns that one of its captions was
// clicked while a menu was open.
class CPanelMenu::DismissWatch : public QObject {
public:
    explicit DismissWatch(const std::optional<Press>& handled) : handled(handled) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Press press{mouse->timestamp(), mouse->globalPosition().toPoint()};
        // A delivered-again copy of the press that closed the previous
        // popup must not close this one too.
        if (handled == press)
            return true;
        const auto* popup = static_cast<QWidget*>(watched);
        if (!dismiss && mouse->button() == Qt::LeftButton && !popup->rect().contains(mouse->position().toPoint()))
            dismiss = press;
        return false;
    }

    std::optional<Press> dismiss;

private:
    const std::optional<Press>& handled;
};

CPanelMenu::CPanelMenu()
{
    setObjectName("MenuPanel");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // The off-screen surface starts in the window colour, as a fresh paint does.
    setBackgroundRole(QPalette::Base);
    setMouseTracking(true);
}

void CPanelMenu::Create(QWidget* parent)
{
    setParent(parent);
    setGeometry(0, 0, 100, stripHeight);
    show();
    normal.Load(folder + "Skin/Menu1.png", devicePixelRatioF());
    highlight.Load(folder + "Skin/Menu2.png", devicePixelRatioF());
}

void CPanelMenu::AddItem(const QString& caption, QMenu* popup)
{
    captions.append(caption);
    popups.emplace_back(popup);
    states.push_back(0);
    const int w = QFontMetrics(font).horizontalAdvance(caption) + 16;
    itemRects.emplace_back(nextLeft, 0, w, stripHeight);
    nextLeft += w;
}

void CPanelMenu::RemoveAll()
{
    captions.clear();
    popups.clear();
    states.clear();
    itemRects.clear();
    nextLeft = 0;
}

void CPanelMenu::paintEvent(QPaintEvent* event)
{
    QPainter screen(this);
    CMemDC dc(screen, event->rect());
    const bool oneItem = redrawItem >= 0 && redrawItem < ItemCount();
    // A single-item paint whose clip box was merged with other pending damage
    // must still cover that damage, so the strip is drawn under the item.
    if (!oneItem || !itemRects[redrawItem].contains(dc.area))
        DrawStrip(dc);
    if (oneItem)
        DrawItem(dc, redrawItem);
    redrawItem = -1;
}

void CPanelMenu::DrawStrip(QPainter& surface) const
{
    normal.Draw(surface, 0, 0, width(), normal.height);
    for (int i = 0; i < ItemCount(); ++i)
        captiontext::Draw(surface, font, CaptionRect(itemRects[i]), captions[i]);
}

void CPanelMenu::DrawItem(QPainter& surface, int index) const
{
    const CExImage& background = states[index] == 1 ? highlight : normal;
    background.Draw(surface, itemRects[index]);
    captiontext::Draw(surface, font, CaptionRect(itemRects[index]), captions[index]);
}

void CPanelMenu::RepaintItem(int index, unsigned state)
{
    states[index] = state;
    redrawItem = index;
    repaint(itemRects[index]);
}

void CPanelMenu::mouseMoveEvent(QMouseEvent* event)
{
    if (!hoverEnabled)
        return;
    const QPoint pos = event->position().toPoint();
    for (int i = 0; i < ItemCount(); ++i) {
        const bool inside = itemRects[i].contains(pos);
        if (inside && states[i] != 1)
            RepaintItem(i, 1);
        else if (!inside && states[i] != 0)
            RepaintItem(i, 0);
    }
    lastOpened = -1;
}

void CPanelMenu::leaveEvent(QEvent*)
{
    if (!hoverEnabled)
        return;
    for (int i = 0; i < ItemCount(); ++i) {
        if (states[i] != 0)
            RepaintItem(i, 0);
    }
}

int CPanelMenu::ItemAt(const QPoint& pos) const
{
    for (int i = 0; i < ItemCount(); ++i) {
        if (itemRects[i].contains(pos))
            return i;
    }
    return -1;
}

void CPanelMenu::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Press press{event->timestamp(), event->globalPosition().toPoint()};
    if (handledDismiss == press) {
        handledDismiss.reset();
        return;
    }
    handledDismiss.reset();
    for (int i = ItemAt(event->position().toPoint()); i >= 0;)
        i = ClickItem(i);
}

int CPanelMenu::ClickItem(int i)
{
    // The click that closed this item's popup must not open it again.
    if (i == lastOpened) {
        lastOpened = -1;
        return -1;
    }
    lastOpened = i;
    hoverEnabled = false;
    states[i] = 1;
    redrawItem = i;
    const QRect item = itemRects[i];
    update(item);

    QPointer<QMenu> popup = popups[i];
    QAction* chosen = nullptr;
    DismissWatch watch(handledDismiss);
    if (popup) {
        popup->installEventFilter(&watch);
        chosen = modal::RunPopup(*popup, mapToGlobal(QPoint(item.left(), item.top() + item.height())));
        if (popup)
            popup->removeEventFilter(&watch);
    }
    hoverEnabled = true;

    if (chosen) {
        bool ok = false;
        const int id = chosen->data().toInt(&ok);
        if (ok)
            emit commandChosen(id);
        return -1;
    }
    if (!watch.dismiss)
        return -1;
    handledDismiss = watch.dismiss;
    if (QApplication::widgetAt(watch.dismiss->globalPos) != this)
        return -1;
    return ItemAt(mapFromGlobal(watch.dismiss->globalPos));
}
