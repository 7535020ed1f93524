/*
 * Base of the information dialogs whose links are hit-tested by the dialog itself. A subclass
 * supplies LinkAt and Initialise, and Initialise runs once, on first show. Every mouse move asks
 * LinkAt whether the pointer is over a link and switches the cursor to match.
 */
#include "settings/CLinkDialog.h"

#include "gui/UrlOpener.h"

#include <QLabel>
#include <QMouseEvent>

CLinkDialog::CLinkDialog(CLanguage* pack, QWidget* parent)
    : QDialog(parent)
    , pack(pack)
{
    // A fixed-size modal dialog: a caption with a close box, nothing to
    // minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // Without tracking, move events arrive only while a button is held, and the hand cursor would
    // not follow the pointer.
    setMouseTracking(true);
}

void CLinkDialog::showEvent(QShowEvent* event)
{
    if (!initialised) {
        initialised = true;
        Initialise();
    }
    QDialog::showEvent(event);
}

void CLinkDialog::mouseMoveEvent(QMouseEvent* event)
{
    // `overLink` keeps the answer for the subclass's own handlers.
    overLink = !LinkAt(event->position().toPoint()).isEmpty();
    if (overLink)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QDialog::mouseMoveEvent(event);
}

void CLinkDialog::OpenLinkAt(const QPoint& pos) const
{
    const QString address = LinkAt(pos);
    if (!address.isEmpty())
        urlopener::Open(address);
}

void CLinkDialog::MakeLink(QLabel* label) const
{
    // Uses whatever `linkFont` holds at the call, so it has to be prepared first.
    label->setFont(linkFont);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
}

QLabel* CLinkDialog::AddStatic(const QRect& rect, Qt::Alignment alignment)
{
    auto* label = new QLabel(this);
    // Pack texts are shown as they are, never taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(rect);
    label->setAlignment(alignment);
    // The label lets mouse events pass through, so moves and clicks reach the dialog's own hit
    // test.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
