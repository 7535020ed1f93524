#pragma once

#include <QDialog>
#include <QString>

class CLanguage;
class QLabel;
class QLineEdit;
class QPushButton;

// The add-channel dialog: a channel name and a stream address typed in by
// the user. OK is accepted only with both texts non-empty (taken as typed,
// neither trimmed nor checked); otherwise a warning box is shown and the
// dialog stays open. Texts come from the pack's "AddDialog" section.
// No signals or slots of its own: it is not a moc class.
class CDlgAdd : public QDialog {
public:
    // Template size in dialog units.
    static constexpr int templateWidth = 208;
    static constexpr int templateHeight = 78;

    explicit CDlgAdd(CLanguage* pack, QWidget* parent = nullptr);

    // The "AddDialog" line of the warning for these texts, or -1 when they
    // are accepted.
    static int WarningLine(const QString& name, const QString& url);

    CLanguage* pack = nullptr;
    // Filled when OK is accepted.
    QString channelName;
    QString streamUrl;

    void accept() override;

private:
    void Label();

    QLineEdit* nameEdit = nullptr;
    QLineEdit* urlEdit = nullptr;
    QLabel* nameLabel = nullptr;
    QLabel* urlLabel = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

