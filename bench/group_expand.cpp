// Expanding a group of the channel tree, from the expand to the painted view,
// for groups of 4, 2,808 and 100,000 channels: a QTreeView (uniform row
// heights, a name column sized once) over the paged channel group model,
// against a bare SELECT of the whole group measured in the same run. Also
// the memory the expansion costs, and what scrolling through the whole
// 100,000-channel group costs.
#include "catalogue/CDBase.h"
#include "browser/CatalogueGroupSource.h"
#include "catalogue/CatalogueWriter.h"
#include "catalogue/ChannelGroupModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* genre;
    int channels;
};
const Case kCases[] = {{"Kids", 4}, {"Other", 2808}, {"News", 100000}};
constexpr int kRounds = 15;

const char* const kWords[] = {"TV", "Channel", "News", "Sport", "Music", "Cinema", "Kids", "Live", "HD", "Plus",
                              "World", "One", "Radio", "Classic", "Family", "Info", "24", "Nord", "Sur", "Est"};

// Names of two to four words, out of id order, some of them repeated.
QString GeneratedName(int i)
{
    const unsigned h = unsigned(i) * 2654435761u;
    QString name = QString::fromLatin1(kWords[h % 20]);
    for (unsigned w = 0; w < 1 + (h >> 8) % 3; ++w)
        name += QLatin1Char(' ') + QString::fromLatin1(kWords[(h >> (12 + 4 * w)) % 20]);
    return name + QStringLiteral(" %1").arg((h >> 4) % 5000);
}

QString BuildCatalogue(const QString& folder)
{
    // Enciphering 100,000 addresses takes seconds: the file is kept.
    const QString path = folder + QStringLiteral("/Main2-group-expand-v1.db");
    if (QFile::exists(path))
        return path;
    std::vector<ChannelEntry> entries;
    int line = 0;
    for (const Case& c : kCases) {
        for (int i = 0; i < c.channels; ++i) {
            ++line;
            entries.push_back({GeneratedName(line), QStringLiteral("http://127.0.0.1/live/%1.ts").arg(line),
                               QString::fromLatin1(c.genre), QStringLiteral("USA"), line});
        }
    }
    QDir().mkpath(folder);
    QString error;
    if (!CatalogueWriter::Write(path, entries, &error)) {
        std::printf("catalogue not written: %s\n", qPrintable(error));
        return QString();
    }
    return path;
}

double Ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct Stats {
    double min, median, max;
};

Stats Summary(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// Every row of the group, as a bare query of the catalogue reads it.
double BareSelectMs(sqlite3* db, const char* genre)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT id,name FROM main WHERE genre=? ORDER BY name COLLATE NOCASE;", -1, &stmt,
                       nullptr);
    sqlite3_bind_text(stmt, 1, genre, -1, SQLITE_STATIC);
    size_t sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        sink += size_t(sqlite3_column_int(stmt, 0)) + size_t(sqlite3_column_bytes(stmt, 1));
    sqlite3_finalize(stmt);
    const double ms = Ms(t);
    return sink ? ms : 0;
}

long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    }
    return 0;
}

double HeapMb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Pictures are numbers in the model; the view maps them, as the browser will.
class PictureDelegate : public QStyledItemDelegate {
public:
    explicit PictureDelegate(QObject* parent) : QStyledItemDelegate(parent)
    {
        for (int i = 0; i < 40; ++i) {
            QPixmap p(16, 16);
            p.fill(QColor::fromHsv(i * 9, 200, 200));
            pictures.append(QIcon(p));
        }
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int picture = index.data(ChannelGroupModel::ImageRole).toInt();
        if (picture >= 0 && picture < pictures.size()) {
            option->icon = pictures[picture];
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = QSize(16, 16);
        }
    }

private:
    QList<QIcon> pictures;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString path = BuildCatalogue(QDir::tempPath() + QStringLiteral("/orvantix-group-expand-bench"));
    if (path.isEmpty())
        return 1;

    CDBase base;
    if (!base.Open(path)) {
        std::printf("catalogue not readable: %s\n", qPrintable(path));
        return 1;
    }
    sqlite3* bare = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &bare, SQLITE_OPEN_READONLY, nullptr);

    ChannelGroupModel model;
    AddCatalogueGroups(model, base, [](const ChannelGroup& g) { return QString::fromLatin1(g.key ? g.key : "Countries"); });
    QTreeView tree;
    tree.setItemDelegate(new PictureDelegate(&tree));
    tree.setUniformRowHeights(true);
    tree.setHeaderHidden(true);
    tree.header()->setStretchLastSection(false);
    tree.header()->setSectionResizeMode(QHeaderView::Fixed);
    tree.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree.setModel(&model);
    tree.resize(300, 700);
    // The name column's width, computed once: the view's width. Names longer
    // than that are elided, never measured one by one.
    tree.header()->resizeSection(0, tree.viewport()->width());
    tree.show();
    QApplication::processEvents();

    const auto groupIndex = [&](const char* genre) {
        for (int r = 0; r < model.rowCount(); ++r) {
            if (model.index(r, 0).data(ChannelGroupModel::GroupTagRole).toInt() > 0
                && model.index(r, 0).data().toString() == QLatin1String(genre))
                return model.index(r, 0);
        }
        return QModelIndex();
    };
    const auto fresh = [&] {
        // A new tree build: every group collapsed and unread.
        tree.collapseAll();
        model.Refresh();
        QApplication::processEvents();
    };
    const auto expandAndPaint = [&](const QModelIndex& group) {
        QElapsedTimer t;
        t.start();
        tree.expand(group);
        tree.viewport()->repaint();
        return Ms(t);
    };

    QFile loadavg("/proc/loadavg");
    loadavg.open(QIODevice::ReadOnly);
    std::printf("load average: %s", loadavg.readAll().constData());
    // Memory first, on a process that has not expanded anything yet.
    for (const Case& c : kCases) {
        fresh();
        const QModelIndex group = groupIndex(c.genre);
        const long rssBefore = StatusKb("VmRSS:");
        const double heapBefore = HeapMb();
        expandAndPaint(group);
        std::printf("%-6s %6d channels: expand costs %+.2f MB resident, %+.2f MB heap (%d rows read)\n", c.genre,
                    c.channels, (StatusKb("VmRSS:") - rssBefore) / 1024.0, HeapMb() - heapBefore,
                    model.rowCount(group));
    }

    bool withinGoal = true;
    for (const Case& c : kCases) {
        std::vector<double> expand, reference;
        for (int round = 0; round < kRounds; ++round) {
            // Interleaved: one reference, one expansion.
            reference.push_back(BareSelectMs(bare, c.genre));
            fresh();
            expand.push_back(expandAndPaint(groupIndex(c.genre)));
        }
        const Stats e = Summary(expand);
        const Stats r = Summary(reference);
        std::vector<double> ratios;
        for (size_t i = 0; i < expand.size(); ++i)
            ratios.push_back(reference[i] > 0 ? expand[i] / reference[i] : 0);
        const Stats q = Summary(ratios);
        withinGoal = withinGoal && e.median <= 15.0;
        std::printf("%-6s %6d channels: expand to painted view %.2f / %.2f / %.2f ms (min/median/max), "
                    "bare SELECT of the group %.2f / %.2f / %.2f ms, ratio %.2f / %.2f / %.2f x%s\n",
                    c.genre, c.channels, e.min, e.median, e.max, r.min, r.median, r.max, q.min, q.median, q.max,
                    e.median <= 15.0 ? "" : "  (over the 15 ms goal)");
    }

    // Scrolling through the biggest group to its end, a page at a time.
    fresh();
    const QModelIndex big = groupIndex(kCases[2].genre);
    const long rssBefore = StatusKb("VmRSS:");
    const double heapBefore = HeapMb();
    QElapsedTimer t;
    t.start();
    expandAndPaint(big);
    QScrollBar* bar = tree.verticalScrollBar();
    // QTreeView fetches more only for the last row of the whole tree; a big
    // group open above other groups needs its own request when its last
    // loaded row comes into view, as the browser's tree will make it.
    QObject::connect(bar, &QScrollBar::valueChanged, &tree, [&] {
        const int height = tree.viewport()->height();
        for (QModelIndex row = tree.indexAt(QPoint(1, 1)); row.isValid() && tree.visualRect(row).top() < height;
             row = tree.indexBelow(row)) {
            const QModelIndex group = row.parent();
            if (group.isValid() && row.row() == model.rowCount(group) - 1 && model.canFetchMore(group)) {
                model.fetchMore(group);
                break;
            }
        }
    });
    for (int stalled = 0; model.canFetchMore(big) && stalled < 100;) {
        // The view reads the next page when its scroll bar reaches the end.
        const int rows = model.rowCount(big);
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        tree.viewport()->repaint();
        stalled = model.rowCount(big) == rows ? stalled + 1 : 0;
    }
    tree.viewport()->repaint();
    std::printf("%-6s %6d channels: scrolled to the end in %.0f ms, %d rows: %+.2f MB resident, %+.2f MB heap "
                "(model and view)\n",
                kCases[2].genre, kCases[2].channels, Ms(t), model.rowCount(big),
                (StatusKb("VmRSS:") - rssBefore) / 1024.0, HeapMb() - heapBefore);
    sqlite3_close(bare);
    std::printf("goal (every median <= 15 ms): %s\n", withinGoal ? "met" : "missed");
    return 0;
}
