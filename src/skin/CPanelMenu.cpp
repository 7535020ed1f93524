#include "skin/CPanelMenu.h"

#include "platform/MessageTarget.h"
#include "skin/CMemDC.h"
#include "skin/CaptionText.h"

#include <QAction>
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

CPanelMenu::CPanelMenu()
{
    setObjectName("MenuPanel");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // The off-screen surface starts in the window colour, as a fresh paint does.
    setBackgroundRole(QPalette::Base);
    setMouseTracking(true);
    popupRunner = [](QMenu& popup, const QPoint& screenPos) { return popup.exec(screenPos); };
}

void CPanelMenu::Create(QWidget* parent)
{
    setParent(parent);
    setGeometry(0, 0, 100, stripHeight);
    show();
    normal.Load(folder + "Skin/Menu1.png");
    highlight.Load(folder + "Skin/Menu2.png");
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
    const int i = ItemAt(event->position().toPoint());
    if (i < 0)
        return;
    // The click that closed this item's popup must not open it again.
    if (i == lastOpened) {
        lastOpened = -1;
        return;
    }
    lastOpened = i;
    hoverEnabled = false;
    states[i] = 1;
    redrawItem = i;
    const QRect item = itemRects[i];
    update(item);

    QPointer<QMenu> popup = popups[i];
    QAction* chosen = nullptr;
    if (popup && popupRunner)
        chosen = popupRunner(*popup, mapToGlobal(QPoint(item.left(), item.top() + item.height())));
    hoverEnabled = true;

    if (!chosen)
        return;
    bool ok = false;
    const int id = chosen->data().toInt(&ok);
    if (!ok)
        return;
    if (MessageTarget* target = MessageTarget::Find(parentWidget()))
        target->OnCommand(id);
}
