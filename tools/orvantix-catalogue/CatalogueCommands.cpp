/*
 * Runs the orvantix-catalogue command line. Run picks Build, List, Data or DecodeData from the
 * first argument and returns its exit code. Build parses a TSV or M3U channel list, checks it with
 * CatalogueWriter and writes a new database. List and Data read an existing catalogue through
 * CDBase; List also reads the table directly with ReadRows to get names and keys. Fail reports bad
 * data or I/O with exit code 1, while Usage reports a malformed command line with code 2 and
 * appends kUsage.
 */
#include "CatalogueCommands.h"

#include "catalogue/AddressDecoder.h"
#include "catalogue/CDBase.h"
#include "catalogue/CatalogueKeys.h"
#include "catalogue/CatalogueWriter.h"
#include "catalogue/ChannelName.h"
#include "catalogue/M3uPlaylist.h"
#include "catalogue/Sqlite.h"
#include "catalogue/TsvChannelList.h"

#include <QFile>
#include <map>

namespace {

const char kUsage[] =
    "usage: orvantix-catalogue build --tsv FILE -o OUT.db\n"
    "       orvantix-catalogue build --m3u FILE --country KEY -o OUT.db\n"
    "       orvantix-catalogue list DB [--genre KEY | --country KEY]\n"
    "       orvantix-catalogue data DB ID\n"
    "       orvantix-catalogue decode-data TEXT\n";

struct Row {
    QString name;
    QString genre;
    QString country;
};

// Every channel's name and keys by id, read straight from the table.
bool ReadRows(const QString& path, std::map<int, Row>& rows)
{
    // The database is opened read-only and separately from CDBase, so listing never modifies the
    // catalogue.
    sqlite::Database db;
    if (!db.Open(path, SQLITE_OPEN_READONLY))
        return false;
    sqlite::Statement stmt = db.Prepare("SELECT id,name,genre,country FROM main ORDER BY id;");
    if (!stmt.IsValid())
        return false;
    int step;
    while ((step = stmt.Step()) == SQLITE_ROW)
        rows[stmt.Int(0)] = Row{stmt.Text(1), stmt.Text(2), stmt.Text(3)};
    // Rows are stored as they arrive, so an error part-way through leaves some rows filled but
    // still returns false; only a loop that ends with SQLITE_DONE counts as success. A repeated id
    // keeps the last row.
    return step == SQLITE_DONE;
}

// Takes "--name VALUE" out of `args`; false when the option is given without a value.
bool TakeOption(QStringList& args, const QString& option, QString& value)
{
    // Only the first occurrence is removed. A repeated option is left in `args`, where the
    // callers' leftover-argument checks reject it. For example, {"--tsv", "a.tsv", "-o", "x.db"}
    // becomes {"-o", "x.db"} with value "a.tsv". An absent option returns true and leaves `value`
    // unchanged.
    const qsizetype at = args.indexOf(option);
    if (at < 0)
        return true;
    if (at + 1 >= args.size())
        return false;
    value = args[at + 1];
    args.remove(at, 2);
    return true;
}

} // namespace

int CatalogueCommands::Run(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return Usage(QStringLiteral("no command given"));
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("build"))
        return Build(rest);
    if (command == QLatin1String("list"))
        return List(rest);
    if (command == QLatin1String("data"))
        return Data(rest);
    if (command == QLatin1String("decode-data"))
        return DecodeData(rest);
    // Help goes to `out` with exit code 0, unlike Usage, which writes to `err` and returns 2.
    if (command == QLatin1String("--help") || command == QLatin1String("help")) {
        std::fputs(kUsage, out);
        return 0;
    }
    return Usage(QStringLiteral("unknown command \"%1\"").arg(command));
}

int CatalogueCommands::Build(const QStringList& arguments)
{
    QStringList args = arguments;
    QString tsv, m3u, country, output;
    // All options are taken out first, so whatever remains in `args` is an argument that should
    // not be there.
    if (!TakeOption(args, QStringLiteral("--tsv"), tsv) || !TakeOption(args, QStringLiteral("--m3u"), m3u)
        || !TakeOption(args, QStringLiteral("--country"), country) || !TakeOption(args, QStringLiteral("-o"), output))
        return Usage(QStringLiteral("an option is missing its value"));
    if (!args.isEmpty())
        return Usage(QStringLiteral("unexpected argument \"%1\"").arg(args.first()));
    if (output.isEmpty())
        return Usage(QStringLiteral("build needs -o OUT.db"));
    // The two sides are equal when both sources or neither are given, which covers both invalid
    // combinations.
    if (tsv.isEmpty() == m3u.isEmpty())
        return Usage(QStringLiteral("build needs exactly one of --tsv FILE and --m3u FILE"));
    if (!tsv.isEmpty() && !country.isEmpty())
        return Usage(QStringLiteral("--country applies to --m3u only"));
    if (!m3u.isEmpty() && country.isEmpty())
        return Usage(QStringLiteral("--m3u needs --country KEY"));
    // Only an M3U build uses the command-line country; a TSV list is parsed without one.
    if (!m3u.isEmpty() && !cataloguekeys::IsCountry(country))
        return Fail(QStringLiteral("unknown country \"%1\"").arg(country));

    const QString source = tsv.isEmpty() ? m3u : tsv;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1: %2").arg(source, file.errorString()));
    const QByteArray content = file.readAll();
    const ChannelList list = tsv.isEmpty() ? M3uPlaylist::Parse(content, country) : TsvChannelList::Parse(content);
    if (!list.ok())
        return Fail(QStringLiteral("%1: %2").arg(source, list.error));
    // Check runs before Write, so a list that fails the check never reaches the output file.
    const QString problem = CatalogueWriter::Check(list.channels);
    if (!problem.isEmpty())
        return Fail(QStringLiteral("%1: %2").arg(source, problem));
    QString error;
    if (!CatalogueWriter::Write(output, list.channels, &error))
        return Fail(error);
    Print(QStringLiteral("%1 channels written to %2").arg(list.channels.size()).arg(channelname::Escaped(output)));
    return 0;
}

int CatalogueCommands::List(const QStringList& arguments)
{
    QStringList args = arguments;
    QString genre, country;
    if (!TakeOption(args, QStringLiteral("--genre"), genre) || !TakeOption(args, QStringLiteral("--country"), country))
        return Usage(QStringLiteral("an option is missing its value"));
    // Exactly one positional argument, the catalogue path, must remain after the options are
    // taken.
    if (args.size() != 1)
        return Usage(QStringLiteral("list needs one catalogue file"));
    if (!genre.isEmpty() && !country.isEmpty())
        return Usage(QStringLiteral("give --genre or --country, not both"));
    if (!genre.isEmpty() && !cataloguekeys::IsGenre(genre))
        return Fail(QStringLiteral("unknown genre \"%1\"").arg(genre));
    if (!country.isEmpty() && !cataloguekeys::IsCountry(country))
        return Fail(QStringLiteral("unknown country \"%1\"").arg(country));

    const QString path = args.first();
    CDBase database;
    std::map<int, Row> rows;
    // The same file is opened twice: CDBase supplies addresses and the filtered order, and
    // ReadRows supplies the name, genre and country columns.
    if (!database.Open(path) || !ReadRows(path, rows))
        return Fail(QStringLiteral("cannot read the catalogue %1").arg(path));

    auto printRow = [&](int id) {
        // operator[] gives an empty row for an id that ReadRows did not return, so such a line
        // prints with empty name and keys.
        const Row& row = rows[id];
        using channelname::Escaped;
        Print(QStringLiteral("%1\t%2\t%3\t%4\t%5")
                  .arg(id)
                  .arg(Escaped(row.name), Escaped(row.genre), Escaped(row.country), Escaped(database.GetUrl(id))));
    };
    // Filtered, the rows come in the order the browser lists the group.
    auto byGroup = [&](int id, const QString&) { printRow(id); };
    if (!genre.isEmpty())
        database.FillByGenre(genre, byGroup);
    else if (!country.isEmpty())
        database.FillByCountry(country, byGroup);
    else {
        // Unfiltered output follows ascending id, because `rows` is a std::map.
        for (const auto& [id, row] : rows)
            printRow(id);
    }
    return 0;
}

int CatalogueCommands::Data(const QStringList& args)
{
    if (args.size() != 2)
        return Usage(QStringLiteral("data needs a catalogue file and a channel id"));
    bool isNumber = false;
    // toInt sets isNumber to false for text that is not entirely an integer, such as "12a" or "".
    const int id = args[1].toInt(&isNumber);
    if (!isNumber)
        return Fail(QStringLiteral("\"%1\" is not a channel id").arg(args[1]));
    CDBase database;
    if (!database.Open(args[0]))
        return Fail(QStringLiteral("cannot read the catalogue %1").arg(args[0]));
    const QByteArray data = database.GetUrlData(id);
    // An empty result covers both an unknown id and a channel without an address.
    if (data.isEmpty())
        return Fail(QStringLiteral("no channel with id %1 and an address in %2").arg(id).arg(args[0]));
    Print(QString::fromLatin1(data));
    return 0;
}

int CatalogueCommands::DecodeData(const QStringList& args)
{
    if (args.size() != 1)
        return Usage(QStringLiteral("decode-data needs one Data text"));
    const QString address = DecodeFavoriteData(args[0].toUtf8());
    // This returns 1 without a message of its own.
    if (address.isEmpty())
        return 1;
    Print(channelname::Escaped(address));
    return 0;
}

int CatalogueCommands::Fail(const QString& message)
{
    // The message goes through Escaped, like every other line this tool prints, so any characters
    // that function rewrites appear in their escaped form.
    std::fprintf(err, "orvantix-catalogue: %s\n", channelname::Escaped(message).toUtf8().constData());
    return 1;
}

int CatalogueCommands::Usage(const QString& problem)
{
    std::fprintf(err, "orvantix-catalogue: %s\n%s", channelname::Escaped(problem).toUtf8().constData(), kUsage);
    return 2;
}

void CatalogueCommands::Print(const QString& line)
{
    std::fprintf(out, "%s\n", line.toUtf8().constData());
}
