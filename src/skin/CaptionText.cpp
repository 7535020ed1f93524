/*
 * Draws one caption in the shared colour; an empty text or rectangle draws nothing and leaves the
 * painter's font and pen unchanged.
 */
#include "skin/CaptionText.h"

#include <QPainter>

namespace captiontext {

void Draw(QPainter& surface, const QFont& font, const QRect& rect, const QString& text)
{
    if (text.isEmpty() || rect.isEmpty())
        return;
    surface.setFont(font);
    surface.setPen(Colour());
    surface.setBackgroundMode(Qt::TransparentMode);
    surface.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, text);
}

} // namespace captiontext
