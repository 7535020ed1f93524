#pragma once

#include <QString>

// A tooltip that shows `text` as it is written. Qt takes a tooltip that
// looks like markup for rich text, so a title from a downloaded guide such
// as "<Untitled>" would vanish and tags in it would format (or load
// pictures); such a text is escaped. Plain text is returned unchanged.
QString PlainToolTip(const QString& text);
