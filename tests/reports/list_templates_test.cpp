// The plain list templates of the orders window over selected priced orders.

#include "../offers/offers_window_support.h"
#include "report_test_support.h"

#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/ui/db_grid.h"
#include "reports/ui/reports_f.h"

#include <QFile>
#include <QTabWidget>

#include <optional>

namespace {


// Adds priced positions to the window's orders and selects orders 1 and 2 in the grid, so that
// each list template can be prepared over the same three positions.
class ListTemplatesTest : public OffersWindowTest {
protected:
    void SetUp() override
    {
        OffersWindowTest::SetUp();
        // orders 1 and 2 have priced positions, order 4 none
        ReopenWindow([this] {
            const QString position = QStringLiteral(
                "insert into constructions (id, pid, pos, ctname, profname, furnname, x, y, q, zsum, zsumb, qpanes, "
                "qspanes, qimp, weight, extrem) values (?, ?, ?, ?, 'Система 70', 'Фурнитура А', ?, ?, ?, ?, ?, 2, "
                "1, 1, 40.5, 'срочно')");
            // The figures behind the totals: order 1 sums to 15000.5 + 20000 = 35000.5 and order 2
            // to 4500, together 39500.5. The quantities are 2 + 1 + 3 = 6, and the weights 3 *
            // 40.5 = 121.5.
            Exec(Orders, position, {11, 1, QStringLiteral("1"), QStringLiteral("Окно"), 1200, 1400, 2, 15000.5, 15000.5});
            Exec(Orders, position, {12, 1, QStringLiteral("2"), QStringLiteral("Дверь"), 900, 2100, 1, 20000, 20000});
            Exec(Orders, position, {21, 2, QStringLiteral("1"), QStringLiteral("Окно"), 600, 600, 3, 4500, 4500});
            // Gives the orders the numbers 101 and 102, which the first cell of every list prints.
            for (int id : {1, 2})
                Exec(Orders, QStringLiteral("update offers set nonakl = ? where id = ?"), {100 + id, id});
            // The door and the small window are special positions.
            const QString note = QStringLiteral("insert into constructions_nonstandart (constructions_id, name) values (?, ?)");
            Exec(Orders, note, {12, QStringLiteral("Порог")});
            Exec(Orders, note, {21, QStringLiteral("Арка")});
        });
        Window().PageControl1->setCurrentWidget(Window().OTab);
        calc.emplace(*DM);
        form = std::make_unique<TReportsF>();
        DBGrid &grid = *Window().cxGridOffers;
        grid.ClearSelectedRows();
        for (int id : {1, 2}) {
            // The grid selects by bookmark, so the data set has to stand on the order before its
            // bookmark is taken.
            ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), id));
            grid.SelectBookmark(DM->offers->GetBookmark(), true);
        }
    }
    void TearDown() override
    {
        // Taken down in the reverse of the order in SetUp: the form first, then calc, and the
        // window and its data last.
        form.reset();
        calc.reset();
        OffersWindowTest::TearDown();
    }

    std::optional<SessionReportCalc> calc;
    std::unique_ptr<TReportsF> form;
};


TEST_F(ListTemplatesTest, EveryListPrintsItsRowsAndTotals)
{
    // One entry per printed row, joined by a bar. Lists over positions name order 101 twice for
    // its two positions; lists over orders name each order once.
    const char *positions = "101|101|102";
    const char *orders = "101|102";
    // The thousands are set apart by a no-break space. The escape takes exactly four hex digits,
    // so the 500 after it stays text.
    const char *sum = "39\u00a0500.50";
    const struct {
        int Code;
        const char *Rows;
        const char *Total;  // the object that totals a column
        const char *Value;  // and what it prints
    } cases[] = {
        {8, positions, "Total6", "3"},   {9, positions, "Total7", sum},   {10, positions, "Total6", "6"},
        {11, positions, "Total7", sum},  {13, positions, "Total6", "6"},  {14, orders, "Total7", sum},
        {15, positions, "Total6", "6"},  {16, positions, "Total6", "6"},  {18, positions, "Total6", "6"},
        {19, positions, "Total6", "6"},  {20, positions, "Total6", "3"},  {24, positions, "Total6", "6"},
        {29, orders, "Total6", sum},     {30, positions, "Total8", "121.50"}, {49, positions, "Total6", "6"},
        {50, orders, "Total7", "20\u00a0000.00|4\u00a0500.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Code);
        QFile resource(QStringLiteral(":/reports/R%1").arg(c.Code));
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
        // The same report object serves all the cases, so each round loads its template over the
        // one before.
        Report &report = form->Host().BrelmoxReport();
        report.LoadTemplate(resource.readAll());
        report.PrepareReport();
        const PreparedReport &pages = report.Prepared();
        ASSERT_GE(pages.PageCount(), 1);
        // The code is padded to two digits, so list 8 has to be named "08. " and so on.
        EXPECT_TRUE(report.Variable(QStringLiteral("ReportName")).toString().startsWith(
            QStringLiteral("%1. ").arg(c.Code, 2, 10, QLatin1Char('0'))));
        EXPECT_EQ(Printed(pages, QStringLiteral("Cell1")), c.Rows);
        EXPECT_EQ(Printed(pages, QLatin1String(c.Total)), c.Value);
    }
}

} // namespace
