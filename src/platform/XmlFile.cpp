/*
 * Reads and writes tinyxml2 documents through Qt file input and output, and moves an unparseable
 * file out of the way before it would be replaced. Parse reads the whole file into memory before
 * tinyxml2 sees it. KeepUnreadableAside calls Parse itself to decide whether a move is needed.
 */
#include "platform/XmlFile.h"

#include "platform/FileLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <tinyxml2.h>

namespace xmlfile {

bool Parse(const QString& path, tinyxml2::XMLDocument& doc)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // A read error after a successful open gives false, so a partial buffer is never parsed.
    if (file.error() != QFileDevice::NoError)
        return false;
    return doc.Parse(bytes.constData(), size_t(bytes.size())) == tinyxml2::XML_SUCCESS;
}

QByteArray Print(const tinyxml2::XMLDocument& doc)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating zero, which does not belong in the file.
    return QByteArray(printer.CStr(), printer.CStrSize() - 1);
}

bool KeepUnreadableAside(const QString& path, QString* keptAs, QString* reason)
{
    const QFileInfo info(path);
    // A missing or zero-byte file holds nothing worth keeping, so true comes back without parsing.
    if (!info.exists() || info.size() == 0)
        return true;
    tinyxml2::XMLDocument doc;
    if (Parse(path, doc))
        return true;
    const QString stem = path + ".unreadable-" + QDateTime::currentDateTime().toString("yyyy-MM-dd-HHmmss");
    QString aside = stem;
    // Tries the stem, then stem-2, stem-3 and so on; if the stem and stem-2 both exist, the file
    // goes to stem-3.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + '-' + QString::number(n);
    QFile file(path);
    if (!file.rename(aside)) {
        qCWarning(lcFiles) << "cannot keep the unreadable file" << path << "aside:" << file.errorString();
        if (reason)
            *reason = file.errorString();
        return false;
    }
    qCWarning(lcFiles) << "kept the unreadable file" << path << "aside as" << aside;
    if (keptAs)
        *keptAs = aside;
    return true;
}

} // namespace xmlfile
