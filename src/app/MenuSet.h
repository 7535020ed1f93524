#pragma once

#include "library/ChannelRef.h"

#include <QMenu>
#include <array>
#include <memory>
#include <vector>

class CLanguage;
class CSettings;

// The four menus of the menu strip and the context menu, labelled from the
// language pack. Every item carries its command number in QAction::data().
class MenuSet {
public:
    // Creates the five menus empty.
    void Create();
    // Appends the items in their order, texts from the pack, check marks from
    // the settings. A missing line throws (see RunLabelling); what was added
    // before it stays.
    void Fill(const CLanguage& pack, const CSettings& settings);
    void Destroy();
    // Lists the recent channels (newest first) in the Recent submenu of the
    // Channels menu, followed by Clear recent; built after Fill.
    void FillRecent(const CLanguage& pack, const std::vector<ChannelRef>& newestFirst);
    QMenu* Recent() const { return recentMenu.get(); }

    // Sets the check mark of `command` in the strip menu and the context menu.
    void SetChecked(int command, bool checked);
    QAction* Find(QMenu* menu, int command) const;

    QMenu* Main(int index) const { return mainMenus[size_t(index)].get(); }
    QMenu* Context() const { return contextMenu.get(); }

private:
    std::array<std::unique_ptr<QMenu>, 4> mainMenus;
    std::unique_ptr<QMenu> contextMenu;
    std::unique_ptr<QMenu> recentMenu;
};
