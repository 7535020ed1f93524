#include "gui/PlainToolTip.h"

#include <QTextDocument>

// Escapes only text that Qt would guess is markup, with normal white-space handling.
QString PlainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}
