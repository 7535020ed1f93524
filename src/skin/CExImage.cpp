#include "skin/CExImage.h"

#include <QPainter>
#include <algorithm>

bool CExImage::Load(const QString& path)
{
    bitmap = QImage();
    width = height = hasAlpha = 0;

    QImage decoded(path);
    if (decoded.isNull())
        return false;
    hasAlpha = decoded.hasAlphaChannel() ? 2 : 0;
    bitmap = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    width = bitmap.width();
    height = bitmap.height();
    return true;
}

void CExImage::Draw(QPainter& surface, int x, int y, int w, int h) const
{
    Blend(surface, QRect(x, y, w, h), QRect(0, 0, width, height));
}

void CExImage::Draw(QPainter& surface, const QRect& rect) const
{
    Draw(surface, rect.x(), rect.y(), rect.width(), rect.height());
}

void CExImage::DrawAt(QPainter& surface, int x, int y) const
{
    Draw(surface, x, y, width, height);
}

void CExImage::DrawClipped(QPainter& surface, int x, int y, int maxWidth, int maxHeight) const
{
    const int w = std::min(maxWidth, width);
    const int h = std::min(maxHeight, height);
    Blend(surface, QRect(x, y, w, h), QRect(0, 0, w, h));
}

void CExImage::Blend(QPainter& surface, const QRect& target, const QRect& source) const
{
    // A zero or negative size would otherwise mirror the picture in Qt.
    if (IsEmpty() || target.width() <= 0 || target.height() <= 0 || source.width() <= 0
        || source.height() <= 0)
        return;
    const QPainter::CompositionMode mode = surface.compositionMode();
    const bool smooth = surface.testRenderHint(QPainter::SmoothPixmapTransform);
    surface.setCompositionMode(QPainter::CompositionMode_SourceOver);
    surface.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != source.size());
    surface.drawImage(target, bitmap, source);
    surface.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    surface.setCompositionMode(mode);
}
