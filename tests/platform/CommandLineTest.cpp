/*
 * Table-driven tests of commandline::Parse. It turns the program's arguments and a base folder
 * into an action (run, help, version or misuse), a target kind (none, file, address or playlist)
 * and a resolved target. Each row checks all three outputs, plus a problem text that must be set
 * exactly on misuse. A second test checks which playlists count as local files.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

using commandline::Action;
using commandline::TargetKind;

namespace {

// One row: a label for the failure trace, the arguments without the program name, and the expected
// action, kind and target.
struct Case {
    const char* name;
    QStringList arguments;
    Action action;
    TargetKind kind;
    QString target;
};

} // namespace

TEST(CommandLine, RoutesEveryKindOfArgument)
{
    // Relative files resolve against this folder: "clip.ts" becomes home + "/clip.ts", and
    // "../clip.ts" collapses to "/home/user/clip.ts".
    const QString home = "/home/user/videos";
    const Case cases[] = {
        {"nothing", {}, Action::Run, TargetKind::None, {}},
        {"help", {"--help"}, Action::Help, TargetKind::None, {}},
        {"short help", {"-h"}, Action::Help, TargetKind::None, {}},
        {"version", {"--version"}, Action::Version, TargetKind::None, {}},
        {"help wins over an address", {"http://a/b", "--help"}, Action::Help, TargetKind::None, {}},
        {"unknown option", {"--fullscreen"}, Action::Misuse, TargetKind::None, {}},
        {"unknown short option", {"-x"}, Action::Misuse, TargetKind::None, {}},
        {"two targets", {"a.ts", "b.ts"}, Action::Misuse, TargetKind::None, {}},
        {"empty target", {""}, Action::Misuse, TargetKind::None, {}},
        {"http address", {"http://127.0.0.1:8080/live.ts"}, Action::Run, TargetKind::Address,
         "http://127.0.0.1:8080/live.ts"},
        {"rtsp address", {"rtsp://cam/stream"}, Action::Run, TargetKind::Address, "rtsp://cam/stream"},
        {"scheme without slashes", {"orvantix-demo:bars"}, Action::Run, TargetKind::Address, "orvantix-demo:bars"},
        {"relative file", {"clip.ts"}, Action::Run, TargetKind::File, home + "/clip.ts"},
        {"file above", {"../clip.ts"}, Action::Run, TargetKind::File, "/home/user/clip.ts"},
        {"absolute file", {"/tmp/a b.mkv"}, Action::Run, TargetKind::File, "/tmp/a b.mkv"},
        {"file address", {"file:///tmp/a%20b.mkv"}, Action::Run, TargetKind::File, "/tmp/a b.mkv"},
        {"file after --", {"--", "--odd.ts"}, Action::Run, TargetKind::File, home + "/--odd.ts"},
        {"dash is a file name", {"-"}, Action::Run, TargetKind::File, home + "/-"},
        {"playlist file", {"list.M3U"}, Action::Run, TargetKind::Playlist, home + "/list.M3U"},
        {"playlist address", {"https://h/tv.m3u8?token=1"}, Action::Run, TargetKind::Playlist,
         "https://h/tv.m3u8?token=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const commandline::Parsed parsed = commandline::Parse(c.arguments, home);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.target, c.target);
        // A problem text goes with Misuse and only with it, so the Help and Version rows expect an
        // empty one too.
        EXPECT_EQ(parsed.problem.isEmpty(), c.action != Action::Misuse);
    }
}

TEST(CommandLine, TellsAPlaylistFileFromAPlaylistAddress)
{
    // "tv.m3u" resolves against "/x" as a local playlist, while the same name behind http stays an
    // address.
    EXPECT_TRUE(commandline::Parse({"tv.m3u"}, "/x").playlistIsFile);
    EXPECT_FALSE(commandline::Parse({"http://h/tv.m3u"}, "/x").playlistIsFile);
}
