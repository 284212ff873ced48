/*
 * Carries method calls from a client connection to the automation object over a private bus and
 * wraps or unwraps their variants. Call waits for the reply, while Send returns at once and leaves
 * the waiting to Finished; both get their message from Message.
 */
#include "automation_bus_support.h"
#include "common/event_wait.h"

#include "calc/state/calc_state.h"
#include "server/ole_variant_dbus.h"

#include <QDBusArgument>

QDBusMessage AutomationOnBus::Message(const QString &Method, const QVariantList &Arguments) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(ServerConnection.baseService(), QStringLiteral("/BrelmoxSRVD"),
                                                       QStringLiteral("brelmox.IBrelmoxSRVD"), Method);
    call.setArguments(Arguments);
    return call;
}

QDBusMessage AutomationOnBus::Call(const QString &Method, const QVariantList &Arguments)
{
    return Call(Client, Method, Arguments);
}

QDBusMessage AutomationOnBus::Call(QDBusConnection &From, const QString &Method, const QVariantList &Arguments)
{
    // The object answering the call lives in this same process, so the wait has to keep the event
    // loop running; a plain blocking call could keep the object from answering until the 20
    // seconds are over.
    return From.call(Message(Method, Arguments), QDBus::BlockWithGui, 20000);
}

QDBusPendingCall AutomationOnBus::Send(const QString &Method, const QVariantList &Arguments)
{
    return Client.asyncCall(Message(Method, Arguments), 20000);
}

bool AutomationOnBus::Finished(QDBusPendingCall &Pending)
{
    return ServeEventsUntil([&Pending] { return Pending.isFinished(); });
}

QVariant AutomationOnBus::Sent(const QVariant &Value)
{
    return QVariant::fromValue(DBusOleVariant{Value});
}

QVariant AutomationOnBus::Received(const QVariant &Argument)
{
    return qdbus_cast<DBusOleVariant>(Argument.value<QDBusArgument>()).Value;
}

void AutomationBusTest::SetUp()
{
    if (!Automation.Bus.Running())
        GTEST_SKIP() << "dbus-daemon is missing";
    ASSERT_TRUE(Automation.Server.Start()) << Automation.Server.LastError().toStdString();
}

void AutomationBusTest::TearDown()
{
    Calc().ProductList = MaterialList();
}
