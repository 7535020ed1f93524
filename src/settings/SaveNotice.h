#pragma once

#include "settings/CLanguage.h"

#include <QSet>
#include <QString>

class QWidget;

// Tells the user that one of the program's files could not be saved: one
// message box per file and run, in the pack's words; every failure is
// logged. What the program holds in memory is not touched.
class SaveNotice {
public:
    explicit SaveNotice(const CLanguage* pack);

    // `text` is SettingsNotSaved or FavoritesNotSaved.
    void Report(CLanguage::Message text, const QString& path, const QString& reason, QWidget* parent);

private:
    const CLanguage* pack;
    QSet<QString> told;
};
