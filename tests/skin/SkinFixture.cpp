/*
 * Builds throwaway skin folders of flat-coloured pictures for skin tests, feeds synthetic pointer
 * input to widgets, and records what panel strips report. Pictures() is the single catalogue of
 * names and sizes. SolidSkin writes that catalogue to disk, and Colour() maps each name to its
 * position in the same catalogue, so a pixel read from a rendered widget identifies the picture it
 * came from. RecordingParent turns strip signals into plain vectors a test can compare, and the
 * pointer functions deliver mouse events synchronously.
 */
#include "SkinFixture.h"

#include "skin/CPanelMenu.h"
#include "skin/CPanelPlay.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Picture {
    QString name;
    int width;
    int height;
};

// Order matters because Colour() derives each colour from the index here. Only the Sound thumbs
// depend on thumbWidth, so names and order are the same for any width. The 11 shared pictures come
// first, then the 12 pieces once under "XP/" and once under "Aero/", 35 in all.
std::vector<Picture> Pictures(int thumbWidth)
{
    std::vector<Picture> list = {
        {"Menu1.png", 32, 20}, {"Menu2.png", 64, 20},
        {"Play1.png", 52, 52}, {"Play2.png", 52, 52}, {"Play3.png", 52, 52},
        {"Pause1.png", 52, 52}, {"Pause2.png", 52, 52}, {"Pause3.png", 52, 52},
        {"Sound1.png", thumbWidth, 13}, {"Sound2.png", thumbWidth, 13}, {"Sound3.png", thumbWidth, 13},
    };
    for (const char* set : {"XP/", "Aero/"}) {
        const std::vector<Picture> pieces = {
            {"PanelFill.png", 8, 69}, {"PanelLeft.png", 12, 69}, {"PanelRight.png", 12, 69},
            {"PanelCenter.png", 52, 69}, {"MuteOn1.png", 25, 25}, {"MuteOn2.png", 25, 25},
            {"MuteOn3.png", 25, 25}, {"MuteOff1.png", 25, 25}, {"MuteOff2.png", 25, 25},
            {"MuteOff3.png", 25, 25}, {"SoundFill1.png", 70, 13}, {"SoundFill2.png", 70, 13},
        };
        for (const Picture& piece : pieces)
            list.push_back({QString(set) + piece.name, piece.width, piece.height});
    }
    return list;
}

// The event is sent rather than posted, so the widget has handled it when this returns. The global
// position is mapped from the widget, so handlers that read either coordinate see matching values.
void SendMouse(QWidget& widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget.mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

// QTemporaryDir replaces the trailing XXXXXX with random characters. mkpath creates the work
// folder and any missing parents, and does nothing when it already exists.
QString ScratchTemplate(const QString& stem)
{
    const QString work = QString(ORVANTIX_TEST_WORK_DIR);
    QDir().mkpath(work);
    return work + "/" + stem + "-XXXXXX";
}

SolidSkin::SolidSkin(int thumbWidth)
    : dir(ScratchTemplate("skin"))
{
    QDir root(dir.path());
    root.mkpath("Skin/XP");
    root.mkpath("Skin/Aero");
    for (const Picture& picture : Pictures(thumbWidth)) {
        QImage image(picture.width, picture.height, QImage::Format_ARGB32);
        image.fill(Colour(picture.name));
        image.save(root.filePath("Skin/" + picture.name));
    }
}

void SolidSkin::AddDoubleSize()
{
    QDir root(dir.path());
    // Width 12 is always used for the Sound thumbs, so their double-size files are 24 pixels wide
    // whatever width the constructor was given.
    for (const Picture& picture : Pictures(12)) {
        QImage image(picture.width * 2, picture.height * 2, QImage::Format_ARGB32);
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                image.setPixel(x, y, y % 2 ? DoubleSizeStripe() : Colour(picture.name));
        QString name = picture.name;
        name.replace(".png", "@2x.png");
        image.save(root.filePath("Skin/" + name));
    }
}

QRgb SolidSkin::Colour(const QString& name)
{
    // Index i gives red 20 + 6*i. Menu1.png (index 0) is (20, 90, 160), XP/PanelFill.png (index
    // 11) is (86, 90, 160), and the last of the 35 reaches 224, so every colour is distinct and in
    // range.
    static const std::vector<Picture> list = Pictures(12);
    for (size_t i = 0; i < list.size(); ++i) {
        if (name == list[i].name)
            return qRgb(20 + int(i) * 6, 90, 160);
    }
    // An unknown name fails the current test, but 0 is still returned so the caller carries on.
    ADD_FAILURE() << "no such skin picture: " << name.toStdString();
    return 0;
}

void RecordingParent::Listen(CPanelPlay& strip)
{
    // The lambda reads strip.playing when the signal is delivered, so it records the strip's state
    // at emission. Passing this as context ends all three connections when the parent is
    // destroyed.
    QObject::connect(&strip, &CPanelPlay::playStopClicked, this,
                     [this, &strip] { messages.push_back({Message::PlayStop, strip.playing ? 1 : 0}); });
    QObject::connect(&strip, &CPanelPlay::muteToggled, this,
                     [this](bool muted) { messages.push_back({Message::Mute, muted ? 1 : 0}); });
    QObject::connect(&strip, &CPanelPlay::volumeChanged, this,
                     [this](int volume) { messages.push_back({Message::Volume, volume}); });
}

void RecordingParent::Listen(CPanelMenu& strip)
{
    QObject::connect(&strip, &CPanelMenu::commandChosen, this, [this](int id) { commands.push_back(id); });
}

namespace pointer {

void Move(QWidget& widget, QPoint pos, bool leftHeld)
{
    // Move events carry no triggering button; leftHeld only sets the held-buttons state, which is
    // what drag handling reads.
    SendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton,
              leftHeld ? Qt::LeftButton : Qt::NoButton);
}

void Press(QWidget& widget, QPoint pos)
{
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, pos);
}

void Release(QWidget& widget, QPoint pos)
{
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, pos);
}

void Leave(QWidget& widget)
{
    // A bare Leave event, of the kind sent when the pointer leaves the widget.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

} // namespace pointer
