/*
 * Starts the main window over several saved window places that cannot be used and checks that both
 * the main window and the channel browser open on their first-start places. For each case it
 * writes a settings file whose WindowPosition and ChannelPosition carry the same four numbers,
 * starts the window, and checks both frames. It then destroys the window and reads the file back,
 * expecting the first-start places to have been saved in place of the bad ones.
 */
#include "support/MainWindowFixture.h"
#include "support/QtPrinters.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

using WindowPlacement = MainWindowFixture;

// One case: a label for the failure trace and the four numbers written into both position
// elements. They are 64-bit so that sums near INT_MAX are computed in the test without wrapping.
struct SavedPlace {
    const char* what;
    qint64 left;
    qint64 top;
    qint64 width;
    qint64 height;
};

// Saved places that cannot be used put both windows on their first-start
// places, and those are what the next run finds in the file.
TEST_F(WindowPlacement, UnusableSavedPlacesGiveBothWindowsTheirFirstStartPlaces)
{
    // The cases at the corner are measured from the primary screen's available area, so the test
    // follows whatever screen it runs on.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The left 55 x 47 pixels of the title area on screen, at the bottom right.
    const qint64 cornerLeft = qint64(screen.x()) + screen.width() - 55;
    // Both sums are done in qint64 after widening, so a large screen offset cannot overflow int
    // here.
    const qint64 cornerTop = qint64(screen.y()) + screen.height() - 47;
    // The INT_MAX case overflows int once an edge is added: 2147483000 + 2147483647 is larger than
    // 2147483647. The zero-size cases give no usable area at all.
    const SavedPlace places[] = {
        {"zero width", 10, 10, 0, 484},
        {"zero height", 10, 10, 209, 0},
        {"100000 x 100000", 0, 0, 100000, 100000},
        {"edges near INT_MAX", 2147483000, 2147483000, 2147483647, 2147483647},
        {"55 x 47 of the title on screen", cornerLeft, cornerTop, 300, 300},
    };
    for (const SavedPlace& place : places) {
        // Each failure below is labelled with its case.
        SCOPED_TRACE(place.what);
        const QString position = QString(R"(Left="%1" Top="%2" Width="%3" Height="%4")")
                                     .arg(place.left)
                                     .arg(place.top)
                                     .arg(place.width)
                                     .arg(place.height);
        // The same attribute text fills both %1 places, so both windows get the same bad place.
        WriteSettings(QString(R"(<?xml version="1.0"?><Settings><Version ID="2.5"/>)"
                              R"(<WindowPosition %1/><ChannelPosition %1/></Settings>)")
                          .arg(position));
        Start();
        // Both windows are expected on the first-start places, whatever each case wrote.
        EXPECT_EQ(window->frameGeometry(), QRect(298, 161, 550, 471));
        EXPECT_EQ(window->ChannelBrowser().frameGeometry(), QRect(10, 10, 209, 474));
        EXPECT_TRUE(window->ChannelBrowser().isVisible());
        // The settings file is read only after the window is destroyed and freed. The saved places
        // are therefore those the window leaves behind at exit.
        window->Destroy();
        window.reset();
        const QString saved = ReadSettings();
        EXPECT_TRUE(saved.contains(R"(<WindowPosition Left="298" Top="161" Width="550" Height="471"/>)"))
            << saved.toStdString();
        EXPECT_TRUE(saved.contains(R"(<ChannelPosition Left="10" Top="10" Width="209" Height="474"/>)"))
            << saved.toStdString();
    }
    // No message box may appear in any of the five starts.
    EXPECT_TRUE(boxes.empty());
}

} // namespace
