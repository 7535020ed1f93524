/*
 * Starts the program with the system environment changed to the offscreen platform, the given
 * configuration folder and null audio. The caller's overrides are inserted last, so they win over
 * these three.
 */
#include "support/ProgramProcess.h"

#include <QProcessEnvironment>
#include <QTest>

namespace programprocess {

QString Path() { return QString(ORVANTIX_PROGRAM_DIR) + "/orvantix"; }

bool Start(QProcess& program, const QString& configHome, const QString& path, const QProcessEnvironment& overrides,
           const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", configHome);
    env.insert("ORVANTIX_AUDIO_OUTPUT", "null");
    env.insert(overrides);
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(configHome);
    program.start(path, arguments);
    if (!program.waitForStarted(5000))
        return false;
    // The fixed 1.5 s pause lets a program that fails early exit, so the state check catches it.
    QTest::qWait(1500);
    return program.state() == QProcess::Running;
}

} // namespace programprocess
