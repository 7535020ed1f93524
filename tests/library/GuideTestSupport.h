/*
 * Shared fixture for guide-import tests. It opens a scratch library, registers one user source
 * pointing at guide.xml in the scratch folder, and runs guideimport::Run directly on bytes written
 * there, without a download. Programmes and Scalar then read back what the import stored in a form
 * that is easy to compare.
 */
#pragma once

#include "library/GuideImport.h"
#include "library/GuideSources.h"

#include "support/ScratchFolder.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

namespace guidetest {

// 2026-12-13 12:00 UTC: the clock of the snippet tests.
inline constexpr qint64 kNow = 1'797'163'200;

// Formats epoch seconds as a UTC timestamp, so stored start and stop times read the same on any
// machine.
inline QString Utc(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString("yyyy-MM-dd HH:mm:ss");
}

// A library with one user-added guide source in a scratch folder.
class GuideFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.Open(path)) << library.ErrorMessage().toStdString();
        // The source is registered before any file exists. Import writes the file later, at the
        // same path.
        sourceId = GuideSources(library).AddUserSource(scratch.Path() + "guide.xml");
        ASSERT_NE(sourceId, 0);
    }

    GuideImportSummary Import(const QByteArray& bytes, qint64 now = kNow, const QString& name = "guide.xml")
    {
        scratch.Write(name, bytes);
        // A flag that is never set, so the import always runs to completion; it is passed as the
        // cancel signal.
        const std::atomic<bool> cancel{false};
        return guideimport::Run(library, sourceId, scratch.Path() + name, {}, cancel, {}, now);
    }

    // Every stored programme as "channel start stop title | sub-title | description",
    // by channel id and start.
    QStringList Programmes()
    {
        QStringList rows;
        sqlite::Statement s = library.Database().Prepare(
            "SELECT c.xmltv_id, p.start, p.stop, p.title, p.sub_title, p.description FROM guide_programmes p "
            "JOIN guide_channels c ON c.id=p.channel_id ORDER BY c.xmltv_id, p.start;");
        while (s.Step() == SQLITE_ROW) {
            QString row = s.Text(0) + " " + Utc(s.Int64(1)) + " " + Utc(s.Int64(2)) + " " + s.Text(3);
            // Sub-title and description are appended only when one of them is present, so
            // title-only rows stay short.
            if (!s.Text(4).isEmpty() || !s.Text(5).isEmpty())
                row += " | " + s.Text(4) + " | " + s.Text(5);
            rows << row;
        }
        return rows;
    }

    QString Scalar(const char* sql)
    {
        sqlite::Statement s = library.Database().Prepare(sql);
        // No row gives an empty string, which a test cannot tell apart from a stored empty value.
        return s.Step() == SQLITE_ROW ? s.Text(0) : QString();
    }

    ScratchFolder scratch;
    QString path = scratch.Path() + "Library.db";
    UserLibrary library;
    qint64 sourceId = 0;
};

} // namespace guidetest
