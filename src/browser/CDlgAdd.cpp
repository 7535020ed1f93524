/*
 * A small dialog that asks for a channel name and a stream address. It places its controls by
 * dialog-unit rectangles, takes its texts from the pack's AddDialog section, and on OK either
 * accepts or shows the warning line that WarningLine picks while the dialog stays open.
 */
#include "browser/CDlgAdd.h"

#include "gui/DialogUnits.h"
#include "gui/MessageBox.h"
#include "settings/CLanguage.h"
#include "settings/Labelling.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace {
// Line numbers within the AddDialog section, so their order must match the pack's lines:
// CancelText is 1 and OkText 2, the same lines the add-playlist dialog reads. NoName and NoUrl
// double as WarningLine's results.
enum Line { Caption, CancelText, OkText, NameLabel, UrlLabel, InitialName, WarningCaption, NoName, NoUrl };

// A control of the dialog, named by its template id.
template <class Control> Control* AddControl(QWidget* dialog, const char* id, const QRect& rect)
{
    // The dialog owns the control as its Qt parent, and the object name lets the control be found
    // by its template id.
    auto* control = new Control(dialog);
    control->setObjectName(id);
    control->setGeometry(rect);
    return control;
}
} // namespace

CDlgAdd::CDlgAdd(CLanguage* pack_, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , pack(pack_)
{
    // Converts template dialog units to pixels for the current font, so the layout scales with it.
    const DialogUnits du(font());
    setFixedSize(du.X(templateWidth), du.Y(templateHeight));

    nameLabel = AddControl<QLabel>(this, "IDC_NAME_LABEL", du.Rect(7, 6, 194, 8));
    nameEdit = AddControl<QLineEdit>(this, "IDC_CHANNEL_NAME", du.Rect(7, 15, 194, 12));
    urlLabel = AddControl<QLabel>(this, "IDC_URL_LABEL", du.Rect(7, 31, 194, 8));
    urlEdit = AddControl<QLineEdit>(this, "IDC_STREAM_URL", du.Rect(7, 40, 194, 12));
    // Stream addresses run to thousands of characters; keep them whole.
    nameEdit->setMaxLength(std::numeric_limits<int>::max());
    urlEdit->setMaxLength(std::numeric_limits<int>::max());

    okButton = AddControl<QPushButton>(this, "IDOK", du.Rect(97, 58, 50, 14));
    okButton->setDefault(true);
    cancelButton = AddControl<QPushButton>(this, "IDCANCEL", du.Rect(151, 58, 50, 14));
    connect(okButton, &QPushButton::clicked, this, &CDlgAdd::accept);
    connect(cancelButton, &QPushButton::clicked, this, &CDlgAdd::reject);

    nameLabel->setBuddy(nameEdit);
    urlLabel->setBuddy(urlEdit);
    setTabOrder(nameEdit, urlEdit);
    setTabOrder(urlEdit, okButton);
    setTabOrder(okButton, cancelButton);

    // Label fills the name field with the pack's InitialName line; selecting it all lets the first
    // keystroke replace it.
    Label();
    nameEdit->selectAll();
    nameEdit->setFocus();
}

void CDlgAdd::Label()
{
    // Without a pack, titles and captions stay empty and the name field starts blank.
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

// The name is checked before the address, so with both empty the warning is NoName. Any non-empty
// text passes, including whitespace alone.
int CDlgAdd::WarningLine(const QString& name, const QString& url)
{
    if (name.isEmpty())
        return NoName;
    if (url.isEmpty())
        return NoUrl;
    return -1;
}

void CDlgAdd::accept()
{
    channelName = nameEdit->text();
    streamUrl = urlEdit->text();
    const int warning = WarningLine(channelName, streamUrl);
    // Negative means no warning, so the dialog closes as accepted.
    if (warning < 0) {
        QDialog::accept();
        return;
    }
    // Without a pack, a refused OK shows no box and the dialog simply stays open.
    if (pack) {
        RunLabelling(this, [this, warning] {
            messagebox::Show(this, pack->Line(CLanguage::AddDialog, warning),
                             pack->Line(CLanguage::AddDialog, WarningCaption), messagebox::Icon::Warning);
        });
    }
}

