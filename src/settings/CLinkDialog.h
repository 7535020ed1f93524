#pragma once

#include <QDialog>
#include <QFont>

class CLanguage;
class QLabel;

// A modal information dialog with text links. The link labels take no mouse
// input: the dialog tests the pointer against its own hit areas, shows the
// hand cursor over them and opens the address of the one clicked.
class CLinkDialog : public QDialog {
public:
    explicit CLinkDialog(CLanguage* pack, QWidget* parent = nullptr);

    CLanguage* pack;
    QFont linkFont;  // underlined copy of a label's font
    bool overLink = false;

protected:
    // The address behind `pos` (dialog coordinates), or an empty string.
    virtual QString LinkAt(const QPoint& pos) const = 0;
    // Reads the texts from the pack and lays out the links; runs once, when
    // the dialog is first shown.
    virtual void Initialise() = 0;

    // Opens the address behind `pos`, if any, without waiting for the handler.
    void OpenLinkAt(const QPoint& pos) const;
    // Gives `label` the underlined font and the pure blue of a link.
    void MakeLink(QLabel* label) const;
    // A static text that lets the mouse through to the dialog.
    QLabel* AddStatic(const QRect& rect, Qt::Alignment alignment);

    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool initialised = false;
};
