// flag-icons LANGUAGES_FOLDER
// Draws the flag of every shipped language pack at 16x16 and 32x32 and writes
// both images into LANGUAGES_FOLDER/<pack>/Flag.ico (32-bit BMP entries with
// an AND mask, which every icon reader understands).
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Draw = std::function<void(QPainter&, const QRectF&)>;

// Each colour gets a band whose share of the field is its weight over the sum of all weights, or
// an equal share when `weights` is empty; `at` is the running fraction where the next band starts.
// For example, with weights {1, 2, 1} in a 12-pixel-high field starting at y = 2, the shares are
// 0.25, 0.5 and 0.25, so the bands cover y 2–5, 5–11 and 11–14.
void Stripes(QPainter& p, const QRectF& r, const std::vector<QColor>& colours, bool vertical,
             const std::vector<double>& weights = {})
{
    double total = 0;
    for (size_t i = 0; i < colours.size(); ++i)
        total += weights.empty() ? 1 : weights[i];
    double at = 0;
    for (size_t i = 0; i < colours.size(); ++i) {
        const double part = (weights.empty() ? 1 : weights[i]) / total;
        const QRectF band = vertical
            ? QRectF(r.left() + r.width() * at, r.top(), r.width() * part, r.height())
            : QRectF(r.left(), r.top() + r.height() * at, r.width(), r.height() * part);
        p.fillRect(band, colours[i]);
        at += part;
    }
}

void UnionFlag(QPainter& p, const QRectF& r)
{
    const QColor blue(0x01, 0x21, 0x69), red(0xC8, 0x10, 0x2E);
    // The clip keeps the wide diagonal strokes from spilling past the field. save/restore keeps
    // the clip and pen from reaching the outline that Render draws afterwards.
    p.save();
    p.setClipRect(r);
    p.fillRect(r, blue);
    const double h = r.height();
    // Paint order matters because each layer covers the one before it: white diagonals, narrower
    // red diagonals over them, then the white cross, then the red cross on top. In a 12-pixel
    // field the widths come to 2.4, 0.96, 4 and 2.4 pixels.
    p.setPen(QPen(Qt::white, h * 0.2));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    p.setPen(QPen(red, h * 0.08));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    const QPointF c = r.center();
    p.fillRect(QRectF(r.left(), c.y() - h / 6, r.width(), h / 3), Qt::white);
    // The vertical bar is sized from the height, not the width, so both arms of the cross have the
    // same thickness.
    p.fillRect(QRectF(c.x() - h / 6, r.top(), h / 3, h), Qt::white);
    p.fillRect(QRectF(r.left(), c.y() - h / 10, r.width(), h / 5), red);
    p.fillRect(QRectF(c.x() - h / 10, r.top(), h / 5, h), red);
    p.restore();
}

struct Flag {
    const char* pack;
    Draw draw;
};

const std::vector<Flag>& Flags()
{
    // Built once on first call and shared afterwards. Each entry pairs the folder name of a pack
    // with the routine that paints its flag into a given rectangle.
    static const std::vector<Flag> flags = {
        {"English", UnionFlag},
        {"Deutsch", [](QPainter& p, const QRectF& r) {
             Stripes(p, r, {QColor(0, 0, 0), QColor(0xDD, 0, 0), QColor(0xFF, 0xCE, 0)}, false);
         }},
        {"Español", [](QPainter& p, const QRectF& r) {
             Stripes(p, r, {QColor(0xAA, 0x15, 0x1B), QColor(0xF1, 0xBF, 0), QColor(0xAA, 0x15, 0x1B)}, false, {1, 2, 1});
         }},
        {"Français", [](QPainter& p, const QRectF& r) {
             Stripes(p, r, {QColor(0, 0x55, 0xA4), Qt::white, QColor(0xEF, 0x41, 0x35)}, true);
         }},
        {"Italiano", [](QPainter& p, const QRectF& r) {
             Stripes(p, r, {QColor(0, 0x92, 0x46), Qt::white, QColor(0xCE, 0x2B, 0x37)}, true);
         }},
        {"Русский", [](QPainter& p, const QRectF& r) {
             Stripes(p, r, {Qt::white, QColor(0, 0x39, 0xA6), QColor(0xD5, 0x2B, 0x1E)}, false);
         }},
    };
    return flags;
}

// A square transparent image with the flag centred in a 4:3 field and a thin
// grey outline, so light flags stay visible on a white list.
QImage Render(const Draw& draw, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The 4:3 field is centred vertically. At 16 pixels it is 16x12 starting at y = 2; at 32
    // pixels it is 32x24 starting at y = 4.
    const int h = size * 3 / 4;
    const QRect field(0, (size - h) / 2, size, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, QRectF(field));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0, 0, 0, 90));
    p.setBrush(Qt::NoBrush);
    // Shrinking the rectangle by one keeps the aliased one-pixel outline on the field's last
    // column and row instead of one pixel past them.
    p.drawRect(field.adjusted(0, 0, -1, -1));
    p.end();
    // Converting to straight ARGB32 means BmpEntry copies unpremultiplied channel values, which is
    // what 32-bit icon bitmaps hold.
    return image.convertToFormat(QImage::Format_ARGB32);
}

void Put16(QByteArray& out, quint16 v)
{
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 2);
}

void Put32(QByteArray& out, quint32 v)
{
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 4);
}

QByteArray BmpEntry(const QImage& image)
{
    const int w = image.width(), h = image.height();
    // Each mask row is one bit per pixel, padded to a multiple of 4 bytes. Both 16 and 32 pixels
    // give 4 bytes.
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray out;
    // This is the 40-byte bitmap header: one plane, 32 bits per pixel, no compression, then the
    // pixel-data size. For 16x16 that size is 1024 + 64 = 1088 bytes. The four trailing zeros are
    // resolution and palette fields.
    Put32(out, 40);
    Put32(out, quint32(w));
    Put32(out, quint32(h * 2)); // colour rows, then mask rows
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, quint32(w * h * 4 + maskStride * h));
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    // Bitmap rows are stored bottom-up, so both the colour rows and the mask rows start from the
    // last scanline.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(char(qBlue(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qRed(line[x])));
            out.append(char(qAlpha(line[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Mask bits run from the most significant bit of each byte. A set bit marks a fully
            // transparent pixel.
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

QByteArray IconFile(const std::vector<QImage>& images)
{
    QByteArray out;
    Put16(out, 0);
    Put16(out, 1);
    // Reserved 0, type 1 (icon), then the image count.
    Put16(out, quint16(images.size()));
    // All entries are encoded first, because each directory record needs its entry's size and
    // offset before any image data is appended.
    std::vector<QByteArray> entries;
    for (const QImage& image : images)
        entries.push_back(BmpEntry(image));
    // Image data starts after the 6-byte header and one 16-byte record per image. With two images
    // the first entry sits at 38 and is 40 + 1088 = 1128 bytes, so the 32x32 entry starts at 1166.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // A byte holds the dimension; 256 wraps to 0, which icon readers take as 256.
        out.append(char(images[i].width() & 0xFF));
        out.append(char(images[i].height() & 0xFF));
        out.append('\0'); // no palette
        out.append('\0');
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, quint32(entries[i].size()));
        Put32(out, offset);
        offset += quint32(entries[i].size());
    }
    for (const QByteArray& entry : entries)
        out.append(entry);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the application is created, so rendering needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: flag-icons LANGUAGES_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const Flag& flag : Flags()) {
        const QString pack = QString::fromUtf8(flag.pack);
        // mkpath also succeeds when the folder already exists. The first failure stops the run,
        // and packs handled before it keep their written icons.
        if (!folder.mkpath(pack)) {
            std::fprintf(stderr, "flag-icons: cannot make %s\n", flag.pack);
            return 1;
        }
        QFile file(folder.filePath(pack + "/Flag.ico"));
        const QByteArray bytes = IconFile({Render(flag.draw, 16), Render(flag.draw, 32)});
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "flag-icons: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
