#include "support/Eventually.h"
#include "app/CommandIds.h"
#include "player/VideoWidget.h"
#include "support/LocalHttpServer.h"
#include "support/MainWindowFixture.h"
#include "support/ProgramProcess.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <gtest/gtest.h>

// The program on a Wayland desktop: a headless weston started by the test.
// When weston cannot start here, the cases skip with the reason.

namespace {

// A headless weston with a runtime folder of its own. It renders in
// software, so weston-screenshooter can take pictures of what it shows.
class HeadlessWeston {
public:
    ~HeadlessWeston()
    {
        if (weston.state() != QProcess::NotRunning) {
            weston.terminate();
            if (!weston.waitForFinished(5000)) {
                weston.kill();
                weston.waitForFinished(5000);
            }
        }
    }

    // Empty when weston runs, else why it does not.
    QString Start()
    {
        if (QStandardPaths::findExecutable("weston").isEmpty())
            return "weston is not installed";
        if (!runtime.isValid())
            return "no runtime folder";
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        socket = QString("orvantix-test-%1").arg(QCoreApplication::applicationPid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.remove("WAYLAND_DISPLAY");
        weston.setProcessEnvironment(env);
        weston.setProcessChannelMode(QProcess::MergedChannels);
        weston.start("weston", {"--backend=headless-backend.so", "--use-pixman", "--socket=" + socket,
                                "--width=1024", "--height=768", "--idle-time=0", "--no-config", "--debug"});
        if (!weston.waitForStarted(5000))
            return "weston did not start: " + weston.errorString();
        const bool listening = testsupport::WaitFor(
            [&] { return QFile::exists(runtime.filePath(socket)) || weston.state() == QProcess::NotRunning; },
            10000);
        if (!listening || weston.state() == QProcess::NotRunning)
            return "weston did not come up: " + QString::fromLocal8Bit(weston.readAll()).right(600);
        return {};
    }

    // What a client needs to show its windows on this compositor.
    QProcessEnvironment ClientEnvironment() const
    {
        QProcessEnvironment env;
        env.insert("QT_QPA_PLATFORM", "wayland");
        env.insert("WAYLAND_DISPLAY", socket);
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        return env;
    }

    // The whole output as weston shows it; null when no picture came.
    QImage Screenshot() const
    {
        QTemporaryDir folder(QDir::tempPath() + "/orvantix-shot-XXXXXX");
        QProcess shooter;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(ClientEnvironment());
        shooter.setProcessEnvironment(env);
        shooter.setWorkingDirectory(folder.path());
        shooter.start("weston-screenshooter", {});
        if (!shooter.waitForFinished(10000)) {
            shooter.kill();
            shooter.waitForFinished(2000);
            return {};
        }
        const QStringList pictures = QDir(folder.path()).entryList({"*.png"}, QDir::Files);
        return pictures.isEmpty() ? QImage() : QImage(folder.filePath(pictures.first()));
    }

private:
    QTemporaryDir runtime{QDir::tempPath() + "/orvantix-wayland-XXXXXX"};
    QString socket;
    QProcess weston;
};

// True when the opaque middle of `part` appears somewhere in `picture`.
bool Contains(const QImage& picture, const QImage& part)
{
    const QRect middle(part.width() / 2 - 8, part.height() / 2 - 8, 16, 16);
    std::vector<std::pair<QPoint, QRgb>> opaque;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            if (qAlpha(part.pixel(x, y)) == 255)
                opaque.push_back({QPoint(x, y) - middle.topLeft(), part.pixel(x, y) & RGB_MASK});
    if (opaque.size() < 64)
        return false;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y + middle.height() <= rgb.height(); ++y) {
        for (int x = 0; x + middle.width() <= rgb.width(); ++x) {
            bool all = true;
            for (const auto& [at, colour] : opaque) {
                if ((rgb.pixel(x + at.x(), y + at.y()) & RGB_MASK) != colour) {
                    all = false;
                    break;
                }
            }
            if (all)
                return true;
        }
    }
    return false;
}

TEST(Wayland, TheProgramShowsItsWindowUnderWestonAndClosesCleanly)
{
    HeadlessWeston weston;
    if (const QString why = weston.Start(); !why.isEmpty())
        GTEST_SKIP() << "no headless Wayland compositor: " << why.toStdString();

    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcess program;
    ASSERT_TRUE(programprocess::Start(program, config.path(), programprocess::Path(), weston.ClientEnvironment()))
        << program.readAllStandardError().toStdString();

    // The skinned play button of the main window's playback strip is on the
    // output, pixel for pixel as the skin draws it.
    const QImage button(QString(ORVANTIX_PROGRAM_DIR) + "/Skin/Play1.png");
    ASSERT_FALSE(button.isNull());
    QImage shown;
    const bool found = testsupport::WaitFor(
        [&] {
            shown = weston.Screenshot();
            return !shown.isNull() && Contains(shown, button);
        },
        15000);
    if (!found && !shown.isNull())
        shown.save(QString(ORVANTIX_TEST_WORK_DIR) + "/wayland-output.png");
    EXPECT_TRUE(found) << (shown.isNull() ? "no screenshot could be taken"
                                          : "the play button is not on the output; see wayland-output.png");
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(config.path() + "/Orvantix/Settings.xml")) << "closed without saving";
}

// The main window in this process on Wayland: it plays a stream served from
// 127.0.0.1 and survives full screen and always-on-top, which the protocol
// leaves to the compositor. Runs only in the child that
// Wayland.TheMainWindowPlaysAStreamUnderWeston starts with the wayland
// platform; everywhere else it skips.
class WaylandSession : public MainWindowFixture {};

TEST_F(WaylandSession, PlaysAndSwitchesViewsOnWayland)
{
    if (QGuiApplication::platformName() != "wayland")
        GTEST_SKIP() << "runs inside Wayland.TheMainWindowPlaysAStreamUnderWeston";
    const QString media = testmedia::Folder();
    if (media.isEmpty())
        GTEST_SKIP() << "ffmpeg could not make the test video";
    LocalHttpServer server(media);
    ASSERT_TRUE(server.Start());

    window = std::make_unique<CLumivaneDlg>();
    ASSERT_TRUE(window->Initialise());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 5000));

    window->PlayChannel(Channel{"Pattern", server.Url("pattern.ts"), streamaddress::Origin::Outside});
    VideoWidget* video = window->VideoView();
    const auto pixel = [&](double fx) {
        const QImage& frame = video->Frame();
        return frame.isNull() ? QColor() : frame.pixelColor(int(frame.width() * fx), frame.height() / 2);
    };
    ASSERT_EVENTUALLY(testmedia::Near(pixel(0.25), testmedia::LeftColour()), 20000);
    EXPECT_TRUE(testmedia::Near(pixel(0.75), testmedia::RightColour()));

    // Full screen and back, always on top and back: the window stays usable.
    for (int command : {cmd::ID_FULL_SCREEN, cmd::ID_ALWAYS_ON_TOP}) {
        window->OnCommand(command);
        QTest::qWait(300);
        if (command == cmd::ID_FULL_SCREEN)
            window->Player().put_fullScreen(false);
        else
            window->OnCommand(command);
        QTest::qWait(300);
        EXPECT_TRUE(window->isVisible()) << command;
    }
    EXPECT_FALSE(video->IsFullScreen());
    // Frames keep coming after the view changes.
    const qint64 before = video->Frame().cacheKey();
    ASSERT_EVENTUALLY(video->Frame().cacheKey() != before, 5000);

    window->Destroy();
    server.Stop();
}

TEST(Wayland, TheMainWindowPlaysAStreamUnderWeston)
{
    HeadlessWeston weston;
    if (const QString why = weston.Start(); !why.isEmpty())
        GTEST_SKIP() << "no headless Wayland compositor: " << why.toStdString();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(weston.ClientEnvironment());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=WaylandSession.*"});
    ASSERT_TRUE(child.waitForStarted(5000));
    const bool ended = child.waitForFinished(120000);
    const std::string output = QString::fromLocal8Bit(child.readAll()).toStdString();
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the window crashed on Wayland:\n" << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace
