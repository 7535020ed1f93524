#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <vector>

// A QTemporaryDir template "<test work dir>/<stem>-XXXXXX"; the work
// folder is created when missing.
QString ScratchTemplate(const QString& stem);

// A skin folder of solid, opaque pictures with the standard sizes, each in a
// colour of its own, so a pixel tells which picture was drawn where.
class SolidSkin {
public:
    // `thumbWidth` is the width of Sound1..3.png.
    explicit SolidSkin(int thumbWidth = 12);
    // The program folder holding "Skin/", ending with "/".
    QString Folder() const { return dir.path() + "/"; }
    // Colour of a picture by its path below Skin/, e.g. "XP/MuteOn2.png".
    static QRgb Colour(const QString& name);
    // Adds name@2x.png beside every picture: twice the size, its even device
    // pixel rows in Colour(name) and its odd ones in DoubleSizeStripe(), so
    // only a picture drawn at full resolution shows both.
    void AddDoubleSize();
    static QRgb DoubleSizeStripe() { return qRgb(250, 250, 10); }

private:
    QTemporaryDir dir;
};

class CPanelMenu;
class CPanelPlay;

// A parent window that records what the strips it listens to report.
class RecordingParent : public QWidget {
public:
    // What the playback strip asked for: play (1) or stop (0), mute on (1)
    // or off (0), or a volume.
    struct Message {
        enum What { PlayStop, Mute, Volume } what;
        int value;
        bool operator==(const Message&) const = default;
    };
    void Listen(CPanelPlay& strip);
    void Listen(CPanelMenu& strip);

    std::vector<Message> messages;
    std::vector<int> commands;
};

// Synthetic pointer input delivered straight to a widget, as the window
// system would deliver it to the widget under the pointer or holding the grab.
namespace pointer {
void Move(QWidget& widget, QPoint pos, bool leftHeld = false);
void Press(QWidget& widget, QPoint pos);
void Release(QWidget& widget, QPoint pos);
void Leave(QWidget& widget);
} // namespace pointer
