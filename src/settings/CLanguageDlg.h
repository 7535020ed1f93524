#pragma once

#include <QDialog>

class CLanguage;
class QLabel;
class QListWidget;
class QPushButton;

// Lists every folder under "Languages" with its flag, sorted by name, and
// returns the chosen pack's name in `selectedLanguage` when it ends with OK.
class CLanguageDlg : public QDialog {
public:
    explicit CLanguageDlg(CLanguage* pack = nullptr, QWidget* parent = nullptr);

    CLanguage* pack;
    QString selectedLanguage; // in: the pack in use; out on OK: the one chosen

    QLabel* label;
    QListWidget* list;
    QPushButton* okButton;
    QPushButton* cancelButton;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Initialise();
    void FillList();

    bool initialised = false;
};
