#include "settings/CLanguage.h"

#include "platform/XmlFile.h"

#include <QFile>
#include <tinyxml2.h>

namespace {

const char* const sectionElements[CLanguage::SectionCount] = {
    "MainMenu", "ContextMenu", "ChannelDialog", "LanguageDialog", "AboutDialog",
    "DonateDialog", "Groups", "Countries", "Status", "AddDialog"};

QString LineText(const tinyxml2::XMLElement* element)
{
    QString text = QString::fromUtf8(element->Attribute("Line"));
    if (text.size() > CLanguage::maxLineLength) {
        text.truncate(CLanguage::maxLineLength);
        // Never keep half of a surrogate pair.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

} // namespace

CLanguage::CLanguage() = default;
CLanguage::~CLanguage() = default;

const char* CLanguage::SectionElement(Section section) { return sectionElements[section]; }

bool CLanguage::Load(const QString& packName)
{
    tinyxml2::XMLDocument doc;
    if (!xmlfile::Parse(programFolder + QStringLiteral("Languages/") + packName + QStringLiteral("/Main.xml"), doc))
        return false;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("Language");
    if (!root)
        return false;
    const char* version = root->Attribute("Version");
    if (!version || qstrcmp(version, "2.5") != 0)
        return false;

    for (int s = 0; s < SectionCount; ++s) {
        const tinyxml2::XMLElement* section = root->FirstChildElement(sectionElements[s]);
        if (!section)
            continue;
        for (const tinyxml2::XMLElement* line = section->FirstChildElement(); line;
             line = line->NextSiblingElement())
            sections[s].append(LineText(line));
    }
    name = packName;
    return true;
}

void CLanguage::Clear()
{
    for (QStringList& lines : sections)
        lines.clear();
}

const QString& CLanguage::Line(Section section, int index) const
{
    if (section < 0 || section >= SectionCount || index < 0 || index >= sections[section].size())
        throw MissingLine{section, index};
    return sections[section][index];
}
