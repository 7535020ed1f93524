#pragma once

#include <QColor>

class QFont;
class QPainter;
class QRect;
class QString;

// Captions of the menu strip and the status line: one colour, transparent
// background, left/top aligned, clipped to their rectangle and never wrapped;
// "&" underlines the next character and "&&" shows one "&".
namespace captiontext {

inline QColor Colour() { return QColor(134, 156, 203); }

void Draw(QPainter& surface, const QFont& font, const QRect& rect, const QString& text);

} // namespace captiontext
