#pragma once

#include <QDir>
#include <QString>

// Makes `path` the working directory (where the program looks for its
// catalogue first) until the object goes.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& path)
        : previous(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~CurrentFolder() { QDir::setCurrent(previous); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString previous;
};
