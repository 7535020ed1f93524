#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh folder under the test work folder, removed when the test ends.
// Path() ends with "/".
class ScratchFolder {
public:
    ScratchFolder();
    QString Path() const { return dir.path() + "/"; }
    // Writes `bytes` to Path() + `relative`, making the folders on the way.
    void Write(const QString& relative, const QByteArray& bytes) const;
    QByteArray Read(const QString& relative) const;

private:
    QTemporaryDir dir;
};
