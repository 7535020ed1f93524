#pragma once

#include "browser/CChannelDlg.h"
#include "catalogue/CFavorites.h"
#include "settings/CLanguage.h"
#include "support/CurrentFolder.h"
#include "support/ScratchFolder.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The main window's side of channelChosen and listChosen: the channels it
// was asked to play, and the lists they were chosen from.
class RecordingMainWindow : public QWidget {
public:
    struct Play {
        QString url;
        QString name;
        streamaddress::Origin origin;
    };
    void Listen(CChannelDlg& browser);

    std::vector<Play> plays;
    std::vector<std::pair<ZapList, size_t>> lists;
};

// A browser over a small catalogue written in the test ("Main2.db" in the
// working directory), the shipped English pack and empty favourites saved
// to a scratch data folder.
//
// Channels, with ids in this order: 1 "Zulu News" News/USA, 2 "alpha news"
// News/Canada, 3 "Beta" Music/Canada, 4 "Maple" Other/Canada, 5 "Town TV"
// Other/Canada Local, 6 "Gamma" Sport/USA, 7 "delta" Sport/USA Local.
// The genre Games is empty.
class BrowserFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and shows the browser; `iconsFolder` replaces the program folder.
    void Open(const QString& iconsFolder = QString(ORVANTIX_PROGRAM_DIR "/"));
    // The same over the user library at `libraryPath`, `width` pixels wide.
    void OpenWithLibrary(const QString& libraryPath, int width = 219);
    // Adds a row to the catalogue while the browser has it open.
    void AddRow(int id, const char* name, const QString& url, const char* genre, const char* country);

    static QString Url(int id) { return QStringLiteral("http://example.test/channel%1.ts").arg(id); }

    // The row of the group of `code`, loaded or not; invalid when absent.
    QModelIndex Group(int code) const;
    // The row under `parent` (or the top level) labelled `text`.
    QModelIndex Child(const QModelIndex& parent, const QString& text) const;
    // The labels of the rows read so far under `parent`.
    QStringList Labels(const QModelIndex& parent) const;
    QModelIndex ExpandAndFind(int code, const QString& channel);
    void SetExpanded(const QModelIndex& row, bool expanded);
    bool IsExpanded(const QModelIndex& row) const;
    // The rows under `row` read so far.
    int ChildCount(const QModelIndex& row) const;
    static int Data(const QModelIndex& row) { return row.data(CChannelDlg::DataRole).toInt(); }
    static QIcon Icon(const QModelIndex& row) { return row.data(Qt::DecorationRole).value<QIcon>(); }
    // The first column of the selected row; invalid when nothing is selected.
    QModelIndex Selected() const;
    void Select(const QModelIndex& row);
    void DoubleClick(const QModelIndex& row);
    bool Enabled(int id) const;

    ScratchFolder scratch;
    std::unique_ptr<CurrentFolder> inScratch;
    CLanguage pack;
    CFavorites favorites;
    RecordingMainWindow owner;
    std::unique_ptr<CChannelDlg> browser;
    std::vector<QString> boxes;

private:
    void Show(const QString& iconsFolder, const QString& libraryPath, int width);
};
