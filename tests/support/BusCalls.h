#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

// Calls to a service that may live in this very process: the call keeps the
// event loop running, so the service can answer.
namespace buscalls {

inline QDBusMessage Call(QDBusConnection bus, const QString& service, const QString& path, const QString& interface,
                         const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::BlockWithGui, 5000);
}

inline QVariant Get(QDBusConnection bus, const QString& service, const QString& interface, const QString& property)
{
    const QDBusMessage reply = Call(bus, service, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
                                    "Get", {interface, property});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

inline QDBusMessage Set(QDBusConnection bus, const QString& service, const QString& interface,
                        const QString& property, const QVariant& value)
{
    return Call(bus, service, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties", "Set",
                {interface, property, QVariant::fromValue(QDBusVariant(value))});
}

// An a{sv} as it arrives inside a variant.
inline QVariantMap Map(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

} // namespace buscalls
