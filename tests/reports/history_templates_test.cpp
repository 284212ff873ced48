// The built-in templates of the order history, the price matrix, the info
// sheet and the offcut stock list, over selected priced orders.

#include "../offers/offers_window_support.h"
#include "designed_reports_support.h"
#include "report_test_support.h"

#include "calc/model_file/model_reader.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/reports/offer_exports.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "reports/report_host.h"
#include "reports/ui/reports_f.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <optional>

namespace {


// The orders window of a session, whose report form prints the stock.
class OffcutStockListTest : public OffersWindowTest {
protected:
    // The base set-up has to come first, because DM is dereferenced for the calculation state; the
    // form is made last.
    void SetUp() override
    {
        OffersWindowTest::SetUp();
        calc.emplace(*DM);
        form = std::make_unique<TReportsF>();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the form and the calculation state go while the session behind DM
        // still exists.
        form.reset();
        calc.reset();
        OffersWindowTest::TearDown();
    }

    const PreparedReport &Prepare(int Code)
    {
        QFile resource(QStringLiteral(":/reports/R%1").arg(Code));
        // A function that returns a value cannot use ASSERT_TRUE, so a missing template is
        // recorded as a failure and the call goes on.
        EXPECT_TRUE(resource.open(QIODevice::ReadOnly));
        Report &report = form->Host().BrelmoxReport();
        report.LoadTemplate(resource.readAll());
        report.PrepareReport();
        return report.Prepared();
    }

    // Optional, because it can be built only once SetUp has opened the session.
    std::optional<SessionReportCalc> calc;
    std::unique_ptr<TReportsF> form;
};


TEST_F(OffcutStockListTest, NamesTheProfilesAndWorkshopsAndTotalsTheStock)
{
    // An offcut row holds only numbers for its profile and workshop; the printed names come from
    // these two rows, in two different databases.
    Exec(Catalogue, QStringLiteral("insert into goods (id, mat_name) values (501, 'Рама 70 мм')"));
    Exec(Orders, QStringLiteral("insert into mans (id, name) values (3, 'Цех 1')"));
    const QString offcut = QStringLiteral(
        "insert into ostprofiles (id, pid, zvalue, zqty, colorname, sidename, zrem, nocel, manid) "
        "values (?, ?, ?, ?, 'Белый', '', ?, ?, ?)");
    // Two pieces of 1250 mm from profile 501, kept in workshop 3.
    Exec(Orders, offcut, {1, 501, 1250, 2, QStringLiteral("Партия 5"), 4, 3});
    Exec(Orders, offcut, {2, QVariant(), 600, 1, QString(), 0, 0}); // a row of no profile names none
    // Reopened so that the set reads the rows just inserted.
    DM->ostprofiles->Close();
    DM->ostprofiles->Open();
    const PreparedReport &pages = Prepare(12);
    ASSERT_EQ(pages.PageCount(), 1);
    // Printed joins the texts with "|", so the ending "|" stands for the second row's empty name.
    EXPECT_EQ(Printed(pages, QStringLiteral("Cell2")), "Рама 70 мм|");
    EXPECT_EQ(Printed(pages, QStringLiteral("Cell8")), "Цех 1|");
    // 2 pieces and 1 piece.
    EXPECT_EQ(Printed(pages, QStringLiteral("Total6")), "3");
    // 2 × 1250 + 1 × 600 = 3100 mm, printed as 3.10 m.
    EXPECT_EQ(Printed(pages, QStringLiteral("TotalLength")), "Общая длина обрезков, м: 3.10");
}

// A change record as the change log stores it.
QByteArray ChangeRecord(const std::function<void(TXMLItem &)> &Fill)
{
    // The parser lives only for this call, so Fill must not keep the root it is given.
    TECXMLParser record;
    Fill(*record.Root());
    return record.SaveToBytesCompressed(0, 0, 0);
}

void SetField(TXMLItem &Root, const char *Group, const char *Field, const char *Old, const char *New)
{
    // The record starts empty, so NamedItem is relied on to make the items it does not find. The
    // old value goes to V1 and the new one to V2; an empty old value marks a field that had none.
    TXMLItem *field = Root.NamedItem(QLatin1String(Group))->NamedItem(QString::fromUtf8(Field));
    field->NamedItem(QStringLiteral("V1"))->SetText(QString::fromUtf8(Old));
    field->NamedItem(QStringLiteral("V2"))->SetText(QString::fromUtf8(New));
}

// Action selects the printed wording: in this test 0 prints as the order's creation, 1 as an added
// position, 3 as printing, 5 as a move to another list and 6 as changed order data. CID carries
// the position's ID for action 1.
void Stamp(TXMLItem &Root, int Action, int CID, const char *User)
{
    Root.NamedItem(QStringLiteral("CID"))->SetAsInteger(CID);
    Root.NamedItem(QStringLiteral("Action"))->SetAsInteger(Action);
    Root.NamedItem(QStringLiteral("User"))->SetText(QString::fromUtf8(User));
    Root.NamedItem(QStringLiteral("Host"))->SetText(QStringLiteral("OFFICE-2"));
}

// Change records of orders 101 and 102 at fixed times, the last one
// damaged; order 103 has none.
void StoreHistory(DesignedReportsWorld &World)
{
    FbTransaction &orders = World.Module().Module().IBTransactionO();
    // Removes whatever the set-up or another test has logged, so the history prints exactly the
    // six records below.
    FbExecute(orders, QStringLiteral("delete from offers_ch"));
    const QString change = QStringLiteral("insert into offers_ch (id, zdate, oid, data) values (?, ?, ?, ?)");
    // All times derive from 2 March, 09:30: the second record falls at 09:40 the same day and the
    // last on 7 March. Fixed times keep the goldens stable.
    const QDateTime day(QDate(2026, 3, 2), QTime(9, 30));
    const int first = World.PositionIDs(101).value(0);
    FbExecute(orders, change, {1, day, 101, ChangeRecord([](TXMLItem &Root) { Stamp(Root, 0, 0, "Петров\rpetrov"); })});
    // The ID of the position is known only at run time and is captured by value. CIDNo 1 is the
    // number the report prints in its Position column.
    FbExecute(orders, change, {2, day.addSecs(600), 101, ChangeRecord([first](TXMLItem &Root) {
                                   SetField(Root, "ConstrParams", "Ширина", "", "1200");
                                   SetField(Root, "ConstrParams", "Кол-во", "1", "2");
                                   Root.NamedItem(QStringLiteral("CIDNo"))->SetAsInteger(1);
                                   Stamp(Root, 1, first, "Петров");
                               })});
    FbExecute(orders, change, {3, day.addDays(1), 101, ChangeRecord([](TXMLItem &Root) {
                                   SetField(Root, "OFChanges", "Адрес", "ул. Лесная, 5", "ул. Садовая, 12");
                                   Stamp(Root, 6, -1, "Сидорова");
                               })});
    FbExecute(orders, change, {4, day.addDays(2), 101, ChangeRecord([](TXMLItem &Root) {
                                   Root.NamedItem(QStringLiteral("OSUM"))->SetAsFloat(45210.5);
                                   Stamp(Root, 3, 2, "Сидорова");
                               })});
    // OType 3 is printed as the list «Предложения».
    FbExecute(orders, change, {5, day.addDays(4), 102, ChangeRecord([](TXMLItem &Root) {
                                   Root.NamedItem(QStringLiteral("OType"))->SetAsInteger(3);
                                   Stamp(Root, 5, 2, "Петров");
                               })});
    // Plain bytes that were never compressed; the report is expected to print a line about a
    // damaged record and not to stop.
    FbExecute(orders, change, {6, day.addDays(5), 102, QByteArray("not a change record")});
    TBRSRV::CommitTransaction(orders);
}

// Grids of 5 × 4, 4 × 3 and 3 × 2 sizes for the positions of orders 101,
// 102 and 103, priced in proportion to each position's stored price per area.
void FillPriceMatrix(DesignedReportsWorld &World)
{
    DataSet &positions = *World.Module().constructions;
    for (int order : DesignedReportsWorld::OrderIDs()) {
        for (int id : World.PositionIDs(order)) {
            // Selecting the order and then the position puts the data set on the row that value()
            // reads below; without it every price would come from one row.
            World.SelectOrders({order});
            World.SelectPosition(id);
            const auto value = [&positions](const char *Name) { return positions.FieldByName(QLatin1String(Name))->AsFloat(); };
            // The position must be stored with a non-zero width and height. For example, a sum of
            // 12000 at 1200 × 1000 gives 0.01 for each square millimetre, so the 600 × 1000 point
            // costs 6000.
            const double perArea = value("ZSUM") / (value("X") * value("Y"));
            // Order 101 gives 106 - 101 = 5 columns and 4 rows, order 103 gives 3 and 2, so the
            // tables differ in size between orders.
            const int columns = 106 - order;
            const int rows = columns - 1;
            TXMLItem *entry = PriceMatrixDoc().Root()->New();
            entry->NamedItem(QStringLiteral("OID"))->SetAsInteger(order);
            entry->NamedItem(QStringLiteral("CID"))->SetAsInteger(id);
            entry->NamedItem(QStringLiteral("X"))->SetAsInteger(columns);
            entry->NamedItem(QStringLiteral("Y"))->SetAsInteger(rows);
            TXMLItem *prices = entry->NamedItem(QStringLiteral("Prices"));
            // Points are stored row by row, with XT and YT counted from 1.
            for (int j = 1; j <= rows; ++j)
                for (int i = 1; i <= columns; ++i) {
                    // Five columns run 600, 900, 1200, 1500, 1800; four rows run 1000, 1400, 1800,
                    // 2200.
                    const int width = 600 + 300 * (i - 1);
                    const int height = 1000 + 400 * (j - 1);
                    TXMLItem *point = prices->New();
                    // Rounded to two decimals: 1234.567 is stored as 1234.57.
                    point->NamedItem(QStringLiteral("price"))->SetAsFloat(std::round(perArea * width * height * 100) / 100);
                    point->NamedItem(QStringLiteral("X"))->SetAsInteger(width);
                    point->NamedItem(QStringLiteral("Y"))->SetAsInteger(height);
                    point->NamedItem(QStringLiteral("XT"))->SetAsInteger(i);
                    point->NamedItem(QStringLiteral("YT"))->SetAsInteger(j);
                }
        }
    }
}

// The world is made once a test process: the three templates share one test.
class HistoryTemplatesTest : public DesignedReportsTest {
protected:
    // The matrix document is shared by the process and filling only appends to it, so leftovers
    // would show up in later tests. TearDown runs even when an assertion ends the test early.
    void TearDown() override { PriceMatrixDoc().Clear(); }
};

TEST_F(HistoryTemplatesTest, HistoryPriceMatrixAndInfoSheetPrintTheSelectedOrders)
{
    {
        SCOPED_TRACE("order history");
        StoreHistory(World());
        World().SelectOrders(DesignedReportsWorld::OrderIDs());
        const PreparedReport &pages = World().Prepare(QStringLiteral("26"));
        // The later checks index into these pages, so a wrong count ends the test here.
        ASSERT_EQ(pages.PageCount(), 3);
        // Five records of order 101 and 102 in time order, then the damaged one.
        EXPECT_EQ(Printed(pages, QStringLiteral("Action")), "Создание заказа|Добавление изделия|Изменение данных заказа|"
                                                            "Печать|Перенос в список «Предложения»|Запись повреждена");
        // Only the added position has a number; the other five records leave the column empty.
        EXPECT_EQ(Printed(pages, QStringLiteral("Position")), "|1||||");
        // One entry for each order: the first two have records and print nothing here, and order
        // 103 prints the notice.
        EXPECT_EQ(Printed(pages, QStringLiteral("Empty")), "||Изменения заказа не записаны.");
        ExpectTemplateGoldens(QStringLiteral("26"), pages);
    }
    {
        SCOPED_TRACE("price matrix");
        FillPriceMatrix(World());
        // Filling the matrix left only the last order selected, so all three are selected again.
        World().SelectOrders(DesignedReportsWorld::OrderIDs());
        const PreparedReport &pages = World().Prepare(QStringLiteral("27"));
        ASSERT_GE(pages.PageCount(), 2);
        // the first position's table: a line of widths, then a line a height
        const std::string labels = "Высота \\ ширина, мм|1000|1400|1800|2200|Высота";
        // Only the beginning is compared, since the tables of the other positions follow. The
        // closing "Высота" is the start of the second table's heading, which proves that the first
        // stopped after four heights.
        EXPECT_EQ(Printed(pages, QStringLiteral("Label")).substr(0, labels.size()), labels);
        // The sixth value is the second table's first width, so the first table has exactly five
        // columns.
        const std::string widths = "600|900|1200|1500|1800|600";
        EXPECT_EQ(Printed(pages, QStringLiteral("Width")).substr(0, widths.size()), widths);
        ExpectTemplateGoldens(QStringLiteral("27"), pages);
    }
    {
        SCOPED_TRACE("info sheet");
        World().SelectOrders(DesignedReportsWorld::OrderIDs());
        const PreparedReport &pages = World().Prepare(QStringLiteral("28"));
        ASSERT_EQ(pages.PageCount(), 3);
        // One title for each order, in the order of selection.
        EXPECT_EQ(Printed(pages, QStringLiteral("Title")),
                  "Информационный лист заказа № 101|Информационный лист заказа № 102|Информационный лист заказа № 103");
        ExpectTemplateGoldens(QStringLiteral("28"), pages);
    }
}

} // namespace

// An offer exported from its preview records the order's sum and the rate
// of the offers' currency, its expression evaluated, and the order's history
// prints them.
TEST_F(HistoryTemplatesTest, AnExportedOfferRecordsTheCurrencyRateThatTheHistoryPrints)
{
    QString &rate = ModelLoad().Hooks.CurrencyRates[1];
    // The rate belongs to the whole process. The guard copies the old text before the change and
    // puts it back on every way out, a failed ASSERT included.
    const auto restore = qScopeGuard([&rate, kept = rate] { rate = kept; });
    // An expression and not a plain number: it is expected to come out as 0.125, which is 1 / 8.
    rate = QStringLiteral("-8");
    const int order = DesignedReportsWorld::OrderIDs().first();
    World().SelectOrders({order});
    ReportHost &host = World().Form().Host();
    host.SetCurrentStandardReport(5);
    QTemporaryDir folder;
    // Must be set up before the report runs, because it acts on the next preview to open.
    const std::shared_ptr<QString> exported = ExportNextPreview(folder.filePath(QStringLiteral("offer.pdf")));
    host.ExecuteStandartReport(5, true);
    // Returned to -1 before any assertion can leave the test, so the shared host does not keep
    // report 5 as current.
    host.SetCurrentStandardReport(-1);
    ASSERT_TRUE(QFile::exists(*exported));
    // The export's record is written on the statistics thread, so the history is read only after
    // that has finished.
    JoinWriter(WriterThread::Statistics);

    const PreparedReport &pages = World().Prepare(QStringLiteral("26"));
    const QStringList actions = PrintedTexts(pages, QStringLiteral("Action"));
    ASSERT_FALSE(actions.isEmpty());
    // The order may already have other records, such as those of the test above, so only the
    // newest is checked.
    EXPECT_EQ(actions.last(), QStringLiteral("Экспорт в PDF"));
    const QStringList details = PrintedTexts(pages, QStringLiteral("Details")).last().split(u'\n');
    // Guards the indexing below; on failure the lines are shown joined by "|".
    ASSERT_EQ(details.size(), 3) << details.join(u'|').toStdString();
    // The sum comes from the pricing, so only its label is compared.
    EXPECT_TRUE(details[0].startsWith(QStringLiteral("Сумма заказа: "))) << details[0].toStdString();
    EXPECT_EQ(details[1], QStringLiteral("Курс: 0.125"));
    EXPECT_EQ(details[2], QStringLiteral("Формат: TfrxPDFExport"));
}
