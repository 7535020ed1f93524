/*
 * Shows the guide sources that GuideService reports in a list of two-line items (the source, then
 * its state), with buttons to add an address or a file, remove, refresh and close. Fill rebuilds
 * or relabels the list from GuideService::Sources and State, and it runs again on every
 * sourcesChanged, so adding, removing and progress all reach the list that way rather than being
 * inserted here. OnSelection keeps the Remove and Refresh buttons in step with the selected item's
 * stored id and removable flag. ItemOf and LineOf read the item text back, so they depend on the
 * exact layout that Fill writes.
 */
#include "browser/GuideSourcesDlg.h"

#include "browser/GuideService.h"
#include "gui/MessageBox.h"
#include "gui/Modal.h"
#include "gui/PlainToolTip.h"
#include "settings/CLanguage.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// True only for a strictly parsed URL with an http or https scheme and a non-empty host; the
// scheme is lowercased first, so "HTTPS" passes, while text with no scheme or an ftp scheme fails.
bool IsWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace

GuideSourcesDlg::GuideSourcesDlg(GuideService& g, const CLanguage* p, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , guides(g)
    , pack(p)
{
    setObjectName("IDD_GUIDE_SOURCES");
    list = new QListWidget(this);
    list->setObjectName("IDC_GUIDE_SOURCES");
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setWordWrap(true);
    auto* row = new QHBoxLayout;
    // Buttons are created in Button enum order, so the enum is also their left-to-right order; the
    // stretch before CloseButton pushes it to the right end, and autoDefault is off so a focused
    // button does not become the default that Enter clicks.
    for (int i = 0; i < ButtonCount; ++i) {
        buttons[i] = new QPushButton(this);
        buttons[i]->setAutoDefault(false);
        if (i == CloseButton)
            row->addStretch();
        row->addWidget(buttons[i]);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addLayout(row);
    resize(640, 320);

    connect(buttons[AddAddressButton], &QPushButton::clicked, this, &GuideSourcesDlg::AddAddress);
    connect(buttons[AddFileButton], &QPushButton::clicked, this, &GuideSourcesDlg::AddFile);
    connect(buttons[RemoveButton], &QPushButton::clicked, this, &GuideSourcesDlg::RemoveSelected);
    connect(buttons[RefreshButton], &QPushButton::clicked, this, &GuideSourcesDlg::RefreshSelected);
    // Close only hides, so the dialog and its sourcesChanged connection stay alive between
    // showings.
    connect(buttons[CloseButton], &QPushButton::clicked, this, &QDialog::hide);
    connect(list, &QListWidget::itemSelectionChanged, this, &GuideSourcesDlg::OnSelection);
    connect(&guides, &GuideService::sourcesChanged, this, &GuideSourcesDlg::Fill);
    Retranslate();
    Fill();
}

void GuideSourcesDlg::Retranslate()
{
    if (!pack)
        return;
    setWindowTitle(pack->Text(CLanguage::GuideSourcesCaption));
    // Indexed by the Button enum, so this order must match it.
    const CLanguage::Message texts[ButtonCount] = {CLanguage::GuideAddAddress, CLanguage::GuideAddFile,
                                                   CLanguage::GuideRemoveCommand, CLanguage::GuideRefreshCommand,
                                                   CLanguage::GuideClose};
    for (int i = 0; i < ButtonCount; ++i)
        buttons[i]->setText(pack->Text(texts[i]));
    // Refilled because the state lines and the playlist marker come from the pack too.
    Fill();
}

void GuideSourcesDlg::Fill()
{
    // Nothing to do without a pack, since DescribeState needs one.
    if (!pack)
        return;
    const std::vector<GuideSourceRecord> sources = guides.Sources();
    // Progress changes the lines several times a second: the same sources
    // in the same order are relabelled in place, so selection and scrolling stay.
    bool same = list->count() == int(sources.size());
    // Ids are compared row by row: rows with ids 4, 7, 9 against sources 4, 9, 7 are not the same,
    // so the list is cleared and built again.
    for (int row = 0; same && row < list->count(); ++row)
        same = list->item(row)->data(IdRole).toLongLong() == sources[size_t(row)].id;
    // Read before any clear, so the selection can be put back on a rebuilt list.
    const qint64 selected = SelectedId();
    if (!same)
        list->clear();
    for (size_t row = 0; row < sources.size(); ++row) {
        const GuideSourceRecord& source = sources[row];
        QString name = source.source;
        if (source.fromPlaylist && !source.fromUser)
            name += QStringLiteral(" (") + pack->Text(CLanguage::GuideFromPlaylist) + u')';
        const QString state = GuideService::DescribeState(source, guides.State(source.id), *pack);
        // On the in-place path, the item at the same row is reused; otherwise a new item is
        // appended.
        QListWidgetItem* item = same ? list->item(int(row)) : new QListWidgetItem(list);
        // ItemOf splits this text on the newline into name and state, so the first line must stay
        // the bare name (with its optional marker).
        item->setText(name + QStringLiteral("\n    ") + state);
        item->setToolTip(PlainToolTip(state));
        item->setData(IdRole, source.id);
        item->setData(RemovableRole, source.fromUser);
        // Only a rebuilt list needs its selection restored; relabelled items keep theirs.
        if (!same && source.id == selected)
            list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    }
    // Refresh's enabled state depends on IsRunning, which changes as reads start and finish.
    OnSelection();
}

qint64 GuideSourcesDlg::SelectedId() const
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? 0 : selected.first()->data(IdRole).toLongLong();
}

void GuideSourcesDlg::OnSelection()
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // Only sources marked fromUser may be removed here.
    buttons[RemoveButton]->setEnabled(!selected.isEmpty() && selected.first()->data(RemovableRole).toBool());
    buttons[RefreshButton]->setEnabled(!selected.isEmpty() && !guides.IsRunning(SelectedId()));
}

void GuideSourcesDlg::AddAddress()
{
    QInputDialog dialog(this);
    dialog.setObjectName("IDD_GUIDE_ADDRESS");
    if (pack) {
        dialog.setWindowTitle(pack->Text(CLanguage::GuideSourcesCaption));
        dialog.setLabelText(pack->Text(CLanguage::GuideAddressLabel));
    }
    // After the invalid-address warning the input dialog opens again, so the user can correct the
    // entry; Cancel ends the loop, and without a pack an invalid entry just ends it silently.
    while (modal::RunDialog(dialog) == QDialog::Accepted) {
        const QString address = dialog.textValue().trimmed();
        if (IsWebAddress(address)) {
            guides.AddUserSource(address);
            return;
        }
        if (!pack)
            return;
        messagebox::Show(this, pack->Text(CLanguage::GuideInvalidAddress), windowTitle(), messagebox::Icon::Warning);
    }
}

void GuideSourcesDlg::AddFile()
{
    QFileDialog chooser(this);
    chooser.setObjectName("IDD_GUIDE_FILE");
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (pack)
        chooser.setNameFilter(pack->Text(CLanguage::GuideFileFilter));
    if (modal::RunDialog(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    guides.AddUserSource(chooser.selectedFiles().first());
}

void GuideSourcesDlg::RemoveSelected()
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // Checked again here, since this is public and can be called while the button is disabled.
    if (selected.isEmpty() || !selected.first()->data(RemovableRole).toBool())
        return;
    guides.RemoveUserSource(selected.first()->data(IdRole).toLongLong());
}

void GuideSourcesDlg::RefreshSelected()
{
    // An id of 0 means nothing is selected.
    if (const qint64 id = SelectedId())
        guides.Refresh(id);
}

QListWidgetItem* GuideSourcesDlg::ItemOf(const QString& source) const
{
    // The listed name is the stored form, so the argument is normalised first; a name followed by
    // " (" matches a source that carries the from-playlist marker.
    const QString stored = UserLibrary::NormaliseSource(source);
    for (int row = 0; row < list->count(); ++row) {
        const QString name = list->item(row)->text().section(u'\n', 0, 0);
        if (name == stored || name.startsWith(stored + QStringLiteral(" (")))
            return list->item(row);
    }
    return nullptr;
}

QString GuideSourcesDlg::LineOf(const QString& source) const
{
    const QListWidgetItem* item = ItemOf(source);
    // The state is everything after the first newline; trimming drops the four-space indent.
    return item ? item->text().section(u'\n', 1).trimmed() : QString();
}
