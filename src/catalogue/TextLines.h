#pragma once

#include <QByteArray>
#include <QStringList>

namespace textlines {

// Splits UTF-8 text into lines, accepting LF and CR LF endings and dropping a
// leading byte order mark. A final line ending does not start another line.
QStringList Split(const QByteArray& content);

} // namespace textlines
