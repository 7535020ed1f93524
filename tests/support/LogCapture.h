#pragma once

#include <QString>
#include <QtGlobal>
#include <mutex>
#include <vector>

// Records what the program logs through its "orvantix.*" categories (debug
// level included) while it exists; other messages go on as before.
class LogCapture {
public:
    struct Entry {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> Entries() const;
    // Whether a message of `category` contains every one of `parts`.
    bool Saw(const QString& category, std::initializer_list<QString> parts) const;

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text);

    mutable std::mutex mutex;
    std::vector<Entry> entries;
    QtMessageHandler previous = nullptr;
};
