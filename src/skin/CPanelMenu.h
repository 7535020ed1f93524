#pragma once

#include "skin/CExImage.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

class QAction;
class QMenu;

// The skinned menu strip: a row of captions over "Menu1.png"; the caption
// under the pointer gets "Menu2.png"; a click opens the caption's popup just
// below it and the chosen command (the action's int data) is reported by
// commandChosen. The popups belong to the parent.
class CPanelMenu : public QWidget {
    Q_OBJECT
public:
    CPanelMenu();

    // Becomes a visible child of `parent` at 0,0 with 100 x 20 pixels and
    // loads Menu1.png and Menu2.png from `folder` + "Skin/".
    void Create(QWidget* parent);
    // Appends an item at the right end, as wide as the caption plus 16
    // pixels in `font`. Does not repaint.
    void AddItem(const QString& caption, QMenu* popup);
    // Forgets every item. Does not repaint.
    void RemoveAll();

    int ItemCount() const { return static_cast<int>(itemRects.size()); }
    QRect ItemRect(int index) const { return itemRects.at(index); }
    bool IsHighlighted(int index) const { return states.at(index) != 0; }

    QString folder; // program folder ending with "/"; set before Create
    QFont font;     // caption font; set before AddItem

signals:
    // A command chosen from one of the popups, by its number.
    void commandChosen(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class DismissWatch;
    // A left press, told apart from others by its time and screen position.
    struct Press {
        quint64 timestamp = 0;
        QPoint globalPos;
        bool operator==(const Press&) const = default;
    };

    // Opens item `index`'s popup, or only forgets it when it is the one
    // opened last. Returns the item whose caption was pressed to close the
    // popup (that press is the strip's next click), else -1.
    int ClickItem(int index);
    void RepaintItem(int index, unsigned state);
    void DrawStrip(QPainter& surface) const;
    void DrawItem(QPainter& surface, int index) const;
    int ItemAt(const QPoint& pos) const;

    CExImage normal;
    CExImage highlight;
    int redrawItem = -1; // the one item the next paint draws; -1: the whole strip
    int nextLeft = 0;
    bool hoverEnabled = true; // false while a popup is open
    int lastOpened = -1;      // item whose popup opened last, until the next move
    QStringList captions;
    std::vector<unsigned> states; // 0 normal, 1 highlighted
    std::vector<QRect> itemRects;
    std::vector<QPointer<QMenu>> popups;
    // The press that closed the last popup, which the strip handled itself;
    // a copy of it that Qt may deliver afterwards is ignored.
    std::optional<Press> handledDismiss;

    static constexpr int stripHeight = 20;
};
