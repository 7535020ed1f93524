#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Decides which addresses may reach the playback engine. The engine reads far
// more than network streams (local files, devices, filter graphs that write
// files, listening sockets), so only network stream schemes, the program's own
// demo channels and, from the user's own entries, existing local files pass.
namespace streamaddress {

// Where an address comes from. Catalogues and playlists are data from
// outside; the add-channel dialog, a favourite and the command line are the
// user's own entries.
enum class Origin { Outside, User };

enum class Kind {
    Network,    // a stream on the network, handed over as it is
    Demo,       // one of the built-in demo channels, drawn by the engine
    LocalFile,  // an existing local file the user chose, as an absolute path
    Refused,
};

struct Verdict {
    Kind kind = Kind::Refused;
    QString engineAddress; // what the engine is given; empty when refused
    QString reason;        // why it was refused, for the log
};

Verdict Check(const QString& address, Origin origin);

// Network schemes only, whatever the origin: what a catalogue or playlist
// may store (demo names aside).
bool IsNetworkStream(const QString& address);
// The schemes of network streams ("http", "rtsp", ...).
QStringList NetworkSchemes();

// The built-in demo channels: "orvantix-demo:NAME" and the filter graph the
// engine draws it with.
inline constexpr QStringView kDemoScheme = u"orvantix-demo:";
bool IsDemoName(const QString& address);
// The engine's address of a demo name; empty for an unknown one.
QString DemoEngineAddress(const QString& address);
// Every demo name ("orvantix-demo:NAME"), in the demo catalogue's order.
QStringList DemoNames();

} // namespace streamaddress
