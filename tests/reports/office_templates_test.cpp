// The office's standard templates over three priced orders: the order
// statuses, the work queue, the readiness of orders, the delivery directions
// and the thermal figures of the positions.

#include "designed_reports_support.h"
#include "report_test_support.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/script/script_engine.h"
#include "reports/ui/reports_f.h"

#include <QDate>
#include <QFile>

namespace {

// Order 101 is in production and goes north; orders 102 and 103 wait in the
// work queue, 102 going south, 103 with no status, readiness or direction.
class OfficeTemplatesTest : public DesignedReportsTest {
protected:
    static void SetUpTestSuite()
    {
        DesignedReportsTest::SetUpTestSuite();
        TDM &dm = World().Module();
        FbTransaction &catalogue = dm.Module().IBTransactionG();
        const QString status = QStringLiteral("insert into status (id, name, o, p, hid) values (?, ?, 1, 0, 0)");
        FbExecute(catalogue, status, {1, QStringLiteral("Принят")});
        FbExecute(catalogue, status, {2, QStringLiteral("В производстве")});
        const QString production = QStringLiteral("insert into statusnp (id, name) values (?, ?)");
        FbExecute(catalogue, production, {1, QStringLiteral("Запущен")});
        FbExecute(catalogue, production, {2, QStringLiteral("Изготовлен")});
        TBRSRV::CommitTransaction(catalogue);
        for (DataSet *list : {dm.status_offers, dm.statusnp}) {
            list->Close();
            list->Open();
        }

        FbTransaction &orders = dm.Module().IBTransactionO();
        const QString direction = QStringLiteral("insert into directions (id, name, code, dsc) values (?, ?, ?, ?)");
        FbExecute(orders, direction, {1, QStringLiteral("Север"), QStringLiteral("N"), QStringLiteral("Северный район")});
        FbExecute(orders, direction, {2, QStringLiteral("Юг"), QStringLiteral("S"), QStringLiteral("Через мост")});
        FbExecute(orders, direction, {3, QStringLiteral("Запад"), QStringLiteral("W"), QString()});
        const QString order = QStringLiteral(
            "update offers set ztype = ?, statusid = ?, statusnpid = ?, statusnpdate = ?, zreadyd = ?, dateoutplan = ?, "
            "directid = ?, customertel = ? where id = ?");
        FbExecute(orders, order, {0, 2, 2, QDate(2026, 3, 20), QDate(2026, 3, 25), QDate(2026, 3, 27), 1,
                                  QStringLiteral("+7 900 111-22-33"), 101});
        FbExecute(orders, order, {2, 1, 1, QDate(2026, 3, 12), QDate(2026, 4, 2), QVariant(), 2, QString(), 102});
        FbExecute(orders, order, {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QString(), 103});
        TBRSRV::CommitTransaction(orders);
        dm.offers->Refresh();
        StoreThermalFigures();
    }

    // The fixture's catalogue has no thermal data, so its calculations leave
    // the figures at 0: the positions get figures of their own, the third
    // one's resistance not computed.
    static void StoreThermalFigures()
    {
        const double figures[][3] = {{0.62, 1.1, 0.58}, {0.655, 1.1, 0.6}, {0, 1.4, 0}, {0.5, 1.25, 0.47}, {0.7125, 0.9, 0.66}};
        int next = 0;
        DataSet &rows = *World().Module().constructions;
        for (int order : DesignedReportsWorld::OrderIDs())
            for (int id : World().PositionIDs(order)) {
                World().SelectOrders({order});
                World().SelectPosition(id);
                const auto &[resistance, glazing, figure] = figures[next++];
                TECXMLParser offer;
                LoadFromBlob(offer, *rows.FieldByName(QStringLiteral("OFFER")), 0, 0, 0);
                offer.Root()->NamedItem(QStringLiteral("RNPK"))->SetAsFloat(resistance);
                offer.Root()->NamedItem(QStringLiteral("KGlass"))->SetAsFloat(glazing);
                rows.Edit();
                SaveToBlob(offer, *rows.FieldByName(QStringLiteral("OFFER")), 0, 0, 0);
                rows.FieldByName(QStringLiteral("OE"))->SetAsFloat(figure);
                rows.Post();
                rows.ApplyUpdates(-1);
            }
    }

    // Prepared on the three orders, printed on a fixed day.
    static const PreparedReport &Prepare(const QString &Code)
    {
        World().SelectOrders(DesignedReportsWorld::OrderIDs());
        QFile resource(QStringLiteral(":/reports/R") + Code);
        EXPECT_TRUE(resource.open(QIODevice::ReadOnly));
        Report &report = World().Form().Host().BrelmoxReport();
        report.LoadTemplate(resource.readAll());
        report.Engine().SetVariable(QStringLiteral("Date"), ScriptValue(ScriptDate{ScriptDateFromQDateTime(
                                                                QDate(2026, 3, 16).startOfDay())}));
        report.PrepareReport();
        return report.Prepared();
    }

    // The sum of an order's positions.
    static double OrderSum(int Order)
    {
        World().SelectOrders({Order});
        DataSet &positions = *World().Module().constructions;
        double sum = 0;
        for (positions.First(); !positions.Eof(); positions.Next())
            sum += positions.FieldByName(QStringLiteral("ZSUM"))->AsFloat();
        return sum;
    }
};

QString Money(double Value)
{
    return FormatFloat(QStringLiteral("#,##0.00"), Value);
}

TEST_F(OfficeTemplatesTest, EachTemplatePrintsTheOrdersFiguresAndItsGoldens)
{
    const struct {
        const char *Code;
        const char *Object;
        std::string Expected;
    } cases[] = {
        {"31", "Cell4", "В производстве|Принят|"},
        {"31", "Cell5", "Изготовлен|Запущен|"},
        {"31", "Cell6", "20.03.2026|12.03.2026|"},
        {"31", "TotalLabel", "Заказов: 3"},
        {"32", "Cell1", "102|103"},
        {"32", "Cell5", "02.04.2026|"},
        {"32", "Cell6", "2|2"},
        {"32", "Cell7", QString(Money(OrderSum(102)) + u'|' + Money(OrderSum(103))).toStdString()},
        {"32", "Total6", "4"},
        {"32", "None", ""},
        {"XX_1", "Cell3", "+7 900 111-22-33||"},
        {"XX_1", "Cell6", "25.03.2026|02.04.2026|"},
        {"XX_1", "Cell7", "27.03.2026||"},
        {"XX_1", "Total4", "9"},
        {"xxx8", "Cell3", "Запад|Север|Юг"},
        {"xxx8", "Cell5", "0|1|0"},
        {"xxx8", "Total5", "1"},
        {"xx10", "Cell6", "3.36|5.04|1.68|1.68|3.36"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Code) + ' ' + c.Object);
        EXPECT_EQ(Printed(Prepare(QLatin1String(c.Code)), QLatin1String(c.Object)), c.Expected);
    }
    for (const char *code : {"31", "32", "XX_1", "xxx8", "xx10"}) {
        SCOPED_TRACE(code);
        const PreparedReport &pages = Prepare(QLatin1String(code));
        ASSERT_GE(pages.PageCount(), 1);
        ExpectTemplateGoldens(QLatin1String(code), pages);
    }
}

// Every position prints the thermal resistance and the glazing's figure its
// offer holds and the figure its calculation left; a resistance not computed
// prints as a dash.
TEST_F(OfficeTemplatesTest, ThermalFiguresAreEachPositionsOwn)
{
    const PreparedReport &pages = Prepare(QStringLiteral("xx10"));
    EXPECT_EQ(Printed(pages, QStringLiteral("Cell7")), "0.620|0.655|—|0.500|0.713");
    EXPECT_EQ(Printed(pages, QStringLiteral("Cell8")), "1.100|1.100|1.400|1.250|0.900");
    EXPECT_EQ(Printed(pages, QStringLiteral("Cell9")), "0.580|0.600|0.000|0.470|0.660");
}

// An empty work queue prints its heading and says so.
TEST_F(OfficeTemplatesTest, AnEmptyWorkQueueSaysSo)
{
    FbTransaction &orders = World().Module().Module().IBTransactionO();
    FbExecute(orders, QStringLiteral("update offers set ztype = 0 where id in (102, 103)"));
    TBRSRV::CommitTransaction(orders);
    const std::string note = Printed(Prepare(QStringLiteral("32")), QStringLiteral("None"));
    FbExecute(orders, QStringLiteral("update offers set ztype = 2 where id in (102, 103)"));
    TBRSRV::CommitTransaction(orders);
    EXPECT_EQ(note, "Очередь в работу пуста.");
}

} // namespace
