/*
 * A dialog that gathers a playlist's name and source, and static helpers that turn typed, browsed
 * or dropped text into a stored source. SourceOf is the single rule for a source: it accepts an
 * http(s) address with a host, or a readable file, given as a plain or file: path, normalised to
 * an absolute path. accept, DroppedSources and the caller's AddPlaylistSources all rely on that
 * form, so equal sources compare equal. NameFor proposes a name from a source. Browse fills the
 * fields from the file chooser.
 */
#include "browser/CDlgAddPlaylist.h"

#include "gui/MessageBox.h"
#include "gui/Modal.h"
#include "settings/CLanguage.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

CDlgAddPlaylist::CDlgAddPlaylist(CLanguage* pack_, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , pack(pack_)
{
    setObjectName("IDD_ADD_PLAYLIST");
    // Without a pack every label and the title are empty, rather than the call failing.
    const auto text = [this](CLanguage::Message m) { return pack ? pack->Text(m) : QString(); };
    setWindowTitle(text(CLanguage::PlaylistDialogCaption));

    nameLabel = new QLabel(text(CLanguage::PlaylistNameLabel), this);
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName("IDC_PLAYLIST_NAME");
    // Length caps on what can be typed; the source field allows far longer text than the name
    // field.
    nameEdit->setMaxLength(255);
    sourceLabel = new QLabel(text(CLanguage::PlaylistSourceLabel), this);
    sourceEdit = new QLineEdit(this);
    sourceEdit->setObjectName("IDC_PLAYLIST_SOURCE");
    sourceEdit->setMaxLength(8192);
    sourceEdit->setMinimumWidth(320);
    browseButton = new QPushButton(text(CLanguage::PlaylistBrowse), this);
    browseButton->setObjectName("IDC_PLAYLIST_BROWSE");
    nameLabel->setBuddy(nameEdit);
    sourceLabel->setBuddy(sourceEdit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    okButton->setObjectName("IDOK");
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    cancelButton->setObjectName("IDCANCEL");
    // The cancel and OK captions of the add-channel dialog.
    if (pack && pack->sections[CLanguage::AddDialog].size() > 2) {
        cancelButton->setText(pack->sections[CLanguage::AddDialog][1]);
        okButton->setText(pack->sections[CLanguage::AddDialog][2]);
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgAddPlaylist::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgAddPlaylist::reject);
    connect(browseButton, &QPushButton::clicked, this, &CDlgAddPlaylist::Browse);

    auto* grid = new QGridLayout(this);
    grid->addWidget(nameLabel, 0, 0, 1, 2);
    grid->addWidget(nameEdit, 1, 0, 1, 2);
    grid->addWidget(sourceLabel, 2, 0, 1, 2);
    grid->addWidget(sourceEdit, 3, 0);
    grid->addWidget(browseButton, 3, 1);
    grid->addWidget(buttons, 4, 0, 1, 2);
    nameEdit->setFocus();
}

// For example, "  lists/../a.m3u " is trimmed and, if it names a readable file, comes back as the
// absolute path with ".." resolved. A file: URL takes the same file check through its local path.
// An http(s) address is only parsed, never fetched, so it is kept even if nothing answers there.
QString CDlgAddPlaylist::SourceOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // StrictMode makes a malformed address invalid. It then falls through to the file check, where
    // it is almost never a file, so it yields empty.
    if ((scheme == "http" || scheme == "https") && url.isValid() && !url.host().isEmpty())
        return trimmed;
    const QString path = scheme == "file" ? url.toLocalFile() : trimmed;
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isReadable())
        return QString();
    return QDir::cleanPath(file.absoluteFilePath());
}

// completeBaseName drops only the last extension, so a path ending in "a.b.m3u" gives "a.b". An
// address whose path has no file part, such as "/", gives its host instead.
QString CDlgAddPlaylist::NameFor(const QString& source)
{
    const QUrl url(source);
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https") {
        const QString base = QFileInfo(url.path()).completeBaseName();
        return base.isEmpty() ? url.host() : base;
    }
    return QFileInfo(source).completeBaseName();
}

void CDlgAddPlaylist::Browse()
{
    QFileDialog chooser(this);
    chooser.setObjectName("IDD_PLAYLIST_FILE");
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (pack)
        chooser.setNameFilter(pack->Text(CLanguage::PlaylistFileFilter));
    // Cancelling, or a chooser that returns no file, leaves both fields unchanged.
    if (modal::RunDialog(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const QString file = chooser.selectedFiles().first();
    // Shown with native separators. SourceOf accepts either form, since QFileInfo reads both.
    sourceEdit->setText(QDir::toNativeSeparators(file));
    // A name the user already typed is kept; only an empty or blank name is proposed from the
    // file.
    if (nameEdit->text().trimmed().isEmpty())
        nameEdit->setText(NameFor(file));
}

void CDlgAddPlaylist::accept()
{
    const QString name = nameEdit->text().trimmed();
    // The source is resolved at OK time, so a file deleted after Browse is refused here.
    const QString chosen = SourceOf(sourceEdit->text());
    // MessageCount serves as "no warning". A missing name is reported before a missing source.
    CLanguage::Message warning = CLanguage::MessageCount;
    if (name.isEmpty())
        warning = CLanguage::PlaylistNeedsName;
    else if (chosen.isEmpty())
        warning = CLanguage::PlaylistNeedsSource;
    if (warning == CLanguage::MessageCount) {
        playlistName = name;
        source = chosen;
        QDialog::accept();
        return;
    }
    // Without a pack, a refused OK shows no box and the dialog just stays open.
    if (pack)
        messagebox::Show(this, pack->Text(warning), windowTitle(), messagebox::Icon::Warning);
}

// URLs win: text is read only when the data carries none. Each text, whether a URL or one line of
// text, goes through SourceOf, so anything that is neither an address nor a readable file is
// dropped. Duplicates are removed after normalisation, so the same file dropped both as a file URL
// and as a path counts once. A trailing "\r" on text lines is removed by SourceOf's trimming.
QStringList CDlgAddPlaylist::DroppedSources(const QMimeData& data)
{
    QStringList texts;
    for (const QUrl& url : data.urls())
        texts.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    if (texts.isEmpty() && data.hasText())
        texts = data.text().split('\n', Qt::SkipEmptyParts);
    QStringList sources;
    for (const QString& text : texts) {
        const QString source = SourceOf(text);
        if (!source.isEmpty() && !sources.contains(source))
            sources.append(source);
    }
    return sources;
}
