#include "skin/CMemDC.h"

CMemDC::CMemDC(QPainter& target, const QRect& clipBox)
    : area(clipBox.normalized()), target(target)
{
    if (area.isEmpty())
        return;
    bitmap = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    begin(&bitmap);
    translate(-area.topLeft());
    fillRect(area, target.background().color());
}

CMemDC::~CMemDC()
{
    if (!isActive())
        return;
    end();
    const QPainter::CompositionMode mode = target.compositionMode();
    target.setCompositionMode(QPainter::CompositionMode_Source);
    target.drawImage(area.topLeft(), bitmap);
    target.setCompositionMode(mode);
}
