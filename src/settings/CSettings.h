#pragma once

#include "platform/FrameEdges.h"

#include <QString>

namespace tinyxml2 {
class XMLElement;
}

// A window rectangle in screen coordinates; right and bottom are exclusive
// edges, so the width is right - left.
using SettingsRect = FrameEdges;

// The user's preferences, kept in "Settings.xml" in the per-user data folder.
// The owner reads and changes the fields directly; Load fills them once at
// start and Save writes them once at the end.
class CSettings {
public:
    CSettings();
    virtual ~CSettings();

    // `folder` ends with "/".
    void SetFolder(const QString& folder);

    // True when the file could be read and parsed (known elements or not).
    // A missing or malformed file changes nothing. A file that exists but
    // cannot be read or parsed is moved aside (see xmlfile::KeepUnreadableAside)
    // and its new name left in `keptAside`. Temporary files that interrupted
    // saves left are removed first.
    bool Load();
    // Reads the older layout (a "Settings" root without "Version").
    bool LoadLegacy();
    // Writes the current layout. The previous file stays intact when this
    // returns false, and `reason` says why. A file that cannot be parsed is
    // moved aside first; when that is impossible nothing is written.
    bool Save(QString* reason = nullptr);

    QString FilePath() const;

    QString dataFolder;
    int soundVolume = 100;
    int soundMute = 0;
    int nativeSize = 0;
    int alwaysOnTop = 0;
    int hideMenu = 0;
    int hideControl = 0;
    // The first-start places: the main window 550 x 471 at (298, 161), the
    // channel browser 209 x 474 at (10, 10). A saved place that cannot be
    // used on the screens falls back on them.
    static constexpr SettingsRect firstWindowRect{298, 161, 848, 632};
    static constexpr SettingsRect firstChannelRect{10, 10, 219, 484};
    SettingsRect windowRect = firstWindowRect;
    SettingsRect channelRect = firstChannelRect;
    QString language = QStringLiteral("English");
    QString defaultLanguage = QStringLiteral("English");
    // Where the last Load moved an unreadable file; empty when it did not.
    // Never written to the file.
    QString keptAside;

private:
    void ReadLayout(const tinyxml2::XMLElement* root, bool current);
};
