/*
 * Builds the about dialog at fixed dialog-unit positions in the constructor, then fills in the
 * translated texts and link rows in Initialise(). The two link rows are centred by LayOutRow(),
 * whose returned rectangles become the hit areas that LinkAt() maps to addresses. A left-button
 * release passes its position to OpenLinkAt(), which uses LinkAt(). The donate button opens a
 * modal donate dialog on the same language pack.
 */
#include "settings/CAboutDlg.h"

#include "gui/DialogUnits.h"
#include "settings/CDonateDlg.h"
#include "settings/CLanguage.h"
#include "settings/Labelling.h"
#include "settings/ProductInfo.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

CAboutDlg::CAboutDlg(CLanguage* pack, QWidget* parent)
    : CLinkDialog(pack, parent)
{
    const DialogUnits du(font());
    // Dialog units follow the font, so the layout scales with it; every position below is in those
    // units.
    setFixedSize(du.X(192), du.Y(193));
    constexpr Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
    constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;

    QLabel* icon = AddStatic(du.Rect(76, 9, 20, 20), Qt::AlignLeft | Qt::AlignTop);
    const QIcon programIcon(QStringLiteral(":/program/icon128.png"));
    if (!programIcon.isNull())
        icon->setPixmap(programIcon.pixmap(icon->size()));

    AddStatic(du.Rect(18, 66, 158, 11), centred)->setText(productinfo::productLine.toString());
    AddStatic(du.Rect(18, 78, 158, 11), centred)->setText(productinfo::ownershipLine1.toString());
    AddStatic(du.Rect(18, 90, 158, 11), centred)->setText(productinfo::ownershipLine2.toString());
    // The row geometries here are placeholders; LayOutRow() later keeps only their y and height.
    webLabel = AddStatic(du.Rect(30, 126, 66, 11), left);
    webLink = AddStatic(du.Rect(108, 126, 66, 11), left);
    mailLabel = AddStatic(du.Rect(30, 138, 66, 11), left);
    mailLink = AddStatic(du.Rect(108, 138, 66, 11), left);

    auto* separator = new QFrame(this);
    separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    separator->setGeometry(du.X(0), du.Y(168), du.X(196), 2);

    donateButton = new QPushButton(this);
    donateButton->setGeometry(du.Rect(84, 174, 50, 16));
    okButton = new QPushButton(this);
    okButton->setGeometry(du.Rect(138, 174, 50, 16));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(donateButton, &QPushButton::clicked, this, [this] {
        // The dialog lives on the stack for the length of exec(), which blocks until it is closed.
        CDonateDlg donate(this->pack, this);
        donate.exec();
    });
}

void CAboutDlg::Initialise()
{
    // Without a pack, no texts are set and the link rects stay empty, so no click opens anything.
    if (!pack)
        return;
    const bool labelled = RunLabelling(this, [this] {
        setWindowTitle(pack->Line(CLanguage::AboutDialog, 0));
        okButton->setText(pack->Line(CLanguage::AboutDialog, 1));
        donateButton->setText(pack->Line(CLanguage::AboutDialog, 2));
        webLabel->setText(pack->Line(CLanguage::AboutDialog, 3));
        mailLabel->setText(pack->Line(CLanguage::AboutDialog, 4));
    });
    // When labelling reports false, the links are neither styled nor laid out, and their hit rects
    // stay empty.
    if (!labelled)
        return;

    linkFont = webLink->font();
    linkFont.setUnderline(true);
    MakeLink(webLink);
    MakeLink(mailLink);
    webLink->setText(productinfo::webHost.toString());
    mailLink->setText(productinfo::supportMail.toString());
    // Laid out only after the texts are set, because the widths are measured from them.
    webLinkRect = LayOutRow(webLabel, webLink);
    mailLinkRect = LayOutRow(mailLabel, mailLink);
}

// Centres label and link as one line: the label sized to its text and a
// space, the link exactly to its text. Returns the link's rectangle.
QRect CAboutDlg::LayOutRow(QLabel* label, QLabel* link) const
{
    const int labelWidth = label->fontMetrics().horizontalAdvance(label->text() + ' ');
    const int linkWidth = link->fontMetrics().horizontalAdvance(link->text());
    // A 400-pixel dialog with a 60-pixel label and a 100-pixel link gives x = 200 − 80 = 120. The
    // label then spans 120–180 and the link 180–280.
    const int x = width() / 2 - (labelWidth + linkWidth) / 2;
    label->setGeometry(x, label->y(), labelWidth, label->height());
    link->setGeometry(x + labelWidth, link->y(), linkWidth, link->height());
    return link->geometry();
}

QString CAboutDlg::LinkAt(const QPoint& pos) const
{
    if (webLinkRect.contains(pos))
        return productinfo::webAddress.toString();
    if (mailLinkRect.contains(pos))
        return productinfo::supportMailAddress.toString();
    // An empty string means no link lies under the point.
    return {};
}

void CAboutDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OpenLinkAt(event->position().toPoint());
    // The event is still passed on after a link opens.
    CLinkDialog::mouseReleaseEvent(event);
}
