#include "BrowserFixture.h"

#include "catalogue/AddressDecoder.h"
#include "catalogue/CatalogueWriter.h"
#include "gui/MessageBox.h"

#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <sqlite3.h>

void RecordingMainWindow::Listen(CChannelDlg& browser)
{
    QObject::connect(&browser, &CChannelDlg::channelChosen, this, [this](const Channel& channel) {
        plays.push_back({channel.address, channel.name, channel.origin});
    });
    // A channel chosen in a list plays as the main window opens it.
    QObject::connect(&browser, &CChannelDlg::listChosen, this, [this, &browser](const ZapList& list, size_t index) {
        const Channel channel = browser.Resolve(list.At(index));
        plays.push_back({channel.address, channel.name, channel.origin});
        lists.push_back({list, index});
    });
}

void BrowserFixture::SetUp()
{
    const std::vector<ChannelEntry> channels = {
        {"Zulu News", Url(1), "News", "USA", 1},       {"alpha news", Url(2), "News", "Canada", 2},
        {"Beta", Url(3), "Music", "Canada", 3},        {"Maple", Url(4), "Other", "Canada", 4},
        {"Town TV", Url(5), "Other", "Canada Local", 5}, {"Gamma", Url(6), "Sport", "USA", 6},
        {"delta", Url(7), "Sport", "USA Local", 7},
    };
    QString error;
    ASSERT_TRUE(CatalogueWriter::Write(scratch.Path() + "Main2.db", channels, &error)) << error.toStdString();
    inScratch = std::make_unique<CurrentFolder>(scratch.Path());
    pack.programFolder = QStringLiteral(ORVANTIX_PROGRAM_DIR "/");
    ASSERT_TRUE(pack.Load("English"));
    messagebox::SetHook([this](const messagebox::Shown& shown) { boxes.push_back(shown.text); });
}

void BrowserFixture::TearDown()
{
    browser.reset();
    messagebox::SetHook(nullptr);
    inScratch.reset();
}

void BrowserFixture::Open(const QString& iconsFolder)
{
    browser = std::make_unique<CChannelDlg>();
    browser->pack = &pack;
    browser->folder = iconsFolder;
    browser->dataFolder = scratch.Path();
    browser->favorites = &favorites;
    owner.Listen(*browser);
    browser->Create(&owner);
    ASSERT_FALSE(browser->isVisible()) << "created hidden";
    browser->PlaceAt(SettingsRect{10, 10, 219, 484});
    browser->show();
}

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
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

QTreeWidgetItem* BrowserFixture::Group(int code) const
{
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> search = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        if (item->data(0, CChannelDlg::GroupRole).toBool()
            && item->data(0, CChannelDlg::DataRole).toInt() % CChannelDlg::GROUP_LOADED == code)
            return item;
        for (int i = 0; i < item->childCount(); ++i) {
            if (QTreeWidgetItem* found = search(item->child(i)))
                return found;
        }
        return nullptr;
    };
    return search(browser->Tree()->invisibleRootItem());
}

QTreeWidgetItem* BrowserFixture::Child(QTreeWidgetItem* parent, const QString& text) const
{
    if (!parent)
        parent = browser->Tree()->invisibleRootItem();
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    }
    return nullptr;
}

QStringList BrowserFixture::Labels(const QTreeWidgetItem* parent) const
{
    QStringList labels;
    for (int i = 0; i < parent->childCount(); ++i)
        labels << parent->child(i)->text(0);
    return labels;
}

QTreeWidgetItem* BrowserFixture::ExpandAndFind(int code, const QString& channel)
{
    QTreeWidgetItem* group = Group(code);
    if (!group)
        return nullptr;
    group->setExpanded(true);
    return Child(group, channel);
}

void BrowserFixture::Select(QTreeWidgetItem* item)
{
    browser->Tree()->setCurrentItem(item);
}

void BrowserFixture::DoubleClick(QTreeWidgetItem* item)
{
    QTreeWidget* tree = browser->Tree();
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

bool BrowserFixture::Enabled(int id) const
{
    QToolButton* button = browser->Button(id);
    EXPECT_NE(button, nullptr) << id;
    return button && button->isEnabled();
}
