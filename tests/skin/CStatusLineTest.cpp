/*
 * Tests the status line by rendering it and comparing pixels: Show creates the line, sets its text
 * and grabs it on black, Plain paints the expected text directly with QPainter at the same offset
 * and colour, and Inked gives the box around every non-black pixel. The tests check placement,
 * clipping of long text, ampersand handling and that the change signal fires only when the text
 * differs.
 */
#include "skin/CStatusLine.h"

#include "skin/CaptionText.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class StatusLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        font = QApplication::font();
        font.setWeight(QFont::Bold);
        parent.resize(700, 100);
        parent.show();
    }

    // A status line of the given size showing `text`, as it appears on screen.
    QImage Show(const QString& text, QSize size = QSize(400, 16))
    {
        line.font = font;
        line.Create(&parent);
        line.setGeometry(QRect(QPoint(0, 0), size));
        line.SetText(text);
        // Converted to RGB32 so that grabbed images compare equal to Plain's image, which uses the
        // same format.
        return line.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // What plain text (no "&" processing) looks like at the line's place.
    QImage Plain(const QString& text, QSize size = QSize(400, 16)) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(captiontext::Colour());
        // The expected text starts 5 right and 2 down, drawn as plain text, so any "&" would show
        // as is.
        p.drawText(QRect(5, 2, size.width() - 5, size.height() - 2), Qt::AlignLeft | Qt::AlignTop, text);
        return image;
    }

    // Returns the bounding box of every non-black pixel, or an empty rectangle for an all-black
    // image.
    static QRect Inked(const QImage& image)
    {
        QRect area;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(0, 0, 0))
                    area |= QRect(x, y, 1, 1);
        return area;
    }

    QFont font;
    QWidget parent;
    CStatusLine line;
};

TEST_F(StatusLineTest, EmptyTextLeavesAPlainBlackLine)
{
    EXPECT_TRUE(Inked(Show(QString())).isEmpty());
    EXPECT_EQ(line.Text(), QString());
}

TEST_F(StatusLineTest, TextStartsFiveRightAndTwoDownInTheCaptionColour)
{
    const QImage image = Show("Playing");
    const QRect inked = Inked(image);
    ASSERT_FALSE(inked.isEmpty());
    EXPECT_GE(inked.left(), 5);
    EXPECT_LE(inked.left(), 7);
    EXPECT_GE(inked.top(), 2);
    bool exact = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            exact = exact || image.pixel(x, y) == captiontext::Colour().rgb();
    EXPECT_TRUE(exact) << "no pixel in the caption colour";
}

TEST_F(StatusLineTest, LongTextIsCutAtTheRightEdgeNotWrappedOrShortened)
{
    const QString text = "A channel name much longer than the line is wide, and then some more words";
    // Tall lines, so that a wrapped second line would be visible.
    const QImage wide = Show(text, QSize(690, 60));
    const QImage narrow = Show(text, QSize(150, 60));
    // The narrow line must equal the left 150 columns of the wide one: no wrapping, no elision,
    // only clipping.
    EXPECT_EQ(narrow, wide.copy(0, 0, 150, 60));
    EXPECT_GE(Inked(narrow).right(), 140) << "text reaches the edge";
}

TEST_F(StatusLineTest, AmpersandUnderlinesTheNextCharacterAndTwoShowOne)
{
    // A doubled ampersand shows as a single "&", the same as plain text.
    EXPECT_EQ(Show("Rock && Roll"), Plain("Rock & Roll"));

    const QImage marked = Show("&Buffering");
    const QImage plain = Plain("Buffering");
    const int firstLetterEnd = 5 + QFontMetrics(font).horizontalAdvance("B");
    QRect differs;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (marked.pixel(x, y) != plain.pixel(x, y))
                differs |= QRect(x, y, 1, 1);
    ASSERT_FALSE(differs.isEmpty()) << "no underline drawn";
    EXPECT_LE(differs.right(), firstLetterEnd) << "underline only under the marked letter";
    // The only pixels that differ from the plain text lie under the first letter and no higher
    // than a pixel above the baseline.
    EXPECT_GE(differs.top(), 2 + QFontMetrics(font).ascent() - 1) << "underline below the baseline";
}

TEST_F(StatusLineTest, TellsOnlyWhenItsTextChanges)
{
    line.Create(&parent);
    QSignalSpy changes(&line, &CStatusLine::textChanged);
    for (const char* text : {"Connecting...", "Connecting...", "News 24", "", ""})
        line.SetText(text);
    QStringList told;
    for (const QList<QVariant>& change : changes)
        told << change.first().toString();
    // Repeated texts send nothing; going back to empty is a change and is told once.
    EXPECT_EQ(told, (QStringList{"Connecting...", "News 24", ""}));
}

} // namespace
