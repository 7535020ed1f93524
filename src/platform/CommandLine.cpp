/*
 * Turns the argument list into a Parsed value. Options are read in order, and the first --help/-h,
 * --version or unknown option ends the scan at once. At most one positional argument is kept. That
 * argument is then classed as an address, a file or a playlist, with file paths resolved against
 * the working folder.
 */
#include "platform/CommandLine.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace commandline {
namespace {

// A scheme of two letters or more ("http:", "rtsp:", "orvantix-demo:"); a
// single letter would be a drive, and a name without a colon is a file.
bool HasScheme(const QString& text)
{
    // The "+" needs at least two characters before the colon, so a drive such as "C:" is not taken
    // as a scheme.
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.\\-]+:");
    return scheme.match(text).hasMatch();
}

bool LooksLikePlaylist(const QString& path)
{
    return path.endsWith(".m3u", Qt::CaseInsensitive) || path.endsWith(".m3u8", Qt::CaseInsensitive);
}

Parsed Misuse(const QString& problem)
{
    Parsed p;
    p.action = Action::Misuse;
    p.problem = problem;
    return p;
}

} // namespace

QString UsageLine() { return "usage: orvantix [--help] [--version] [ADDRESS | FILE]"; }

QString HelpText()
{
    return UsageLine() + "\n\n"
           "Plays internet television. With an ADDRESS (http://, https://, rtsp://, ...)\n"
           "or a local media FILE, playback starts as soon as the window opens. A\n"
           "playlist (.m3u, .m3u8: a FILE or an http(s) ADDRESS) is added to the\n"
           "channel browser's Playlists tab instead, or read again when it is there.\n\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n";
}

Parsed Parse(const QStringList& arguments, const QString& workingFolder)
{
    QString positional;
    bool optionsEnded = false;
    for (const QString& arg : arguments) {
        // After "--" every argument is positional, even one that starts with "-".
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is treated as positional, not as an option.
        if (!optionsEnded && arg.startsWith('-') && arg != "-") {
            if (arg == "--help" || arg == "-h") {
                Parsed p;
                p.action = Action::Help;
                return p;
            }
            if (arg == "--version") {
                Parsed p;
                p.action = Action::Version;
                return p;
            }
            return Misuse(QString("unknown option %1").arg(arg));
        }
        // isNull tells an unset value from an empty argument "", which is reported below as an
        // empty address.
        if (!positional.isNull())
            return Misuse("only one address or file can be given");
        positional = arg;
    }

    Parsed p;
    if (positional.isNull())
        return p;
    if (positional.trimmed().isEmpty())
        return Misuse("the address or file is empty");

    QString path;
    if (HasScheme(positional)) {
        // file: URLs are turned into paths and then handled like plain file names.
        const QUrl url(positional);
        if (!url.isLocalFile()) {
            p.target = positional;
            p.kind = LooksLikePlaylist(url.path()) ? TargetKind::Playlist : TargetKind::Address;
            return p;
        }
        path = url.toLocalFile();
    } else {
        path = positional;
    }
    // absoluteFilePath leaves an absolute path as it is, and cleanPath removes "." and ".."
    // segments.
    p.target = QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
    p.kind = LooksLikePlaylist(p.target) ? TargetKind::Playlist : TargetKind::File;
    p.playlistIsFile = p.kind == TargetKind::Playlist;
    return p;
}

} // namespace commandline
