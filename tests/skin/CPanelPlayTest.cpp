/*
 * Tests the playback panel by feeding it pointer events through the pointer helpers and reading
 * its compose buffer, whose pixels are compared with the single colour SolidSkin gives each
 * picture file. The RecordingParent listens to the panel and collects the PlayStop, Mute and
 * Volume messages it sends, so each test checks both what is drawn and what is reported.
 * Parameterised suites cover the two toggle buttons, presses at points of the volume track, the
 * SetVolume variants and the layout at several widths. The high-DPI test checks only under a
 * device pixel ratio of at least 1.5 and skips otherwise.
 */
#include "skin/CPanelPlay.h"

#include "SkinFixture.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using Message = RecordingParent::Message;

// Each test gets a fresh skin folder, a shown parent and a panel 800 wide and 69 high, placed 100
// pixels down in the parent.
class PanelPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(900, 200);
        parent.show();
        Build(skin.Folder());
    }

    void Build(const QString& folder, int width = 800)
    {
        panel.folder = folder;
        panel.Create(&parent);
        // Without Listen the parent records nothing, and every message check would pass vacuously.
        parent.Listen(panel);
        // Coordinates in the tests are the panel's own, so the 100-pixel offset in the parent does
        // not enter any expected point.
        panel.setGeometry(0, 100, width, 69);
    }

    // Reads the panel's compose buffer rather than the screen, so the checks hold without a real
    // paint.
    QRgb At(QPoint p) const { return panel.ComposeBuffer().pixel(p); }
    QRgb At(int x, int y) const { return At(QPoint(x, y)); }
    static QRgb Skin(const QString& name) { return SolidSkin::Colour(name); }
    // Six pixels down keeps the point inside the 13-pixel track height.
    QPoint TrackPoint(int offset) const { return panel.TrackRect().topLeft() + QPoint(offset, 6); }
    // Fails the test if any recorded message is not a Volume message, so tests that use it also
    // prove nothing else was sent.
    std::vector<int> Volumes() const
    {
        std::vector<int> volumes;
        for (const Message& m : parent.messages) {
            EXPECT_EQ(m.what, Message::Volume);
            volumes.push_back(m.value);
        }
        return volumes;
    }

    SolidSkin skin;
    RecordingParent parent; // declared before the strip: it outlives its child
    CPanelPlay panel;
};

// One toggle button: rect selects its rectangle through a pointer to a member function, and the
// picture names are the row prefix plus 1 (normal), 2 (pointer over) or 3 (pressed), as the checks
// below use them.
struct ButtonCase {
    const char* name;
    QRect (CPanelPlay::*rect)() const;
    const char* offRow; // pictures before the click
    const char* onRow;  // pictures after the click
    Message::What what;
};

class PanelPlayButton : public PanelPlayTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(PanelPlayButton, FollowsPointerAndTogglesOnlyOnReleaseOverItself)
{
    const ButtonCase& c = GetParam();
    // Play ignores clicks until a channel is loaded (see PlayButtonIsInertBeforeAChannelIsLoaded),
    // so the flag must be set before clicking.
    panel.channelLoaded = true;
    const QRect button = (panel.*c.rect)();
    const QPoint over = button.center();
    const QPoint away = over + QPoint(0, 40);
    // For example, row "Play" and number 2 compare the pixel under the button with the colour of
    // "Play2.png".
    const auto shows = [&](const char* row, int number) {
        return At(over) == Skin(QString(row) + QString::number(number) + ".png");
    };

    EXPECT_TRUE(shows(c.offRow, 1));
    pointer::Move(panel, over);
    EXPECT_TRUE(shows(c.offRow, 2)) << "pointer over";
    pointer::Press(panel, over);
    EXPECT_TRUE(shows(c.offRow, 3)) << "pressed";
    // The third argument is given while the button is held, as throughout these tests; the pressed
    // picture then follows whether the pointer is over the button.
    pointer::Move(panel, away, true);
    EXPECT_TRUE(shows(c.offRow, 1)) << "pressed, pointer away";
    pointer::Move(panel, over, true);
    EXPECT_TRUE(shows(c.offRow, 3)) << "pressed, pointer back";
    pointer::Move(panel, away, true);
    // A press and release that end off the button must not toggle anything.
    pointer::Release(panel, away);
    EXPECT_TRUE(parent.messages.empty()) << "released elsewhere";
    EXPECT_TRUE(shows(c.offRow, 1));

    pointer::Move(panel, over);
    pointer::Press(panel, over);
    pointer::Release(panel, over);
    EXPECT_TRUE(shows(c.onRow, 2)) << "toggled, pointer still over";
    pointer::Press(panel, over);
    pointer::Release(panel, over);
    EXPECT_TRUE(shows(c.offRow, 2)) << "toggled back";

    // Each click reports the new state: play then stop, mute on then off.
    EXPECT_EQ(parent.messages, (std::vector<Message>{{c.what, 1}, {c.what, 0}}));
}

// The name generator gives each case a readable test name, Play or Mute.
INSTANTIATE_TEST_SUITE_P(
    Buttons, PanelPlayButton,
    ::testing::Values(ButtonCase{"Play", &CPanelPlay::PlayRect, "Play", "Pause", Message::PlayStop},
                      ButtonCase{"Mute", &CPanelPlay::MuteRect, "XP/MuteOff", "XP/MuteOn",
                                 Message::Mute}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelPlayTest, PlayButtonIsInertBeforeAChannelIsLoaded)
{
    const QPoint over = panel.PlayRect().center();
    pointer::Move(panel, over);
    pointer::Press(panel, over);
    // The button still shows the pressed state, even though the release will do nothing.
    EXPECT_EQ(At(over), Skin("Play3.png")) << "the pressed picture still shows";
    pointer::Release(panel, over);
    EXPECT_TRUE(parent.messages.empty());
    EXPECT_FALSE(panel.playing);
    EXPECT_EQ(At(over), Skin("Play2.png"));
}

TEST_F(PanelPlayTest, HoverIsClearedOnLeaveAndSuppressedWhileAnotherControlIsHeld)
{
    const QPoint play = panel.PlayRect().center();
    const QPoint mute = panel.MuteRect().center();
    pointer::Move(panel, play);
    pointer::Leave(panel);
    EXPECT_EQ(At(play), Skin("Play1.png"));

    pointer::Move(panel, mute);
    pointer::Press(panel, mute);
    // With mute held, moving over Play must leave Play in its normal picture.
    pointer::Move(panel, play, true);
    EXPECT_EQ(At(play), Skin("Play1.png")) << "no hover while mute is held";
    pointer::Leave(panel);
    // After a leave and a return while still held, mute shows pressed again, so the press was not
    // dropped on leave.
    pointer::Move(panel, mute, true);
    EXPECT_EQ(At(mute), Skin("XP/MuteOff3.png")) << "leaving keeps the pressed state";
    pointer::Release(panel, mute);
}

TEST_F(PanelPlayTest, ThumbShowsNormalAfterADragUntilThePointerMovesAgain)
{
    const QPoint thumb = panel.ThumbRect().center();
    pointer::Move(panel, thumb);
    EXPECT_EQ(At(thumb), Skin("Sound2.png"));
    pointer::Press(panel, thumb);
    EXPECT_EQ(At(thumb), Skin("Sound3.png"));
    // While the thumb is dragged, passing over Play gives it no hover picture.
    pointer::Move(panel, panel.PlayRect().center(), true);
    EXPECT_EQ(At(panel.PlayRect().center()), Skin("Play1.png")) << "no hover while dragging";
    pointer::Move(panel, thumb, true);
    pointer::Release(panel, thumb);
    // Released over itself, the thumb shows normal, not hover, until the next move.
    EXPECT_EQ(At(thumb), Skin("Sound1.png"));
    pointer::Move(panel, thumb);
    EXPECT_EQ(At(thumb), Skin("Sound2.png"));
}

// offset is where the track is pressed, volumes the messages expected, fill the expected fill
// position in track pixels.
struct PressCase {
    int offset; // from the track's left edge
    std::vector<int> volumes;
    int fill;
};

class PanelPlayTrackPress : public PanelPlayTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PanelPlayTrackPress, MovesTheThumbAtOnceAndReportsOnlyANewVolume)
{
    // With 50 set first, a press that maps to 50 again must send nothing.
    panel.SetVolume(50);
    pointer::Press(panel, TrackPoint(GetParam().offset));
    pointer::Release(panel, TrackPoint(GetParam().offset));
    EXPECT_EQ(Volumes(), GetParam().volumes);
    EXPECT_EQ(panel.Fill(), GetParam().fill);
    // The thumb is 12 wide and centred on the fill, so its left edge is six pixels before the fill
    // position.
    EXPECT_EQ(panel.ThumbRect().left(), panel.TrackRect().left() + GetParam().fill - 6);
}

// 12-pixel thumb on a 70-pixel track: fill runs from 6 to 64, v = (fill - 6) * 100 / 58.
INSTANTIATE_TEST_SUITE_P(Offsets, PanelPlayTrackPress,
                         ::testing::Values(PressCase{0, {0}, 6}, PressCase{69, {100}, 64},
                                           PressCase{35, {}, 35}, // 50 was set already
                                           PressCase{36, {51}, 36}, PressCase{20, {24}, 20}));

// Starts at 35, which maps to 50; repeated positions must not send again; points far outside the
// strip clamp to 0 and 100, and a second point past the right end sends nothing more.
TEST_F(PanelPlayTest, DragReportsEachIntegerVolumeOnceAndClampsOutsideTheStrip)
{
    pointer::Press(panel, TrackPoint(35));
    pointer::Move(panel, TrackPoint(35), true);
    pointer::Move(panel, TrackPoint(36), true);
    pointer::Move(panel, TrackPoint(36), true);
    pointer::Move(panel, QPoint(-500, 35), true); // the grab delivers points left of the strip
    pointer::Move(panel, QPoint(5000, 35), true);
    pointer::Move(panel, QPoint(6000, 35), true);
    pointer::Release(panel, QPoint(6000, 35));
    EXPECT_EQ(Volumes(), (std::vector<int>{50, 51, 0, 100}));
    EXPECT_EQ(panel.volume, 100);
}

struct SetVolumeCase {
    const char* name;
    void (CPanelPlay::*set)(int);
    int volume;
    int fill;
};

class PanelPlaySetVolume : public PanelPlayTest, public ::testing::WithParamInterface<SetVolumeCase> {};

// SetVolume and SetVolumeClamped place the thumb without reporting to the parent; in these cases
// the stored volume keeps the given value even where the fill is clamped.
TEST_P(PanelPlaySetVolume, PlacesTheThumbWithoutReporting)
{
    const SetVolumeCase& c = GetParam();
    (panel.*c.set)(c.volume);
    EXPECT_EQ(panel.volume, c.volume);
    EXPECT_EQ(panel.Fill(), c.fill);
    EXPECT_EQ(panel.ThumbRect(), QRect(panel.TrackRect().left() + c.fill - 6, 29, 12, 13));
    EXPECT_EQ(At(panel.ThumbRect().center()), Skin("Sound1.png"));
    EXPECT_TRUE(parent.messages.empty());
}

// The fill is 6 + volume * 58 / 100: 50 gives 35 and 150 gives 93, past the track's end at 64; the
// clamped variant stops the fill at 64 and at 6 for -20.
INSTANTIATE_TEST_SUITE_P(
    Volumes, PanelPlaySetVolume,
    ::testing::Values(SetVolumeCase{"Plain50", &CPanelPlay::SetVolume, 50, 35},
                      SetVolumeCase{"Plain150", &CPanelPlay::SetVolume, 150, 93}, // off the track
                      SetVolumeCase{"Clamped150", &CPanelPlay::SetVolumeClamped, 150, 64},
                      SetVolumeCase{"ClampedMinus20", &CPanelPlay::SetVolumeClamped, -20, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The thumb drawn past the track at volume 150 must be painted over with the panel background once
// it moves back inside the track.
TEST_F(PanelPlayTest, AThumbMovedBackFromBeyondTheTrackLeavesNoTrace)
{
    panel.SetVolume(150);
    const QPoint beyond = panel.ThumbRect().center();
    ASSERT_FALSE(panel.TrackRect().contains(beyond));
    ASSERT_EQ(At(beyond), Skin("Sound1.png"));
    panel.SetVolumeClamped(50);
    EXPECT_EQ(At(beyond), Skin("XP/PanelRight.png"));
}

TEST_F(PanelPlayTest, PressWithVolumeAlreadyGivenBySetVolumeSendsNothing)
{
    // SetVolume(0) already sets the volume a press at offset 0 gives, fill 6 and volume 0, so the
    // press reports nothing.
    panel.SetVolume(0);
    pointer::Press(panel, TrackPoint(0));
    pointer::Release(panel, TrackPoint(0));
    EXPECT_TRUE(parent.messages.empty());
}

struct LayoutCase {
    int width;
    int playLeft; // also the centre piece's left edge
};

class PanelPlayLayout : public PanelPlayTest, public ::testing::WithParamInterface<LayoutCase> {};

// Above 340 the Play button is centred, left = (w - 52) / 2, so 800 gives 374 and 341 gives 144;
// from 340 down its left edge stays 196 from the right, so 339 gives 143 and 250 gives 54. The
// centre picture spans exactly the button's 52 columns above it.
TEST_P(PanelPlayLayout, CentresThePlayButtonDownTo340PixelsThenKeepsItsDistanceFromTheRight)
{
    const int w = GetParam().width;
    const int c = GetParam().playLeft;
    panel.resize(w, 69);
    EXPECT_EQ(panel.PlayRect(), QRect(c, 10, 52, 52));
    EXPECT_EQ(panel.MuteRect(), QRect(w - 133, 23, 25, 25));
    EXPECT_EQ(panel.TrackRect(), QRect(w - 100, 29, 70, 13));

    EXPECT_EQ(At(c, 12), Skin("Play1.png"));
    EXPECT_EQ(At(c, 5), Skin("XP/PanelCenter.png")) << "above the button";
    EXPECT_EQ(At(c + 51, 5), Skin("XP/PanelCenter.png"));
    EXPECT_EQ(At(c - 1, 5), Skin("XP/PanelFill.png"));
    EXPECT_EQ(At(c + 52, 5), Skin("XP/PanelFill.png"));
    EXPECT_EQ(At(0, 5), Skin("XP/PanelLeft.png"));
    EXPECT_EQ(At(w - 1, 5), Skin("XP/PanelRight.png"));
    EXPECT_EQ(At(panel.MuteRect().center()), Skin("XP/MuteOff1.png"));
    EXPECT_EQ(At(TrackPoint(40)), Skin("XP/SoundFill1.png"));
}

INSTANTIATE_TEST_SUITE_P(Widths, PanelPlayLayout,
                         ::testing::Values(LayoutCase{800, 374}, LayoutCase{341, 144},
                                           LayoutCase{340, 144}, LayoutCase{339, 143},
                                           LayoutCase{250, 54}));

// The switch takes effect on the resize; the track fill up to 35 shows SoundFill2 and beyond it
// SoundFill1, while Play and the thumb keep the same pictures in both sets.
TEST_F(PanelPlayTest, AeroSwitchRedrawsBackgroundMuteAndTrackFromTheOtherSet)
{
    panel.SetVolume(50); // filled up to 35, thumb over 29..40
    panel.aero = true;
    panel.resize(800, 64);
    const QPoint play = panel.PlayRect().center();
    EXPECT_EQ(At(0, 5), Skin("Aero/PanelLeft.png"));
    EXPECT_EQ(At(400, 5), Skin("Aero/PanelCenter.png"));
    EXPECT_EQ(At(200, 5), Skin("Aero/PanelFill.png"));
    EXPECT_EQ(At(panel.MuteRect().center()), Skin("Aero/MuteOff1.png"));
    EXPECT_EQ(At(TrackPoint(20)), Skin("Aero/SoundFill2.png"));
    EXPECT_EQ(At(TrackPoint(60)), Skin("Aero/SoundFill1.png"));
    EXPECT_EQ(At(play), Skin("Play1.png"));
    EXPECT_EQ(At(panel.ThumbRect().center()), Skin("Sound1.png"));

    panel.aero = false;
    panel.resize(800, 69);
    EXPECT_EQ(At(0, 5), Skin("XP/PanelLeft.png"));
    EXPECT_EQ(At(TrackPoint(20)), Skin("XP/SoundFill2.png"));
}

TEST_F(PanelPlayTest, RedrawPartRenewsOnlyItsRectangleAndThePaintCopiesTheBuffer)
{
    // A copy is needed because the buffer is renewed in place by RedrawPart.
    const QImage before = panel.ComposeBuffer().copy();
    panel.muted = true;
    panel.RedrawPart(CPanelPlay::PartMute);
    const QImage& after = panel.ComposeBuffer();
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (!panel.MuteRect().contains(x, y)) {
                ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(At(panel.MuteRect().center()), Skin("XP/MuteOn1.png"));

    panel.playing = true;
    panel.RedrawPart(CPanelPlay::PartPlay);
    // Converted to the buffer's format so the two images can be compared whole.
    const QImage shown = panel.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown, panel.ComposeBuffer());
    EXPECT_EQ(shown.pixel(panel.PlayRect().center()), Skin("Pause1.png"));
}

TEST_F(PanelPlayTest, WorksWithoutAnySkinFile)
{
    CPanelPlay bare;
    bare.folder = skin.Folder() + "nowhere/";
    bare.Create(&parent);
    parent.Listen(bare);
    bare.setGeometry(0, 0, 800, 69);
    bare.channelLoaded = true;

    // Both buttons are clicked once each, sending PlayStop 1 and Mute 1.
    for (const QPoint p : {bare.PlayRect().center(), bare.MuteRect().center()}) {
        pointer::Move(bare, p);
        pointer::Press(bare, p);
        pointer::Release(bare, p);
    }
    // With no thumb picture the whole 70 pixels are travel.
    const QPoint trackEnd = bare.TrackRect().topLeft() + QPoint(69, 5);
    pointer::Press(bare, trackEnd);
    pointer::Release(bare, trackEnd);
    EXPECT_EQ(parent.messages, (std::vector<Message>{{Message::PlayStop, 1},
                                                     {Message::Mute, 1},
                                                     {Message::Volume, 98}}));
    // No picture loaded means nothing was drawn into the buffer, so its pixels stay zero.
    EXPECT_EQ(bare.ComposeBuffer().pixel(400, 30), 0u) << "nothing drawn: transparent black";
}

// With no travel left, every press point maps to volume 0; from the starting 50 only the first
// press reports it, and the next two repeat it silently.
TEST(PanelPlayWideThumb, AThumbAsWideAsTheTrackGivesVolumeZero)
{
    SolidSkin skin(80);
    RecordingParent parent;
    parent.resize(900, 100);
    parent.show();
    CPanelPlay panel;
    panel.folder = skin.Folder();
    panel.Create(&parent);
    parent.Listen(panel);
    panel.setGeometry(0, 0, 800, 69);
    panel.SetVolume(50);
    for (int offset : {0, 35, 69}) {
        pointer::Press(panel, panel.TrackRect().topLeft() + QPoint(offset, 5));
        pointer::Release(panel, panel.TrackRect().topLeft() + QPoint(offset, 5));
    }
    EXPECT_EQ(parent.messages, (std::vector<Message>{{Message::Volume, 0}}));
}

} // namespace

// Runs in the ctest entries started with QT_SCALE_FACTOR=2 (see
// tests/CMakeLists.txt); on a plain screen there is nothing to check.
TEST(SkinHiDpi, StripsUseTheDoubleSizePicturesWithTheSameLogicalGeometry)
{
    RecordingParent parent;
    parent.resize(900, 200);
    parent.show();
    if (parent.devicePixelRatioF() < 1.5)
        GTEST_SKIP() << "device pixel ratio " << parent.devicePixelRatioF()
                     << "; run with QT_SCALE_FACTOR=2 to check the 2x pictures";
    SolidSkin skin;
    skin.AddDoubleSize();
    CPanelPlay panel;
    panel.folder = skin.Folder();
    panel.Create(&parent);
    panel.setGeometry(0, 100, 800, 69);

    // All control rectangles keep their logical sizes; only the buffer doubles, to 1600 by 138.
    EXPECT_EQ(panel.PlayRect().size(), QSize(52, 52));
    EXPECT_EQ(panel.MuteRect().size(), QSize(25, 25));
    EXPECT_EQ(panel.TrackRect().size(), QSize(70, 13));
    EXPECT_EQ(panel.ThumbRect().size(), QSize(12, 13));
    const QImage& buffer = panel.ComposeBuffer();
    ASSERT_EQ(buffer.devicePixelRatio(), 2.0);
    ASSERT_EQ(buffer.size(), QSize(1600, 138));
    // Two neighbouring device pixels inside each control: the picture's own
    // colour, then the stripe only the 2x picture has.
    const std::pair<QRect, QString> controls[] = {
        {panel.PlayRect(), "Play1.png"},
        {panel.MuteRect(), "XP/MuteOff1.png"},
        {QRect(0, 0, 12, 69), "XP/PanelLeft.png"},
    };
    for (const auto& [rect, name] : controls) {
        // The centre doubled is a device pixel, and the row below it must show the stripe that
        // only the 2x picture has, proving the 2x file was used rather than a scaled 1x one.
        const QPoint device = rect.center() * 2;
        EXPECT_EQ(buffer.pixel(device), SolidSkin::Colour(name)) << name.toStdString();
        EXPECT_EQ(buffer.pixel(device + QPoint(0, 1)), SolidSkin::DoubleSizeStripe()) << name.toStdString();
    }
    // What reaches the window is the same 2x picture.
    const QImage shown = panel.grab().toImage();
    EXPECT_EQ(shown.size(), QSize(1600, 138));
    const QPoint play = panel.PlayRect().center() * 2;
    EXPECT_EQ(shown.pixel(play), SolidSkin::Colour("Play1.png"));
    EXPECT_EQ(shown.pixel(play + QPoint(0, 1)), SolidSkin::DoubleSizeStripe());
}
