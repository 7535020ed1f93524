#include "support/CurrentFolder.h"
#include "support/Eventually.h"
#include "support/MainWindowFixture.h"
#include "support/ScratchFolder.h"

#include "browser/ChannelSearchBox.h"
#include "catalogue/CatalogueWriter.h"
#include "library/UserLibrary.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <sqlite3.h>

namespace {

// The main window over a small catalogue in the working folder, with the
// user library in the test's data folder.
class LibraryIndexWiring : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        const std::vector<ChannelEntry> channels = {
            {"Harbour News", "http://127.0.0.1/harbour.ts", "News", "USA", 1},
            {"Harbour Music", "http://127.0.0.1/music.ts", "Music", "Canada", 2},
        };
        QString error;
        ASSERT_TRUE(CatalogueWriter::Write(catalogueFolder.Path() + "Main2.db", channels, &error));
        inCatalogueFolder = std::make_unique<CurrentFolder>(catalogueFolder.Path());
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        inCatalogueFolder.reset();
    }

    // The entries of one source of the search index; -1 while it has none.
    static qint64 IndexedEntries(const char* table)
    {
        sqlite3* db = nullptr;
        qint64 entries = -1;
        if (sqlite3_open_v2(UserLibrary::DefaultPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
            == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT entries FROM search_sources WHERE table_name=?;", -1, &s, nullptr)
                == SQLITE_OK) {
                sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC);
                if (sqlite3_step(s) == SQLITE_ROW)
                    entries = sqlite3_column_int64(s, 0);
            }
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return entries;
    }

    QStringList Search(const QString& query)
    {
        ChannelSearchBox* search = window->ChannelBrowser().Search();
        search->Field()->clear();
        QTest::keyClicks(search->Field(), query);
        QStringList rows;
        if (!testsupport::WaitFor([&] { return search->ShownGeneration() == search->AwaitedGeneration(); }, 5000))
            return {"(no answer)"};
        for (int i = 0; i < search->Results()->count(); ++i)
            rows << search->Results()->item(i)->text();
        return rows;
    }

    ScratchFolder catalogueFolder;
    std::unique_ptr<CurrentFolder> inCatalogueFolder;
};

// Once the window is up the catalogue is indexed in the user library, and a
// favourite added in the browser is found by the search soon after; results
// on show are asked for again when the favourites change.
TEST_F(LibraryIndexWiring, TheCatalogueAndEachChangeOfTheFavouritesAreIndexed)
{
    Start();
    ASSERT_EVENTUALLY_EQ(IndexedEntries("search_catalogue"), 2, 10000);
    EXPECT_EQ(Search("harbour"),
              QStringList({"Catalogue (2)", "Harbour News  \u00b7  News, USA", "Harbour Music  \u00b7  Music, Canada"}));

    CChannelDlg& browser = window->ChannelBrowser();
    QTest::keyClick(browser.Search()->Field(), Qt::Key_Escape);
    const QAbstractItemModel* model = browser.Tree()->model();
    QModelIndex music;
    for (int i = 0; i < model->rowCount() && !music.isValid(); ++i) {
        if (model->index(i, 0).data().toString() == "Music")
            music = model->index(i, 0);
    }
    ASSERT_TRUE(music.isValid());
    browser.Tree()->expand(music);
    ASSERT_EQ(model->rowCount(music), 1);
    browser.Tree()->setCurrentIndex(model->index(0, 0, music));
    browser.Button(CChannelDlg::ID_ADD_TO_FAVORITES)->click();
    ASSERT_EQ(window->Favorites().Size(), 1);
    ASSERT_EVENTUALLY_EQ(IndexedEntries("search_favorites"), 1, 10000);
    const QStringList catalogueHits = {"Catalogue (2)", "Harbour News  \u00b7  News, USA",
                                       "Harbour Music  \u00b7  Music, Canada"};
    EXPECT_EQ(Search("harbour"), QStringList({"Favorites (1)", "Harbour Music"}) + catalogueHits);

    // Results on show follow a change of the favourites without a key typed.
    ASSERT_TRUE(window->Favorites().Remove(0));
    emit browser.favoritesChanged();
    QListWidget* results = browser.Search()->Results();
    ASSERT_EVENTUALLY_EQ(results->count(), 3, 10000);
    EXPECT_EQ(results->item(0)->text(), catalogueHits[0]);
    EXPECT_TRUE(boxes.empty());
}

} // namespace

