#pragma once

#include <QString>
#include <QThread>
#include <functional>
#include <memory>

class UserLibrary;

// A worker thread with its own connection to Library.db, opened by the first
// job. Jobs run one after the other in the order posted, each with the
// connection (null when the library cannot be opened).
//
// The destructor waits for every job posted before it and closes the
// connection on the thread: a write handed over just before the window
// closes is never dropped. Whoever owns a long job makes it stop first.
class LibraryThread {
public:
    LibraryThread(const QString& libraryPath, const QString& threadName);
    ~LibraryThread();
    LibraryThread(const LibraryThread&) = delete;
    LibraryThread& operator=(const LibraryThread&) = delete;

    void Post(std::function<void(UserLibrary*)> job);

private:
    QString libraryPath;
    QThread thread;
    QObject* worker = nullptr; // lives on `thread`
    std::unique_ptr<UserLibrary> library; // used on `thread` only
};
