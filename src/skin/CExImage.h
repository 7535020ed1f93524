#pragma once

#include <QImage>
#include <QString>

class QPainter;
class QRect;

// A skin picture decoded once from a PNG file and kept as premultiplied ARGB.
// Every draw composites it source-over onto whatever the surface holds.
// An empty image (missing or undecodable file) draws nothing.
class CExImage {
public:
    CExImage() = default;
    CExImage(const CExImage&) = delete;
    CExImage& operator=(const CExImage&) = delete;
    virtual ~CExImage() = default;

    // Replaces the content with the decoded file. On failure the image is
    // left empty (a previous picture is dropped, not kept) and false returned.
    // For a screen of device pixel ratio 1.5 or more the double-size picture
    // beside the file (name@2x.png) is taken instead when there is one of
    // exactly twice the size; width and height stay the 1x size, so the
    // geometry in logical pixels is the same either way.
    bool Load(const QString& path, qreal devicePixelRatio = 1.0);

    // "dir/name@2x.png" for "dir/name.png".
    static QString DoubleSizePath(const QString& path);
    bool IsEmpty() const { return bitmap.isNull(); }

    // The whole image scaled to w x h at (x, y).
    void Draw(QPainter& surface, int x, int y, int w, int h) const;
    void Draw(QPainter& surface, const QRect& rect) const;
    // The whole image at its natural size.
    void DrawAt(QPainter& surface, int x, int y) const;
    // The top-left part, unscaled: at most maxWidth x maxHeight, never shrunk.
    void DrawClipped(QPainter& surface, int x, int y, int maxWidth, int maxHeight) const;

    int width = 0;  // logical pixels
    int height = 0;
    int hasAlpha = 0; // 2 when the file carries an alpha channel
    QImage bitmap;    // Format_ARGB32_Premultiplied, device pixel ratio 1 or 2; null while empty

private:
    void Blend(QPainter& surface, const QRect& target, const QRect& source) const;
};
