/*
 * Runs a labelling callback and catches only MissingLine. It turns that into an error box titled
 * with the product name and reports whether the labelling ran to its end.
 */
#include "settings/Labelling.h"

#include "gui/MessageBox.h"
#include "settings/CLanguage.h"
#include "settings/ProductInfo.h"

bool RunLabelling(QWidget* parent, const std::function<void()>& labelling)
{
    try {
        labelling();
        return true;
    } catch (const CLanguage::MissingLine& missing) {
        QString text = QStringLiteral("An invalid argument was encountered.");
        // When there is no detail, the box shows just the generic sentence.
        if (!missing.detail.isEmpty())
            text += QStringLiteral("\n\n") + missing.detail;
        messagebox::Show(parent, text, productinfo::name.toString(), messagebox::Icon::Error);
        return false;
    }
}
