#pragma once

#include "skin/CExImage.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>

// The skinned playback strip: play/pause in the middle, mute and a volume
// slider near the right end. It only shows the state it is given and reports
// the user's actions by its signals, after it has updated its own state.
//
// The strip is composed once per size change into `backgroundBuffer` (the
// background alone) and `composeBuffer` (the finished picture); a change of
// one control recomposes only that control's rectangle, and a paint copies
// the clip box from `composeBuffer`.
class CPanelPlay : public QWidget {
    Q_OBJECT
public:
    enum Part { PartAll = 0, PartPlay = 1, PartMute = 2, PartVolume = 3 };

    CPanelPlay();

    // Becomes a visible child of `parent`, loads the skin from `folder` and
    // derives the geometry from the image sizes.
    void Create(QWidget* parent);
    // Shows a volume without reporting it; the thumb may leave the track.
    void SetVolume(int volume);
    // The same with the thumb kept on the track.
    void SetVolumeClamped(int volume);
    // Recomposes one control after `playing`, `muted` or the volume changed.
    void RedrawPart(Part part);

    QString folder;             // program folder ending with "/"
    bool aero = false;          // draw the background, mute and track from Skin/Aero
    bool channelLoaded = false; // play/pause acts only once a channel was started
    bool playing = false;       // the button shows the pause images
    bool muted = false;
    int volume = 0;             // the last volume set or reported, 0..100

    QRect PlayRect() const { return playRect; }
    QRect MuteRect() const { return muteRect; }
    QRect TrackRect() const { return trackRect; }
    QRect ThumbRect() const { return thumbRect; }
    // Filled width of the track; also the thumb's centre from the track's left.
    int Fill() const { return fill; }
    const QImage& ComposeBuffer() const { return composeBuffer; }

signals:
    // The play/pause button was clicked; `playing` already shows the new state.
    void playStopClicked();
    void muteToggled(bool muted);
    void volumeChanged(int volume);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The pieces that exist once for a plain frame and once for glass.
    struct PanelSet {
        CExImage panel[4]; // PanelFill, PanelLeft, PanelRight, PanelCenter
        CExImage muteOn[3];
        CExImage muteOff[3];
        CExImage soundFill[2]; // whole track, filled part
        void Load(const QString& base, qreal ratio);
    };
    enum { Fill_ = 0, Left_ = 1, Right_ = 2, Center_ = 3 };

    const PanelSet& CurrentSet() const { return aero ? aeroSet : xpSet; }
    void Layout(int width);
    void RebuildBuffers();
    void DrawBackground(QPainter& surface, int width) const;
    void DrawParts(QPainter& surface, Part part);
    // Ends the press of a toggle button: it toggles `value` and returns true
    // only when released over itself while `enabled`.
    bool ReleaseToggle(bool& pressed, bool& value, bool enabled, const QRect& button, Part part,
                       QPoint pos);
    void DragTo(int x);
    void MoveThumb();
    void ShowVolume(int volume, bool clamp);
    int TrackLeft() const { return trackRect.left(); }
    int ClampFill(int value) const;

    QImage composeBuffer;
    QImage backgroundBuffer;
    CExImage pauseSet[3];
    CExImage playSet[3];
    CExImage thumbSet[3];
    PanelSet xpSet;
    PanelSet aeroSet;

    QRect muteRect{0, 0, 25, 25};
    QRect playRect{0, 0, 52, 52};
    QRect thumbRect{0, 0, 12, 13};
    QRect trackRect{0, 0, 70, 13};
    // Where the thumb was last drawn, so that a thumb placed off the track
    // (SetVolume beyond 0..100) is wiped when it moves.
    QRect drawnThumb;

    bool playHover = false, playPressed = false;
    bool thumbHover = false, dragging = false;
    bool muteHover = false, mutePressed = false;

    int fill = 0;
    int stripWidth = 100;
    int thumbHalf = 0;
    int thumbRest = 0;
    int playHalf = 0;
    int leftWidth = 0, rightWidth = 0, centerWidth = 0;

    static constexpr int volumeTop = 29;
    static constexpr int trackFromRight = 100;
    static constexpr int playTop = 10;
    static constexpr int muteTop = 23;
    static constexpr int muteFromRight = 133;
    // Below this width the play button keeps its distance from the right edge.
    static constexpr int centredFrom = 340;
};
