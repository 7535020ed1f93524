/*
 * Shows one line of caption-coloured text on black, painting the whole line off-screen and copying
 * it to the widget in one Source draw.
 */
#include "skin/CStatusLine.h"

#include "skin/CaptionText.h"

#include <QImage>
#include <QPainter>

CStatusLine::CStatusLine()
{
    setObjectName("StatusLine");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void CStatusLine::Create(QWidget* parent)
{
    setParent(parent);
    setGeometry(0, 0, 10, 10);
    show();
}

void CStatusLine::SetText(const QString& newText)
{
    // The repaint is scheduled even for the same text; only textChanged waits for a real change.
    const bool changed = newText != text;
    text = newText;
    update();
    if (changed)
        emit textChanged(text);
}

void CStatusLine::paintEvent(QPaintEvent*)
{
    // The whole line is redrawn whatever the clip box: it is tiny.
    const QRect client = rect();
    // A zero-size widget would give a null buffer, so painting stops.
    if (client.isEmpty())
        return;
    QImage buffer(client.size(), QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::black);
    {
        QPainter off(&buffer);
        captiontext::Draw(off, font, QRect(5, 2, client.width() - 5, client.height() - 2), text);
    }
    QPainter screen(this);
    screen.setCompositionMode(QPainter::CompositionMode_Source);
    screen.drawImage(0, 0, buffer);
}
