#include "BrowserFixture.h"

#include "browser/ChannelSearchBox.h"
#include "browser/PlaylistTree.h"
#include "catalogue/FavoriteRules.h"
#include "library/PlaylistImport.h"
#include "library/SearchIndex.h"
#include "library/UserLibrary.h"
#include "support/Eventually.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

// The browser over the fixture's catalogue, two favourites and one playlist,
// all indexed in a scratch Library.db.
class SearchBrowser : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        if (HasFatalFailure())
            return;
        favorites.Append("Newsroom Live", CFavorites::TypedInIcon, QByteArray(), "http://127.0.0.1/newsroom");
        favorites.Append("Cartoons", CFavorites::TypedInIcon, QByteArray(), "http://127.0.0.1/cartoons");
        const QString libraryPath = scratch.Path() + "Library.db";
        UserLibrary library;
        ASSERT_TRUE(library.Open(libraryPath)) << library.ErrorMessage().toStdString();
        const std::atomic<bool> cancel{false};
        const auto outcome = searchindex::UpdateCatalogue(library.Database(), scratch.Path() + "Main2.db", cancel);
        ASSERT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
        std::vector<searchindex::FavoriteName> names;
        for (int i = 0; i < favorites.Size(); ++i)
            names.push_back({favorites.favoriteNames[i], favoriterules::PlayAddress(favorites, i)});
        ASSERT_TRUE(searchindex::ReplaceFavorites(library.Database(), names));
        const QString file = scratch.Path() + "evening.m3u";
        scratch.Write("evening.m3u", "#EXTM3U\n"
                                                          "#EXTINF:-1 group-title=\"Evening\",Late News\n"
                                                          "http://127.0.0.1/late.ts\n"
                                                          "#EXTINF:-1,Newsline\n"
                                                          "http://127.0.0.1/newsline.ts\n");
        const qint64 id = library.AddPlaylist("Evening list", file);
        ASSERT_NE(id, 0);
        ASSERT_TRUE(playlistimport::Run(library, id, file, file, {}, cancel).ok());

        OpenWithLibrary(libraryPath);
        browser->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
        field = browser->Search()->Field();
        results = browser->Search()->Results();
    }

    QStringList Shown() const
    {
        QStringList rows;
        for (int i = 0; i < results->count(); ++i)
            rows << results->item(i)->text();
        return rows;
    }

    // Types `query` into the field and waits for its answer.
    void Type(const QString& query)
    {
        QTest::keyClicks(field, query);
        ASSERT_EQ(field->text(), query);
        ASSERT_EVENTUALLY(Answered(), 5000);
    }

    // The list shows the answer to the latest question.
    bool Answered() const
    {
        return browser->Search()->AwaitedGeneration() != 0
               && browser->Search()->ShownGeneration() == browser->Search()->AwaitedGeneration();
    }

    QString Current() const { return results->currentItem() ? results->currentItem()->text() : QString(); }

    QLineEdit* field = nullptr;
    QListWidget* results = nullptr;
};

struct QueryCase {
    const char* query;
    QStringList rows;
};

// What the list shows: a header per source with its count, then its hits,
// best first, each with its group and country or its playlist group.
TEST_F(SearchBrowser, ResultsAreGroupedBySourceWithWhereEachChannelIsFiled)
{
    EXPECT_EQ(field->placeholderText(), "Search channels");
    const QueryCase cases[] = {
        {"news",
         {"Favorites (1)", "Newsroom Live", "Catalogue (2)", "Zulu News  \u00b7  News, USA",
          "alpha news  \u00b7  News, Canada", "Evening list (2)", "Late News  \u00b7  Evening",
          "Newsline  \u00b7  Other"}},
        {"TOWN", {"Catalogue (1)", "Town TV  \u00b7  Other, Canada Local channels"}},
        {"delt", {"Catalogue (1)", "delta  \u00b7  Sport, USA Local channels"}},
        {"zzz", {"No channel matches"}},
        // One character searches nothing: the list stays empty.
        {"n", {}},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.query);
        field->clear();
        QTest::keyClicks(field, c.query);
        ASSERT_EVENTUALLY(Answered(), 5000);
        EXPECT_EQ(Shown(), c.rows);
        EXPECT_TRUE(results->isVisible());
        EXPECT_FALSE(browser->Tree()->isVisible()) << "the results take the tree's place";
    }
}

// The arrow keys move over the hits (never onto a header) while the cursor
// stays in the field; Enter plays the selected hit with the flat list of
// hits, a catalogue hit with its deciphered address.
TEST_F(SearchBrowser, ArrowKeysAndEnterPlayTheSelectedHitFromTheFlatList)
{
    QSignalSpy chosen(browser.get(), &CChannelDlg::searchResultChosen);
    Type("news");
    EXPECT_EQ(Current(), "Newsroom Live") << "the best hit is selected at once";
    EXPECT_TRUE(Enabled(CChannelDlg::ID_PLAY_SELECTED));

    struct Step {
        Qt::Key key;
        const char* current;
    };
    for (const Step& step : {Step{Qt::Key_Up, "Newsroom Live"}, Step{Qt::Key_Down, "Zulu News  \u00b7  News, USA"},
                             Step{Qt::Key_Down, "alpha news  \u00b7  News, Canada"},
                             Step{Qt::Key_Down, "Late News  \u00b7  Evening"},
                             Step{Qt::Key_Up, "alpha news  \u00b7  News, Canada"},
                             Step{Qt::Key_PageDown, "Newsline  \u00b7  Other"},
                             Step{Qt::Key_Down, "Newsline  \u00b7  Other"},
                             Step{Qt::Key_Up, "Late News  \u00b7  Evening"}}) {
        QTest::keyClick(field, step.key);
        EXPECT_EQ(Current(), step.current) << QKeySequence(step.key).toString().toStdString();
        EXPECT_EQ(browser->focusWidget(), field);
    }
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    const auto list = chosen.at(0).at(0).value<ZapList>();
    const size_t index = chosen.at(0).at(1).value<size_t>();
    EXPECT_EQ(index, 3u);
    ASSERT_EQ(list.Size(), 5u);
    QStringList names;
    for (size_t i = 0; i < list.Size(); ++i)
        names << list.At(i).name;
    EXPECT_EQ(names, QStringList({"Newsroom Live", "Zulu News", "alpha news", "Late News", "Newsline"}));
    EXPECT_EQ(list.At(0).address, "http://127.0.0.1/newsroom");
    EXPECT_EQ(list.At(1).source, ChannelSource::Catalogue);
    EXPECT_EQ(list.At(1).address, Url(1));
    EXPECT_EQ(list.At(3).source, ChannelSource::Playlist);
    EXPECT_EQ(list.At(3).address, "http://127.0.0.1/late.ts");
    EXPECT_TRUE(browser->isVisible()) << "Enter in the field plays; it does not hide the browser";
    EXPECT_TRUE(owner.plays.empty()) << "a hit is played through searchResultChosen alone";

    // A double click and the Play button play the same way.
    const QRect alpha = results->visualItemRect(results->item(4));
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, alpha.center());
    QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, alpha.center());
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(1).at(1).value<size_t>(), 2u);
    browser->Button(CChannelDlg::ID_PLAY_SELECTED)->click();
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ(chosen.at(2).at(1).value<size_t>(), 2u);

    // A header is never chosen.
    const QRect header = results->visualItemRect(results->item(2));
    QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, header.center());
    EXPECT_EQ(chosen.size(), 3);
}

// Escape clears the field and gives the current tab's view its place and
// the focus back; a second Escape hides the browser as before.
TEST_F(SearchBrowser, EscapeClearsTheFieldAndBringsTheTabsViewBack)
{
    for (int tab : {CChannelDlg::TabCatalogue, CChannelDlg::TabFavorites}) {
        SCOPED_TRACE(tab);
        browser->Tabs()->setCurrentIndex(tab);
        QWidget* view = tab == CChannelDlg::TabCatalogue ? static_cast<QWidget*>(browser->Tree())
                                                         : static_cast<QWidget*>(browser->List());
        Type("beta");
        ASSERT_FALSE(view->isVisible());
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_FALSE(results->isVisible());
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(browser->focusWidget(), view);
        EXPECT_TRUE(browser->isVisible());
    }
    // Bars as the tab had them.
    EXPECT_TRUE(browser->Bar(CChannelDlg::IDC_FAVORITES_BAR)->isVisible());
    browser->Search()->Focus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(browser->isVisible());
}

// Ctrl+F, or a printable key typed into the tree, the favourites list or
// the playlists, puts the cursor in the field; the typed key goes in.
TEST_F(SearchBrowser, CtrlFAndTypingIntoAViewPutTheCursorInTheField)
{
    struct ViewCase {
        int tab;
        QWidget* view;
    };
    for (const ViewCase& c : {ViewCase{CChannelDlg::TabCatalogue, browser->Tree()},
                              ViewCase{CChannelDlg::TabFavorites, browser->List()},
                              ViewCase{CChannelDlg::TabPlaylists, browser->Playlists()}}) {
        SCOPED_TRACE(c.tab);
        field->clear();
        browser->Tabs()->setCurrentIndex(c.tab);
        ASSERT_EQ(browser->focusWidget(), c.view);
        // Keys that are no text stay with the view.
        QTest::keyClick(c.view, Qt::Key_Down);
        QTest::keyClick(c.view, Qt::Key_Space);
        EXPECT_EQ(browser->focusWidget(), c.view);
        QTest::keyClick(c.view, 'g');
        EXPECT_EQ(browser->focusWidget(), field);
        EXPECT_EQ(field->text(), "g");
        QTest::keyClicks(field, "am");
        ASSERT_EVENTUALLY(Answered(), 5000);
        EXPECT_EQ(Shown(), QStringList({"Catalogue (1)", "Gamma  \u00b7  Sport, USA"}));
        QTest::keyClick(field, Qt::Key_Escape);
        ASSERT_EQ(browser->focusWidget(), c.view);
        QTest::keySequence(browser.get(), QKeySequence::Find);
        EXPECT_EQ(browser->focusWidget(), field);
    }
}

// Each keystroke asks again; an answer that arrives after a newer question
// is never shown, whatever it holds.
TEST_F(SearchBrowser, AnAnswerToAnOlderQuestionIsDropped)
{
    Type("news");
    const quint64 first = browser->Search()->AwaitedGeneration();
    QTest::keyClicks(field, "line");
    const quint64 latest = browser->Search()->AwaitedGeneration();
    EXPECT_EQ(latest, first + 4) << "one question per keystroke";
    ASSERT_EVENTUALLY(Answered(), 5000);
    EXPECT_EQ(Shown(), QStringList({"Evening list (1)", "Newsline  \u00b7  Other"}));

    SearchResults late;
    late.generation = first;
    late.query = "news";
    SearchGroup group;
    group.kind = searchindex::SourceKind::Catalogue;
    SearchHit hit;
    hit.channel.name = "Stale";
    group.hits.push_back(hit);
    late.groups.push_back(group);
    browser->Search()->ShowResults(late);
    EXPECT_EQ(Shown(), QStringList({"Evening list (1)", "Newsline  \u00b7  Other"}));
    late.generation = latest;
    browser->Search()->ShowResults(late);
    EXPECT_EQ(Shown(), QStringList({"Catalogue (1)", "Stale"})) << "the same answer for the latest question shows";
}

// A long text pasted into the field is answered like any other query, and
// the next query after it too.
TEST_F(SearchBrowser, ALongPastedTextIsAnsweredLikeAnyOtherQuery)
{
    field->setText(QString(5000, u'n') + "ews");
    ASSERT_EVENTUALLY(Answered(), 5000);
    EXPECT_EQ(Shown(), QStringList({"No channel matches"}));
    field->setText("news");
    ASSERT_EVENTUALLY(Answered(), 5000);
    EXPECT_EQ(Shown().value(0), "Favorites (1)");
}

} // namespace
