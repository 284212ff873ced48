#pragma once

#include "private_bus.h"

#include "server/automation_server.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariant>

#include <gtest/gtest.h>

// The automation object of this process on a private session bus, and a
// client connection of the same process that calls it at the unique name
// that serves it, as a client goes on calling after its first call.
class AutomationOnBus {
public:
    AutomationOnBus() = default;
    AutomationOnBus(const AutomationOnBus &) = delete;
    AutomationOnBus &operator=(const AutomationOnBus &) = delete;

    QDBusMessage Call(const QString &Method, const QVariantList &Arguments = {});
    QDBusMessage Call(QDBusConnection &From, const QString &Method, const QVariantList &Arguments = {});
    // Sent without waiting; Finished waits (the event loop running) for its answer.
    QDBusPendingCall Send(const QString &Method, const QVariantList &Arguments = {});
    static bool Finished(QDBusPendingCall &Pending);

    // An argument of variant type, and a variant out of a reply.
    static QVariant Sent(const QVariant &Value);
    static QVariant Received(const QVariant &Argument);

    PrivateBus Bus;
    QDBusConnection ServerConnection = Bus.Connect(QStringLiteral("automation-server"));
    QDBusConnection Client = Bus.Connect(QStringLiteral("automation-client"));
    AutomationServer Server{ServerConnection};

private:
    QDBusMessage Message(const QString &Method, const QVariantList &Arguments) const;
};

// A test of the object on the bus, skipped where dbus-daemon is missing; the
// calculation's product list is emptied after it.
class AutomationBusTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    AutomationOnBus Automation;
};
