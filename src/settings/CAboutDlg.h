#pragma once

#include "settings/CLinkDialog.h"

class QPushButton;

// The about dialog: program icon, name and version, ownership notice, and two
// label-and-link rows (web site, support e-mail) centred as one line each.
// Links open on button release; the donate button opens the donate dialog.
class CAboutDlg : public CLinkDialog {
public:
    explicit CAboutDlg(CLanguage* pack = nullptr, QWidget* parent = nullptr);

    QRect webLinkRect;  // hit areas in dialog coordinates
    QRect mailLinkRect;

    QLabel* webLabel;
    QLabel* webLink;
    QLabel* mailLabel;
    QLabel* mailLink;
    QPushButton* donateButton;
    QPushButton* okButton;

protected:
    QString LinkAt(const QPoint& pos) const override;
    void Initialise() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect LayOutRow(QLabel* label, QLabel* link) const;
};
