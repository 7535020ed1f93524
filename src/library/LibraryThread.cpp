#include "library/LibraryThread.h"

#include "library/UserLibrary.h"

LibraryThread::LibraryThread(const QString& path, const QString& threadName)
    : libraryPath(path)
{
    thread.setObjectName(threadName);
    worker = new QObject;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start(QThread::LowPriority);
}

LibraryThread::~LibraryThread()
{
    // The thread quits from inside its last job. Quitting from here would end
    // its event loop after the batch of jobs it is running, and the jobs
    // posted meanwhile would be dropped unrun.
    QMetaObject::invokeMethod(worker, [this] {
        library.reset();
        thread.quit();
    }, Qt::QueuedConnection);
    thread.wait();
}

void LibraryThread::Post(std::function<void(UserLibrary*)> job)
{
    QMetaObject::invokeMethod(worker, [this, job = std::move(job)] {
        if (!library) {
            library = std::make_unique<UserLibrary>();
            library->Open(libraryPath);
        }
        job(library->IsOpen() ? library.get() : nullptr);
    }, Qt::QueuedConnection);
}
