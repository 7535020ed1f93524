/*
 * Reads and writes the settings file with tinyxml2. Load parses it, sets an unparseable file aside
 * and picks the older or the current element names depending on whether a "Version" element
 * exists. Only values the file holds are changed; the others keep their defaults. Save always
 * builds the whole document in the current layout, sets an unparseable file aside, and then
 * replaces the file atomically.
 */
#include "settings/CSettings.h"

#include "platform/XmlFile.h"

#include "platform/AtomicFile.h"
#include "platform/LeadingInteger.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <tinyxml2.h>

namespace {

// Element and attribute names of one file layout.
struct Layout {
    const char* language;
    const char* languageAttr;
    const char* windowPos;
    const char* channelPos;
    const char* rectAttrs[4]; // left, top, width, height
    const char* valueAttr;
    const char* volume;
    const char* mute;
};

// Save writes these names directly rather than through this table, so both have to stay the same.
const Layout currentLayout{"Language", "ID", "WindowPosition", "ChannelPosition",
                           {"Left", "Top", "Width", "Height"}, "ID", "SoundVolume", "SoundMute"};
const Layout olderLayout{"Language", "name", "MainWindowPos", "ChannelWindowPos",
                         {"posx", "posy", "width", "height"}, "id", "VolumeSound", "MuteSound"};

// A rectangle whose left or top reads below this is refused as a whole.
constexpr int lowestEdge = -10000;

// a + b, held within the int range instead of overflowing.
int SaturatedSum(long long a, long long b)
{
    // The sum is taken in long long before clamping: INT_MAX + 10 gives INT_MAX, and INT_MIN - 1
    // gives INT_MIN.
    return static_cast<int>(std::clamp(a + b, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

void ReadRect(const tinyxml2::XMLElement* element, const Layout& layout, SettingsRect& rect)
{
    if (!element)
        return;
    // Starts from the current rectangle as left, top, width and height, so an attribute the
    // element lacks keeps its value. For {298, 161, 848, 632} with only Left="0", the values
    // become {0, 161, 550, 471} and the result {0, 161, 550, 632}.
    int values[4] = {rect.left, rect.top, SaturatedSum(rect.right, -static_cast<long long>(rect.left)),
                     SaturatedSum(rect.bottom, -static_cast<long long>(rect.top))};
    for (int i = 0; i < 4; ++i) {
        if (const char* text = element->Attribute(layout.rectAttrs[i]))
            values[i] = LeadingInteger(text);
    }
    // The whole rectangle is kept unchanged, not just the one edge. Width and height are not
    // checked here.
    if (values[0] < lowestEdge || values[1] < lowestEdge)
        return;
    rect = SettingsRect{values[0], values[1], SaturatedSum(values[0], values[2]), SaturatedSum(values[1], values[3])};
}

void ReadFlag(const tinyxml2::XMLElement* root, const char* name, const char* attr, int& field)
{
    const tinyxml2::XMLElement* element = root->FirstChildElement(name);
    if (!element)
        return;
    const char* text = element->Attribute(attr);
    // A present element without the attribute sets 0, while a missing element leaves the field as
    // it was.
    field = text ? LeadingInteger(text) : 0;
}

void AddValue(tinyxml2::XMLElement* root, const char* name, int value)
{
    root->InsertNewChildElement(name)->SetAttribute("ID", value);
}

void AddRect(tinyxml2::XMLElement* root, const char* name, const SettingsRect& rect)
{
    tinyxml2::XMLElement* element = root->InsertNewChildElement(name);
    element->SetAttribute("Left", rect.left);
    element->SetAttribute("Top", rect.top);
    // Width and height are derived again from the exclusive right and bottom edges, matching what
    // ReadRect expects.
    element->SetAttribute("Width", SaturatedSum(rect.right, -static_cast<long long>(rect.left)));
    element->SetAttribute("Height", SaturatedSum(rect.bottom, -static_cast<long long>(rect.top)));
}

} // namespace

CSettings::CSettings() = default;
CSettings::~CSettings() = default;

void CSettings::SetFolder(const QString& folder) { dataFolder = folder; }

QString CSettings::FilePath() const { return dataFolder + QStringLiteral("Settings.xml"); }

bool CSettings::Load()
{
    // Cleared first, so it reports only this Load.
    keptAside.clear();
    atomicfile::RemoveStaleTemporaries(FilePath());
    tinyxml2::XMLDocument doc;
    if (!xmlfile::Parse(FilePath(), doc)) {
        // Kept for the user rather than overwritten with the defaults at the end of the run.
        xmlfile::KeepUnreadableAside(FilePath(), &keptAside);
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("Settings");
    if (!root)
        return true;
    // The value of Version is never checked; only its presence picks the layout. LoadLegacy parses
    // the file a second time.
    if (!root->FirstChildElement("Version"))
        return LoadLegacy();
    ReadLayout(root, true);
    return true;
}

bool CSettings::LoadLegacy()
{
    tinyxml2::XMLDocument doc;
    if (!xmlfile::Parse(FilePath(), doc))
        return false;
    if (const tinyxml2::XMLElement* root = doc.FirstChildElement("Settings"))
        ReadLayout(root, false);
    return true;
}

void CSettings::ReadLayout(const tinyxml2::XMLElement* root, bool current)
{
    const Layout& layout = current ? currentLayout : olderLayout;
    if (const tinyxml2::XMLElement* element = root->FirstChildElement(layout.language)) {
        if (const char* text = element->Attribute(layout.languageAttr))
            language = QString::fromUtf8(text);
    }
    ReadRect(root->FirstChildElement(layout.windowPos), layout, windowRect);
    ReadRect(root->FirstChildElement(layout.channelPos), layout, channelRect);
    ReadFlag(root, layout.volume, layout.valueAttr, soundVolume);
    ReadFlag(root, layout.mute, layout.valueAttr, soundMute);
    // These four element names are the same in both layouts; only the value attribute differs.
    ReadFlag(root, "OriginalSize", layout.valueAttr, nativeSize);
    ReadFlag(root, "AlwaysOnTop", layout.valueAttr, alwaysOnTop);
    ReadFlag(root, "HideMenu", layout.valueAttr, hideMenu);
    ReadFlag(root, "HideControl", layout.valueAttr, hideControl);
}

bool CSettings::Save(QString* reason)
{
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement* root = doc.NewElement("Settings");
    doc.InsertEndChild(root);
    // The Version element makes the next Load take the current layout.
    root->InsertNewChildElement("Version")->SetAttribute("ID", "2.5");
    root->InsertNewChildElement("Language")->SetAttribute("ID", language.toUtf8().constData());
    AddRect(root, "WindowPosition", windowRect);
    AddRect(root, "ChannelPosition", channelRect);
    AddValue(root, "SoundVolume", soundVolume);
    AddValue(root, "SoundMute", soundMute);
    AddValue(root, "OriginalSize", nativeSize);
    AddValue(root, "AlwaysOnTop", alwaysOnTop);
    AddValue(root, "HideMenu", hideMenu);
    AddValue(root, "HideControl", hideControl);

    // A failure here returns before anything is written, so the existing file is kept, with
    // `reason` set.
    if (!xmlfile::KeepUnreadableAside(FilePath(), nullptr, reason))
        return false;
    // The atomic write leaves the previous file whole if it fails; Load removes the temporaries
    // such a failure leaves.
    return atomicfile::Write(FilePath(), xmlfile::Print(doc), reason);
}
