/*
 * Reads a language pack, an XML file under the program's Languages folder, into lists of lines
 * grouped by section. Load() checks the name, parses the file, keeps only a root of version 2.5,
 * and appends each section's lines in document order. Messages missing from a non-English pack are
 * filled from the English pack. Line() returns a held line; when the index is out of range, it
 * falls back to the built-in Messages texts or throws MissingLine, which names the pack file and
 * line where one is known. Text() is Line() on the Messages section, so messages can always be
 * formatted, even when no pack has loaded.
 */
#include "settings/CLanguage.h"

#include "platform/XmlFile.h"

#include "settings/SettingsLog.h"

#include <QFileInfo>
#include <tinyxml2.h>

namespace {

// Indexed by CLanguage::Section, so its order must match that enum; each entry is the element name
// of its section.
const char* const sectionElements[CLanguage::SectionCount] = {
    "MainMenu", "ContextMenu", "ChannelDialog", "LanguageDialog", "AboutDialog",
    "DonateDialog", "Groups", "Countries", "Status", "AddDialog", "Messages"};

const char* const englishPack = "English";

// The texts of the section Messages when not even the English pack has them.
const QString builtInMessages[CLanguage::MessageCount] = {
    QStringLiteral("Could not save your settings to %1: %2"),
    QStringLiteral("Could not save your favourites to %1: %2"),
    QStringLiteral("Your settings could not be read. The file was kept as %1, and the program starts with the "
                   "default settings."),
    QStringLiteral("The language pack %1 could not be read."),
    QStringLiteral("The language pack %1 has no line %2 in its section %3."),
    QStringLiteral("Playing a television stream"),
    QStringLiteral("Add playlist..."),
    QStringLiteral("Playlists"),
    QStringLiteral("Add playlist"),
    QStringLiteral("&Name:"),
    QStringLiteral("&File or address (http, https):"),
    QStringLiteral("&Browse..."),
    QStringLiteral("Please enter a name for the playlist."),
    QStringLiteral("Please choose a playlist file or enter an address starting with http:// or https://."),
    QStringLiteral("Playlist files (*.m3u *.m3u8);;All files (*)"),
    QStringLiteral("Other"),
    QStringLiteral("Downloading %1%"),
    QStringLiteral("Downloading..."),
    QStringLiteral("Importing %1 channels"),
    QStringLiteral("Not refreshed: %1"),
    QStringLiteral("Refresh"),
    QStringLiteral("Rename..."),
    QStringLiteral("Remove"),
    QStringLiteral("Rename playlist"),
    QStringLiteral("New name:"),
    QStringLiteral("The playlist library could not be opened: %1"),
    QStringLiteral("Only http and https addresses can be downloaded: %1"),
    QStringLiteral("The server has no playlist at this address (not found)."),
    QStringLiteral("The server refused the request (HTTP %1)."),
    QStringLiteral("The server refused the connection."),
    QStringLiteral("The server name %1 was not found."),
    QStringLiteral("A secure connection to the server could not be made: %1"),
    QStringLiteral("The server stopped sending data."),
    QStringLiteral("The playlist is larger than %1."),
    QStringLiteral("The server redirected too many times."),
    QStringLiteral("The server redirected to an address that is not allowed."),
    QStringLiteral("This is not a playlist (%1)."),
    QStringLiteral("The download failed: %1"),
    QStringLiteral("The playlist file could not be read: %1"),
    QStringLiteral("The library could not be written: %1"),
    QStringLiteral("Reconnecting... (attempt %1)"),
    QStringLiteral("&Recent"),
    QStringLiteral("&Clear recent"),
    QStringLiteral("Start with the &last channel"),
    QStringLiteral("(none)"),
    QStringLiteral("Search channels"),
    QStringLiteral("No channel matches"),
    QStringLiteral("Programme guides..."),
    QStringLiteral("Programme"),
    QStringLiteral("Programme guides"),
    QStringLiteral("Add address..."),
    QStringLiteral("Add file..."),
    QStringLiteral("Remove"),
    QStringLiteral("Refresh"),
    QStringLiteral("Close"),
    QStringLiteral("Address of the guide (http, https):"),
    QStringLiteral("Please enter an address starting with http:// or https://."),
    QStringLiteral("Programme guides (*.xml *.gz *.xz);;All files (*)"),
    QStringLiteral("From a playlist"),
    QStringLiteral("%1 programmes, read %2"),
    QStringLiteral("Not read yet"),
    QStringLiteral("Importing %1 programmes"),
    QStringLiteral("Failed: %1"),
    QStringLiteral("The server has no programme guide at this address (not found)."),
    QStringLiteral("The programme guide is larger than %1."),
    QStringLiteral("This is not a programme guide (%1)."),
    QStringLiteral("Now"),
    QStringLiteral("Next"),
    QStringLiteral("Programme: %1"),
    QStringLiteral("Type to filter"),
    QStringLiteral("Time"),
    QStringLiteral("Title"),
    QStringLiteral("Episode"),
    QStringLiteral("There is no programme guide for %1."),
    QStringLiteral("Choose a channel to play first."),
    QStringLiteral("The playlist file %1 could not be opened."),
    QStringLiteral("This is a stream, not a list of channels."),
};

QString LineText(const tinyxml2::XMLElement* element)
{
    // An element without a Line attribute yields an empty line, so it still takes up its index.
    QString text = QString::fromUtf8(element->Attribute("Line"));
    if (text.size() > CLanguage::maxLineLength) {
        text.truncate(CLanguage::maxLineLength);
        // Never keep half of a surrogate pair.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// The root of a pack's document; null when it is not a pack of version 2.5.
const tinyxml2::XMLElement* PackRoot(const tinyxml2::XMLDocument& doc)
{
    const tinyxml2::XMLElement* root = doc.FirstChildElement("Language");
    if (!root)
        return nullptr;
    const char* version = root->Attribute("Version");
    // Only the exact string "2.5" is accepted; "2.50" or a missing Version rejects the pack.
    if (!version || qstrcmp(version, "2.5") != 0)
        return nullptr;
    return root;
}

// The lines of one section below the root, in order.
QStringList SectionLines(const tinyxml2::XMLElement* root, CLanguage::Section s)
{
    QStringList lines;
    const tinyxml2::XMLElement* section = root->FirstChildElement(sectionElements[s]);
    if (!section)
        return lines;
    // Every child element counts as a line whatever its name, so a line's index is its position
    // among its siblings.
    for (const tinyxml2::XMLElement* line = section->FirstChildElement(); line; line = line->NextSiblingElement())
        lines.append(LineText(line));
    return lines;
}

} // namespace

CLanguage::CLanguage() = default;
CLanguage::~CLanguage() = default;

const char* CLanguage::SectionElement(Section section) { return sectionElements[section]; }

bool CLanguage::IsPackName(const QString& packName) const
{
    // Rejects names that could leave the Languages folder or cut the path short, before anything
    // touches the file system.
    if (packName.isEmpty() || packName == "." || packName == ".." || packName.contains('/')
        || packName.contains('\\') || packName.contains(QChar(0)))
        return false;
    return QFileInfo(programFolder + QStringLiteral("Languages/") + packName).isDir();
}

QString CLanguage::PackFile(const QString& packName) const
{
    return programFolder + QStringLiteral("Languages/") + packName + QStringLiteral("/Main.xml");
}

bool CLanguage::Load(const QString& packName)
{
    if (!IsPackName(packName)) {
        qCWarning(lcSettings) << "not a language pack in" << programFolder + "Languages:" << packName;
        return false;
    }
    const QString path = PackFile(packName);
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* root = xmlfile::Parse(path, doc) ? PackRoot(doc) : nullptr;
    if (!root) {
        // Recorded only while no pack has loaded, so Line() can name the unreadable file. A failed
        // switch keeps the loaded pack's name and file.
        if (name.isEmpty())
            file = path;
        qCWarning(lcSettings) << "cannot read the language pack" << path;
        return false;
    }

    for (int s = 0; s < SectionCount; ++s)
        sections[s].append(SectionLines(root, Section(s)));
    // A pack made before some of the messages existed takes them from English.
    if (sections[Messages].size() < MessageCount && packName != englishPack) {
        tinyxml2::XMLDocument englishDoc;
        if (xmlfile::Parse(PackFile(englishPack), englishDoc)) {
            if (const tinyxml2::XMLElement* englishRoot = PackRoot(englishDoc)) {
                const QStringList english = SectionLines(englishRoot, Messages);
                for (qsizetype i = sections[Messages].size(); i < english.size() && i < MessageCount; ++i)
                    sections[Messages].append(english[i]);
            }
        }
    }
    name = packName;
    file = path;
    return true;
}

void CLanguage::Clear()
{
    for (QStringList& lines : sections)
        lines.clear();
}

const QString& CLanguage::Line(Section section, int index) const
{
    if (section < 0 || section >= SectionCount || index < 0 || index >= sections[section].size()) {
        // Messages always has a built-in text, so Text() never throws for a valid message.
        if (section == Messages && index >= 0 && index < MessageCount)
            return builtInMessages[index];
        // Lines set by hand have no file to name.
        QString detail;
        // A file without a name means Load() failed before any pack loaded; a file with a name
        // means the pack loaded but lacks the line.
        if (!file.isEmpty() && name.isEmpty())
            detail = Text(PackUnreadable).arg(file);
        else if (!file.isEmpty())
            detail = Text(PackLineMissing)
                         .arg(file, QString::number(index + 1),
                              QString::fromLatin1(section >= 0 && section < SectionCount ? sectionElements[section] : "?"));
        // With no file at all, the detail stays empty.
        throw MissingLine{section, index, detail};
    }
    return sections[section][index];
}

const QString& CLanguage::Text(Message message) const { return Line(Messages, message); }
