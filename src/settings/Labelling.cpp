#include "settings/Labelling.h"

#include "gui/MessageBox.h"
#include "settings/CLanguage.h"
#include "settings/ProductInfo.h"

bool RunLabelling(QWidget* parent, const std::function<void()>& labelling)
{
    try {
        labelling();
        return true;
    } catch (const CLanguage::MissingLine&) {
        messagebox::Show(parent, QStringLiteral("An invalid argument was encountered."),
                         productinfo::name.toString(), messagebox::Icon::Error);
        return false;
    }
}
