// svg-render INPUT.svg OUTPUT.png WIDTH HEIGHT
// Renders the whole SVG scaled to WIDTH x HEIGHT onto a transparent image.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv)
{
    // Set before the application exists, so the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: svg-render INPUT.svg OUTPUT.png WIDTH HEIGHT\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "svg-render: cannot read %s\n", argv[1]);
        return 1;
    }
    // atoi returns 0 for text that is not a number, so such input fails the check below with exit
    // code 2.
    const int w = std::atoi(argv[3]);
    const int h = std::atoi(argv[4]);
    if (w <= 0 || h <= 0) {
        std::fprintf(stderr, "svg-render: bad size %sx%s\n", argv[3], argv[4]);
        return 2;
    }
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole document is stretched to exactly WIDTH x HEIGHT, whatever its own aspect ratio.
    renderer.render(&painter, QRectF(0, 0, w, h));
    painter.end();
    // Painting uses the premultiplied format; the image is converted to straight alpha before it
    // is saved.
    if (!image.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "svg-render: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
