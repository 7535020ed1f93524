/*
 * Checks a list of channel entries and writes them out as a new SQLite catalogue. Write runs Check
 * first, which stops at the first entry that breaks a rule. Only a list that passes goes to
 * BuildImage, which fills an in-memory database inside one transaction and serialises it. The
 * resulting bytes then go to atomicfile::Write for the target path. Every failure ends up as one
 * message in `error`.
 */
#include "catalogue/CatalogueWriter.h"

#include "catalogue/AddressDecoder.h"
#include "catalogue/CatalogueKeys.h"
#include "catalogue/ChannelName.h"
#include "catalogue/Sqlite.h"
#include "catalogue/StreamAddress.h"
#include "platform/AtomicFile.h"


namespace {

// Both indexes order rows by name COLLATE NOCASE within a group, the same order the group listings
// ask for.
const char kSchema[] =
    "CREATE TABLE main (id INTEGER PRIMARY KEY, name TEXT, url BLOB, genre TEXT, country TEXT);"
    "CREATE INDEX main_genre ON main (genre, name COLLATE NOCASE);"
    "CREATE INDEX main_country ON main (country, name COLLATE NOCASE);";
const char kInsert[] = "INSERT INTO main (id, name, url, genre, country) VALUES (?, ?, ?, ?, ?);";

QString LineError(const ChannelEntry& entry, const QString& what)
{
    return QStringLiteral("line %1: %2").arg(entry.line).arg(what);
}

QString NameLineError(const ChannelEntry& entry, const QString& what)
{
    // A set nameLine points at the line the name came from, so name errors cite that line;
    // otherwise they cite the entry's own line.
    return QStringLiteral("line %1: %2").arg(entry.nameLine > 0 ? entry.nameLine : entry.line).arg(what);
}

// Builds the catalogue in memory, so the file is written in one piece.
QByteArray BuildImage(const std::vector<ChannelEntry>& channels)
{
    sqlite::Database db;
    // Any failed step returns an empty array, which Write reports as a failure to build.
    if (!db.Open(QStringLiteral(":memory:")) || !db.Execute(kSchema))
        return QByteArray();
    sqlite::Statement insert = db.Prepare(kInsert);
    // All inserts share this one transaction, which is committed only after the last row.
    sqlite::Transaction transaction(db, false);
    if (!insert.IsValid() || !transaction.IsActive())
        return QByteArray();
    // Ids follow list order from 1, so entry k of the list (counting from 0) gets id k + 1.
    int id = 1;
    for (const ChannelEntry& entry : channels) {
        insert.Bind(1, id++);
        insert.Bind(2, channelname::Cut(entry.name));
        // Check has already refused every address that EncodeStoredAddress cannot store.
        insert.BindBlob(3, EncodeStoredAddress(entry.url));
        insert.Bind(4, entry.genre);
        insert.Bind(5, entry.country);
        if (!insert.Run())
            return QByteArray();
        // Reset readies the statement for the next row's bindings.
        insert.Reset();
    }
    if (!transaction.Commit())
        return QByteArray();
    return db.Serialize();
}

} // namespace

QString CatalogueWriter::Check(const std::vector<ChannelEntry>& channels)
{
    for (const ChannelEntry& entry : channels) {
        // The code point is shown as uppercase hex padded to four digits; a tab, for example, is
        // reported as "U+0009".
        if (const qsizetype at = channelname::FindRefusedControl(entry.name); at >= 0)
            return NameLineError(entry, QStringLiteral("the name holds the control character U+%1")
                                            .arg(QString::number(entry.name.at(at).unicode(), 16)
                                                     .toUpper()
                                                     .rightJustified(4, QLatin1Char('0'))));
        // The rules are tested in this order, and only the first one an entry breaks is reported.
        if (!cataloguekeys::IsGenre(entry.genre))
            return LineError(entry, QStringLiteral("unknown genre \"%1\"").arg(entry.genre));
        if (!cataloguekeys::IsCountry(entry.country))
            return LineError(entry, QStringLiteral("unknown country \"%1\"").arg(entry.country));
        // An address made only of whitespace counts as empty.
        if (entry.url.trimmed().isEmpty())
            return LineError(entry, QStringLiteral("empty address"));
        // A zero character would end the address early, because decoding cuts at the first zero
        // byte.
        if (entry.url.contains(QChar(0)))
            return LineError(entry, QStringLiteral("address contains a zero character"));
        if (EncodeStoredAddress(entry.url).isEmpty())
            return LineError(entry, QStringLiteral("address longer than %1 bytes").arg(kMaxStoredAddressBytes - 7));
        // What a player may open from a catalogue: network streams and the
        // built-in demo channels, never local files, devices or filter graphs.
        if (const auto verdict = streamaddress::Check(entry.url, streamaddress::Origin::Outside);
            verdict.kind != streamaddress::Kind::Network && verdict.kind != streamaddress::Kind::Demo)
            return LineError(entry, QStringLiteral("address refused: %1").arg(verdict.reason));
    }
    // An empty result means every entry passed.
    return QString();
}

bool CatalogueWriter::Write(const QString& path, const std::vector<ChannelEntry>& channels, QString* error)
{
    QString problem = Check(channels);
    // BuildImage is reached only after every entry has passed Check.
    if (problem.isEmpty()) {
        const QByteArray bytes = BuildImage(channels);
        if (bytes.isEmpty())
            problem = QStringLiteral("could not build the catalogue in memory");
        else if (!atomicfile::Write(path, bytes))
            problem = QStringLiteral("cannot write %1").arg(path);
    }
    // On success `error` is set to an empty string, which clears any earlier message the caller
    // held.
    if (error)
        *error = problem;
    return problem.isEmpty();
}
