/*
 * Runs the built program as a separate process and checks its command line. Help, version and a
 * bad option must answer and exit without any display. A stream address or a local file given as
 * the argument plays, a refused address never plays while the program keeps running, and a
 * playlist file goes into the user library instead of playing. RunWithoutDisplay waits for the
 * process to end, while the fixture starts it in the background and reads its player debug log
 * from standard error.
 */
#include "library/UserLibrary.h"
#include "support/Eventually.h"
#include "support/LocalHttpServer.h"
#include "support/ProgramProcess.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the program to its end with `arguments` and no display at all.
struct Finished {
    // Stays -1 when the program timed out or did not exit normally.
    int code = -1;
    QString out;
    QString err;
};

Finished RunWithoutDisplay(const QStringList& arguments)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no display variables and no platform override left, these options must be handled
    // before any window is needed.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    program.setProcessEnvironment(env);
    program.start(programprocess::Path(), arguments);
    Finished result;
    // A program still running after 10 s is killed and reported with code -1 and no output.
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
        return result;
    }
    result.code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    result.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(program.readAllStandardError());
    return result;
}

// The program started with an argument, its player's states logged.
class CommandLineProgram : public ::testing::Test {
protected:
    void Start(const QStringList& arguments)
    {
        ASSERT_TRUE(config.isValid());
        // Starts from an empty environment, not the system one. It holds only the logging rule for
        // the player's debug messages and a data home under config.
        QProcessEnvironment env;
        env.insert("QT_LOGGING_RULES", "orvantix.player.debug=true");
        env.insert("XDG_DATA_HOME", config.path() + "/data");
        ASSERT_TRUE(programprocess::Start(program, config.path(), programprocess::Path(), env, arguments))
            << program.readAllStandardError().toStdString();
    }
    // readAllStandardError drains whatever has arrived, so each call appends it to log and returns
    // everything read so far.
    QString Log()
    {
        log += QString::fromLocal8Bit(program.readAllStandardError());
        return log;
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    QTemporaryDir config;
    QProcess program;
    QString log;
};

} // namespace

TEST(CommandLineOptions, HelpVersionAndMisuseNeedNoDisplay)
{
    const Finished help = RunWithoutDisplay({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith("usage: orvantix [--help] [--version] [ADDRESS | FILE]")) << help.out.toStdString();

    const Finished version = RunWithoutDisplay({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.contains("2.5")) << version.out.toStdString();

    const Finished bad = RunWithoutDisplay({"--bogus"});
    // A bad option exits with 2, writes nothing to standard output, and writes one line to
    // standard error that names the option and gives the usage.
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_EQ(bad.err.count('\n'), 1) << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains("--bogus") && bad.err.contains("usage:")) << bad.err.toStdString();
}

TEST_F(CommandLineProgram, AnAddressPlaysAtOnce)
{
    const QString media = testmedia::Folder();
    if (media.isEmpty())
        GTEST_SKIP() << "no test media (ffmpeg missing)";
    LocalHttpServer server(media);
    ASSERT_TRUE(server.Start());
    Start({server.Url("pattern.ts")});
    // 3 is the Playing state.
    ASSERT_EVENTUALLY(Log().contains("play state 3"), 15000) << Log().toStdString();
}

TEST_F(CommandLineProgram, ALocalFilePlaysAsTheUsersOwnEntry)
{
    const QString media = testmedia::Folder();
    if (media.isEmpty())
        GTEST_SKIP() << "no test media (ffmpeg missing)";
    Start({media + "/pattern.ts"});
    ASSERT_EVENTUALLY(Log().contains("play state 3"), 15000) << Log().toStdString();
    EXPECT_FALSE(Log().contains("not playing"));
}

TEST_F(CommandLineProgram, AnAddressTheAllowListRefusesNeverPlays)
{
    // No server is needed, because the address is refused before any connection.
    Start({"ftp://127.0.0.1/live.ts"});
    ASSERT_EVENTUALLY(Log().contains("not playing \"ftp://127.0.0.1/live.ts\""), 10000) << Log().toStdString();
    EXPECT_FALSE(Log().contains("play state 3"));
    // The refusal leaves the program running.
    EXPECT_EQ(program.state(), QProcess::Running);
}

TEST_F(CommandLineProgram, APlaylistFileIsAddedToTheLibraryNotPlayed)
{
    const QString list = config.path() + "/list.m3u";
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Addresses on port 9; neither one is ever played.
        file.write("#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:9/one.ts\n#EXTINF:-1,Two\nhttp://127.0.0.1:9/two.ts\n");
    }
    // Given as a relative name; the library is then expected to record it under the absolute path
    // written above.
    Start({"list.m3u"});
    // Opens the library afresh on every poll and gives -1 while the library file or the playlist
    // record does not exist yet.
    const auto channels = [this, &list]() -> qint64 {
        UserLibrary library;
        if (!library.Open(config.path() + "/data/Orvantix/Library.db"))
            return -1;
        const std::optional<PlaylistRecord> found = library.FindBySource(list);
        return found ? found->channelCount : -1;
    };
    ASSERT_EVENTUALLY(channels() == 2, 15000) << Log().toStdString();
    EXPECT_FALSE(Log().contains("play state")) << Log().toStdString();
}
