// The orders window's check of stored calculations (N176): each position of
// the selected orders is calculated again, and the ones whose stored rows
// differ are listed in a spreadsheet that the office shows at the end.

#include "../foundation_office/office_test_support.h"
#include "offers_window_support.h"

#include "foundation/dataset/data_set_helpers.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/uno_support.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/db_grid.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QAction>
#include <QTabWidget>

using namespace css;

namespace {

// Order 101 holds position 11 (three stored rows, three fresh) and 12 (two
// stored, four fresh); order 102 holds position 21 (none stored, one fresh).
// The session's loader is played by a stand-in that calculates a position
// into that many rows.
class SavedCalcCheckWindowTest : public OffersWindowTest {
protected:
    void SetUp() override
    {
        // The headless option is set before anything asks for the office, so that no window opens
        // on the machine that runs the tests.
        OfficeOptions options;
        options.HeadlessOnly = true;
        SetOfficeOptions(options);
        // The skip returns from SetUp here, before the base fixture's own SetUp has run.
        if (!OfficeInstalled())
            GTEST_SKIP() << "soffice is not installed; the office tests need LibreOffice Calc";
        OffersWindowTest::SetUp();
        // Orders 1 and 2 become numbers 101 and 102, which are the texts expected later in the
        // first column of the spreadsheet.
        Exec(Orders, QStringLiteral("update offers set nonakl = id + 100"));
        const QString position = QStringLiteral("insert into constructions (id, pid, pos) values (?, ?, ?)");
        for (const auto &[id, order] : {std::pair{11, 1}, std::pair{12, 1}, std::pair{21, 2}})
            Exec(Orders, position, {id, order, QStringLiteral("K%1").arg(id)});
        // Position 21 is left out on purpose: it has no calcrep rows, so its stored count is 0.
        for (const auto &[id, rows] : {std::pair{11, 3}, std::pair{12, 2}})
            for (int r = 0; r < rows; ++r)
                Exec(Orders, QStringLiteral("insert into calcrep (pid, gid, zvalue) values (?, ?, 1)"), {id, r});
        OffersHooks().LoadConstructionFromBase = [this](bool) {
            DataSet &results = *dm->constructions_calculation;
            EmptyClientDataSet(results);
            const int id = dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
            for (int r = 0; r < fresh.value(id); ++r)
                AppendRecord(results, [] {});
        };
        Window().PageControl1->setCurrentWidget(Window().OTab);
        // The selection is emptied first, so that it holds just orders 1 and 2 whatever row the
        // grid had selected before.
        Window().cxGridOffers->ClearSelectedRows();
        for (const int id : {1, 2}) {
            ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), id));
            Window().cxGridOffers->SelectBookmark(dm->offers->GetBookmark(), true);
        }
    }
    void TearDown() override
    {
        // The office is shut down before the window goes, and the count then proves that no office
        // process outlives the test.
        ShutdownOffice();
        EXPECT_EQ(OfficeProcessesLeft(), 0);
        OffersWindowTest::TearDown();
    }

    // The spreadsheets the office holds open.
    static QList<uno::Reference<lang::XComponent>> Spreadsheets()
    {
        QList<uno::Reference<lang::XComponent>> found;
        const uno::Reference<frame::XDesktop2> desktop = frame::Desktop::create(OfficeContext(true));
        const uno::Reference<container::XEnumeration> components = desktop->getComponents()->createEnumeration();
        while (components->hasMoreElements()) {
            // UNO_QUERY gives an empty reference when an interface is not supported, where
            // UNO_QUERY_THROW would throw. Open components that are not spreadsheets are therefore
            // passed over quietly.
            const uno::Reference<lang::XComponent> component(components->nextElement(), uno::UNO_QUERY);
            if (uno::Reference<sheet::XSpreadsheetDocument>(component, uno::UNO_QUERY).is())
                found << component;
        }
        return found;
    }
    static QString Text(const uno::Reference<lang::XComponent> &Document, int Column, int Row)
    {
        // Cells are addressed from zero with the column first, so Text(document, 1, 0) is the
        // second cell of the top row.
        return ToQString(uno::Reference<text::XTextRange>(FirstSheet(Document)->getCellByPosition(Column, Row),
                                                          uno::UNO_QUERY_THROW)
                             ->getString());
    }

    // Fresh row counts by position ID. Position 11 has 3 against 3 stored and must not be listed,
    // 12 has 4 against 2, and 21 has 1 against 0.
    QHash<int, int> fresh{{11, 3}, {12, 4}, {21, 1}};
};

TEST_F(SavedCalcCheckWindowTest, ThePositionsWhoseStoredRowsDifferAreListedInASpreadsheet)
{
    // The spreadsheet is looked for straight after the trigger, so the whole check has to be
    // finished when trigger returns.
    Window().N176->trigger();
    const QList<uno::Reference<lang::XComponent>> documents = Spreadsheets();
    ASSERT_EQ(documents.size(), 1);
    const uno::Reference<lang::XComponent> &document = documents.first();
    QStringList rows;
    // Three rows are read though two are expected. The blank third one, which joins to two spaces,
    // proves that position 11 was not listed and that the list has no further line.
    for (int row = 0; row < 3; ++row)
        rows << Text(document, 0, row) + u' ' + Text(document, 1, row) + u' ' + Text(document, 2, row);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("101 2 4"), QStringLiteral("102 0 1"), QStringLiteral("  ")}));
    // the order number is text, not a value
    EXPECT_EQ(FirstSheet(document)->getCellByPosition(0, 1)->getType(), table::CellContentType_TEXT);
    EXPECT_EQ(FirstSheet(document)->getCellByPosition(1, 1)->getType(), table::CellContentType_VALUE);
    // The document is closed here so that TearDown shuts down an office with no spreadsheet left
    // open. With true, a listener that vetoes the close takes over the duty to close it later.
    uno::Reference<util::XCloseable>(document, uno::UNO_QUERY_THROW)->close(true);
}

} // namespace
