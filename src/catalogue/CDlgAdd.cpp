/*
 * A fixed-size dialog that asks for a channel name and a stream address; it is compiled only when
 * ORVANTIX_HAS_ADD_DIALOG is defined. The constructor places the controls in template units and
 * takes every text from the language pack. accept() copies both edits into channelName and
 * streamUrl. The dialog closes only when both are non-empty; otherwise it shows the pack's warning
 * and stays open.
 */
#include "catalogue/CDlgAdd.h"

#ifdef ORVANTIX_HAS_ADD_DIALOG

#include "platform/DialogUnits.h"
#include "platform/MessageBox.h"
#include "settings/CLanguage.h"
#include "settings/Labelling.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace {
// These values are the line indices passed to pack->Line for the AddDialog section, so an
// enumerator's position selects its text. Reordering them changes which line appears.
enum Line { Caption, CancelText, OkText, NameLabel, UrlLabel, InitialName, WarningCaption, NoName, NoUrl };
}

CDlgAdd::CDlgAdd(CLanguage* pack_, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , pack(pack_)
{
    // Every rectangle below is given in template units and converted through DialogUnits built
    // from the dialog's own font.
    const DialogUnits du(font());
    setFixedSize(du.X(templateWidth), du.Y(templateHeight));

    nameLabel = new QLabel(this);
    nameLabel->setObjectName("IDC_NAME_LABEL");
    nameLabel->setGeometry(du.Rect(7, 6, 194, 8));
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName("IDC_CHANNEL_NAME");
    nameEdit->setGeometry(du.Rect(7, 15, 194, 12));
    urlLabel = new QLabel(this);
    urlLabel->setObjectName("IDC_URL_LABEL");
    urlLabel->setGeometry(du.Rect(7, 31, 194, 8));
    urlEdit = new QLineEdit(this);
    urlEdit->setObjectName("IDC_STREAM_URL");
    urlEdit->setGeometry(du.Rect(7, 40, 194, 12));
    // Stream addresses run to thousands of characters; keep them whole.
    nameEdit->setMaxLength(std::numeric_limits<int>::max());
    urlEdit->setMaxLength(std::numeric_limits<int>::max());

    okButton = new QPushButton(this);
    okButton->setObjectName("IDOK");
    okButton->setGeometry(du.Rect(97, 58, 50, 14));
    okButton->setDefault(true);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName("IDCANCEL");
    cancelButton->setGeometry(du.Rect(151, 58, 50, 14));
    connect(okButton, &QPushButton::clicked, this, &CDlgAdd::accept);
    connect(cancelButton, &QPushButton::clicked, this, &CDlgAdd::reject);

    // The buddies let each label's mnemonic move focus to its edit.
    nameLabel->setBuddy(nameEdit);
    urlLabel->setBuddy(urlEdit);
    setTabOrder(nameEdit, urlEdit);
    setTabOrder(urlEdit, okButton);
    setTabOrder(okButton, cancelButton);

    // Labelling runs before selectAll, so the initial name taken from the pack is what gets
    // selected and typed over.
    Label();
    nameEdit->selectAll();
    nameEdit->setFocus();
}

void CDlgAdd::Label()
{
    // Without a pack every text stays empty.
    if (!pack)
        return;
    RunLabelling(this, [this] {
        setWindowTitle(pack->Line(CLanguage::AddDialog, Caption));
        cancelButton->setText(pack->Line(CLanguage::AddDialog, CancelText));
        okButton->setText(pack->Line(CLanguage::AddDialog, OkText));
        nameLabel->setText(pack->Line(CLanguage::AddDialog, NameLabel));
        urlLabel->setText(pack->Line(CLanguage::AddDialog, UrlLabel));
        nameEdit->setText(pack->Line(CLanguage::AddDialog, InitialName));
    });
}

int CDlgAdd::WarningLine(const QString& name, const QString& url)
{
    // The name is checked first, so when both fields are empty the NoName line is shown. A result
    // of -1 means no warning.
    if (name.isEmpty())
        return NoName;
    if (url.isEmpty())
        return NoUrl;
    return -1;
}

void CDlgAdd::accept()
{
    // Both members are filled even when the entry is refused, so they always hold the last texts
    // offered.
    channelName = nameEdit->text();
    streamUrl = urlEdit->text();
    const int warning = WarningLine(channelName, streamUrl);
    if (warning < 0) {
        QDialog::accept();
        return;
    }
    // Without a pack, an incomplete entry just leaves the dialog open with no message.
    if (pack) {
        RunLabelling(this, [this, warning] {
            messagebox::Show(this, pack->Line(CLanguage::AddDialog, warning),
                             pack->Line(CLanguage::AddDialog, WarningCaption), messagebox::Icon::Warning);
        });
    }
}

#endif
