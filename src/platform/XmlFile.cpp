#include "platform/XmlFile.h"

#include <QFile>
#include <tinyxml2.h>

namespace xmlfile {

bool Parse(const QString& path, tinyxml2::XMLDocument& doc)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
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

} // namespace xmlfile
