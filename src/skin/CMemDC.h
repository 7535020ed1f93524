#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

// An off-screen stand-in for a window's painter during one paint. It covers
// only `area` (the paint's clip box), starts filled with the target's
// background colour, takes drawing in the target's own coordinates and puts
// the finished picture on the target in one copy when destroyed.
class CMemDC : public QPainter {
public:
    CMemDC(QPainter& target, const QRect& clipBox);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    const QRect area;

private:
    QPainter& target;
    QImage bitmap;
};
