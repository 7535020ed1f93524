/*
 * Captures the program's own log categories into a list while a LogCapture exists. It works
 * through a process-wide message handler that finds the live instance by an atomic pointer,
 * because Qt's handler is a plain function with no context.
 */
#include "support/LogCapture.h"

#include <QLoggingCategory>
#include <atomic>

namespace {
std::atomic<LogCapture*> current{nullptr};
}

LogCapture::LogCapture()
{
    // Replaces any earlier filter rules to turn on debug output for these categories; the
    // destructor then clears the rules entirely.
    QLoggingCategory::setFilterRules(QStringLiteral("orvantix.*.debug=true"));
    current = this;
    // current is set first, so the handler has an instance as soon as it is installed.
    previous = qInstallMessageHandler(&LogCapture::Handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
    current = nullptr;
    QLoggingCategory::setFilterRules(QString());
}

void LogCapture::Handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    LogCapture* self = current;
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    // Only matching categories are kept; other messages are passed on to the previously installed
    // handler when there is one.
    if (self && category.startsWith(QLatin1String("orvantix."))) {
        std::lock_guard lock(self->mutex);
        self->entries.push_back({type, category, text});
        return;
    }
    if (self && self->previous)
        self->previous(type, context, text);
}

std::vector<LogCapture::Entry> LogCapture::Entries() const
{
    std::lock_guard lock(mutex);
    return entries;
}

bool LogCapture::Saw(const QString& category, std::initializer_list<QString> parts) const
{
    for (const Entry& entry : Entries()) {
        if (entry.category != category)
            continue;
        bool all = true;
        // With no parts, any entry of the category counts as seen.
        for (const QString& part : parts)
            all = all && entry.text.contains(part);
        if (all)
            return true;
    }
    return false;
}
