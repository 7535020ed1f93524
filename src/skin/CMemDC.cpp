/*
 * Paints one clip box off-screen, in the target's coordinates, at the target's device pixel ratio.
 * When destroyed, it replaces that box on the target with the finished picture.
 */
#include "skin/CMemDC.h"

CMemDC::CMemDC(QPainter& target, const QRect& clipBox)
    : area(clipBox.normalized()), target(target)
{
    if (area.isEmpty())
        return;
    // As many device pixels as the target has, so sharp pictures stay sharp.
    const qreal ratio = target.device() ? target.device()->devicePixelRatioF() : 1.0;
    bitmap = QImage((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    bitmap.setDevicePixelRatio(ratio);
    begin(&bitmap);
    translate(-area.topLeft());
    fillRect(area, target.background().color());
}

CMemDC::~CMemDC()
{
    // An empty clip box never began painting, so nothing is copied.
    if (!isActive())
        return;
    end();
    const QPainter::CompositionMode mode = target.compositionMode();
    // Source mode replaces the target's pixels instead of blending over them.
    target.setCompositionMode(QPainter::CompositionMode_Source);
    target.drawImage(area.topLeft(), bitmap);
    target.setCompositionMode(mode);
}
