/*
 * Builds the menu strip's four menus and the context menu from fixed layouts of command numbers,
 * labelled from the language pack. Each action stores its command number in its data, which Find
 * and the window's command handling rely on. Create must come before Fill and FillRecent.
 * FillRecent adds the Recent submenu to the Channels menu once and rebuilds its entries on every
 * call. SetChecked keeps the check marks of the strip and the context menu in step.
 */
#include "app/MenuSet.h"

#include "app/CommandIds.h"
#include "settings/CLanguage.h"
#include "settings/CSettings.h"

#include <algorithm>

namespace {

// One command's place in the pack: the line of its text in each menu section and the shortcut text
// appended after a tab.
struct Item {
    int command;
    int mainLine;     // MainMenu line
    int contextLine;  // ContextMenu line, -1 for none
    const char* suffix;
};

constexpr Item items[] = {
    {cmd::ID_SHOW_CHANNELS, 4, 0, ""},      {cmd::ID_PLAY_STOP, 5, 1, "\tSpace"},
    {cmd::ID_MUTE, 6, 2, "\tM"},            {cmd::ID_FULL_SCREEN, 7, 3, "\tEnter"},
    {cmd::ID_NATIVE_SIZE, 8, 4, ""},        {cmd::ID_STRETCH, 9, 5, ""},
    {cmd::ID_HIDE_CONTROLS, 10, 6, "\tCtrl+H"}, {cmd::ID_HIDE_MENU, 11, 7, "\tCtrl+M"},
    {cmd::ID_ALWAYS_ON_TOP, 12, 8, "\tCtrl+T"}, {cmd::ID_LANGUAGE, 13, -1, ""},
    {cmd::ID_ABOUT, 14, -1, ""},            {cmd::ID_DONATE, 15, 9, ""},
    // Their texts are lines of the section Messages in both menus.
    {cmd::ID_ADD_PLAYLIST, -1, -1, "\tCtrl+O"},
    {cmd::ID_RESUME_LAST_CHANNEL, -1, -1, ""},
    {cmd::ID_GUIDE_SOURCES, -1, -1, ""},
    {cmd::ID_PROGRAMME, -1, -1, "\tCtrl+G"},
};

// The line of the section Messages an item takes its text from, or -1.
int MessageLine(int command)
{
    switch (command) {
    case cmd::ID_ADD_PLAYLIST: return CLanguage::AddPlaylistCommand;
    case cmd::ID_RESUME_LAST_CHANNEL: return CLanguage::ResumeLastChannel;
    case cmd::ID_GUIDE_SOURCES: return CLanguage::GuideSourcesCommand;
    case cmd::ID_PROGRAMME: return CLanguage::ProgrammeCommand;
    default: return -1;
    }
}

// An unknown command falls back to the first entry rather than failing.
const Item& ItemOf(int command)
{
    for (const Item& item : items) {
        if (item.command == command)
            return item;
    }
    return items[0];
}

// No command number is 0, so 0 can mark a separator in the layouts.
constexpr int Rule = 0;

// Layouts: command numbers, Rule for a separator.
const std::vector<int> mainLayouts[4] = {
    {cmd::ID_SHOW_CHANNELS, cmd::ID_ADD_PLAYLIST, cmd::ID_GUIDE_SOURCES, cmd::ID_PROGRAMME},
    {cmd::ID_PLAY_STOP, cmd::ID_MUTE, Rule, cmd::ID_FULL_SCREEN, cmd::ID_NATIVE_SIZE, cmd::ID_STRETCH},
    {cmd::ID_HIDE_CONTROLS, cmd::ID_HIDE_MENU, Rule, cmd::ID_ALWAYS_ON_TOP, Rule, cmd::ID_LANGUAGE, Rule,
     cmd::ID_RESUME_LAST_CHANNEL},
    {cmd::ID_ABOUT, cmd::ID_DONATE},
};
const std::vector<int> contextLayout = {cmd::ID_SHOW_CHANNELS, cmd::ID_ADD_PLAYLIST, Rule, cmd::ID_PLAY_STOP, cmd::ID_MUTE, Rule,
                                        cmd::ID_FULL_SCREEN, cmd::ID_NATIVE_SIZE, cmd::ID_STRETCH, Rule,
                                        cmd::ID_HIDE_CONTROLS, cmd::ID_HIDE_MENU, Rule, cmd::ID_ALWAYS_ON_TOP,
                                        Rule, cmd::ID_DONATE};

// Whether the item carries a check mark, and its state from the settings.
int CheckState(int command, const CSettings& s)
{
    switch (command) {
    case cmd::ID_NATIVE_SIZE: return s.nativeSize ? 1 : 0;
    // Native size and stretch are exclusive, so exactly one of the two is checked.
    case cmd::ID_STRETCH: return s.nativeSize ? 0 : 1;
    case cmd::ID_HIDE_CONTROLS: return s.hideControl ? 1 : 0;
    case cmd::ID_HIDE_MENU: return s.hideMenu ? 1 : 0;
    case cmd::ID_ALWAYS_ON_TOP: return s.alwaysOnTop ? 1 : 0;
    // Kept in the user library: the window sets it once the menus are built.
    case cmd::ID_RESUME_LAST_CHANNEL: return 0;
    default: return -1;
    }
}

void Append(QMenu& menu, const std::vector<int>& layout, bool context, const CLanguage& pack, const CSettings& s)
{
    for (int command : layout) {
        if (command == Rule) {
            menu.addSeparator();
            continue;
        }
        const Item& item = ItemOf(command);
        const int message = MessageLine(command);
        // Items with a message line use it in both menus; the others take their line from the
        // section of the menu being built.
        const QString text = message >= 0 ? pack.Text(CLanguage::Message(message))
                             : context    ? pack.Line(CLanguage::ContextMenu, item.contextLine)
                                          : pack.Line(CLanguage::MainMenu, item.mainLine);
        QAction* action = menu.addAction(text + QString::fromLatin1(item.suffix));
        action->setData(command);
        // A state of -1 leaves the item plain; 0 or 1 makes it checkable.
        if (const int state = CheckState(command, s); state >= 0) {
            action->setCheckable(true);
            action->setChecked(state == 1);
        }
    }
}

} // namespace

void MenuSet::Create()
{
    for (auto& menu : mainMenus)
        menu = std::make_unique<QMenu>();
    contextMenu = std::make_unique<QMenu>();
}

void MenuSet::Fill(const CLanguage& pack, const CSettings& settings)
{
    // Index i pairs each strip menu with its layout: channels, playback, view, help.
    for (int i = 0; i < 4; ++i)
        Append(*mainMenus[size_t(i)], mainLayouts[i], false, pack, settings);
    Append(*contextMenu, contextLayout, true, pack, settings);
}

void MenuSet::Destroy()
{
    recentMenu.reset();
    for (auto& menu : mainMenus)
        menu.reset();
    contextMenu.reset();
}

void MenuSet::FillRecent(const CLanguage& pack, const std::vector<ChannelRef>& newestFirst)
{
    // Menu 0 is the Channels menu; before Create it is null and nothing is built.
    QMenu* channels = Main(0);
    if (!channels)
        return;
    // The submenu is made once and kept, so later calls only replace its entries.
    if (!recentMenu) {
        recentMenu = std::make_unique<QMenu>(pack.Text(CLanguage::RecentMenu));
        recentMenu->setObjectName("IDM_RECENT");
        channels->addMenu(recentMenu.get());
    }
    recentMenu->clear();
    // At most ten entries fit the reserved numbers 130 to 139; with 12 recent channels, the first
    // ten get 130 to 139 and the rest are left out.
    const size_t shown = std::min(newestFirst.size(), size_t(cmd::ID_RECENT_LAST - cmd::ID_RECENT_FIRST + 1));
    for (size_t i = 0; i < shown; ++i) {
        // A name is shown as it is: an ampersand is not a mnemonic here.
        QString name = newestFirst[i].name.isEmpty() ? newestFirst[i].address : newestFirst[i].name;
        // Doubling the ampersand keeps a name such as "A&B" from being read as a mnemonic.
        name.replace(u'&', QStringLiteral("&&"));
        recentMenu->addAction(name)->setData(cmd::ID_RECENT_FIRST + int(i));
    }
    // An empty list shows one disabled placeholder line instead.
    if (shown == 0)
        recentMenu->addAction(pack.Text(CLanguage::RecentEmpty))->setEnabled(false);
    recentMenu->addSeparator();
    QAction* clear = recentMenu->addAction(pack.Text(CLanguage::ClearRecent));
    clear->setData(cmd::ID_CLEAR_RECENT);
    // Clear recent is greyed when no entry was shown.
    clear->setEnabled(shown > 0);
}

QAction* MenuSet::Find(QMenu* menu, int command) const
{
    if (!menu)
        return nullptr;
    // Only the menu's own actions are searched, not those of its submenus; separators are skipped.
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->data().toInt() == command)
            return action;
    }
    return nullptr;
}

void MenuSet::SetChecked(int command, bool checked)
{
    // Native size and stretch live in strip menu 1, the other checkable items in menu 2; a command
    // missing from a menu is skipped there.
    const int stripMenu = (command == cmd::ID_NATIVE_SIZE || command == cmd::ID_STRETCH) ? 1 : 2;
    for (QMenu* menu : {Main(stripMenu), Context()}) {
        if (QAction* action = Find(menu, command))
            action->setChecked(checked);
    }
}
