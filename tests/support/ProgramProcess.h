#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// The real program as a user starts it: headless, with `configHome` as its
// configuration folder and working directory, and without sound output.
namespace programprocess {

QString Path();
// Starts the program (the built one unless `path` names a copy) and gives it
// time to open its window; false when it did not start or has already ended.
// `overrides` replace or add variables of its environment (another platform
// than offscreen, for one); `arguments` are its command line.
bool Start(QProcess& program, const QString& configHome, const QString& path = Path(),
           const QProcessEnvironment& overrides = {}, const QStringList& arguments = {});

} // namespace programprocess
