#include "skin/CExImage.h"
#include "skin/CMemDC.h"

#include "SkinFixture.h"

#include <QDir>
#include <cctype>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes a PNG of `size` filled with `colour` (straight, not premultiplied
// alpha) and returns its path.
QString WritePng(const QTemporaryDir& dir, const QString& name, QSize size, QColor colour)
{
    // Format_ARGB32 keeps straight alpha, so fill() stores the colour as given and the file holds
    // it unpremultiplied.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

QImage Surface(QSize size, QColor colour)
{
    QImage surface(size, QImage::Format_ARGB32_Premultiplied);
    surface.fill(colour);
    return surface;
}

// The rectangle covered by pixels that differ from `background`.
QRect ChangedArea(const QImage& image, QRgb background)
{
    // Starts as an empty QRect and grows by one-pixel rectangles, so an image with no changed
    // pixel gives an empty result.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                area |= QRect(x, y, 1, 1);
    return area;
}

class ExImageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The folder and its files are removed when the fixture is destroyed.
    QTemporaryDir dir{ScratchTemplate("eximage")};
};

} // namespace

struct BlendCase {
    const char* name;
    QColor source;  // straight alpha, as stored in the file
    QRgb surface;   // premultiplied
    QRgb expected;  // premultiplied: D' = S + D * (255 - a) / 255, every channel
};

class ExImageBlend : public ExImageTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(ExImageBlend, CompositesSourceOverWithPerPixelAlpha)
{
    const BlendCase& c = GetParam();
    CExImage image;
    // The 2x2 file is drawn at (1, 1) of a 4x4 surface, which leaves (0, 0) untouched.
    ASSERT_TRUE(image.Load(WritePng(dir, "pixel.png", QSize(2, 2), c.source)));

    QImage surface(4, 4, QImage::Format_ARGB32_Premultiplied);
    surface.fill(c.surface); // raw fill: the value is stored as given
    {
        QPainter p(&surface);
        image.DrawAt(p, 1, 1);
    }
    // Reads the stored word directly, so the comparison sees the premultiplied value the expected
    // column gives.
    const auto raw = [&](int x, int y) { return reinterpret_cast<const QRgb*>(surface.constScanLine(y))[x]; };
    const QRgb got = raw(1, 1);
    // A tolerance of 1 per channel allows for rounding in the blend.
    EXPECT_NEAR(qRed(got), qRed(c.expected), 1) << c.name;
    EXPECT_NEAR(qGreen(got), qGreen(c.expected), 1) << c.name;
    EXPECT_NEAR(qBlue(got), qBlue(c.expected), 1) << c.name;
    EXPECT_NEAR(qAlpha(got), qAlpha(c.expected), 1) << c.name;
    EXPECT_EQ(raw(0, 0), c.surface) << "outside the image";
}

// In "half over half" the source premultiplies to 128 in each channel: colour is 128 + 0 and alpha
// is 128 + 128 * 127 / 255, about 192.
INSTANTIATE_TEST_SUITE_P(
    Alpha, ExImageBlend,
    ::testing::Values(
        BlendCase{"transparent", QColor(255, 0, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255)},
        BlendCase{"opaque", QColor(255, 0, 0, 255), qRgb(0, 0, 255), qRgb(255, 0, 0)},
        // premultiplied red 128 over blue: 128 + 0, 0, 0 + 255 * 127 / 255
        BlendCase{"half", QColor(255, 0, 0, 128), qRgb(0, 0, 255), qRgb(128, 0, 127)},
        // over a half-transparent surface the alpha channel blends too
        BlendCase{"half over half", QColor(255, 255, 255, 128), qRgba(0, 0, 0, 128),
                  qRgba(128, 128, 128, 192)}),
    [](const auto& info) {
        // Test parameter names may hold only letters, digits and underscores, so spaces become
        // underscores.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(ExImageTest, LoadFailureLeavesTheImageEmptyEvenAfterAGoodLoad)
{
    CExImage image;
    ASSERT_TRUE(image.Load(WritePng(dir, "red.png", QSize(5, 3), Qt::red)));
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.hasAlpha, 2);

    QFile garbage(dir.filePath("garbage.png"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
    garbage.close();

    // The good file is reloaded before each failing load, so each case shows a failure clearing an
    // image that held a picture, once for a missing file and once for a file with no picture data.
    for (const QString& path : {dir.filePath("missing.png"), garbage.fileName()}) {
        ASSERT_TRUE(image.Load(dir.filePath("red.png")));
        EXPECT_FALSE(image.Load(path)) << path.toStdString();
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(image.hasAlpha, 0);

        // All three drawing calls on the emptied image leave the white surface unchanged.
        QImage surface = Surface(QSize(8, 8), Qt::white);
        QPainter p(&surface);
        image.DrawAt(p, 0, 0);
        image.Draw(p, 0, 0, 8, 8);
        image.DrawClipped(p, 0, 0, 8, 8);
        p.end();
        EXPECT_TRUE(ChangedArea(surface, qRgb(255, 255, 255)).isEmpty());
    }
}

TEST_F(ExImageTest, DrawScalesTheWholeImageIntoTheRectangle)
{
    CExImage image;
    ASSERT_TRUE(image.Load(WritePng(dir, "red.png", QSize(4, 4), Qt::red)));
    QImage surface = Surface(QSize(40, 40), Qt::white);
    QPainter p(&surface);
    // A 4x4 picture stretched unevenly to 20x7 must cover the rectangle exactly, with no pixel
    // outside it.
    image.Draw(p, QRect(3, 5, 20, 7));
    p.end();
    EXPECT_EQ(ChangedArea(surface, qRgb(255, 255, 255)), QRect(3, 5, 20, 7));
}

struct ClipCase {
    int maxWidth;
    int maxHeight;
    QSize drawn;
};

class ExImageClip : public ExImageTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ExImageClip, DrawClippedTakesTheTopLeftPartUnscaled)
{
    // Left half red, right half green: a shrunk copy would show green.
    QImage picture(10, 6, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QPainter(&picture).fillRect(0, 0, 5, 6, Qt::red);
    const QString path = dir.filePath("halves.png");
    picture.save(path);

    CExImage image;
    ASSERT_TRUE(image.Load(path));
    QImage surface = Surface(QSize(30, 30), Qt::white);
    QPainter p(&surface);
    // Drawn at (2, 3), the result starts there; its width and height are the smaller of the
    // picture's size and the limit, and a zero or negative limit draws nothing.
    image.DrawClipped(p, 2, 3, GetParam().maxWidth, GetParam().maxHeight);
    p.end();

    const QSize drawn = GetParam().drawn;
    EXPECT_EQ(ChangedArea(surface, qRgb(255, 255, 255)), drawn.isEmpty() ? QRect() : QRect(QPoint(2, 3), drawn));
    // The first five picture columns are red, so each drawn column must match the picture at the
    // same column, not a shrunk copy.
    for (int x = 2; x < 2 + GetParam().drawn.width(); ++x)
        EXPECT_EQ(surface.pixel(x, 3), x - 2 < 5 ? qRgb(255, 0, 0) : qRgb(0, 255, 0)) << x;
}

// With limits 4 and 2 only columns 0 to 3 of the red half and rows 0 to 1 appear; 100 by 100 shows
// the 10x6 picture at its own size.
INSTANTIATE_TEST_SUITE_P(Limits, ExImageClip,
                         ::testing::Values(ClipCase{100, 100, QSize(10, 6)}, // never stretched
                                           ClipCase{10, 6, QSize(10, 6)},
                                           ClipCase{4, 2, QSize(4, 2)},
                                           ClipCase{0, 6, QSize(0, 0)},
                                           ClipCase{-3, 6, QSize(0, 0)}));

TEST_F(ExImageTest, DegenerateRectanglesDrawNothing)
{
    CExImage image;
    ASSERT_TRUE(image.Load(WritePng(dir, "red.png", QSize(4, 4), Qt::red)));
    // Negative sizes would mirror the picture in Qt; none may draw.
    const QRect rects[] = {{5, 5, 0, 10}, {5, 5, 10, 0}, {5, 5, -4, 10}, {5, 5, 10, -4}};
    // Each rectangle is drawn on a fresh white surface, so one case cannot hide another.
    for (const QRect& r : rects) {
        QImage surface = Surface(QSize(20, 20), Qt::white);
        QPainter p(&surface);
        image.Draw(p, r.x(), r.y(), r.width(), r.height());
        p.end();
        EXPECT_TRUE(ChangedArea(surface, qRgb(255, 255, 255)).isEmpty()) << r.width() << "x" << r.height();
    }
}

TEST(MemDC, PaintsOnlyTheClipBoxInOneCopy)
{
    QImage target = Surface(QSize(40, 30), Qt::blue);
    const QRect clip(10, 8, 12, 5);
    {
        QPainter screen(&target);
        screen.setBackground(Qt::white);
        // The buffer starts from the painter's background, white here, and covers only the clip
        // box.
        CMemDC dc(screen, clip);
        EXPECT_EQ(dc.area, clip);
        // Drawn in the target's coordinates; everything outside the box is dropped.
        dc.fillRect(0, 0, 40, 30, QColor(255, 0, 0, 128));
        dc.fillRect(10, 8, 1, 1, Qt::green);
        // Nothing reaches the target before the copy.
        EXPECT_EQ(target.pixel(15, 10), qRgb(0, 0, 255));
    }
    // Destroying the CMemDC at the end of the block copied the clip box to the target, and nothing
    // outside it changed.
    EXPECT_EQ(ChangedArea(target, qRgb(0, 0, 255)), clip);
    EXPECT_EQ(target.pixel(10, 8), qRgb(0, 255, 0));
    // The half-transparent red mixed with the white fill, not with the blue
    // that was on the target before.
    const QColor mixed = QColor::fromRgb(target.pixel(15, 10));
    // Red 255 at alpha 128 over white: red stays 255, and green and blue become 255 * 127 / 255 =
    // 127.
    EXPECT_NEAR(mixed.red(), 255, 1);
    EXPECT_NEAR(mixed.green(), 127, 1);
    EXPECT_NEAR(mixed.blue(), 127, 1);
}

// --- Pictures for screens of device pixel ratio 2 ------------------------------

namespace {

// Columns alternating red and blue one device pixel wide: the pattern only a
// picture drawn at full resolution keeps.
QImage Stripes(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
    return image;
}

// A surface of `logical` size with two device pixels for each logical one.
QImage DoubleSurface(QSize logical)
{
    QImage surface = Surface(logical * 2, Qt::white);
    // With this ratio painter coordinates are logical, and each logical pixel covers 2x2 device
    // pixels.
    surface.setDevicePixelRatio(2);
    return surface;
}

} // namespace

// One row of the ratio table: which files exist, the screen ratio passed to Load and the ratio the
// loaded bitmap should report.
struct DoubleSizeCase {
    const char* name;
    qreal screenRatio;
    QSize doubleFile;    // empty: no name@2x.png
    bool singleFile;     // name.png exists
    qreal expectedRatio; // 0: nothing loads
};

class ExImageDoubleSize : public ExImageTest, public ::testing::WithParamInterface<DoubleSizeCase> {};

TEST_P(ExImageDoubleSize, TakesTheDoubleSizePictureOnlyWhereItFitsAndKeepsTheLogicalSize)
{
    const DoubleSizeCase& c = GetParam();
    const QString path = dir.filePath("name.png");
    // Load always gets name.png, whichever of the two files the case writes.
    if (c.singleFile)
        WritePng(dir, "name.png", QSize(10, 6), Qt::green);
    if (!c.doubleFile.isEmpty())
        WritePng(dir, "name@2x.png", c.doubleFile, Qt::magenta);

    CExImage image;
    const bool loaded = image.Load(path, c.screenRatio);
    // An expected ratio of 0 means Load must fail and leave the image empty.
    ASSERT_EQ(loaded, c.expectedRatio != 0) << c.name;
    if (!loaded) {
        EXPECT_TRUE(image.IsEmpty());
        return;
    }
    EXPECT_EQ(image.bitmap.devicePixelRatio(), c.expectedRatio) << c.name;
    // Width and height stay the logical 10x6 even when the 20x12 file is loaded.
    EXPECT_EQ(QSize(image.width, image.height), QSize(10, 6)) << c.name;
    // The 2x file is magenta and the 1x file green, so the first pixel tells which file was taken.
    EXPECT_EQ(image.bitmap.pixel(0, 0), c.expectedRatio == 2 ? qRgb(255, 0, 255) : qRgb(0, 255, 0)) << c.name;
}

// The cases show the screen ratio rounding to 1 at 1.25 and to 2 at 1.5, and ratios above 2 still
// taking the 2x picture. A 2x file is used only if it is exactly twice 10x6, and a lone 2x file
// loads only on a screen that would take it.
INSTANTIATE_TEST_SUITE_P(
    Ratios, ExImageDoubleSize,
    ::testing::Values(DoubleSizeCase{"plain screen", 1.0, QSize(20, 12), true, 1},
                      DoubleSizeCase{"1.25 rounds to the 1x picture", 1.25, QSize(20, 12), true, 1},
                      DoubleSizeCase{"1.5 takes 2x", 1.5, QSize(20, 12), true, 2},
                      DoubleSizeCase{"2 takes 2x", 2.0, QSize(20, 12), true, 2},
                      DoubleSizeCase{"3 takes 2x", 3.0, QSize(20, 12), true, 2},
                      DoubleSizeCase{"no 2x file", 2.0, QSize(), true, 1},
                      DoubleSizeCase{"2x file of the wrong size", 2.0, QSize(22, 12), true, 1},
                      DoubleSizeCase{"2x file alone", 2.0, QSize(20, 12), false, 2},
                      DoubleSizeCase{"2x file alone, plain screen", 1.0, QSize(20, 12), false, 0}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Any character that is not a letter or digit becomes '_', so "1.25 rounds to the 1x
        // picture" gives "1_25_rounds_to_the_1x_picture".
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(ExImagePaths, DoubleSizePathGoesBeforeTheExtension)
{
    // The marker goes before the last extension. A dot in a folder name is not taken for an
    // extension, and a name without one gets the marker at its end.
    EXPECT_EQ(CExImage::DoubleSizePath("/p/Skin/XP/MuteOn1.png"), "/p/Skin/XP/MuteOn1@2x.png");
    EXPECT_EQ(CExImage::DoubleSizePath("/p.d/Skin/name"), "/p.d/Skin/name@2x");
}

TEST_F(ExImageTest, DoubleSizePictureIsDrawnDevicePixelForDevicePixel)
{
    const QString path = WritePng(dir, "stripes.png", QSize(6, 4), Qt::green);
    Stripes(QSize(12, 8)).save(dir.filePath("stripes@2x.png"));
    CExImage image;
    // At ratio 2 the 12x8 striped file is taken over the 6x4 green one.
    ASSERT_TRUE(image.Load(path, 2.0));

    QImage whole = DoubleSurface(QSize(20, 20));
    QImage clipped = DoubleSurface(QSize(20, 20));
    {
        QPainter p(&whole);
        image.DrawAt(p, 3, 2);
        QPainter q(&clipped);
        // A width limit of 4 logical pixels is 8 device pixels; the height limit is larger than
        // the picture.
        image.DrawClipped(q, 3, 2, 4, 100);
    }
    // Logical (3, 2) is device pixel (6, 4); the picture covers 12 x 8 of them.
    EXPECT_EQ(ChangedArea(whole, qRgb(255, 255, 255)), QRect(6, 4, 12, 8));
    EXPECT_EQ(ChangedArea(clipped, qRgb(255, 255, 255)), QRect(6, 4, 8, 8));
    // Device row 7 is picture row 3, and each column matching its stripe shows the picture was
    // neither scaled nor smoothed.
    for (int x = 0; x < 12; ++x)
        ASSERT_EQ(whole.pixel(6 + x, 7), Stripes(QSize(12, 8)).pixel(x, 3)) << x;
}

TEST(MemDC, KeepsTheDevicePixelsOfADoubleSizeTarget)
{
    // 40x20 device pixels at ratio 2.
    QImage target = DoubleSurface(QSize(20, 10));
    {
        QPainter screen(&target);
        // The clip box is given in logical units.
        CMemDC dc(screen, QRect(4, 2, 6, 4));
        // Logical pixel (5, 3) is device pixels (10..11, 6..7); colour one of them.
        dc.fillRect(QRectF(5, 3, 0.5, 0.5), Qt::red);
    }
    EXPECT_EQ(target.pixel(10, 6), qRgb(255, 0, 0));
    EXPECT_NE(target.pixel(11, 6), qRgb(255, 0, 0)) << "a half logical pixel stays half";
    // Only that one device pixel changed, so the buffer kept the target's ratio instead of
    // painting whole logical pixels.
    EXPECT_EQ(ChangedArea(target, qRgb(255, 255, 255)), QRect(10, 6, 1, 1));
}
