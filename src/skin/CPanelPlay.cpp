/*
 * Draws and drives the playback strip. Create loads the image rows and derives the widths from
 * them. Layout places the controls for a width and rebuilds both buffers. Every later state change
 * goes through RedrawPart, which restores the part's rectangle from backgroundBuffer into
 * composeBuffer and draws the part again over it. Paints only copy from composeBuffer, so nothing
 * is painted until a layout with a nonzero size has built it. The mouse handlers set the hover,
 * press and drag flags and emit their signals after the state is updated.
 */
#include "skin/CPanelPlay.h"


#include <QMouseEvent>
#include <QPainter>

namespace {

// Image 1 normal, 2 under the pointer, 3 pressed under the pointer.
int StateImage(bool hover, bool pressed)
{
    // Index into a three-image row: 0 when not hovered, else 2 when pressed and 1 when not; a
    // press without hover shows the normal image.
    if (!hover)
        return 0;
    return pressed ? 2 : 1;
}

// Loads row[0..count-1] from stem1.png onward, so "Play" gives Play1.png to Play3.png; row must
// hold count images.
void LoadRow(CExImage* row, int count, const QString& base, const QString& stem, qreal ratio)
{
    for (int i = 0; i < count; ++i)
        row[i].Load(base + stem + QString::number(i + 1) + ".png", ratio);
}

// `area` (logical pixels) in the device pixels of `image`.
QRect DevicePixels(const QRect& area, const QImage& image)
{
    const qreal r = image.devicePixelRatio();
    // toAlignedRect rounds outward. At ratio 1.5 the area (1, 1, 3, 3) becomes (1.5, 1.5, 4.5,
    // 4.5) and then (1, 1, 5, 5), covering every device pixel it touches.
    return QRectF(area.x() * r, area.y() * r, area.width() * r, area.height() * r).toAlignedRect();
}

} // namespace

// base names the XP or Aero folder; a missing file leaves its image empty, so it draws nothing.
void CPanelPlay::PanelSet::Load(const QString& base, qreal ratio)
{
    panel[Fill_].Load(base + "PanelFill.png", ratio);
    panel[Left_].Load(base + "PanelLeft.png", ratio);
    panel[Right_].Load(base + "PanelRight.png", ratio);
    panel[Center_].Load(base + "PanelCenter.png", ratio);
    LoadRow(muteOn, 3, base, "MuteOn", ratio);
    LoadRow(muteOff, 3, base, "MuteOff", ratio);
    LoadRow(soundFill, 2, base, "SoundFill", ratio);
}

CPanelPlay::CPanelPlay()
{
    setObjectName("PlayPanel");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMouseTracking(true);
}

void CPanelPlay::Create(QWidget* parent)
{
    setParent(parent);
    setGeometry(0, 0, 200, 200);
    show();

    const QString base = folder + "Skin/";
    const qreal ratio = devicePixelRatioF();
    LoadRow(playSet, 3, base, "Play", ratio);
    LoadRow(pauseSet, 3, base, "Pause", ratio);
    LoadRow(thumbSet, 3, base, "Sound", ratio);
    xpSet.Load(base + "XP/", ratio);
    aeroSet.Load(base + "Aero/", ratio);

    // The thumb width is split so that thumbHalf + thumbRest equals it; 13 pixels give 6 and 7.
    // Because fill starts at thumbHalf, the thumb first sits flush with the track's left end.
    const int s = thumbSet[0].width;
    thumbHalf = s / 2;
    thumbRest = s / 2 + s % 2;
    fill = thumbHalf;
    playHalf = playSet[0].width / 2;
    // The widths come from the XP set even while aero is set, so the Aero panel pieces are laid
    // out with the XP sizes.
    leftWidth = xpSet.panel[Left_].width;
    rightWidth = xpSet.panel[Right_].width;
    centerWidth = xpSet.panel[Center_].width;

    // Compose with the loaded images now rather than at the next size change,
    // which may never come if the layout keeps this size.
    Layout(width());
}

void CPanelPlay::resizeEvent(QResizeEvent*)
{
    Layout(width());
}

void CPanelPlay::Layout(int w)
{
    stripWidth = w;
    // At 340 pixels or more the play button is centred; below that it keeps centredFrom/2 +
    // playHalf from the right edge. With playHalf 26, width 400 gives 174 and 300 gives 104, and
    // both formulas meet at 144 for 340.
    const int playLeft = w >= centredFrom ? w / 2 - playHalf : w - playHalf - centredFrom / 2;
    playRect.moveTo(playLeft, playTop);
    // The thumb's position derives from the track's left, so MoveThumb must run after the track
    // moves.
    muteRect.moveTo(w - muteFromRight, muteTop);
    trackRect.moveTo(w - trackFromRight, volumeTop);
    MoveThumb();
    RebuildBuffers();
}

void CPanelPlay::RebuildBuffers()
{
    const QSize size = this->size();
    // A zero size leaves both buffers null, and paintEvent and RedrawPart then do nothing.
    if (size.isEmpty()) {
        composeBuffer = backgroundBuffer = QImage();
        return;
    }
    // The buffers hold the screen's device pixels; drawing into them stays in
    // logical pixels.
    const qreal ratio = devicePixelRatioF();
    backgroundBuffer = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    backgroundBuffer.setDevicePixelRatio(ratio);
    backgroundBuffer.fill(Qt::transparent);
    {
        QPainter p(&backgroundBuffer);
        DrawBackground(p, size.width());
    }
    // The background is kept apart so that RedrawPart can restore any rectangle of composeBuffer
    // to the plain background.
    composeBuffer = backgroundBuffer.copy();
    {
        QPainter p(&composeBuffer);
        DrawParts(p, PartAll);
    }
    update();
}

void CPanelPlay::DrawBackground(QPainter& surface, int w) const
{
    const PanelSet& set = CurrentSet();
    const int fillHeight = xpSet.panel[Fill_].height;
    // c is the centre piece's left edge: centred at 340 pixels or more, else 196 pixels from the
    // right edge. The fill image is stretched across the gaps on both sides of it.
    const int c = w >= centredFrom ? w / 2 - centerWidth / 2 : w - 196;
    set.panel[Left_].DrawAt(surface, 0, 0);
    set.panel[Fill_].Draw(surface, leftWidth, 0, c - leftWidth, fillHeight);
    set.panel[Center_].DrawAt(surface, c, 0);
    set.panel[Fill_].Draw(surface, c + centerWidth, 0, w - rightWidth - (c + centerWidth), fillHeight);
    set.panel[Right_].DrawAt(surface, w - rightWidth, 0);
}

void CPanelPlay::DrawParts(QPainter& surface, Part part)
{
    const PanelSet& set = CurrentSet();
    // Draws over whatever the surface holds; callers lay down the background under the part first,
    // or each draw would blend onto the previous one.
    if (part == PartAll || part == PartPlay) {
        const CExImage* row = playing ? pauseSet : playSet;
        row[StateImage(playHover, playPressed)].DrawAt(surface, playRect.x(), playRect.y());
    }
    if (part == PartAll || part == PartMute) {
        const CExImage* row = muted ? set.muteOn : set.muteOff;
        row[StateImage(muteHover, mutePressed)].Draw(surface, muteRect);
    }
    if (part == PartAll || part == PartVolume) {
        set.soundFill[0].Draw(surface, trackRect);
        // Only the first fill pixels of the filled image show, unscaled, over the whole empty
        // track.
        set.soundFill[1].DrawClipped(surface, trackRect.x(), trackRect.y(), fill, trackRect.height());
        thumbSet[StateImage(thumbHover, dragging)].Draw(surface, thumbRect);
        // Remembered so that the next volume redraw also clears where this thumb was.
        drawnThumb = thumbRect;
    }
}

void CPanelPlay::RedrawPart(Part part)
{
    QRect area;
    switch (part) {
    case PartAll: area = rect(); break;
    case PartPlay: area = playRect; break;
    case PartMute: area = muteRect; break;
    // The track, the old thumb and the new thumb together, so a thumb drawn off the track is wiped
    // too.
    case PartVolume: area = trackRect.united(drawnThumb).united(thumbRect); break;
    }
    if (composeBuffer.isNull())
        return;
    {
        QPainter p(&composeBuffer);
        // Source copies the background pixels as they are, replacing the old part; SourceOver is
        // then restored so the images blend.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // The source rectangle is given in the buffer's device pixels, while the target point
        // stays logical.
        p.drawImage(area.topLeft(), backgroundBuffer, DevicePixels(area, backgroundBuffer));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        DrawParts(p, part);
    }
    update(area);
}

void CPanelPlay::paintEvent(QPaintEvent* event)
{
    if (composeBuffer.isNull())
        return;
    const QRect box = event->rect();
    QPainter p(this);
    // The buffer's pixels replace the screen content; the widget paints opaquely and does not fill
    // its background itself.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(box.topLeft(), composeBuffer, DevicePixels(box, composeBuffer));
}

void CPanelPlay::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();

    // A control gets no hover while another is pressed or the thumb is dragged.
    const bool overPlay = playRect.contains(pos) && !mutePressed && !dragging;
    if (overPlay != playHover) {
        playHover = overPlay;
        RedrawPart(PartPlay);
    }
    const bool overMute = muteRect.contains(pos) && !playPressed && !dragging;
    if (overMute != muteHover) {
        muteHover = overMute;
        RedrawPart(PartMute);
    }
    const bool overThumb = thumbRect.contains(pos) && !playPressed && !mutePressed;
    if (overThumb != thumbHover) {
        thumbHover = overThumb;
        RedrawPart(PartVolume);
    }
    // During a drag the thumb follows x even outside the track; DragTo clamps it.
    if (dragging)
        DragTo(pos.x());
}

void CPanelPlay::leaveEvent(QEvent*)
{
    if (playHover) {
        playHover = false;
        RedrawPart(PartPlay);
    }
    if (muteHover) {
        muteHover = false;
        RedrawPart(PartMute);
    }
    if (thumbHover) {
        thumbHover = false;
        RedrawPart(PartVolume);
    }
}

void CPanelPlay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt grabs the mouse for the pressed widget until the button is released.
    const QPoint pos = event->position().toPoint();
    // Play, then mute, then the track: the first rectangle holding the point takes the press. A
    // press on the track jumps the thumb there and starts a drag.
    if (playRect.contains(pos)) {
        playPressed = true;
        RedrawPart(PartPlay);
    } else if (muteRect.contains(pos)) {
        mutePressed = true;
        RedrawPart(PartMute);
    } else if (trackRect.contains(pos)) {
        DragTo(pos.x());
    }
}

void CPanelPlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // Play counts only while channelLoaded, mute always. Each pressed button is released and
    // redrawn even when the release lands elsewhere.
    if (playPressed && ReleaseToggle(playPressed, playing, channelLoaded, playRect, PartPlay, pos))
        emit playStopClicked();
    if (mutePressed && ReleaseToggle(mutePressed, muted, true, muteRect, PartMute, pos))
        emit muteToggled(muted);
    // Ending a drag drops the hover even if the pointer still rests on the thumb; the next move
    // restores it.
    if (dragging) {
        dragging = false;
        thumbHover = false;
        RedrawPart(PartVolume);
    }
}

bool CPanelPlay::ReleaseToggle(bool& pressed, bool& value, bool enabled, const QRect& button,
                               Part part, QPoint pos)
{
    const bool counts = enabled && button.contains(pos);
    if (counts)
        value = !value;
    pressed = false;
    RedrawPart(part);
    return counts;
}

void CPanelPlay::DragTo(int x)
{
    // x is made relative to the track's left edge (stripWidth - trackFromRight), then kept between
    // thumbHalf and width - thumbRest.
    fill = ClampFill(x - (stripWidth - trackFromRight));
    MoveThumb();
    thumbHover = true;
    dragging = true;
    RedrawPart(PartVolume);

    // A thumb as wide as the track leaves it no travel: the volume is then 0.
    const int travel = trackRect.width() - thumbHalf - thumbRest;
    // Track 70 and thumb 13 give travel 70 - 6 - 7 = 57; fill 34 gives (34 - 6) * 100 / 57 = 49.
    const int v = travel > 0 ? (fill - thumbHalf) * 100 / travel : 0;
    // Only a changed volume is reported, so moving within one step emits nothing.
    if (v != volume) {
        volume = v;
        emit volumeChanged(v);
    }
}

void CPanelPlay::SetVolume(int v)
{
    ShowVolume(v, false);
}

void CPanelPlay::SetVolumeClamped(int v)
{
    ShowVolume(v, true);
}

void CPanelPlay::ShowVolume(int v, bool clamp)
{
    // Stored as given, unclamped, and nothing is emitted.
    volume = v;
    // This is the inverse of DragTo: with travel 57, v 50 gives fill 6 + 28 = 34. qint64 keeps
    // travel * v from overflowing for a large v. Unclamped, a v below 0 or above 100 puts the
    // thumb off the track.
    const qint64 travel = trackRect.width() - thumbRest - thumbHalf;
    const int value = thumbHalf + static_cast<int>(travel * v / 100);
    fill = clamp ? ClampFill(value) : value;
    MoveThumb();
    RedrawPart(PartVolume);
}

int CPanelPlay::ClampFill(int value) const
{
    // With a thumb wider than the track the upper bound is checked last and wins, so value ends at
    // width - thumbRest.
    if (value < thumbHalf)
        value = thumbHalf;
    if (value > trackRect.width() - thumbRest)
        value = trackRect.width() - thumbRest;
    return value;
}

void CPanelPlay::MoveThumb()
{
    // fill is the thumb's centre from the track's left, so the thumb's left is fill - thumbHalf.
    thumbRect.moveTo(TrackLeft() + fill - thumbHalf, volumeTop);
}
