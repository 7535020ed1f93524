#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

// The one-line text strip above the playback strip: the caption colour on
// black, drawn off-screen and copied in one step so a new text never flickers.
class CStatusLine : public QWidget {
    Q_OBJECT
public:
    CStatusLine();

    // Becomes a visible child of `parent` at 0,0 with 10 x 10 pixels; the
    // main window's layout places it.
    void Create(QWidget* parent);
    // Stores the text and schedules a repaint of the whole line; tells
    // textChanged when the text is a new one.
    void SetText(const QString& text);
    const QString& Text() const { return text; }

    QFont font; // set by the main window before the first paint

signals:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text;
};
