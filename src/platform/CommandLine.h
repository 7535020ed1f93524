#pragma once

#include <QString>
#include <QStringList>

// The program's command line: `orvantix [--help] [--version] [ADDRESS | FILE]`.
// Parsing needs no display and touches no file, so it runs before anything
// else and is tested by table.
namespace commandline {

enum class Action {
    Run,      // start the window; play `target` when it is set
    Help,     // print the usage text, exit 0
    Version,  // print the version, exit 0
    Misuse,   // print `problem` and the usage line, exit 2
};

enum class TargetKind {
    None,
    Address,   // a network (or other scheme) address, checked by the allow-list
    File,      // a local media file, made absolute
    Playlist,  // an .m3u / .m3u8 file or address
};

struct Parsed {
    Action action = Action::Run;
    TargetKind kind = TargetKind::None;
    // The address as given, or the absolute path of a file.
    QString target;
    // For a playlist: whether it is a local file (else an address).
    bool playlistIsFile = false;
    QString problem;
};

// `arguments` without the program name; `workingFolder` resolves relative
// file names.
Parsed Parse(const QStringList& arguments, const QString& workingFolder);

// "usage: orvantix [--help] [--version] [ADDRESS | FILE]"
QString UsageLine();
// The text of --help.
QString HelpText();

} // namespace commandline
