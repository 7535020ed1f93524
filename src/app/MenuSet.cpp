#include "app/MenuSet.h"

#include "app/CommandIds.h"
#include "settings/CLanguage.h"
#include "settings/CSettings.h"

namespace {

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
    // Its text is a line of the section Messages in both menus.
    {cmd::ID_ADD_PLAYLIST, -1, -1, "\tCtrl+O"},
    {cmd::ID_GUIDE_SOURCES, -1, -1, ""},
    {cmd::ID_PROGRAMME, -1, -1, "\tCtrl+G"},
};

const Item& ItemOf(int command)
{
    for (const Item& item : items) {
        if (item.command == command)
            return item;
    }
    return items[0];
}

constexpr int Rule = 0;

// Layouts: command numbers, Rule for a separator.
const std::vector<int> mainLayouts[4] = {
    {cmd::ID_SHOW_CHANNELS, cmd::ID_ADD_PLAYLIST, cmd::ID_GUIDE_SOURCES, cmd::ID_PROGRAMME},
    {cmd::ID_PLAY_STOP, cmd::ID_MUTE, Rule, cmd::ID_FULL_SCREEN, cmd::ID_NATIVE_SIZE, cmd::ID_STRETCH},
    {cmd::ID_HIDE_CONTROLS, cmd::ID_HIDE_MENU, Rule, cmd::ID_ALWAYS_ON_TOP, Rule, cmd::ID_LANGUAGE},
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
    case cmd::ID_STRETCH: return s.nativeSize ? 0 : 1;
    case cmd::ID_HIDE_CONTROLS: return s.hideControl ? 1 : 0;
    case cmd::ID_HIDE_MENU: return s.hideMenu ? 1 : 0;
    case cmd::ID_ALWAYS_ON_TOP: return s.alwaysOnTop ? 1 : 0;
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
        const QString text = command == cmd::ID_ADD_PLAYLIST     ? pack.Text(CLanguage::AddPlaylistCommand)
                             : command == cmd::ID_GUIDE_SOURCES ? pack.Text(CLanguage::GuideSourcesCommand)
                             : command == cmd::ID_PROGRAMME     ? pack.Text(CLanguage::ProgrammeCommand)
                             : context                          ? pack.Line(CLanguage::ContextMenu, item.contextLine)
                                                                : pack.Line(CLanguage::MainMenu, item.mainLine);
        QAction* action = menu.addAction(text + QString::fromLatin1(item.suffix));
        action->setData(command);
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
    for (int i = 0; i < 4; ++i)
        Append(*mainMenus[size_t(i)], mainLayouts[i], false, pack, settings);
    Append(*contextMenu, contextLayout, true, pack, settings);
}

void MenuSet::Destroy()
{
    for (auto& menu : mainMenus)
        menu.reset();
    contextMenu.reset();
}

QAction* MenuSet::Find(QMenu* menu, int command) const
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->data().toInt() == command)
            return action;
    }
    return nullptr;
}

void MenuSet::SetChecked(int command, bool checked)
{
    const int stripMenu = (command == cmd::ID_NATIVE_SIZE || command == cmd::ID_STRETCH) ? 1 : 2;
    for (QMenu* menu : {Main(stripMenu), Context()}) {
        if (QAction* action = Find(menu, command))
            action->setChecked(checked);
    }
}
