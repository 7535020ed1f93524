#pragma once

#include <QDialog>

class CLanguage;
class GuideService;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The programme guides the player reads: those named by playlists (marked,
// and removable only with their playlist) and the user's own (an address
// or a file), each with its state: when it was read and how many
// programmes it holds, how far a download or an import is, or why the last
// read failed. A window of its own; closing it only hides it.
class GuideSourcesDlg : public QDialog {
    Q_OBJECT
public:
    enum Button { AddAddressButton, AddFileButton, RemoveButton, RefreshButton, CloseButton, ButtonCount };
    // Item data: the source's id, and whether the user may remove it.
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int RemovableRole = Qt::UserRole + 1;

    GuideSourcesDlg(GuideService& guides, const CLanguage* pack, QWidget* parent = nullptr);

    // Asks for an address (through gui/Modal) and adds it.
    void AddAddress();
    // Asks for a file (through gui/Modal) and adds it.
    void AddFile();
    void RemoveSelected();
    void RefreshSelected();
    // Lists the sources again, keeping the selection.
    void Fill();
    void Retranslate();

    QListWidget* List() const { return list; }
    QPushButton* ButtonAt(Button which) const { return buttons[which]; }
    // The line of a source; empty when it is not listed.
    QString LineOf(const QString& source) const;
    QListWidgetItem* ItemOf(const QString& source) const;

private:
    qint64 SelectedId() const;
    void OnSelection();

    GuideService& guides;
    const CLanguage* pack;
    QListWidget* list = nullptr;
    QPushButton* buttons[ButtonCount] = {};
};
