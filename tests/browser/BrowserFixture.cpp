/*
 * Implements the browser test fixture: a catalogue of seven channels in a scratch folder, the
 * English language pack, a recording owner window and one channel browser. Show wires the
 * browser's pack, folders, favourites and library path before Create, and connects the owner so
 * that every chosen channel is appended to plays, and list choices also to lists. The other
 * helpers find groups and channels in the browser's tree, select, expand and double-click rows,
 * read button states, and add rows straight into the catalogue database with SQLite.
 */
#include "BrowserFixture.h"

#include "catalogue/AddressDecoder.h"
#include "catalogue/CatalogueWriter.h"
#include "gui/MessageBox.h"

#include <QTest>
#include <QToolButton>
#include <functional>
#include <sqlite3.h>

void RecordingMainWindow::Listen(CChannelDlg& browser)
{
    // A single channel choice is recorded as its address, name and origin.
    QObject::connect(&browser, &CChannelDlg::channelChosen, this, [this](const Channel& channel) {
        plays.push_back({channel.address, channel.name, channel.origin});
    });
    // A channel chosen in a list plays as the main window opens it.
    QObject::connect(&browser, &CChannelDlg::listChosen, this, [this, &browser](const ZapList& list, size_t index) {
        // The list entry is resolved into a channel by the browser, so the recorded play is what
        // the main window would open. The list and index are kept as well.
        const Channel channel = browser.Resolve(list.At(index));
        plays.push_back({channel.address, channel.name, channel.origin});
        lists.push_back({list, index});
    });
}

void BrowserFixture::SetUp()
{
    // Seven channels in four genres and four countries, with mixed case in their names.
    const std::vector<ChannelEntry> channels = {
        {"Zulu News", Url(1), "News", "USA", 1},       {"alpha news", Url(2), "News", "Canada", 2},
        {"Beta", Url(3), "Music", "Canada", 3},        {"Maple", Url(4), "Other", "Canada", 4},
        {"Town TV", Url(5), "Other", "Canada Local", 5}, {"Gamma", Url(6), "Sport", "USA", 6},
        {"delta", Url(7), "Sport", "USA Local", 7},
    };
    QString error;
    // The catalogue is written before the current folder changes to the scratch folder, where the
    // browser is then created.
    ASSERT_TRUE(CatalogueWriter::Write(scratch.Path() + "Main2.db", channels, &error)) << error.toStdString();
    inScratch = std::make_unique<CurrentFolder>(scratch.Path());
    pack.programFolder = QStringLiteral(ORVANTIX_PROGRAM_DIR "/");
    // The pack is read from the built program's Languages folder.
    ASSERT_TRUE(pack.Load("English"));
    messagebox::SetHook([this](const messagebox::Shown& shown) { boxes.push_back(shown.text); });
}

void BrowserFixture::TearDown()
{
    // The browser goes first, while the message box hook and the current folder are still set.
    browser.reset();
    messagebox::SetHook(nullptr);
    inScratch.reset();
}

// The fixed width is 219; no library path is given.
void BrowserFixture::Open(const QString& iconsFolder) { Show(iconsFolder, {}, 219); }

void BrowserFixture::OpenWithLibrary(const QString& libraryPath, int width)
{
    Show(QStringLiteral(ORVANTIX_PROGRAM_DIR "/"), libraryPath, width);
}

// Every field the browser reads is set before Create. The browser must stay hidden until it is
// placed, at (10, 10) with the given width and a height of 484, and only then shown.
void BrowserFixture::Show(const QString& iconsFolder, const QString& libraryPath, int width)
{
    browser = std::make_unique<CChannelDlg>();
    browser->pack = &pack;
    browser->folder = iconsFolder;
    browser->dataFolder = scratch.Path();
    browser->favorites = &favorites;
    browser->libraryPath = libraryPath;
    owner.Listen(*browser);
    browser->Create(&owner);
    ASSERT_FALSE(browser->isVisible()) << "created hidden";
    browser->PlaceAt(SettingsRect{10, 10, width, 484});
    browser->show();
}

// Adds one row to the main table of the catalogue file, with id, name, the encoded address as a
// blob, genre and country in that order. SQLITE_TRANSIENT makes SQLite copy the bound text and
// blob, so the temporaries may go away before the step.
void BrowserFixture::AddRow(int id, const char* name, const QString& url, const char* genre, const char* country)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((scratch.Path() + "Main2.db").toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO main VALUES (?,?,?,?,?);", -1, &stmt, nullptr), SQLITE_OK);
    const QByteArray stored = EncodeStoredAddress(url);
    sqlite3_bind_int(stmt, 1, id);
    sqlite3_bind_text(stmt, 2, name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(stmt, 3, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 4, genre, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 5, country, -1, SQLITE_TRANSIENT);
    // A single insert is expected to finish with SQLITE_DONE. The statement and the handle are
    // closed after it either way.
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Searches the tree depth-first from the root, looking only at rows flagged with GroupRole and
// descending only into them. It returns the first group whose Data value modulo GROUP_LOADED
// equals code, or an invalid index if none matches.
QModelIndex BrowserFixture::Group(int code) const
{
    const QAbstractItemModel* model = browser->Tree()->model();
    // Held in std::function so the lambda can call itself for nested groups.
    std::function<QModelIndex(const QModelIndex&)> search = [&](const QModelIndex& parent) -> QModelIndex {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex item = model->index(row, 0, parent);
            if (!item.data(CChannelDlg::GroupRole).toBool())
                continue;
            if (Data(item) % CChannelDlg::GROUP_LOADED == code)
                return item;
            if (const QModelIndex found = search(item); found.isValid())
                return found;
        }
        return QModelIndex();
    };
    return search(QModelIndex());
}

// Returns the first direct child whose text matches, or an invalid index.
QModelIndex BrowserFixture::Child(const QModelIndex& parent, const QString& text) const
{
    const QAbstractItemModel* model = browser->Tree()->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        if (model->index(row, 0, parent).data().toString() == text)
            return model->index(row, 0, parent);
    }
    return QModelIndex();
}

QStringList BrowserFixture::Labels(const QModelIndex& parent) const
{
    const QAbstractItemModel* model = browser->Tree()->model();
    QStringList labels;
    for (int row = 0; row < model->rowCount(parent); ++row)
        labels << model->index(row, 0, parent).data().toString();
    return labels;
}

// The group is expanded before its children are looked up. A missing group gives an invalid index
// without expanding anything.
QModelIndex BrowserFixture::ExpandAndFind(int code, const QString& channel)
{
    const QModelIndex group = Group(code);
    if (!group.isValid())
        return QModelIndex();
    SetExpanded(group, true);
    return Child(group, channel);
}

void BrowserFixture::SetExpanded(const QModelIndex& row, bool expanded)
{
    browser->Tree()->setExpanded(row, expanded);
}

bool BrowserFixture::IsExpanded(const QModelIndex& row) const
{
    return browser->Tree()->isExpanded(row);
}

int BrowserFixture::ChildCount(const QModelIndex& row) const
{
    return browser->Tree()->model()->rowCount(row);
}

// Returns only the first selected row, or an invalid index when nothing is selected.
QModelIndex BrowserFixture::Selected() const
{
    const QModelIndexList rows = browser->Tree()->selectionModel()->selectedRows(0);
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

void BrowserFixture::Select(const QModelIndex& row)
{
    browser->Tree()->setCurrentIndex(row);
}

// Scrolls the row into view so its centre lies in the viewport, then clicks and double-clicks
// there.
void BrowserFixture::DoubleClick(const QModelIndex& row)
{
    QTreeView* tree = browser->Tree();
    tree->scrollTo(row);
    const QPoint at = tree->visualRect(row).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

// A missing button is recorded as a failure and reported as disabled.
bool BrowserFixture::Enabled(int id) const
{
    QToolButton* button = browser->Button(id);
    EXPECT_NE(button, nullptr) << id;
    return button && button->isEnabled();
}
