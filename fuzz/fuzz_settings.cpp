// The settings reader. Any file either loads or is kept aside; what loads is
// saved to a file that loads back to the same preferences.
#include "FuzzSupport.h"

#include "settings/CSettings.h"

#include <QFileInfo>

using fuzzsupport::Require;

namespace {

bool SamePreferences(const CSettings& a, const CSettings& b)
{
    return a.soundVolume == b.soundVolume && a.soundMute == b.soundMute && a.nativeSize == b.nativeSize
           && a.alwaysOnTop == b.alwaysOnTop && a.hideMenu == b.hideMenu && a.hideControl == b.hideControl
           && a.windowRect == b.windowRect && a.channelRect == b.channelRect && a.language == b.language;
}

// A carriage return in an attribute does not survive XML: tinyxml2 writes it
// as it is and reads it back as a line feed (and its version 9 can even turn
// a later "&" into one after a character reference). Values with one must
// still load back, but need not compare equal.
bool SurvivesXml(const QString& text) { return !text.contains(QLatin1Char('\r')); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::QuietLogging();
    fuzzsupport::ClearScratchFolder();
    const QString& folder = fuzzsupport::ScratchFolder();

    CSettings settings;
    settings.SetFolder(folder);
    fuzzsupport::WriteFile(settings.FilePath(), fuzzsupport::Bytes(data, size));
    if (!settings.Load()) {
        Require(settings.keptAside.isEmpty() || size == 0 || !QFileInfo::exists(settings.FilePath()),
                "an unreadable file was kept aside but is still in place");
        return 0;
    }
    Require(settings.keptAside.isEmpty(), "a readable file was kept aside");

    QString reason;
    Require(settings.Save(&reason), "saving what was loaded failed", reason);
    CSettings reloaded;
    reloaded.SetFolder(folder);
    Require(reloaded.Load(), "a saved file does not load");
    if (SurvivesXml(settings.language))
        Require(SamePreferences(settings, reloaded), "preferences changed through a save");
    return 0;
}
