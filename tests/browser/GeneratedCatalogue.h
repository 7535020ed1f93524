#pragma once

#include "catalogue/CatalogueWriter.h"
#include "catalogue/ChannelGroupModel.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// A catalogue with genres of the sizes that matter to a paged group (empty,
// one channel, one page, one past it, 100,000), written once and kept
// between runs.

struct Row {
    qint64 id;
    QString name;
    bool operator==(const Row&) const = default;
};

inline void PrintTo(const Row& row, std::ostream* os) { *os << row.id << ":" << row.name.toStdString(); }

struct GroupSize {
    const char* genre;
    int channels;
};

// Group sizes around the page: empty, one, exactly one page, one past it,
// and a big group.
inline constexpr int kPage = ChannelGroupModel::kDefaultPageSize;
inline const GroupSize kSizes[] = {
    {"News", 0}, {"Music", 1}, {"Movies", kPage}, {"Games", kPage + 1}, {"Other", 100000},
};

inline QString WorkDir()
{
    return QStringLiteral(ORVANTIX_TEST_WORK_DIR "/channel-group-model");
}

// Names repeat and differ in case, so the order needs the case-insensitive
// compare and the id as tie-breaker; ids are not in name order.
inline QString GeneratedName(int i, int groupSize)
{
    const int n = int((i * 7919LL) % (groupSize / 2 + 1));
    return QStringLiteral("%1 %2").arg(i % 2 ? QStringLiteral("channel") : QStringLiteral("CHANNEL")).arg(n, 6, 10,
                                                                                                          QChar('0'));
}

// A catalogue of every group of kSizes, channels of the groups interleaved,
// plus a country with a Local sub-group.
class GeneratedCatalogue {
public:
    static const QString& Path()
    {
        static const QString path = Build();
        return path;
    }

    // The rows of a group as the catalogue's listing orders them: names
    // compared case-insensitively (ASCII), then ids.
    static std::vector<Row> Expected(const char* genre)
    {
        Path(); // the entries are made with the file
        std::vector<Row> rows;
        for (size_t i = 0; i < Entries().size(); ++i) {
            if (Entries()[i].genre == QLatin1String(genre))
                rows.push_back({qint64(i + 1), Entries()[i].name});
        }
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            const int c = QString::compare(a.name, b.name, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a.id < b.id;
        });
        return rows;
    }

private:
    static std::vector<ChannelEntry>& Entries()
    {
        static std::vector<ChannelEntry> entries;
        return entries;
    }

    static QString Build()
    {
        std::vector<ChannelEntry>& entries = Entries();
        std::vector<int> left;
        for (const GroupSize& size : kSizes)
            left.push_back(size.channels);
        int index = 0;
        for (bool more = true; more;) {
            more = false;
            for (size_t g = 0; g < std::size(kSizes); ++g) {
                if (left[g] == 0)
                    continue;
                more = true;
                const int i = kSizes[g].channels - left[g]--;
                entries.push_back({GeneratedName(i, kSizes[g].channels),
                                   QStringLiteral("http://127.0.0.1/live/%1.ts").arg(++index),
                                   QString::fromLatin1(kSizes[g].genre), QStringLiteral("USA"), index});
            }
        }
        for (int i = 0; i < 3; ++i) {
            entries.push_back({QStringLiteral("Canada %1").arg(i), QStringLiteral("http://127.0.0.1/ca/%1").arg(i),
                               QStringLiteral("Sport"), QStringLiteral("Canada"), ++index});
            entries.push_back({QStringLiteral("Local %1").arg(i), QStringLiteral("http://127.0.0.1/cl/%1").arg(i),
                               QStringLiteral("Sport"), QStringLiteral("Canada Local"), ++index});
        }
        // Enciphering 100,000 addresses takes seconds, and every case runs in
        // a process of its own: the file is kept between runs. Its name
        // changes with the generator; the writer replaces files atomically,
        // so two cases writing it at once leave a whole one.
        QDir().mkpath(WorkDir());
        const QString path = WorkDir() + QStringLiteral("/Main2-generated-v1.db");
        if (QFile::exists(path))
            return path;
        QString error;
        if (!CatalogueWriter::Write(path, entries, &error))
            ADD_FAILURE() << error.toStdString();
        return path;
    }
};
