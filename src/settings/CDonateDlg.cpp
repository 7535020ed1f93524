/*
 * Builds the donate dialog from dialog units: a word-wrapped explanation, three offer lines and an
 * OK button. Initialise() fills in the texts from the language pack, styles the offers as links
 * and stores their label rectangles as hit areas. A left-button press is passed to OpenLinkAt(),
 * which uses LinkAt() to map it to the matching offer address.
 */
#include "settings/CDonateDlg.h"

#include "gui/DialogUnits.h"
#include "settings/CLanguage.h"
#include "settings/Labelling.h"
#include "settings/ProductInfo.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

CDonateDlg::CDonateDlg(CLanguage* pack, QWidget* parent)
    : CLinkDialog(pack, parent)
{
    const DialogUnits du(font());
    setFixedSize(du.X(216), du.Y(129));
    text = AddStatic(du.Rect(18, 6, 184, 38), Qt::AlignHCenter | Qt::AlignTop);
    text->setWordWrap(true);
    for (int i = 0; i < 3; ++i)
        offers[i] = AddStatic(du.Rect(24, 54 + 12 * i, 174, 10), Qt::AlignHCenter | Qt::AlignTop);

    auto* separator = new QFrame(this);
    separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    separator->setGeometry(du.X(0), du.Y(102), du.X(221), 2);

    okButton = new QPushButton(this);
    okButton->setGeometry(du.Rect(162, 108, 50, 16));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void CDonateDlg::Initialise()
{
    // Without a pack, the hit rects stay empty and no press opens a link.
    if (!pack)
        return;
    const bool labelled = RunLabelling(this, [this] {
        setWindowTitle(pack->Line(CLanguage::DonateDialog, 0));
        okButton->setText(pack->Line(CLanguage::DonateDialog, 1));
        text->setText(pack->Line(CLanguage::DonateDialog, 2));
        for (int i = 0; i < 3; ++i)
            offers[i]->setText(pack->Line(CLanguage::DonateDialog, 3 + i));
    });
    if (!labelled)
        return;

    linkFont = text->font();
    linkFont.setUnderline(true);
    for (int i = 0; i < 3; ++i) {
        MakeLink(offers[i]);
        // Each whole label rectangle, not just its text, is used, so a press anywhere across the
        // 174-unit line counts.
        offerRects[i] = offers[i]->geometry();
    }
}

QString CDonateDlg::LinkAt(const QPoint& pos) const
{
    for (size_t i = 0; i < offerRects.size(); ++i) {
        if (offerRects[i].contains(pos))
            return productinfo::offerAddresses[i].toString();
    }
    return {};
}

void CDonateDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OpenLinkAt(event->position().toPoint());
    CLinkDialog::mousePressEvent(event);
}
