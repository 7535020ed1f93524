#include "skin/CExImage.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>

namespace {

// The double-size picture, or a null image when there is none or it does not
// match a present 1x file at exactly twice its size (a stale or foreign file
// would otherwise change the geometry).
QImage DoubleSize(const QString& path)
{
    QImage doubled(CExImage::DoubleSizePath(path));
    if (doubled.isNull() || doubled.width() % 2 != 0 || doubled.height() % 2 != 0)
        return {};
    const QSize single = QImageReader(path).size();
    if (single.isValid() && single * 2 != doubled.size())
        return {};
    return doubled;
}

} // namespace

QString CExImage::DoubleSizePath(const QString& path)
{
    const qsizetype dot = path.lastIndexOf('.');
    const qsizetype slash = path.lastIndexOf('/');
    if (dot <= slash)
        return path + "@2x";
    return path.left(dot) + "@2x" + path.mid(dot);
}

bool CExImage::Load(const QString& path, qreal devicePixelRatio)
{
    bitmap = QImage();
    width = height = hasAlpha = 0;

    QImage decoded;
    qreal ratio = 1.0;
    if (devicePixelRatio >= 1.5) {
        decoded = DoubleSize(path);
        if (!decoded.isNull())
            ratio = 2.0;
    }
    if (decoded.isNull())
        decoded = QImage(path);
    if (decoded.isNull())
        return false;
    hasAlpha = decoded.hasAlphaChannel() ? 2 : 0;
    bitmap = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bitmap.setDevicePixelRatio(ratio);
    width = int(bitmap.width() / ratio);
    height = int(bitmap.height() / ratio);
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
    // The source is given in logical pixels; the image may hold two device
    // pixels for each. Drawn 1:1 onto a surface of the same ratio it needs no
    // smoothing.
    const qreal ratio = bitmap.devicePixelRatio();
    const QRectF pixels(source.x() * ratio, source.y() * ratio, source.width() * ratio,
                        source.height() * ratio);
    const qreal surfaceRatio = surface.device() ? surface.device()->devicePixelRatioF() : 1.0;
    surface.setRenderHint(QPainter::SmoothPixmapTransform,
                          target.size() != source.size() || !qFuzzyCompare(ratio, surfaceRatio));
    surface.drawImage(QRectF(target), bitmap, pixels);
    surface.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    surface.setCompositionMode(mode);
}
