#pragma once

#include <QString>

// The rules for channel names, shared by the catalogue tool, the playlist
// readers and the browser.
namespace channelname {

// Longest name kept, in UTF-16 code units.
inline constexpr qsizetype kMaxLength = 255;

// `name` cut to kMaxLength code units, one less where the cut would split a
// surrogate pair.
QString Cut(const QString& name);

// Whether `c` is a control character a name may not hold: below U+0020
// except tab, and U+007F to U+009F.
bool IsRefusedControl(QChar c);

// The position of the first such character in `name`, or -1.
qsizetype FindRefusedControl(const QString& name);

// `text` safe to print on a terminal: control characters (tab included) as
// \t, \n, \r or \xHH, and the backslash doubled so the escapes stay readable.
QString Escaped(const QString& text);

} // namespace channelname
