#pragma once

#include <QDialog>
#include <QString>

class CLanguage;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;

// The add-playlist dialog: a name, and a playlist file (typed in or chosen
// with the file chooser) or an http/https address. OK is accepted only with
// a name and a source that is an address or an existing file; otherwise a
// warning box names what is missing and the dialog stays open.
class CDlgAddPlaylist : public QDialog {
public:
    explicit CDlgAddPlaylist(CLanguage* pack, QWidget* parent = nullptr);

    // The source as stored: a trimmed http(s) address or an absolute file
    // path; empty when `text` is neither an address nor an existing file.
    static QString SourceOf(const QString& text);
    // A name for a playlist read from `source`: its file name without the
    // extension, else the address's host.
    static QString NameFor(const QString& source);
    // The playlist sources among dragged data: local files and http(s) links.
    static QStringList DroppedSources(const QMimeData& data);

    QLineEdit* NameEdit() const { return nameEdit; }
    QLineEdit* SourceEdit() const { return sourceEdit; }
    // Runs the file chooser (through gui/Modal) and takes its file.
    void Browse();

    // Filled when OK is accepted.
    QString playlistName;
    QString source;

    void accept() override;

private:
    CLanguage* pack = nullptr;
    QLineEdit* nameEdit = nullptr;
    QLineEdit* sourceEdit = nullptr;
    QLabel* nameLabel = nullptr;
    QLabel* sourceLabel = nullptr;
    QPushButton* browseButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
