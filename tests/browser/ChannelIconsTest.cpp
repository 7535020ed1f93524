/*
 * Tests ChannelIcons, which loads an icon bundle from a given directory. Every number from
 * FirstNumber to LastNumber must give a distinct, visible 16-pixel icon, and ImageIcon maps image
 * numbers onto icon numbers. Icons taken from the bundle must stay usable after the ChannelIcons
 * object is gone, and a directory without the bundle must give only null icons. A last test checks
 * program icons compiled into resources at their set sizes.
 */
#include "browser/ChannelIcons.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns true at the first pixel with nonzero alpha, and false for an image that is fully
// transparent or has no pixels.
bool HasVisiblePixels(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(ChannelIcons, BundleHoldsAllNumbersAtSixteenPixels)
{
    ChannelIcons icons(ORVANTIX_PROGRAM_DIR);
    ASSERT_TRUE(icons.Available()) << "icons.rcc is built into " ORVANTIX_PROGRAM_DIR;

    QList<QImage> seen;
    for (int number = ChannelIcons::FirstNumber; number <= ChannelIcons::LastNumber; ++number) {
        SCOPED_TRACE(number);
        const QPixmap pixmap = icons.Pixmap(number);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(16, 16));
        const QImage image = pixmap.toImage();
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_TRUE(HasVisiblePixels(image));
        // Comparing against every earlier image shows that no two numbers share the same drawing.
        EXPECT_FALSE(seen.contains(image)) << "every icon is drawn apart";
        seen.append(image);
        EXPECT_FALSE(icons.Icon(number).isNull());
    }
    // ImageIcon(n) shows icon n + 101, so image 0 is icon 101 and image 32 is icon 133.
    EXPECT_EQ(icons.ImageIcon(0).pixmap(16).toImage(), icons.Pixmap(101).toImage());
    EXPECT_EQ(icons.ImageIcon(32).pixmap(16).toImage(), icons.Pixmap(133).toImage());

    // Numbers outside the bundle's range, on either side of it and negative, give null pixmaps and
    // icons.
    for (int outside : {0, 100, 134, -1}) {
        EXPECT_TRUE(icons.Pixmap(outside).isNull()) << outside;
        EXPECT_TRUE(icons.Icon(outside).isNull()) << outside;
    }
}

TEST(ChannelIcons, IconsOutliveTheBundle)
{
    QPixmap kept;
    {
        // A trailing slash on the directory is accepted as well.
        ChannelIcons icons(QString(ORVANTIX_PROGRAM_DIR) + "/");
        // The pixmap is copied out while the bundle object is alive and then checked after it has
        // been destroyed.
        kept = icons.Pixmap(112);
    }
    EXPECT_FALSE(kept.isNull());
    EXPECT_EQ(kept.size(), QSize(16, 16));
}

TEST(ChannelIcons, MissingBundleGivesNoIcons)
{
    QTemporaryDir empty;
    ChannelIcons icons(empty.path());
    EXPECT_FALSE(icons.Available());
    EXPECT_TRUE(icons.Pixmap(101).isNull());
    EXPECT_TRUE(icons.Icon(133).isNull());
}

TEST(ProgramIcons, CompiledInAtTheirSizes)
{
    // Each pair is an icon number and the expected edge length of its square image, in pixels.
    const std::pair<int, int> sizes[] = {{128, 32}, {129, 16}, {130, 16}, {131, 24}, {132, 24},
                                         {133, 24}, {134, 24}, {135, 24}, {141, 24}};
    for (auto [number, size] : sizes) {
        SCOPED_TRACE(number);
        const QImage image(QStringLiteral(":/program/icon%1.png").arg(number));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(HasVisiblePixels(image));
    }
}

} // namespace
