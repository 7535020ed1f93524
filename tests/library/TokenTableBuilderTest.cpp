#include "library/TokenTableBuilder.h"

#include "support/ScratchFolder.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

const QString kCreate = QStringLiteral(
    "CREATE VIRTUAL TABLE tokens USING fts5(folded, content='', tokenize='trigram case_sensitive 1', detail=none, "
    "columnsize=0);");
const QString kInsert = QStringLiteral("INSERT INTO tokens(rowid, folded) VALUES(?,?);");

// Enough names for the engine to write several segments and merge them.
constexpr int kRows = 30000;

QByteArray NameOf(int i)
{
    static const char* const words[] = {" news", " sport", " kino", " música", " 24", " hd", " россия", " café"};
    QByteArray name = " channel " + QByteArray::number(i);
    for (int w = 0; w < 3; ++w)
        name += words[(i / (w + 1) + w * 3) % 8];
    return name;
}

// Two libraries with the same rows: one indexed directly, one through a
// builder; their answers are compared.
class TokenTableBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(direct.Open(scratch.Path() + "direct.db"));
        ASSERT_TRUE(copied.Open(scratch.Path() + "copied.db"));
        ASSERT_TRUE(direct.Execute(kCreate.toUtf8().constData()));
        sqlite::Statement insert = direct.Prepare(kInsert.toUtf8().constData());
        ASSERT_TRUE(direct.Execute("BEGIN;"));
        for (int i = 0; i < kRows; ++i) {
            insert.Bind(1, qint64(i) * 3 + 1);
            insert.BindUtf8(2, NameOf(i));
            ASSERT_TRUE(insert.Run());
            insert.Rewind();
        }
        ASSERT_TRUE(direct.Execute("COMMIT;"));
    }

    // Replaces `copied`'s table through a builder, as an import does.
    void Rebuild(int rows, int rowOffset = 0)
    {
        ASSERT_TRUE(copied.Execute("BEGIN IMMEDIATE; DROP TABLE IF EXISTS tokens;"));
        ASSERT_TRUE(copied.Execute(kCreate.toUtf8().constData()));
        TokenTableBuilder builder(kCreate, kInsert);
        for (int i = 0; i < rows; ++i)
            ASSERT_TRUE(builder.Add(qint64(i) * 3 + 1 + rowOffset, NameOf(i))) << builder.ErrorMessage().toStdString();
        ASSERT_TRUE(builder.CopyInto(copied)) << builder.ErrorMessage().toStdString();
        EXPECT_EQ(builder.IsParallel(), size_t(rows) > TokenTableBuilder::kBatchSize * TokenTableBuilder::kBatchesHeld);
        ASSERT_TRUE(copied.Execute("COMMIT;"));
    }

    // What the directly written table answers among its first `rows` rows.
    std::vector<qint64> Expected(const char* query, int rows)
    {
        std::vector<qint64> expected = Matches(direct, query);
        std::erase_if(expected, [rows](qint64 rowid) { return rowid > qint64(rows - 1) * 3 + 1; });
        return expected;
    }

    // The rows holding every trigram of `text`, as the channel search asks.
    static std::vector<qint64> Matches(sqlite::Database& db, const char* text)
    {
        const QList<uint> chars = QString::fromUtf8(text).toUcs4();
        QStringList trigrams;
        for (qsizetype i = 0; i + 3 <= chars.size(); ++i)
            trigrams << u'"' + QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData() + i), 3) + u'"';
        sqlite::Statement s = db.Prepare("SELECT rowid FROM tokens WHERE tokens MATCH ? ORDER BY rowid;");
        s.Bind(1, trigrams.join(u' '));
        std::vector<qint64> rows;
        int rc = SQLITE_ROW;
        while ((rc = s.Step()) == SQLITE_ROW)
            rows.push_back(s.Int64(0));
        EXPECT_EQ(rc, SQLITE_DONE) << db.ErrorMessage().toStdString();
        return rows;
    }

    static QString IntegrityError(sqlite::Database& db)
    {
        return db.Execute("INSERT INTO tokens(tokens, rank) VALUES('integrity-check', 0);") ? QString()
                                                                                              : db.ErrorMessage();
    }

    ScratchFolder scratch;
    sqlite::Database direct;
    sqlite::Database copied;
};

const char* const kQueries[] = {"new", "channel 1", "9 m", "úsi", "осси", "café", "nel 29", "zzz", "24 hd", "kino"};

// The copy answers like a table filled directly, on the connection that
// copied it and on another one, and again after a second copy replaced it
// on the same connections. A small source is written without a thread.
TEST_F(TokenTableBuilderTest, TheCopiedIndexAnswersLikeOneWrittenDirectly)
{
    ASSERT_NO_FATAL_FAILURE(Rebuild(kRows / 2, 7));
    sqlite::Database reader;
    ASSERT_TRUE(reader.Open(scratch.Path() + "copied.db"));
    ASSERT_FALSE(Matches(reader, "channel").empty());

    for (const int rows : {kRows, 300, kRows}) {
        SCOPED_TRACE(rows);
        ASSERT_NO_FATAL_FAILURE(Rebuild(rows));
        EXPECT_EQ(IntegrityError(copied), QString());
        for (const char* query : kQueries) {
            SCOPED_TRACE(query);
            const std::vector<qint64> expected = Expected(query, rows);
            EXPECT_EQ(expected.empty(), std::string_view(query) == "zzz");
            EXPECT_EQ(Matches(copied, query), expected);
            EXPECT_EQ(Matches(reader, query), expected);
        }
        EXPECT_EQ(Matches(copied, "channel").size(), size_t(rows));
    }

    // The copied table takes later writes like any other.
    ASSERT_TRUE(copied.Execute("INSERT INTO tokens(rowid, folded) VALUES(1000000, ' zzz late');"));
    EXPECT_EQ(Matches(reader, "zzz"), std::vector<qint64>{1000000});
    EXPECT_EQ(IntegrityError(copied), QString());
}

TEST_F(TokenTableBuilderTest, AnEmptySourceGivesAnEmptyIndex)
{
    ASSERT_NO_FATAL_FAILURE(Rebuild(kRows));
    ASSERT_NO_FATAL_FAILURE(Rebuild(0));
    EXPECT_TRUE(Matches(copied, "channel").empty());
    EXPECT_EQ(IntegrityError(copied), QString());
}

// A row the private table refuses, or a table it cannot make, fails the
// build, and so does a row of a small source that the caller's own table
// refuses: the caller hears of it and rolls back.
TEST_F(TokenTableBuilderTest, AFailedBuildIsReportedAndLeavesTheTargetAlone)
{
    const QString names = QStringLiteral("CREATE TABLE names(id INTEGER PRIMARY KEY, name TEXT CHECK(name <> 'bad'));");
    ASSERT_TRUE(copied.Execute(names.toUtf8().constData()));
    ASSERT_TRUE(copied.Execute("INSERT INTO names VALUES(1, 'kept');"));
    const QString insert = QStringLiteral("INSERT INTO names(id, name) VALUES(?,?);");
    const QString badInsert = QStringLiteral("INSERT INTO names(id, missing) VALUES(?,?);");
    struct Case {
        QString create;
        QString insert;
        int rows;
        const char* error;
    };
    const Case cases[] = {
        {names, insert, kRows, "CHECK constraint failed"},
        {names, insert, 100, "CHECK constraint failed"},
        {QStringLiteral("CREATE TABLE names(id INTEGER PRIMARY KEY, name TEXT, CHECK(nonsense));"), insert, kRows,
         "no such column"},
        {names, badInsert, kRows, "no column named missing"},
        {names, badInsert, 100, "no column named missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.error << ", " << c.rows << " rows");
        ASSERT_TRUE(copied.Execute("BEGIN IMMEDIATE;"));
        {
            TokenTableBuilder builder(c.create, c.insert);
            bool added = true;
            for (int i = 0; i < c.rows && added; ++i)
                added = builder.Add(i + 2, i == c.rows / 2 ? QByteArray("bad") : NameOf(i));
            EXPECT_FALSE(builder.CopyInto(copied));
            EXPECT_TRUE(builder.ErrorMessage().contains(c.error)) << builder.ErrorMessage().toStdString();
        }
        ASSERT_TRUE(copied.Execute("ROLLBACK;"));
        sqlite::Statement kept = copied.Prepare("SELECT group_concat(name) FROM names;");
        ASSERT_EQ(kept.Step(), SQLITE_ROW);
        EXPECT_EQ(kept.Text(0), "kept");
    }
}

} // namespace
