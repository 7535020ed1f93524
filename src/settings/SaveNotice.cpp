/*
 * Reports save failures. Each one is logged, but a message box appears only the first time a given
 * path fails during the run.
 */
#include "settings/SaveNotice.h"

#include "settings/SettingsLog.h"
#include "gui/MessageBox.h"
#include "settings/ProductInfo.h"

SaveNotice::SaveNotice(const CLanguage* p)
    : pack(p)
{
}

void SaveNotice::Report(CLanguage::Message text, const QString& path, const QString& reason, QWidget* parent)
{
    qCWarning(lcSettings) << "could not save" << path << "-" << reason;
    // `told` is keyed by the path alone, so a different reason for the same file shows no new box.
    if (told.contains(path))
        return;
    told.insert(path);
    messagebox::Show(parent, pack->Text(text).arg(path, reason), productinfo::name.toString(),
                     messagebox::Icon::Error);
}
