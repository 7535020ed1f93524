/*
 * Tests the main window's menus through MainWindowFixture, whose Start opens the window and whose
 * boxes field collects every message box. Texts turns a menu into the list of its action texts,
 * with "-" for each separator, so whole menus compare in one check. The tests cover the pack texts
 * with key names, check marks that stay the same in the main and context menus, layout changes
 * from hiding the strips, always-on-top during a modal run, a language reload, the popup and
 * dialog hooks, and a language pack too short for the context menu.
 */
#include "support/Eventually.h"
#include "gui/Modal.h"
#include "app/CommandIds.h"
#include "player/VideoWidget.h"
#include "support/MainWindowFixture.h"
#include "support/QtPrinters.h"

#include "settings/CLanguageDlg.h"

#include <QContextMenuEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

using MenusTest = MainWindowFixture;

// Separators have no useful text, so they become "-" and keep the positions of the other entries.
QStringList Texts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QString("-") : a->text());
    return texts;
}

// Main(0) to Main(3) are the four menus of the strip, which is why the strip reports four items.
TEST_F(MenusTest, MenusCarryThePackTextsWithTheirKeyNamesInOrder)
{
    Start();
    MenuSet& m = window->Menus();
    EXPECT_EQ(Texts(m.Main(0)), QStringList({"Channel &list", "Add playlist...\tCtrl+O", "Programme guides...",
                                             "Programme\tCtrl+G", "&Recent"}));
    EXPECT_EQ(Texts(m.Main(1)), QStringList({"&Play/Stop\tSpace", "&Mute\tM", "-", "&Full screen\tEnter",
                                             "&Original size", "&Stretch to fit"}));
    EXPECT_EQ(Texts(m.Main(2)), QStringList({"Hide &control panel\tCtrl+H", "Hide &menu\tCtrl+M", "-",
                                             "Always on &top\tCtrl+T", "-", "&Language...", "-",
                                             "Start with the &last channel"}));
    EXPECT_EQ(Texts(m.Main(3)), QStringList({"&About Orvantix...", "&Donate..."}));
    const QStringList context = Texts(m.Context());
    // The context menu holds 16 entries; only a few are checked by position.
    ASSERT_EQ(context.size(), 16);
    EXPECT_EQ(context[1], "Add playlist...\tCtrl+O");
    EXPECT_TRUE(context[3].endsWith("\tSpace"));
    EXPECT_EQ(context[2], "-");
    EXPECT_EQ(window->MenuPanel()->ItemCount(), 4);
    // Check marks follow the settings of a first start: stretched, nothing hidden.
    EXPECT_TRUE(m.Find(m.Main(1), cmd::ID_STRETCH)->isChecked());
    EXPECT_FALSE(m.Find(m.Main(1), cmd::ID_NATIVE_SIZE)->isChecked());
}

TEST_F(MenusTest, HideMenuTwiceRestoresTheLayoutAndBothMenusFollow)
{
    Start();
    const QRect video = window->VideoView()->geometry();
    // Ctrl+M hides the menu strip, so the video moves up to the top of the window.
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(window->Settings().hideMenu, 1);
    EXPECT_FALSE(window->MenuPanel()->isVisible());
    EXPECT_EQ(window->VideoView()->geometry().top(), 0);
    for (QMenu* menu : {window->Menus().Main(2), window->Menus().Context()})
        EXPECT_TRUE(window->Menus().Find(menu, cmd::ID_HIDE_MENU)->isChecked());
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(window->Settings().hideMenu, 0);
    EXPECT_TRUE(window->MenuPanel()->isVisible());
    // A second Ctrl+M must bring back the exact geometry from before.
    EXPECT_EQ(window->VideoView()->geometry(), video);
    for (QMenu* menu : {window->Menus().Main(2), window->Menus().Context()})
        EXPECT_FALSE(window->Menus().Find(menu, cmd::ID_HIDE_MENU)->isChecked());

    QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(window->PlayPanel()->isVisible());
    // QRect's bottom is top plus height minus one, so this means the status line reaches the
    // window's last row once the play strip is hidden.
    EXPECT_EQ(window->StatusLine()->geometry().bottom(), window->height() - 1);
    QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MenusTest, AlwaysOnTopTogglesWithoutEndingTheWindowsRun)
{
    Start();
    bool closedByTest = false;
    // A zero timer runs the keys inside exec's event loop, where the window runs as the program
    // runs it.
    QTimer::singleShot(0, window.get(), [&] {
        QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
        EXPECT_TRUE(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
        EXPECT_FALSE(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(window->Settings().alwaysOnTop, 0);
        // The test closes the window 100 ms later; closedByTest then proves exec returned because
        // of that close and not because of the flag change.
        QTimer::singleShot(100, window.get(), [&] {
            closedByTest = true;
            window->close();
        });
    });
    // The program runs the main window modally: the run must end only by
    // closing it.
    window->exec();
    EXPECT_TRUE(closedByTest);
}

TEST_F(MenusTest, NativeSizeTwiceOnlyRepeatsThePlayerCall)
{
    Start();
    MenuSet& m = window->Menus();
    for (int i = 0; i < 2; ++i) {
        // ID_NATIVE_SIZE is not a toggle: sent twice it leaves nativeSize at 1 and ID_STRETCH
        // unchecked.
        window->OnCommand(cmd::ID_NATIVE_SIZE);
        EXPECT_EQ(window->Settings().nativeSize, 1);
        EXPECT_TRUE(m.Find(m.Context(), cmd::ID_NATIVE_SIZE)->isChecked());
        EXPECT_FALSE(m.Find(m.Main(1), cmd::ID_STRETCH)->isChecked());
    }
    ASSERT_EVENTUALLY(window->Player().EngineUnscaled(), 2000);
    window->OnCommand(cmd::ID_STRETCH);
    EXPECT_TRUE(m.Find(m.Main(1), cmd::ID_STRETCH)->isChecked());
    ASSERT_EVENTUALLY(!window->Player().EngineUnscaled(), 2000);
}

TEST_F(MenusTest, ALanguageChangeRelabelsAndKeepsTheCheckMarks)
{
    Start();
    // Two marks are set before the reload so the test can check that rebuilding the menus keeps
    // them.
    window->OnCommand(cmd::ID_HIDE_CONTROLS);
    window->OnCommand(cmd::ID_NATIVE_SIZE);
    window->Settings().language = "Deutsch";
    window->ReloadLanguage();
    MenuSet& m = window->Menus();
    EXPECT_EQ(window->LanguagePack().name, "Deutsch");
    EXPECT_NE(m.Find(m.Main(0), cmd::ID_SHOW_CHANNELS)->text(), "Channel &list");
    EXPECT_TRUE(m.Find(m.Main(2), cmd::ID_HIDE_CONTROLS)->isChecked());
    EXPECT_TRUE(m.Find(m.Context(), cmd::ID_NATIVE_SIZE)->isChecked());
    EXPECT_FALSE(m.Find(m.Context(), cmd::ID_STRETCH)->isChecked());
    EXPECT_EQ(window->MenuPanel()->ItemCount(), 4);
}

TEST_F(MenusTest, TheContextMenuAndTheStripDeliverTheirCommands)
{
    Start();
    QStringList shown;
    // The hook counts the entries of the menu shown and returns the action to choose, so no menu
    // is really opened.
    modal::SetPopupHook([&](QMenu& menu, const QPoint&) {
        shown << QString::number(menu.actions().size());
        return window->Menus().Find(&menu, cmd::ID_HIDE_MENU);
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(50, 100), window->mapToGlobal(QPoint(50, 100)));
    QApplication::sendEvent(window.get(), &request);
    EXPECT_EQ(shown, QStringList({"16"}));
    EXPECT_EQ(window->Settings().hideMenu, 1);

    // Shows the menu strip again, since it must be on screen to be clicked.
    window->OnCommand(cmd::ID_HIDE_MENU);
    modal::SetPopupHook([&](QMenu& menu, const QPoint&) {
        return window->Menus().Find(&menu, cmd::ID_ALWAYS_ON_TOP);
    });
    // Item 2 of the strip is the menu that holds ID_ALWAYS_ON_TOP.
    const QRect settingsItem = window->MenuPanel()->ItemRect(2);
    QTest::mouseClick(window->MenuPanel(), Qt::LeftButton, {}, settingsItem.center());
    EXPECT_EQ(window->Settings().alwaysOnTop, 1);
}

TEST_F(MenusTest, ATooShortPackReportsOnceAndBuildsWhatItCan)
{
    Start();
    // Leaves only three texts for the context menu.
    window->LanguagePack().sections[CLanguage::ContextMenu] = QStringList({"a", "b", "c"});
    // Rebuild from the shortened pack without reloading it from disk.
    window->MenuPanel()->RemoveAll();
    window->Menus().Destroy();
    window->BuildMenus();
    // The short pack must report one box, while the menus are still built from what there is.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("An invalid argument was encountered.")) << boxes[0].text.toStdString();
    EXPECT_EQ(window->Menus().Main(3)->actions().size(), 2);
    // Key names are still added to the texts that exist: "b" gets Space and "c" gets M.
    EXPECT_EQ(Texts(window->Menus().Context()), QStringList({"a", "Add playlist...\tCtrl+O", "-", "b\tSpace", "c\tM", "-"}));
    // F1 does nothing.
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(MenusTest, TheDialogCommandsOpenTheirDialogsAndALanguageChoiceApplies)
{
    Start();
    QStringList opened;
    // The hook returns the dialog's result without showing it: the language dialog is accepted
    // with Italiano and the others are rejected.
    modal::SetDialogHook([&](QDialog& dialog) {
        opened << dialog.metaObject()->className();
        if (auto* languages = dynamic_cast<CLanguageDlg*>(&dialog)) {
            EXPECT_EQ(languages->selectedLanguage, "English");
            languages->selectedLanguage = "Italiano";
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    window->OnCommand(cmd::ID_ABOUT);
    window->OnCommand(cmd::ID_DONATE);
    window->OnCommand(cmd::ID_LANGUAGE);
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(window->Settings().language, "Italiano");
    EXPECT_EQ(window->LanguagePack().name, "Italiano");
    // Destroy writes the settings, so the chosen language can be read back from the file.
    window->Destroy();
    EXPECT_TRUE(ReadSettings().contains(R"(<Language ID="Italiano"/>)"));
}

} // namespace
