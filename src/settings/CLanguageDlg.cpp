/*
 * Shows the language packs as a list of folder names with their flags and returns the chosen name
 * in `selectedLanguage`. The constructor lays out fixed English controls. On first show, the
 * pack's four LanguageDialog lines replace the labels, and the list is filled only when all four
 * were found. OK is enabled only while something is selected. accept() resolves the selection to a
 * single item and closes.
 */
#include "settings/CLanguageDlg.h"

#include "gui/DialogUnits.h"
#include "settings/CLanguage.h"
#include "settings/Labelling.h"

#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

namespace {

// The 16 x 16 image of an icon file: the entry of that size, else the largest
// one scaled down. Null when the file holds no readable image.
QIcon SmallFlag(const QString& path)
{
    // Reads the file's images in turn. It stops at the first that is exactly 16 x 16; otherwise it
    // keeps the widest one seen. A first read that fails leaves `best` null, so the icon is null.
    QImageReader reader(path);
    QImage best;
    do {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        if (image.size() == QSize(16, 16)) {
            best = image;
            break;
        }
        // A null `best` has width 0, so the first readable image is always taken. For entries of
        // 32 x 32 and 48 x 48, the 48 x 48 one is kept and scaled down.
        if (image.width() > best.width())
            best = image;
    } while (reader.jumpToNextImage());
    if (best.isNull())
        return {};
    // KeepAspectRatio keeps the proportions, so a non-square entry comes out shorter than 16 on
    // one side.
    if (best.size() != QSize(16, 16))
        best = best.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(QPixmap::fromImage(best));
}

} // namespace

CLanguageDlg::CLanguageDlg(CLanguage* pack, QWidget* parent)
    : QDialog(parent)
    , pack(pack)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // Sizes and places are in dialog units derived from the font, so the layout grows with the
    // font.
    const DialogUnits du(font());
    setFixedSize(du.X(160), du.Y(177));

    label = new QLabel(QStringLiteral("Select language:"), this);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(du.Rect(6, 3, 150, 12));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    list = new QListWidget(this);
    list->setGeometry(du.Rect(6, 17, 150, 135));
    // Several rows can be selected; accept() reduces them to one.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setIconSize(QSize(16, 16));

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setGeometry(du.Rect(54, 156, 48, 16));
    okButton->setDefault(true);
    // Stays disabled until the selection handler below sees a selected item.
    okButton->setEnabled(false);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setGeometry(du.Rect(108, 156, 48, 16));

    connect(okButton, &QPushButton::clicked, this, &CLanguageDlg::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(list, &QListWidget::itemSelectionChanged, this,
            [this] { okButton->setEnabled(!list->selectedItems().isEmpty()); });
}

void CLanguageDlg::showEvent(QShowEvent* event)
{
    // Labelling and filling run once, so showing the dialog again does not add the folders a
    // second time.
    if (!initialised) {
        initialised = true;
        Initialise();
    }
    QDialog::showEvent(event);
}

void CLanguageDlg::Initialise()
{
    // Without a pack, the English labels stay and the list stays empty, so OK can never be
    // enabled.
    if (!pack)
        return;
    const bool labelled = RunLabelling(this, [this] {
        setWindowTitle(pack->Line(CLanguage::LanguageDialog, 0));
        label->setText(pack->Line(CLanguage::LanguageDialog, 1));
        okButton->setText(pack->Line(CLanguage::LanguageDialog, 2));
        cancelButton->setText(pack->Line(CLanguage::LanguageDialog, 3));
    });
    if (labelled)
        FillList();
}

void CLanguageDlg::FillList()
{
    const QDir languages(pack->programFolder + QStringLiteral("Languages"));
    // Hidden folders are listed too. "." and ".." are left out, and the order is set by the sort
    // below.
    QStringList names = languages.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    // Sorted by name whatever order the file system returns.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Case is ignored first. Only names that are equal without case are then ordered
        // case-sensitively, so "English" comes before "english" and the order is always the same.
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, list);
        // A folder without a readable Flag.ico is still listed, with an empty icon.
        item->setIcon(SmallFlag(languages.filePath(name + QStringLiteral("/Flag.ico"))));
    }
}

void CLanguageDlg::accept()
{
    // The item the user last clicked or moved to decides; when that one has
    // been deselected again, the choice is the item still shown as selected.
    QListWidgetItem* chosen = list->currentItem();
    // When the current item is missing or not selected, the loop walks from row 0 and stops at the
    // first selected row. With current row 3 deselected and rows 1 and 5 selected, row 1 is
    // chosen.
    for (int row = 0; row < list->count() && (!chosen || !chosen->isSelected()); ++row)
        chosen = list->item(row);
    // With nothing selected, the dialog stays open.
    if (!chosen || !chosen->isSelected())
        return;
    // The item text is the folder name as listed, so it can be passed to CLanguage::Load as a pack
    // name.
    selectedLanguage = chosen->text();
    QDialog::accept();
}
