#pragma once

#include "settings/CLinkDialog.h"

#include <array>

class QPushButton;

// The donate dialog: an explanation and three offer links, each of which
// opens its order page when the button is pressed anywhere on its line.
class CDonateDlg : public CLinkDialog {
public:
    explicit CDonateDlg(CLanguage* pack = nullptr, QWidget* parent = nullptr);

    std::array<QRect, 3> offerRects; // hit areas in dialog coordinates

    QLabel* text;
    std::array<QLabel*, 3> offers;
    QPushButton* okButton;

protected:
    QString LinkAt(const QPoint& pos) const override;
    void Initialise() override;
    void mousePressEvent(QMouseEvent* event) override;
};
