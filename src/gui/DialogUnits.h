#pragma once

#include <QFont>
#include <QRect>

// Dialog-unit geometry: horizontal units are a quarter of the font's average
// character width, vertical units an eighth of its height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int X(int units) const { return (units * baseX + 2) / 4; }
    int Y(int units) const { return (units * baseY + 4) / 8; }
    QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }

private:
    int baseX = 6;
    int baseY = 13;
};
