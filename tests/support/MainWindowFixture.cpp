/*
 * Gives each test a main window whose settings live in a fresh temporary folder and whose message
 * boxes are collected into a vector. SetUp must run before Start, and TearDown destroys the window
 * and removes the hook.
 */
#include "support/MainWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

void MainWindowFixture::SetUp()
{
    ASSERT_TRUE(config.isValid());
    // Points the configuration home at the temporary folder, which is also where DataFolder and
    // ReadSettings look for Settings.xml.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    messagebox::SetHook([this](const messagebox::Shown& shown) { boxes.push_back(shown); });
}

void MainWindowFixture::TearDown()
{
    // Destroy runs on the window before the pointer releases it.
    if (window)
        window->Destroy();
    window.reset();
    messagebox::SetHook(nullptr);
}

void MainWindowFixture::WriteSettings(const QString& xml)
{
    QDir().mkpath(DataFolder());
    QFile file(DataFolder() + "Settings.xml");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml.toUtf8());
}

QString MainWindowFixture::ReadSettings() const
{
    QFile file(config.path() + "/Orvantix/Settings.xml");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void MainWindowFixture::Start()
{
    window = std::make_unique<CLumivaneDlg>();
    // ASSERT_TRUE only leaves Start, so callers should check for a fatal failure before using the
    // window.
    ASSERT_TRUE(window->Initialise());
    window->show();
    window->activateWindow();
    // Shortcuts only reach an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 2000));
}

StatusRecorder::StatusRecorder(CStatusLine* line)
{
    // The text shown at construction is recorded first, so Texts() is never empty.
    texts << line->Text();
    connection = QObject::connect(line, &CStatusLine::textChanged, [this](const QString& text) { texts << text; });
}

bool StatusRecorder::SawPrefix(const QString& prefix) const
{
    for (const QString& t : texts) {
        if (t.startsWith(prefix))
            return true;
    }
    return false;
}
