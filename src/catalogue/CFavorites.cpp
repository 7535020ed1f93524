/*
 * Holds the favourites' four parallel lists and moves them to and from an XML file through
 * tinyxml2. Append, Remove, Swap and Clear each change all four lists at the same index, so entry
 * i stays aligned. LoadFavorites reads into a separate object and assigns it only after the whole
 * document has been walked. SaveFavorites serialises the entries and hands the bytes to
 * atomicfile.
 */
#include "catalogue/CFavorites.h"

#include "platform/XmlFile.h"

#include "platform/AtomicFile.h"
#include "platform/LeadingInteger.h"

#include <QDir>
#include <climits>
#include <tinyxml2.h>

namespace {

// Writes one Channel element per entry. It writes Data when the entry has Base64 text and URL only
// otherwise; an entry with neither gets just Name and Icon.
QByteArray Serialise(const CFavorites& favorites)
{
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement* root = doc.NewElement("Favorites");
    doc.InsertEndChild(root);
    for (int i = 0; i < favorites.Size(); ++i) {
        tinyxml2::XMLElement* channel = doc.NewElement("Channel");
        channel->SetAttribute("Name", favorites.favoriteNames[i].toUtf8().constData());
        channel->SetAttribute("Icon", favorites.favoriteIcons[i]);
        if (!favorites.favoriteData[i].isEmpty())
            channel->SetAttribute("Data", favorites.favoriteData[i].constData());
        else if (!favorites.favoriteUrls[i].isEmpty())
            channel->SetAttribute("URL", favorites.favoriteUrls[i].toUtf8().constData());
        root->InsertEndChild(channel);
    }
    return xmlfile::Print(doc);
}

} // namespace

QString CFavorites::FilePath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QString::fromLatin1(FileName));
}

void CFavorites::Append(const QString& name, int icon, const QByteArray& data, const QString& url)
{
    favoriteNames.append(name);
    favoriteIcons.append(icon);
    favoriteData.append(data);
    favoriteUrls.append(url);
}

bool CFavorites::Remove(int i)
{
    // Size is the length of favoriteNames, so this bound holds for the other three lists only
    // while all four have the same length.
    if (i < 0 || i >= Size())
        return false;
    favoriteNames.removeAt(i);
    favoriteIcons.removeAt(i);
    favoriteData.removeAt(i);
    favoriteUrls.removeAt(i);
    return true;
}

bool CFavorites::Swap(int i, int j)
{
    if (i < 0 || j < 0 || i >= Size() || j >= Size())
        return false;
    favoriteNames.swapItemsAt(i, j);
    favoriteIcons.swapItemsAt(i, j);
    favoriteData.swapItemsAt(i, j);
    favoriteUrls.swapItemsAt(i, j);
    return true;
}

void CFavorites::Clear()
{
    favoriteNames.clear();
    favoriteIcons.clear();
    favoriteData.clear();
    favoriteUrls.clear();
}

bool CFavorites::LoadFavorites(const QString& dataFolder)
{
    // Stale temporaries are removed even when the parse that follows fails.
    atomicfile::RemoveStaleTemporaries(FilePath(dataFolder));
    tinyxml2::XMLDocument doc;
    if (!xmlfile::Parse(FilePath(dataFolder), doc))
        return false;

    // Loading into a fresh object and moving it in replaces every earlier entry, so none of them
    // remain after a successful load.
    CFavorites loaded;
    // Element names are not examined: the first element is the list, and
    // every child element of it is an entry. Comments and text between
    // the entries are skipped.
    const tinyxml2::XMLElement* root = doc.FirstChildElement();
    const tinyxml2::XMLElement* entry = root ? root->FirstChildElement() : nullptr;
    for (; entry; entry = entry->NextSiblingElement()) {
        const char* name = entry->Attribute("Name");
        const int icon = LeadingInteger(entry->Attribute("Icon"));
        // A Data attribute, even an empty one, wins: the entry keeps the Data text and any URL
        // attribute is ignored.
        if (const char* data = entry->Attribute("Data"))
            loaded.Append(QString::fromUtf8(name), icon, QByteArray(data), QString());
        else
            loaded.Append(QString::fromUtf8(name), icon, QByteArray(), QString::fromUtf8(entry->Attribute("URL")));
    }
    *this = std::move(loaded);
    return true;
}

bool CFavorites::SaveFavorites(const QString& dataFolder, QString* reason) const
{
    const QString path = FilePath(dataFolder);
    // An existing file that does not parse is moved aside first; if that fails, nothing is
    // written.
    if (!xmlfile::KeepUnreadableAside(path, nullptr, reason))
        return false;
    return atomicfile::Write(path, Serialise(*this), reason);
}
