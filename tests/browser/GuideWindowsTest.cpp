/*
 * Drives the guide windows of the browser that BrowserFixture builds over a scratch library: the
 * guide sources dialog, the now-and-next text on channels in the playlist, favourites and
 * catalogue tabs, and the Programme window. SetUp builds one XMLTV guide around the current
 * minute. Each test then either writes that guide as a file and picks it through a hooked file
 * chooser, or serves it through LocalHttpServer and types its address into a hooked input box.
 * Imports run in the background, so every check on their result polls with ASSERT_EVENTUALLY until
 * the guide service has stopped running that source. A dialog hook answers only dialogs opened
 * after it is set, so each answer is installed just before the call that opens the dialog.
 */
#include "BrowserFixture.h"

#include "browser/CDlgAddPlaylist.h"
#include "browser/GuideService.h"
#include "browser/GuideSourcesDlg.h"
#include "browser/PlaylistTree.h"
#include "browser/ProgrammeWindow.h"
#include "catalogue/ChannelGroupModel.h"
#include "gui/Modal.h"
#include "library/GuideSources.h"
#include "library/GuideFormat.h"
#include "support/Eventually.h"
#include "support/LocalHttpServer.h"
#include "support/QtPrinters.h"

#include <QDateTime>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QHelpEvent>
#include <QToolTip>
#include <QTextDocument>
#include <QTreeWidget>

namespace {

// Formats an epoch time as an XMLTV timestamp in UTC with an explicit offset, so the guide reads
// the same in any local zone; 0 gives "19700101000000 +0000".
QByteArray XmltvTime(qint64 utc)
{
    return QDateTime::fromSecsSinceEpoch(utc, Qt::UTC).toString("yyyyMMddHHmmss").toLatin1() + " +0000";
}

// The title, sub-title and description are pasted in unescaped, so a caller wanting markup
// characters in a title passes them already escaped, as the three.example programme does. An empty
// sub-title or description leaves its element out.
QByteArray Programme(const char* channel, qint64 start, qint64 stop, const QByteArray& title,
                     const QByteArray& subTitle = {}, const QByteArray& description = {})
{
    QByteArray xml = "<programme channel=\"" + QByteArray(channel) + "\" start=\"" + XmltvTime(start) + "\" stop=\""
                   + XmltvTime(stop) + "\"><title>" + title + "</title>";
    if (!subTitle.isEmpty())
        xml += "<sub-title>" + subTitle + "</sub-title>";
    if (!description.isEmpty())
        xml += "<desc>" + description + "</desc>";
    return xml + "</programme>\n";
}

// What a tooltip shows: rich text as its document reads, plain text as it is.
QString Shown(const QString& tip)
{
    // Text that does not look like rich text is compared exactly as the tooltip holds it.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    // Any line separator left in the plain text becomes \n, so the expected tips below can be
    // written with \n between the Now and Next lines.
    return document.toPlainText().replace(QChar::LineSeparator, u'\n');
}

// Expected texts come from the same formatter and the system zone, so they match the windows
// whatever the zone and locale render.
QString Range(qint64 start, qint64 stop)
{
    return guideformat::TimeRange(start, stop, QTimeZone::systemTimeZone());
}

// The browser over a library in the scratch folder, a playlist of two
// channels and a guide for them around the present now:
// "One" (tvg-id one.example) and "Two HD" (matched by name to "Two").
// Times are whole minutes around the present one.
class GuideWindows : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        // Rounds down to the whole minute: 1000059 becomes 1000020. Every programme time below is
        // an offset from this value.
        now = QDateTime::currentSecsSinceEpoch() / 60 * 60;
        // The start of the programme list. The Programme window test shows that "Before
        // Yesterday", which stops exactly here, is left out, while "Yesterday Show", which starts
        // an hour later, is listed.
        const qint64 yesterday = guideformat::ListStart(now, QTimeZone::systemTimeZone());
        // The guide has three channels and eight programmes, the "8 programmes" the sources dialog
        // reports. The three.example title is escaped XML, so it reads as "<b>Loud</b> &
        // <Untitled>". The "Coming Next" description holds an accented letter in UTF-8, which the
        // "CAFE" filter case relies on.
        guide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                "<channel id=\"one.example\"><display-name>Channel One</display-name></channel>\n"
                "<channel id=\"two.example\"><display-name>Two</display-name></channel>\n"
                "<channel id=\"three.example\"><display-name>Three</display-name></channel>\n"
              + Programme("one.example", yesterday - 1800, yesterday, "Before Yesterday")
              + Programme("one.example", yesterday + 3600, yesterday + 7200, "Yesterday Show")
              + Programme("one.example", now - 3600, now + 3600, "Running Now", "Second Chapter", "A look at the valley")
              + Programme("one.example", now + 3600, now + 5400, "Coming Next", "", "Caf\xc3\xa9 stories")
              + Programme("one.example", now + 5400, now + 9000, "Late Film")
              + Programme("two.example", now - 1800, now + 1800, "Two Now")
              + Programme("two.example", now + 1800, now + 3600, "Two Later")
              + Programme("three.example", now - 60, now + 600, "&lt;b&gt;Loud&lt;/b&gt; &amp; &lt;Untitled&gt;")
              + "</tv>\n";
    }

    void OpenWithLibrary()
    {
        BrowserFixture::OpenWithLibrary(scratch.Path() + "Library.db", 300);
        // The Playlists tree and the guide service are kept for the helpers and tests that follow.
        tree = browser->Playlists();
        ASSERT_TRUE(tree->IsOpen()) << tree->ErrorMessage().toStdString();
        guides = browser->Guides();
        ASSERT_NE(guides, nullptr);
    }

    // The user chooses `path` in the next file chooser, or types `address`
    // in the next address box.
    static void AnswerFile(const QString& path)
    {
        // The hook answers only a file chooser, selecting `path`. Any other dialog is rejected, so
        // an unexpected dialog does not stall the test.
        modal::SetDialogHook([path](QDialog& dialog) {
            auto* chooser = dynamic_cast<QFileDialog*>(&dialog);
            if (!chooser)
                return int(QDialog::Rejected);
            chooser->selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    static void AnswerAddress(const QStringList& typed)
    {
        // The answers sit in a shared list, so every copy of the hook takes from the same queue.
        // Each input box takes the first answer left; once none are left, boxes are rejected. This
        // ends any loop in which the dialog asks again after a refused address.
        auto answers = std::make_shared<QStringList>(typed);
        modal::SetDialogHook([answers](QDialog& dialog) {
            auto* box = dynamic_cast<QInputDialog*>(&dialog);
            if (!box || answers->isEmpty())
                return int(QDialog::Rejected);
            box->setTextValue(answers->takeFirst());
            return int(QDialog::Accepted);
        });
    }

    GuideSourcesDlg* OpenSources()
    {
        // Tests call this again inside polling conditions just to reach the dialog.
        browser->ShowGuideSources();
        return browser->GuideSourcesWindow();
    }

    bool Idle(const QString& source)
    {
        // Returns false while the source has no item yet, so a poll on Idle alone cannot pass
        // before the source is listed. The source's id is stored in the item under IdRole.
        const GuideSourcesDlg* dialog = browser->GuideSourcesWindow();
        QListWidgetItem* item = dialog->ItemOf(source);
        return item && !guides->IsRunning(item->data(GuideSourcesDlg::IdRole).toLongLong());
    }

    // Adds the fixture's guide as the user's file and waits for its import.
    void AddGuideFile()
    {
        scratch.Write("guide.xml", guide);
        // The hook is set before AddFile, because AddFile is what opens the file chooser.
        AnswerFile(scratch.Path() + "guide.xml");
        OpenSources()->AddFile();
        ASSERT_EVENTUALLY(OpenSources()->ItemOf(scratch.Path() + "guide.xml") && Idle(scratch.Path() + "guide.xml"),
                          10000);
    }

    // Adds a playlist file of the two channels and opens its only group.
    QModelIndex AddPlaylist()
    {
        // The four channels match the guide in three ways: One by its tvg-id, Two HD and Three by
        // name, and Four not at all, so Four has no guide data.
        scratch.Write("mine.m3u", "#EXTM3U\n"
                                  "#EXTINF:-1 tvg-id=\"one.example\" group-title=\"TV\",One\n"
                                  "http://example.test/one.ts\n"
                                  "#EXTINF:-1 group-title=\"TV\",Two HD\n"
                                  "http://example.test/two.ts\n"
                                  "#EXTINF:-1 group-title=\"TV\",Three\n"
                                  "http://example.test/three.ts\n"
                                  "#EXTINF:-1 group-title=\"TV\",Four\n"
                                  "http://example.test/four.ts\n");
        // The playlist is read in the background. `group` looks up the first group again each time
        // it is called, because its row may not exist yet when the lambda is made.
        tree->Add("Mine", scratch.Path() + "mine.m3u");
        QAbstractItemModel* model = tree->model();
        const auto group = [model] {
            const QModelIndex mine = model->index(0, 0);
            return model->rowCount(mine) > 0 ? model->index(0, 0, mine) : QModelIndex();
        };
        // The assertion runs in a void lambda because a fatal assertion needs a function returning
        // void, and this helper returns an index. A failure returns from the lambda only.
        [&] { ASSERT_EVENTUALLY(group().isValid(), 10000); }();
        // The playlist row is expanded before its group, so the group's channels get listed. The
        // test then waits until all four channels are there.
        tree->expand(model->index(0, 0));
        tree->expand(group());
        [&] { ASSERT_EVENTUALLY_EQ(model->rowCount(group()), 4, 5000); }();
        return group();
    }

    PlaylistTree* tree = nullptr;
    GuideService* guides = nullptr;
    qint64 now = 0;
    QByteArray guide;
};

TEST_F(GuideWindows, SourcesDialogAddsAndRemovesAFileAndAnAddress)
{
    LocalHttpServer server(scratch.Path());
    ASSERT_TRUE(server.Start());
    OpenWithLibrary();
    GuideSourcesDlg* dialog = OpenSources();
    ASSERT_TRUE(dialog->isVisible());
    // A new library has no sources, and with nothing selected Remove is disabled.
    EXPECT_EQ(dialog->List()->count(), 0);
    EXPECT_FALSE(dialog->ButtonAt(GuideSourcesDlg::RemoveButton)->isEnabled());

    AddGuideFile();
    // Only the text before the first comma is compared, leaving out the rest of the line.
    EXPECT_EQ(dialog->LineOf(scratch.Path() + "guide.xml").section(',', 0, 0), "8 programmes");

    // An address: refused until it is a web address, then read.
    scratch.Write("served.xml", guide);
    // The ftp address is refused with a warning and the box is asked again; the second answer is
    // the served copy of the same guide.
    AnswerAddress({"ftp://example.test/guide.xml", server.Url("served.xml")});
    dialog->AddAddress();
    // `boxes` collects the warnings shown; the refused address gives exactly one.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Please enter an address starting with http:// or https://.");
    ASSERT_EVENTUALLY(dialog->ItemOf(server.Url("served.xml")) && Idle(server.Url("served.xml")), 10000);
    // The line starts with the programme count, followed by when the guide was read.
    EXPECT_TRUE(dialog->LineOf(server.Url("served.xml")).startsWith("8 programmes, read "))
        << dialog->LineOf(server.Url("served.xml")).toStdString();
    EXPECT_EQ(dialog->List()->count(), 2);

    // Removing the file leaves the address.
    dialog->List()->setCurrentItem(dialog->ItemOf(scratch.Path() + "guide.xml"));
    // Remove is enabled once a user source is selected.
    ASSERT_TRUE(dialog->ButtonAt(GuideSourcesDlg::RemoveButton)->isEnabled());
    dialog->ButtonAt(GuideSourcesDlg::RemoveButton)->click();
    // The removal is polled rather than checked at once.
    ASSERT_EVENTUALLY(dialog->ItemOf(scratch.Path() + "guide.xml") == nullptr, 5000);
    EXPECT_EQ(dialog->List()->count(), 1);
    EXPECT_TRUE(dialog->ItemOf(server.Url("served.xml")));
    // The hook is cleared so no later dialog is answered by it.
    modal::SetDialogHook(nullptr);
}

TEST_F(GuideWindows, SourcesDialogShowsDownloadProgressAndFailureReasons)
{
    LocalHttpServer server(scratch.Path());
    ASSERT_TRUE(server.Start());
    // About 200 kB, sent at 100 kB/s: a few progress lines on the way.
    QByteArray big = guide.left(guide.size() - 6);
    for (int i = 0; i < 600; ++i)
        big += Programme("two.example", now + 86400 + i * 600, now + 86400 + i * 600 + 600, "Filler " + QByteArray::number(i),
                         "", QByteArray(200, 'x'));
    big += "</tv>\n";
    scratch.Write("big.xml", big);
    // Slows the download so that progress lines appear before it ends.
    server.SetThrottle(100 * 1024);
    // A 404 reply should become the "not found" failure text. The HTML page is served with status
    // 200 and must be refused for its content.
    server.Route("missing.xml", [](const QByteArray&) { return LocalHttpServer::Reply{404, {}, "gone"}; });
    server.Route("page.xml", [](const QByteArray&) {
        return LocalHttpServer::Reply{200, {{"Content-Type", "text/html"}}, "<html><body>Hello</body></html>"};
    });
    OpenWithLibrary();
    GuideSourcesDlg* dialog = OpenSources();
    QStringList seen;
    // Records the big.xml line on every sourcesChanged. The "Downloading N%" lines are passing
    // states that the finished dialog no longer shows.
    const QMetaObject::Connection watching = QObject::connect(
        guides, &GuideService::sourcesChanged, dialog, [&] { seen << dialog->LineOf(server.Url("big.xml")); });

    AnswerAddress({server.Url("big.xml")});
    dialog->AddAddress();
    ASSERT_EVENTUALLY(dialog->ItemOf(server.Url("big.xml")) && Idle(server.Url("big.xml")), 20000);
    // At least one line between 1% and 99% must have been seen.
    EXPECT_TRUE(seen.filter(QRegularExpression("^Downloading [1-9][0-9]?%$")).size() >= 1) << seen.join(" | ").toStdString();
    EXPECT_TRUE(dialog->LineOf(server.Url("big.xml")).startsWith("608 programmes, read "))
        << dialog->LineOf(server.Url("big.xml")).toStdString();
    // The throttle is lifted so the later downloads are quick. The connection is dropped so the
    // recording stops here.
    server.SetThrottle(0);
    QObject::disconnect(watching);

    AnswerAddress({server.Url("missing.xml")});
    dialog->AddAddress();
    ASSERT_EVENTUALLY(dialog->ItemOf(server.Url("missing.xml")) && Idle(server.Url("missing.xml")), 10000);
    EXPECT_EQ(dialog->LineOf(server.Url("missing.xml")),
              "Failed: The server has no programme guide at this address (not found).");

    AnswerAddress({server.Url("page.xml")});
    dialog->AddAddress();
    ASSERT_EVENTUALLY(dialog->ItemOf(server.Url("page.xml")) && Idle(server.Url("page.xml")), 10000);
    EXPECT_TRUE(dialog->LineOf(server.Url("page.xml")).startsWith("Failed: This is not a programme guide ("))
        << dialog->LineOf(server.Url("page.xml")).toStdString();

    // A failed refresh of a guide read before keeps it and says both.
    scratch.Write("big.xml", "<?xml version=\"1.0\"?><tv><programme channel=\"x\" start=\"2026");
    dialog->List()->setCurrentItem(dialog->ItemOf(server.Url("big.xml")));
    dialog->ButtonAt(GuideSourcesDlg::RefreshButton)->click();
    // The item already exists, so only the running state is polled.
    ASSERT_EVENTUALLY(!guides->IsRunning(dialog->ItemOf(server.Url("big.xml"))->data(GuideSourcesDlg::IdRole).toLongLong()),
                      10000);
    const QString line = dialog->LineOf(server.Url("big.xml"));
    EXPECT_TRUE(line.startsWith("Failed: ") && line.contains(QStringLiteral(" \u2014 608 programmes, read ")))
        << line.toStdString();
    modal::SetDialogHook(nullptr);
}

// At start, after the window is up, guides read more than 12 hours ago are
// read again; a younger one is left alone.
TEST_F(GuideWindows, GuidesOlderThanTwelveHoursAreReadAgainAtStart)
{
    LocalHttpServer server(scratch.Path());
    ASSERT_TRUE(server.Start());
    // The request counters are atomic, so they can be read here whatever thread the route handlers
    // run on.
    std::atomic<int> oldAsked{0};
    std::atomic<int> youngAsked{0};
    const QByteArray body = guide;
    server.Route("old.xml", [&oldAsked, body](const QByteArray&) {
        ++oldAsked;
        return LocalHttpServer::Reply{200, {}, body};
    });
    server.Route("young.xml", [&youngAsked, body](const QByteArray&) {
        ++youngAsked;
        return LocalHttpServer::Reply{200, {}, body};
    });
    {
        // The sources are set up in a library that closes at the end of this block, before the
        // browser opens the same file.
        UserLibrary library;
        ASSERT_TRUE(library.Open(scratch.Path() + "Library.db"));
        GuideSources sources(library);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Read 13 hours ago, "old" is past the twelve-hour limit. "young", read 11 hours ago, is
        // not.
        ASSERT_TRUE(sources.MarkRefreshed(sources.AddUserSource(server.Url("old.xml")), now.addSecs(-13 * 3600)));
        ASSERT_TRUE(sources.MarkRefreshed(sources.AddUserSource(server.Url("young.xml")), now.addSecs(-11 * 3600)));
    }
    OpenWithLibrary();
    // Id 1 is the first source added above; it must not be running before the window is shown.
    EXPECT_FALSE(guides->IsRunning(1)) << "nothing is read before the window is up";
    GuideSourcesDlg* dialog = OpenSources();
    ASSERT_EVENTUALLY(dialog->LineOf(server.Url("old.xml")).startsWith("8 programmes, read "), 10000);
    EXPECT_EQ(oldAsked, 1);
    EXPECT_EQ(youngAsked, 0);
    // "young" was only marked as read and never fetched, so it reports 0 programmes.
    EXPECT_EQ(dialog->LineOf(server.Url("young.xml")).section(',', 0, 0), "0 programmes");
}

TEST_F(GuideWindows, PlaylistGuidesAreMarkedAndCannotBeRemoved)
{
    LocalHttpServer server(scratch.Path());
    ASSERT_TRUE(server.Start());
    scratch.Write("header.xml", guide);
    // The url-tvg header turns the served guide into a source that belongs to the playlist.
    scratch.Write("tagged.m3u", "#EXTM3U url-tvg=\"" + server.Url("header.xml").toUtf8() + "\"\n"
                                "#EXTINF:-1,One\nhttp://example.test/one.ts\n");
    OpenWithLibrary();
    tree->Add("Tagged", scratch.Path() + "tagged.m3u");
    GuideSourcesDlg* dialog = OpenSources();
    ASSERT_EVENTUALLY(dialog->ItemOf(server.Url("header.xml")) && Idle(server.Url("header.xml"))
                          && dialog->LineOf(server.Url("header.xml")).startsWith("8 programmes"),
                      10000);
    QListWidgetItem* item = dialog->ItemOf(server.Url("header.xml"));
    // Only the first line of the item text is compared; it marks where the source came from.
    EXPECT_EQ(item->text().section('\n', 0, 0), server.Url("header.xml") + " (From a playlist)");
    dialog->List()->setCurrentItem(item);
    // A playlist's source cannot be removed, but it can be refreshed.
    EXPECT_FALSE(dialog->ButtonAt(GuideSourcesDlg::RemoveButton)->isEnabled());
    EXPECT_TRUE(dialog->ButtonAt(GuideSourcesDlg::RefreshButton)->isEnabled());
}

TEST_F(GuideWindows, ChannelsShowTheirCurrentProgrammeAndNowAndNextInTheirTooltips)
{
    // The favourite "Channel One" matches the guide by its display name. "Nobody" has no guide
    // channel, so it must show no tooltip.
    favorites.Append("Channel One", CFavorites::TypedInIcon, QByteArray(), "http://example.test/fav.ts");
    favorites.Append("Nobody", CFavorites::TypedInIcon, QByteArray(), "http://example.test/nobody.ts");
    OpenWithLibrary();
    const QModelIndex group = AddPlaylist();
    AddGuideFile();
    QAbstractItemModel* model = tree->model();
    // Channel rows have a second column for the current programme.
    ASSERT_EQ(model->columnCount(group), 2);
    struct Case {
        int row;
        const char* name;
        const char* now;
        QString tip;
    };
    // Four has no guide data, so both its column text and its tooltip are empty. A channel with no
    // next programme, such as Three, gets only a Now line.
    const Case cases[] = {
        {0, "One", "Running Now",
         "Now: Running Now (" + Range(now - 3600, now + 3600) + ")\nNext: Coming Next (" + Range(now + 3600, now + 5400) + ")"},
        {1, "Two HD", "Two Now",
         "Now: Two Now (" + Range(now - 1800, now + 1800) + ")\nNext: Two Later (" + Range(now + 1800, now + 3600) + ")"},
        // Markup in a title is text, in the column and in the tooltip.
        {2, "Three", "<b>Loud</b> & <Untitled>", "Now: <b>Loud</b> & <Untitled> (" + Range(now - 60, now + 600) + ")"},
        {3, "Four", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model->index(c.row, 0, group).data().toString(), c.name);
        EXPECT_EQ(model->index(c.row, ChannelGroupModel::kGuideColumn, group).data().toString(), c.now);
        // Both columns of a channel row carry the same tooltip.
        EXPECT_EQ(Shown(model->index(c.row, 0, group).data(Qt::ToolTipRole).toString()), c.tip);
        EXPECT_EQ(Shown(model->index(c.row, ChannelGroupModel::kGuideColumn, group).data(Qt::ToolTipRole).toString()),
                  c.tip);
    }
    // The group rows have no second column; a click there still selects the channel.
    EXPECT_FALSE(model->index(0, ChannelGroupModel::kGuideColumn).data().isValid());
    // Setting the current index on the guide column must still select the channel in that row.
    tree->setCurrentIndex(model->index(1, ChannelGroupModel::kGuideColumn, group));
    ASSERT_TRUE(tree->SelectedChannel());
    EXPECT_EQ(tree->SelectedChannel()->name, "Two HD");

    // The playing channel's now and next, as the status line asks for it.
    browser->Tabs()->setCurrentIndex(CChannelDlg::TabPlaylists);
    browser->OnCommand(CChannelDlg::ID_PLAY_SELECTED);
    ASSERT_EQ(owner.plays.size(), 1u);
    const Channel played{"Two HD", "http://example.test/two.ts"};
    EXPECT_EQ(browser->NowNextFor(played), cases[1].tip);
    // NowNextFor matches by name when the address is not in the playlist, as with "Channel One".
    // An unknown name gives an empty text.
    EXPECT_EQ(browser->NowNextFor(Channel{"Channel One", "http://elsewhere.test/"}), cases[0].tip) << "by name";
    EXPECT_EQ(browser->NowNextFor(Channel{"Nobody", "http://elsewhere.test/"}), "");

    // A favourite's tooltip, matched by its name; none without guide data.
    browser->Tabs()->setCurrentIndex(1);
    // Sends the help event Qt sends on hover to the favourites list. Returns the tooltip text if
    // one is shown, else an empty string.
    const auto tipOver = [this](int row) {
        QListWidget* list = browser->List();
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipOver(0), cases[0].tip);
    // Row 1 is "Nobody": hovering it must hide the tooltip left by row 0. Hiding may take a
    // moment, so it is polled.
    tipOver(1);
    ASSERT_EVENTUALLY(!QToolTip::isVisible(), 2000);

    // A catalogue channel, matched by its name, in the catalogue tab.
    AddRow(60, "Channel One", Url(60), "News", "Canada");
    browser->Tabs()->setCurrentIndex(CChannelDlg::TabCatalogue);
    // The catalogue channel "Channel One" is matched by name to the same guide channel as the
    // favourite.
    const QModelIndex catalogued = ExpandAndFind(200, "Channel One");
    ASSERT_TRUE(catalogued.isValid());
    const QModelIndex cataloguedNow = catalogued.siblingAtColumn(ChannelGroupModel::kGuideColumn);
    EXPECT_EQ(cataloguedNow.data().toString(), "Running Now");
    EXPECT_EQ(Shown(catalogued.data(Qt::ToolTipRole).toString()), cases[0].tip);

    // Once the current programme has ended the next one is now.
    guides->SetClock([this] { return now + 3600; });
    // The signal is emitted by hand so the models read the guide again at the new time.
    emit guides->guideChanged();
    EXPECT_EQ(model->index(0, ChannelGroupModel::kGuideColumn, group).data().toString(), "Coming Next");
    EXPECT_EQ(cataloguedNow.data().toString(), "Coming Next");
}

TEST_F(GuideWindows, ProgrammeWindowListsFromYesterdaySelectsTheCurrentOneAndFilters)
{
    OpenWithLibrary();
    const QModelIndex group = AddPlaylist();
    AddGuideFile();
    browser->Tabs()->setCurrentIndex(CChannelDlg::TabPlaylists);
    // "One" is selected and played first, so a channel is playing when the window opens.
    tree->setCurrentIndex(tree->model()->index(0, 0, group));
    browser->OnCommand(CChannelDlg::ID_PLAY_SELECTED);
    ASSERT_EQ(owner.plays.size(), 1u);
    browser->ShowProgramme(Channel{"One", "http://example.test/one.ts"});
    ProgrammeWindow* window = browser->ProgrammeList();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Programme: One");
    // "Before Yesterday" ends at the list start and is left out, so the list runs from "Yesterday
    // Show" to "Late Film".
    EXPECT_EQ(window->VisibleTitles(),
              (QStringList{"Yesterday Show", "Running Now", "Coming Next", "Late Film"}));
    QTreeWidgetItem* current = window->List()->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(ProgrammeWindow::TitleColumn), "Running Now");
    EXPECT_EQ(current->text(ProgrammeWindow::EpisodeColumn), "Second Chapter");
    // Only the end of the time text is compared with the range; anything before it is not checked.
    EXPECT_TRUE(current->text(ProgrammeWindow::TimeColumn).endsWith(Range(now - 3600, now + 3600)));
    EXPECT_TRUE(window->Details()->text().contains("A look at the valley"));
    const QRect shown = window->List()->visualItemRect(current);
    // The current programme must be scrolled into view, not just selected.
    EXPECT_TRUE(window->List()->viewport()->rect().contains(shown.center()));

    // Typing filters on title, episode and description, accents ignored.
    struct Case {
        const char* typed;
        QStringList titles;
    };
    // Each typed word must match somewhere in the title, episode or description. "chapter" matches
    // the episode and "valley" the description of the same programme. "CAFE" matches the accented
    // description, ignoring case and accents. Empty text shows everything again.
    const Case cases[] = {
        {"film", {"Late Film"}},
        {"CAFE", {"Coming Next"}},
        {"chapter valley", {"Running Now"}},
        {"nothing like it", {}},
        {"", {"Yesterday Show", "Running Now", "Coming Next", "Late Film"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The filter is cleared and the keys are typed into the list, which shows that typing in
        // the list reaches the filter box.
        window->Filter()->clear();
        window->List()->setFocus();
        QTest::keyClicks(window->List(), c.typed);
        EXPECT_EQ(window->Filter()->text(), c.typed);
        EXPECT_EQ(window->VisibleTitles(), c.titles);
    }
    // Filtering and clearing the filter leave the current programme where it was.
    EXPECT_EQ(window->List()->currentItem()->text(ProgrammeWindow::TitleColumn), "Running Now");

    // A channel without a guide says so.
    browser->ShowProgramme(Channel{"Four", "http://example.test/four.ts"});
    EXPECT_TRUE(window->VisibleTitles().isEmpty());
    EXPECT_EQ(window->Details()->text(), "There is no programme guide for Four.");
    // Nor does Ctrl+G before anything played.
    browser->ShowProgramme(Channel{});
    EXPECT_EQ(window->windowTitle(), "Programme");
    EXPECT_TRUE(window->VisibleTitles().isEmpty());
    EXPECT_EQ(window->Details()->text(), "Choose a channel to play first.");
}

// An open Programme window follows what happens meanwhile: a guide that
// arrives fills it (the filter typed stays), another channel played replaces
// it; a closed one stays closed.
TEST_F(GuideWindows, AnOpenProgrammeWindowFollowsNewGuidesAndTheChannelPlayed)
{
    OpenWithLibrary();
    const QModelIndex group = AddPlaylist();
    browser->Tabs()->setCurrentIndex(CChannelDlg::TabPlaylists);
    tree->setCurrentIndex(tree->model()->index(0, 0, group));
    browser->OnCommand(CChannelDlg::ID_PLAY_SELECTED);
    const Channel one{"One", "http://example.test/one.ts"};
    browser->ShowProgramme(one);
    ProgrammeWindow* window = browser->ProgrammeList();
    ASSERT_NE(window, nullptr);
    // No guide has been imported yet.
    EXPECT_EQ(window->Details()->text(), "There is no programme guide for One.");
    // This filter is set before the guide arrives and must still apply once the guide fills the
    // window.
    window->SetFilter("film");

    AddGuideFile();
    // The guide import fills the open window without a further call, so the test polls for it.
    ASSERT_EVENTUALLY_EQ(window->VisibleTitles(), QStringList{"Late Film"}, 5000);
    window->SetFilter("");
    EXPECT_EQ(window->List()->currentItem()->text(ProgrammeWindow::TitleColumn), "Running Now");

    // Playing another channel replaces the window's contents and its title.
    browser->FollowPlayingChannel(Channel{"Two HD", "http://example.test/two.ts"});
    EXPECT_EQ(window->windowTitle(), "Programme: Two HD");
    EXPECT_EQ(window->VisibleTitles(), (QStringList{"Two Now", "Two Later"}));

    // A closed window is not reopened or updated, so its title stays "Programme: Two HD".
    window->close();
    browser->FollowPlayingChannel(one);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Programme: Two HD");
}

} // namespace
