// The interface on a private session bus: the object of this process serves
// a client connection of the same process.

#include "automation_bus_support.h"

#include "calc/state/calc_state.h"
#include "foundation/lang/translation.h"
#include "server/automation_server.h"
#include "server/brelmox_srv_f.h"
#include "server/brelmox_srvd_f.h"
#include "server/ole_variant_dbus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

class AutomationBus : public AutomationBusTest {
protected:
    QDBusMessage Call(const QString &Method, const QVariantList &Arguments = {})
    {
        return Automation.Call(Method, Arguments);
    }
    static QVariant Sent(const QVariant &Value) { return AutomationOnBus::Sent(Value); }
    static QVariant Received(const QVariant &Argument) { return AutomationOnBus::Received(Argument); }
};

// Fills the fields that the list test looks up by position in the received row: the id at 1, the
// name at 2, the value at 3 and color_art at 26.
matlist Row(int ID, const QString &Name, double Value)
{
    matlist row;
    row.id = ID;
    row.prof = Name;
    row.znach = Value;
    row.qty = 2;
    row.pid = QStringLiteral("R1, R2");
    row.color_art = QStringLiteral("Б");
    return row;
}

} // namespace

TEST_F(AutomationBus, TheInterfaceListsItsMethodsInDispidOrderWithoutTheInnerDateCalls)
{
    // The message is built here because Call addresses the unique name and the brelmox interface,
    // while introspection belongs to a standard interface and is asked for at the service name.
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(AutomationStart::ServiceName),
                                                       QStringLiteral("/BrelmoxSRVD"),
                                                       QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                       QStringLiteral("Introspect"));
    const QDBusMessage reply = Automation.Client.call(call, QDBus::BlockWithGui);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    QXmlStreamReader xml(reply.arguments().at(0).toString());
    QMap<int, QString> byDispid;
    bool inInterface = false;
    QString method;
    int previous = 0;
    // The loop looks at start elements only. Each interface element switches inInterface on or
    // off, and the last method name seen is kept, so that a DispId annotation nested in a method
    // can be assigned to it.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("interface"))
            inInterface = attributes.value(QStringLiteral("name")) == QLatin1String("brelmox.IBrelmoxSRVD");
        else if (inInterface && xml.name() == QLatin1String("method"))
            method = attributes.value(QStringLiteral("name")).toString();
        else if (inInterface && xml.name() == QLatin1String("annotation") &&
                 attributes.value(QStringLiteral("name")) == QLatin1String("brelmox.DispId")) {
            const int dispid = attributes.value(QStringLiteral("value")).toInt();
            // The comparison is strict and starts from 0, so a repeated number fails just like one
            // out of order, and so does a value that is no number, which toInt reads as 0.
            EXPECT_GT(dispid, previous) << method.toStdString();
            previous = dispid;
            byDispid.insert(dispid, method);
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // The numbers 201 to 252 span 52 values, three more than the methods expected here; the inner
    // calls M, D and Y must not be listed.
    EXPECT_EQ(byDispid.size(), 49);
    EXPECT_EQ(byDispid.value(201), QStringLiteral("Started"));
    EXPECT_EQ(byDispid.value(247), QStringLiteral("ShowAbout"));
    EXPECT_EQ(byDispid.value(248), QStringLiteral("RestoreConstruction"));
    EXPECT_EQ(byDispid.value(252), QStringLiteral("ReCalcConstructionNoRules"));
    for (const char *inner : {"M", "D", "Y"})
        EXPECT_FALSE(byDispid.values().contains(QString::fromLatin1(inner))) << inner;
}

TEST_F(AutomationBus, AMaterialListArrivesAsTheInnerObjectLeftIt)
{
    MaterialList &list = Calc().ProductList;
    list.Rows = {Row(11, QStringLiteral("рама"), 1.25), Row(12, QStringLiteral("створка"), 0.5)};
    // Last is the index of the last row in use, here the second of two. The server object runs in
    // this process and reads this same list, so it can be asked directly below for the value the
    // bus has to deliver.
    list.Last = 1;
    QVariant inner;
    ASSERT_TRUE(Automation.Server.Object().Inner().GetMatList(0, inner).Succeeded());

    // The variant argument goes both ways: the text sent in it must not come back, and the reply
    // carries the list as its single argument instead.
    const QDBusMessage reply = Call(QStringLiteral("GetMatList"), {0, Sent(QStringLiteral("kept?"))});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_EQ(reply.arguments().size(), 1);
    const QVariant received = Received(reply.arguments().at(0));
    EXPECT_EQ(received, inner);
    const OleVariantArray rows = ArrayOf(ArrayOf(received).At(2));
    EXPECT_EQ(ArrayOf(received).At(1), QVariant(1));
    const OleVariantArray first = ArrayOf(rows.At(0));
    EXPECT_EQ(first.LowBound, 1);
    EXPECT_EQ(first.HighBound(), 100);
    EXPECT_EQ(first.At(1), QVariant(11));
    EXPECT_EQ(first.At(2), QVariant(QStringLiteral("рама")));
    EXPECT_EQ(first.At(3), QVariant(1.25));
    EXPECT_EQ(first.At(26), QVariant(QStringLiteral("Б")));
    EXPECT_FALSE(first.At(27).isValid());

    // Neither 9 nor -1 selects a list. The call still succeeds and gives an array with -1 at
    // position 1 and an empty position 2.
    for (const int none : {9, -1}) {
        const QDBusMessage nothing = Call(QStringLiteral("GetMatList"), {none, Sent({})});
        ASSERT_EQ(nothing.type(), QDBusMessage::ReplyMessage);
        const OleVariantArray result = ArrayOf(Received(nothing.arguments().at(0)));
        EXPECT_EQ(result.At(1), QVariant(-1)) << none;
        EXPECT_FALSE(result.At(2).isValid()) << none;
    }
    // On the wire, as a client of another language reads it: the array
    // (0x200C, (1, [(3, -1), (0, 0)])), its empty element carrying the integer 0.
    const QDBusMessage nothing = Call(QStringLiteral("GetMatList"), {9, Sent({})});
    const QDBusArgument outer = nothing.arguments().at(0).value<QDBusArgument>();
    quint16 code = 0;
    QDBusVariant carried;
    outer.beginStructure();
    outer >> code >> carried;
    outer.endStructure();
    EXPECT_EQ(code, OleType::VariantArray);
    const QDBusArgument array = carried.variant().value<QDBusArgument>();
    // The signature is a structure of a 32-bit low bound and an array of structures, each a 16-bit
    // type code with a variant. It is asserted before the decoding because the reads below must
    // follow exactly this order and these types.
    ASSERT_EQ(array.currentSignature(), QStringLiteral("(ia(qv))"));
    qint32 low = 0;
    QList<std::pair<quint16, QVariant>> elements;
    array.beginStructure();
    array >> low;
    array.beginArray();
    while (!array.atEnd()) {
        array.beginStructure();
        array >> code >> carried;
        array.endStructure();
        elements.append({code, carried.variant()});
    }
    array.endArray();
    array.endStructure();
    EXPECT_EQ(low, 1);
    // A D-Bus variant has to contain some value, so only the type code tells the empty element
    // from a real integer 0.
    EXPECT_EQ(elements, (QList<std::pair<quint16, QVariant>>{{OleType::Integer, QVariant(-1)}, {OleType::Empty, QVariant(0)}}));
    // Both rows are still in Rows, but Last decides: with -1 the answer holds -1 and an array
    // without elements whose low bound is 0, unlike the empty element given for an unknown list.
    list.Last = -1;
    const OleVariantArray empty = ArrayOf(Received(Call(QStringLiteral("GetMatList"), {0, Sent({})}).arguments().at(0)));
    EXPECT_EQ(empty.At(1), QVariant(-1));
    EXPECT_EQ(ArrayOf(empty.At(2)).Items.size(), 0);
    EXPECT_EQ(ArrayOf(empty.At(2)).LowBound, 0);
}

TEST_F(AutomationBus, AFailingCallGivesTheErrorReplyWithItsMessage)
{
    const QDBusMessage wait = Call(QStringLiteral("Wait"), {-5});
    ASSERT_EQ(wait.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(wait.errorName(), QStringLiteral("brelmox.Automation.Failed"));
    EXPECT_TRUE(wait.errorMessage().contains(QStringLiteral("-5")));

    const QDBusMessage query = Call(QStringLiteral("ExecQueryO"), {QStringLiteral("select 1 from rdb$database")});
    ASSERT_EQ(query.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(query.errorMessage(), TranslateText(QStringLiteral("{Нет соединения с базой данных}")));

    // February 30 does not exist, and an impossible date gives 0 in a normal reply and not an
    // error. A real date gives the days since 30 December 1899: 1 January 2024 is 45292, and 5
    // March comes 64 days later, at 45356.
    const QDBusMessage stamp = Call(QStringLiteral("GetTimeStamp"), {2023, 2, 30});
    ASSERT_EQ(stamp.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(stamp.arguments().at(0).toDouble(), 0);
    EXPECT_EQ(Call(QStringLiteral("GetTimeStamp"), {2024, 3, 5}).arguments().at(0).toDouble(), 45356);
}

TEST_F(AutomationBus, WrongArgumentsGetTheBusOwnErrorAndAMalformedVariantIsRefused)
{
    const QDBusMessage text = Call(QStringLiteral("Wait"), {QStringLiteral("10")});
    ASSERT_EQ(text.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(text.errorName().startsWith(QStringLiteral("org.freedesktop.DBus.Error."))) << text.errorName().toStdString();

    // type code 3 (integer) carrying a text
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(AutomationStart::ServiceName),
                                                       QStringLiteral("/BrelmoxSRVD"),
                                                       QStringLiteral("brelmox.IBrelmoxSRVD"),
                                                       QStringLiteral("ConvertBMPToPCX"));
    // Written by hand so that the type code and the content disagree. The outer shape, a 16-bit
    // code and a variant, still fits the method, so the call gets past the bus's argument check
    // and is refused by the object under its own error name.
    QDBusArgument malformed;
    malformed.beginStructure();
    malformed << quint16(3) << QDBusVariant(QStringLiteral("three"));
    malformed.endStructure();
    call.setArguments({QVariant::fromValue(malformed)});
    // This call goes to the service name, which is given up at the first call a client makes.
    // Getting the object's own error here shows that the Wait call with wrong arguments did not
    // count as that first call.
    const QDBusMessage refused = Automation.Client.call(call, QDBus::BlockWithGui);
    ASSERT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorName(), QStringLiteral("brelmox.Automation.Failed"));
}

TEST_F(AutomationBus, TheFirstClientOwnsTheObject)
{
    // This first successful call makes Client the owner; the connection opened next has its own
    // unique name, so the object sees it as another client although both share a process.
    ASSERT_EQ(Call(QStringLiteral("Set1C")).type(), QDBusMessage::ReplyMessage);
    QDBusConnection other = Automation.Bus.Connect(QStringLiteral("automation-other"));
    // The name was given up at the first call: the object answers at the
    // unique name that served it, and only its first client.
    EXPECT_FALSE(Automation.ServerConnection.interface()->isServiceRegistered(QString::fromLatin1(AutomationStart::ServiceName)));
    // The same message is sent from both connections, so the sender is the only difference between
    // the call that is answered and the one refused.
    QDBusMessage direct = QDBusMessage::createMethodCall(Automation.ServerConnection.baseService(), QStringLiteral("/BrelmoxSRVD"),
                                                         QStringLiteral("brelmox.IBrelmoxSRVD"), QStringLiteral("Set1C"));
    EXPECT_EQ(Automation.Client.call(direct, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
    const QDBusMessage refused = other.call(direct, QDBus::BlockWithGui);
    ASSERT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorName(), QStringLiteral("brelmox.Automation.Failed"));
}
