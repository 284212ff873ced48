// Offer files and statuses through the object on a private session bus, on
// the orders window of a working session: nobody sees a box of this process,
// so a file that cannot be read fails its call at once, or, for the extended
// load, goes to the journal and gives -1.

#include "automation_bus_support.h"
#include "journal_lines.h"
#include "offers_window_support.h"

#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"

#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

class AutomationOffersOnBus : public OffersWindowTest {
protected:
    void SetUp() override
    {
        OffersWindowTest::SetUp();
        if (!Automation.Bus.Running())
            GTEST_SKIP() << "dbus-daemon is missing";
        ASSERT_TRUE(Automation.Server.Start()) << Automation.Server.LastError().toStdString();
        ViewOffersF = &Window();
    }
    void TearDown() override
    {
        ViewOffersF = nullptr;
        OffersWindowTest::TearDown();
    }

    QString File(const char *Name, const QByteArray &Bytes)
    {
        const QString path = Files.filePath(QString::fromLatin1(Name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
        return path;
    }

    QTemporaryDir Files;
    AutomationOnBus Automation;
};

} // namespace

TEST_F(AutomationOffersOnBus, AnOfferFileThatCannotBeReadFailsTheCallWithoutABox)
{
    // Its check bytes do not match: the reader would ask whether to go on.
    const QString damaged = File("damaged.bxo", QByteArray("\x01\x02\x03\x04 no order in here"));
    QFile large(Files.filePath(QStringLiteral("large.bxo")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    ASSERT_TRUE(large.resize(qint64(17) << 20));
    large.close();
    const struct {
        const char *Case;
        QString Path;
        QString Text;
    } cases[] = {
        {"check bytes that do not match", damaged, QStringLiteral("CRC")},
        {"a file past the bound", large.fileName(), TranslateText(QStringLiteral("{Файл слишком велик}"))},
        {"a device that never ends", QStringLiteral("/dev/zero"), TranslateText(QStringLiteral("{Файл слишком велик}"))},
    };
    for (const auto &refused : cases) {
        {
            const JournalLines journal;
            const QDBusMessage reply = Automation.Call(QStringLiteral("LoadOfferFromFileEx"), {refused.Path, 0, 0, 1});
            ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << refused.Case << ": " << reply.errorMessage().toStdString();
            EXPECT_EQ(reply.arguments().at(0).toInt(), -1) << refused.Case;
            EXPECT_TRUE(journal.Text().contains(refused.Text)) << refused.Case << ": " << journal.Text().toStdString();
        }
        QList<QVariantList> calls{{QStringLiteral("LoadOfferFromFile"), refused.Path}};
        // Every call that takes a path reads no further than its bound.
        if (refused.Path != damaged)
            calls << QVariantList{QStringLiteral("ShowOfferFromFile"), refused.Path};
        if (refused.Path.startsWith(QLatin1String("/dev/")))
            calls << QVariantList{QStringLiteral("ConvertIMGToPCX"), refused.Path, AutomationOnBus::Sent({})};
        for (const QVariantList &call : std::as_const(calls)) {
            const QString method = call.first().toString();
            const QDBusMessage reply = Automation.Call(method, call.mid(1));
            ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << refused.Case << " " << method.toStdString();
            EXPECT_TRUE(reply.errorMessage().contains(refused.Text))
                << refused.Case << ": " << reply.errorMessage().toStdString();
        }
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(Window().PageControl1->currentWidget(), Window().OTab);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers")).toInt(), 5);
    EXPECT_EQ(Automation.Call(QStringLiteral("Started")).type(), QDBusMessage::ReplyMessage);
}

// Loads one after another in one session, of orders on different tabs and
// of a damaged file between them: each call returns, and none asks about an
// order an earlier call loaded.
TEST_F(AutomationOffersOnBus, EachOfSeveralLoadsInOneSessionReturnsWithoutABox)
{
    Exec(Orders, QStringLiteral("set generator offers_id to 100"));
    const QString order = Files.filePath(QStringLiteral("A-7.bxo"));
    const QString calculation = Files.filePath(QStringLiteral("calculation.bxo"));
    for (const auto &[id, path] : {std::pair{2, order}, std::pair{3, calculation}}) {
        const QDBusMessage saved = Automation.Call(QStringLiteral("SaveOfferToFile"), {id, path});
        ASSERT_EQ(saved.type(), QDBusMessage::ReplyMessage) << saved.errorMessage().toStdString();
        ASSERT_TRUE(saved.arguments().at(0).toBool()) << id;
    }
    // Without a screen the preview of a saved order fails at once, instead
    // of waiting for a user to close it.
    const QDBusMessage shown = Automation.Call(QStringLiteral("ShowOfferFromFile"), {order});
    ASSERT_EQ(shown.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(shown.errorMessage().contains(
        TranslateText(QStringLiteral("{Просмотр отчета невозможен: у процесса нет экрана}"))))
        << shown.errorMessage().toStdString();
    // The saved GUIDs may be in the orders once.
    Exec(Orders, QStringLiteral("delete from offers where id in (2, 3)"));
    const QString damaged = File("damaged.bxo", QByteArray("\x01\x02\x03\x04 no order in here"));
    const struct {
        QString Path;
        int Kind;
        bool Loads;
    } loads[] = {{order, 0, true}, {damaged, 0, false}, {calculation, 1, true}, {damaged, 1, false}};
    QList<int> made;
    for (const auto &load : loads) {
        const QDBusMessage reply = Automation.Call(QStringLiteral("LoadOfferFromFileEx"), {load.Path, load.Kind, 0, 0});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << load.Path.toStdString() << ": "
                                                            << reply.errorMessage().toStdString();
        const int id = reply.arguments().at(0).toInt();
        if (load.Loads)
            made << id;
        else
            EXPECT_EQ(id, -1);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" / ")).toStdString();
    ASSERT_EQ(made.size(), 2);
    for (const int id : made)
        EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers where id = ?"), {id}).toInt(), 1) << id;
    EXPECT_EQ(Window().PageControl1->currentWidget(), Window().PTab);
}

TEST_F(AutomationOffersOnBus, AnOrderTakesOnlyAStatusOfTheStatusesList)
{
    Exec(Catalogue, QStringLiteral("insert into status (id, name, o, p) values (31, 'Принят в цех', 1, 0)"));
    Exec(Catalogue, QStringLiteral("insert into status (id, name, o, p) values (32, 'Партия собрана', 0, 1)"));
    dm->status_offers->Close();
    dm->status_offers->Open();
    const QDBusMessage found = Automation.Call(QStringLiteral("GetOfferInfo"), {QStringLiteral("A-7"),
                                                                                AutomationOnBus::Sent({})});
    ASSERT_EQ(found.type(), QDBusMessage::ReplyMessage) << found.errorMessage().toStdString();
    ASSERT_TRUE(found.arguments().at(0).toBool());
    const QString stored = QStringLiteral("select statusid from offers where id = 2");

    ASSERT_EQ(Automation.Call(QStringLiteral("SetOfferStatus"), {31}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Committed(Orders, stored).toInt(), 31);
    // a batch status, a negative one and the largest integer are no order statuses
    for (const int refused : {32, -1, std::numeric_limits<int>::max()}) {
        const QDBusMessage reply = Automation.Call(QStringLiteral("SetOfferStatus"), {refused});
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << refused;
        EXPECT_TRUE(reply.errorMessage().contains(QString::number(refused))) << reply.errorMessage().toStdString();
        EXPECT_EQ(Committed(Orders, stored).toInt(), 31) << refused;
    }
}
