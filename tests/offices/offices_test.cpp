// Two offices working at once on the databases of one server, each a process
// of its own: what each office is told must match what the databases hold.

#include "office_process.h"

#include "common/fb_test_server.h"
#include "data_test_support.h"
#include "foundation/connection_values.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <vector>

namespace {

class OfficesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = FbTestServer::Instance();
        if (!FServer)
            GTEST_SKIP() << FbTestServer::SkipReason().toStdString();
        Prepare(FFolder);
    }

    void TearDown() override { Connection() = FSaved; }

    // A session's databases, from now on reached through the server only.
    void Prepare(const DataTestFolder &Folder)
    {
        Folder.SessionStarted();
        FOrders = FServer->Prefix() + Folder.Path(QStringLiteral("BROFFERS.FDB"));
        FPath = Folder.Path();
        ConnectionValues &values = Connection();
        values.ServerPrefix = FServer->Prefix();
        values.DatabaseUser = FbTestServer::User();
        values.DatabasePassword = FbTestServer::Password();
        Exec(QStringLiteral("insert into clients (id, name, ftpid) values (17, 'Первый', 'F')"));
        Exec(QStringLiteral("insert into clients (id, name, ftpid) values (18, 'Второй', 'F')"));
    }

    // Connects Base to the orders database on the test's server.
    void ConnectToOrders(FbConnection &Base) const
    {
        Base.SetDatabaseName(FOrders);
        Base.SetUserName(FbTestServer::User());
        Base.SetPassword(FbTestServer::Password());
    }
    void Exec(const QString &Sql, const QVariantList &Params = {})
    {
        FbConnection orders;
        ConnectToOrders(orders);
        FbExecute(orders.DefaultTransaction(), Sql, Params);
        orders.DefaultTransaction().Commit();
    }
    QVariant Committed(const QString &Sql, const QVariantList &Params = {}) const
    {
        return CommittedValue(FOrders, Sql, Params);
    }
    // The number of every order by its ID (after the offices ended).
    QHash<int, int> StoredNumbers() const
    {
        FbConnection orders;
        ConnectToOrders(orders);
        FbStatement rows(orders.DefaultTransaction(), QStringLiteral("select id, nonakl from offers where ztype = 0"));
        rows.Execute();
        QHash<int, int> numbers;
        while (rows.Fetch())
            numbers.insert(rows.Value(0).toInt(), rows.Value(1).toInt());
        return numbers;
    }

    // An order with Positions positions, IDs 101 onwards.
    void MakeOrder(int ID, int Positions)
    {
        Exec(QStringLiteral("insert into offers (id, ztype, clientid, actdate, notext) values (?, 0, 17, ?, ?)"),
             {ID, QDateTime(QDate::currentDate(), QTime(0, 0)), QString::number(ID)});
        for (int n = 1; n <= Positions; ++n)
            Exec(QStringLiteral("insert into constructions (id, pid, r1, r2) values (?, ?, 0, 0)"), {100 + n, ID});
        Exec(QStringLiteral("set generator constructions_id to 1000"));
    }

    std::unique_ptr<OfficeRun> Launch(const QString &Name, const QStringList &Work, int Offices = 2)
    {
        return std::make_unique<OfficeRun>(FPath, Name, Work, Offices);
    }

    static void ExpectWell(const OfficeRun &Office)
    {
        EXPECT_EQ(Office.ExitCode(), 0) << Office.Output().toStdString();
    }

    const ConnectionValues FSaved = Connection();
    FbTestServer *FServer = nullptr;
    DataTestFolder FFolder;
    QString FOrders;
    QString FPath;
};

// Orders each numbering office makes; BRELMOX_OFFICE_ORDERS=200 gives the full run.
int OrdersPerOffice()
{
    const int count = qEnvironmentVariableIntValue("BRELMOX_OFFICE_ORDERS");
    return count > 0 ? count : 40;
}

} // namespace

// A colleague starting at the same moment changes the shared settings too:
// the start waits for that change instead of ending the session.
TEST_F(OfficesTest, TwoOfficesStartingTogetherBothStart)
{
    const int rounds = 20;
    auto first = Launch(QStringLiteral("1"), {QStringLiteral("start"), QString::number(rounds)});
    auto second = Launch(QStringLiteral("2"), {QStringLiteral("start"), QString::number(rounds)});
    for (OfficeRun *office : {first.get(), second.get()}) {
        office->Finish(240000);
        ExpectWell(*office);
        EXPECT_EQ(office->Reports(QStringLiteral("started")).size(), rounds) << office->Output().toStdString();
        EXPECT_TRUE(office->Reports(QStringLiteral("failed")).isEmpty()) << office->Output().toStdString();
        // Nor was a refused change of the settings shown.
        EXPECT_TRUE(office->Reports(QStringLiteral("message")).isEmpty()) << office->Output().toStdString();
    }
}

// Two offices making orders at once get numbers no other order has, in every
// numbering mode, and each is told the number the order is stored with.
TEST_F(OfficesTest, TwoOfficesNumberingAtOnceGetDistinctNumbers)
{
    const int count = OrdersPerOffice();
    const struct Mode {
        const char *Name;
        const char *Settings;
        int SecondClient;
    } modes[] = {
        {"by maximum", "C13", 17},
        {"by maximum, unique numbers", "C13,C53", 17},
        {"by maximum, text numbers, unique numbers", "C13,C52,C53", 17},
        {"by maximum within the year", "C13,C102200", 17},
        {"by generator", "C51", 17},
        {"per client", "C10015", 17},
        {"per client and exchange ID", "C10017", 18},
    };
    // The modes run side by side, each on databases of its own.
    struct Run {
        const Mode *Numbering = nullptr;
        std::unique_ptr<DataTestFolder> Folder = std::make_unique<DataTestFolder>();
        QString Orders;
        std::unique_ptr<OfficeRun> Offices[2];
    };
    std::vector<Run> runs;
    for (const Mode &mode : modes) {
        Run &run = runs.emplace_back();
        run.Numbering = &mode;
        Prepare(*run.Folder);
        run.Orders = FOrders;
        const QString settings = QString::fromLatin1(mode.Settings);
        for (int office = 0; office < 2; ++office)
            run.Offices[office] = Launch(QString::number(office + 1),
                                         {QStringLiteral("orders"), QString::number(count),
                                          QString::number(office == 0 ? 17 : mode.SecondClient), settings});
    }
    for (Run &run : runs) {
        SCOPED_TRACE(run.Numbering->Name);
        for (const auto &office : run.Offices) {
            office->Finish(60000);
            ExpectWell(*office);
        }
        FOrders = run.Orders;
        const QHash<int, int> stored = StoredNumbers();
        for (const auto &office : run.Offices) {
            const QList<QStringList> orders = office->Reports(QStringLiteral("order"));
            EXPECT_EQ(orders.size(), count) << office->Output().toStdString();
            // Each stored, with the number the office shows.
            for (const QStringList &order : orders) {
                EXPECT_EQ(order.at(3), QStringLiteral("0"));
                EXPECT_EQ(stored.value(order.at(0).toInt(), -1), order.at(1).toInt());
            }
            std::cout << "[ figures  ] " << run.Numbering->Name << ": " << orders.size() << " orders in "
                      << office->Reports(QStringLiteral("made")).value(0).value(0).toStdString() << " ms ("
                      << office->Elapsed() << " ms with the start), "
                      << office->Reports(QStringLiteral("refused")).size() << " refused\n";
        }
        const QList<int> numbers = stored.values();
        EXPECT_EQ(stored.size(), 2 * count);
        EXPECT_EQ(QSet<int>(numbers.begin(), numbers.end()).size(), 2 * count);
    }
}

// Two offices changing positions of one order at once, each its own column,
// and for a while a third holding the order uncommitted: an edit the office
// was told is stored is in the database, a refused one is not, was shown and
// stays pending until it is applied.
TEST_F(OfficesTest, TwoOfficesEditingOneOrderAreToldWhatIsStored)
{
    MakeOrder(1, 6);
    FbConnection holder;
    ConnectToOrders(holder);
    FbExecute(holder.DefaultTransaction(), QStringLiteral("update constructions set r3 = 1 where id = 101"));
    const int edits = 60;
    auto first = Launch(QStringLiteral("1"), {QStringLiteral("edits"), QStringLiteral("1"), QString::number(edits),
                                              QStringLiteral("R1")});
    auto second = Launch(QStringLiteral("2"), {QStringLiteral("edits"), QStringLiteral("1"), QString::number(edits),
                                               QStringLiteral("R2")});
    EXPECT_FALSE(first->WaitFor(QStringLiteral("refused"), 60000).isEmpty()) << first->Output().toStdString();
    holder.DefaultTransaction().Commit();
    const QString columns[] = {QStringLiteral("R1"), QStringLiteral("R2")};
    int column = 0;
    for (OfficeRun *office : {first.get(), second.get()}) {
        SCOPED_TRACE(columns[column].toStdString());
        office->Finish(120000);
        ExpectWell(*office);
        const std::string output = office->Output().toStdString();
        EXPECT_EQ(office->Reports(QStringLiteral("stored")).size() + office->Reports(QStringLiteral("refused")).size(),
                  edits)
            << output;
        EXPECT_TRUE(office->Reports(QStringLiteral("unreported")).isEmpty()) << output;
        EXPECT_TRUE(office->Reports(QStringLiteral("error")).isEmpty()) << output;
        for (const QStringList &refusal : office->Reports(QStringLiteral("refused"))) {
            EXPECT_NE(refusal.at(2), QStringLiteral("0")) << "a refused edit left the change log";
            EXPECT_TRUE(refusal.at(3).isEmpty()) << "a refused edit is stored";
            EXPECT_FALSE(refusal.at(4).isEmpty()) << "a refusal without its message";
        }
        EXPECT_EQ(office->Reports(QStringLiteral("pending")), QList<QStringList>{{QStringLiteral("0")}});
        const QString stored = QStringLiteral("select ") + columns[column] +
                               QStringLiteral(" from constructions where id = ?");
        for (const QStringList &held : office->Reports(QStringLiteral("holds")))
            EXPECT_EQ(Committed(stored, {held.at(0).toInt()}).toDouble(), held.at(1).toDouble())
                << held.at(0).toStdString();
        std::cout << "[ figures  ] " << columns[column].toStdString() << ": "
                  << office->Reports(QStringLiteral("refused")).size() << " of " << edits << " edits refused\n";
        ++column;
    }
}

// While another office holds uncommitted changes of the order's positions, a
// new position is refused with the reason; once they are committed, the next
// try adds it, once.
TEST_F(OfficesTest, APositionAddedWhileAnotherOfficeHoldsTheOrderCanBeAddedAgain)
{
    MakeOrder(1, 3);
    FbConnection other;
    ConnectToOrders(other);
    FbExecute(other.DefaultTransaction(), QStringLiteral("update constructions set r1 = 1 where pid = 1"));

    auto office = Launch(QStringLiteral("1"), {QStringLiteral("add"), QStringLiteral("1")}, 1);
    const QStringList refusal = office->WaitFor(QStringLiteral("refused"), 60000);
    ASSERT_FALSE(refusal.isEmpty()) << office->Output().toStdString();
    // The reason, not only that the position was not stored.
    EXPECT_TRUE(refusal.at(1).contains(QStringLiteral("другим пользователем")))
        << refusal.at(1).toStdString();
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from constructions where pid = 1")).toInt(), 3);

    other.DefaultTransaction().Commit();
    office->Tell(QStringLiteral("again"));
    office->Finish(60000);
    ExpectWell(*office);
    const QList<QStringList> added = office->Reports(QStringLiteral("added"));
    ASSERT_EQ(added.size(), 1) << office->Output().toStdString();
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from constructions where pid = 1")).toInt(), 4);
    const QString rows = QStringLiteral("select count(*) from constructions where id = ?");
    EXPECT_EQ(Committed(rows, {added.first().at(0).toInt()}).toInt(), 1);
    EXPECT_EQ(Committed(rows, {refusal.at(0).toInt()}).toInt(), 0);
}

// A change of a position refused while another office renumbers the order
// stays pending when the user goes to another order and back, and is stored
// once that office has committed.
TEST_F(OfficesTest, AChangeRefusedWhileAnotherOfficeRenumbersTheOrderStaysPendingUntilItIsStored)
{
    MakeOrder(1, 3);
    MakeOrder(2, 0);
    auto renumbering = Launch(QStringLiteral("2"), {QStringLiteral("hold"), QStringLiteral("1")}, 1);
    ASSERT_FALSE(renumbering->WaitFor(QStringLiteral("holding"), 60000).isEmpty()) << renumbering->Output().toStdString();
    auto office = Launch(QStringLiteral("1"), {QStringLiteral("keep"), QStringLiteral("1"), QStringLiteral("2"),
                                               QStringLiteral("R1")}, 1);
    const QStringList back = office->WaitFor(QStringLiteral("back"), 60000);
    ASSERT_FALSE(back.isEmpty()) << office->Output().toStdString();
    const QList<QStringList> refused = office->Reports(QStringLiteral("refused"));
    ASSERT_EQ(refused.size(), 1) << office->Output().toStdString();
    const QString changed = QStringLiteral("select r1 from constructions where id = ") + refused.first().at(0);
    // Shown when refused, and again when the order was left.
    EXPECT_GE(office->Reports(QStringLiteral("message")).size(), 2) << office->Output().toStdString();
    EXPECT_EQ(office->Reports(QStringLiteral("left")), QList<QStringList>{{QStringLiteral("0")}});
    EXPECT_EQ(back, (QStringList{QStringLiteral("1"), QStringLiteral("7")}));
    EXPECT_EQ(Committed(changed).toInt(), 0);

    renumbering->Tell(QStringLiteral("commit"));
    renumbering->Finish(60000);
    ExpectWell(*renumbering);
    ASSERT_EQ(renumbering->Reports(QStringLiteral("committed")).size(), 1) << renumbering->Output().toStdString();
    office->Tell(QStringLiteral("apply"));
    office->Finish(60000);
    ExpectWell(*office);
    EXPECT_TRUE(office->Reports(QStringLiteral("error")).isEmpty()) << office->Output().toStdString();
    EXPECT_EQ(office->Reports(QStringLiteral("pending")), QList<QStringList>{{QStringLiteral("0")}});
    EXPECT_EQ(Committed(changed).toInt(), 7);
    EXPECT_EQ(Committed(QStringLiteral("select r3 from constructions where id = 101")).toInt(), 1);
}

// Two stations read one position; the first saves the quantity 3, the second
// then another field or the quantity too: the second is told its save is
// refused, and the row stays the first's.
TEST_F(OfficesTest, TheSecondOfTwoStationsSavingOnePositionIsRefused)
{
    for (const QString &field : {QStringLiteral("R2"), QStringLiteral("QQ")}) {
        SCOPED_TRACE(field.toStdString());
        Exec(QStringLiteral("delete from constructions"));
        Exec(QStringLiteral("delete from offers"));
        MakeOrder(1, 1);
        auto first = Launch(QStringLiteral("1"), {QStringLiteral("save"), QStringLiteral("1"), QStringLiteral("QQ"),
                                                  QStringLiteral("3")}, 1);
        auto second = Launch(QStringLiteral("2"), {QStringLiteral("save"), QStringLiteral("1"), field,
                                                   QStringLiteral("5")}, 1);
        for (OfficeRun *office : {first.get(), second.get()})
            ASSERT_EQ(office->WaitFor(QStringLiteral("read"), 60000), QStringList{QStringLiteral("101")})
                << office->Output().toStdString();
        for (OfficeRun *office : {first.get(), second.get()}) {
            office->Tell(QStringLiteral("save"));
            office->Finish(60000);
            ExpectWell(*office);
        }
        EXPECT_EQ(first->Reports(QStringLiteral("stored")).size(), 1) << first->Output().toStdString();
        const QList<QStringList> refused = second->Reports(QStringLiteral("refused"));
        ASSERT_EQ(refused.size(), 1) << second->Output().toStdString();
        EXPECT_TRUE(refused.first().first().contains(QStringLiteral("изменена другим пользователем")))
            << refused.first().first().toStdString();
        EXPECT_EQ(Committed(QStringLiteral("select qq from constructions where id = 101")).toInt(), 3);
        EXPECT_EQ(Committed(QStringLiteral("select r2 from constructions where id = 101")).toInt(), 0);
    }
}
