/*
 * Drives the scan station the way a scanner does and checks the passes it records. Codes go into
 * the bar code field, and the tests read back the nhistory rows, the labels and the error text.
 * The fixture fills the databases, sets the global modules and the report host, resets the scan
 * state and only then builds the window; it takes the window down first. Two tests use
 * ProductionPassWriter directly for its replace rule, and the last one saves a picture of the
 * station with a report.
 */
#include "../data/dm/dm_test_support.h"
#include "../offers/recording_report_host.h"

#include "data/brsrv.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_statement.h"
#include "production/production_pass.h"
#include "production/scan_state.h"
#include "production/ui/draft_preview_f.h"
#include "common/widget_support.h"
#include "reports/barcode_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QApplication>
#include <QTest>

namespace {

// The passes as "bid nid cid nok error rack,cell", oldest first.
QStringList Passes(TBRSRV &Module)
{
    // Reads in the module's own transaction. A null column becomes 0 through toInt, so a pass
    // without a rack reads "0,0".
    FbStatement rows(Module.IBTransactionO(), QStringLiteral("select bid, nid, cid, nok, error_id, rack_id, rack_no "
                                                             "from nhistory order by id"));
    rows.Execute();
    QStringList passes;
    while (rows.Fetch())
        passes << QStringLiteral("%1 %2 %3 %4 %5 %6,%7")
                      .arg(rows.Value(0).toString())
                      .arg(rows.Value(1).toInt())
                      .arg(rows.Value(2).toInt())
                      .arg(rows.Value(3).toInt())
                      .arg(rows.Value(4).toInt())
                      .arg(rows.Value(5).toInt())
                      .arg(rows.Value(6).toInt());
    return passes;
}

} // namespace

// Order 5 (number 55) with construction 46 ("1A" in base 36, position "K1") whose
// product code has the positions 1 and 2; areas of the tester: 1 (AreaNo 0,
// cells follow items), 2 (AreaNo 7, prefix "W", cells only select), 3 (free
// scan, prefix "F-"); error 4, rack 3, employee 9.
class DraftPreviewTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, notext, nonakl, guid) values (5, 0, 'N5', 55, '{G5}')"));
        Exec(Orders, QStringLiteral("insert into constructions (id, pid, pos) values (46, 5, 'K1')"));
        // Two positions share one product code, so a single scan of it has to record two passes.
        for (const int position : {1, 2})
            Exec(Orders, QStringLiteral("insert into constructions_npos (constructions_id, posno, ids) values (46, ?, "
                                        "'11A01')"),
                 {position});
        Exec(Orders, QStringLiteral("insert into barsparams (pid, bid, nor, nos, cq) values (46, '1A_3', 0, 2, 1)"));
        // The last two values give each of these areas report 12 and cnok 1. With cnok set,
        // position 2 does not replace position 1, although order, construction and area are the
        // same.
        const QString area = QStringLiteral("insert into nconfig (id, name, areano, cwmode, freescan, prefix, repno, cnok) "
                                            "values (?, ' Tes ter', ?, ?, ?, ?, 12, 1)");
        Exec(Catalogue, area, {1, 0, 1, 0, QVariant()});
        Exec(Catalogue, area, {2, 7, 2, 0, QStringLiteral("W")});
        Exec(Catalogue, area, {3, 9, 1, 1, QStringLiteral("F-")});
        // An area under another name. UserWithoutAreasIsTold renames the rest to match it, which
        // leaves the user with none.
        Exec(Catalogue, QStringLiteral("insert into nconfig (id, name) values (8, 'other')"));
        Exec(Catalogue, QStringLiteral("insert into nperrors (id, name) values (4, 'Скол')"));
        Exec(Catalogue, QStringLiteral("insert into nracks (id, name) values (3, 'Стеллаж А')"));
        Exec(Catalogue, QStringLiteral("insert into nusers (id, name) values (9, 'Петров')"));
        Start();
        DM = dm.get();
        BRSRV = module.get();
        SetOffersReport(&reports);
        // This state outlives a window, so an item or employee scanned in an earlier test would
        // otherwise carry over.
        StationScanState() = {};
        station = std::make_unique<TDraftPreviewF>();
    }
    void TearDown() override
    {
        // The window goes first, while the modules and the report host it was built with are still
        // set.
        station.reset();
        SetOffersReport(nullptr);
        DM = nullptr;
        BRSRV = nullptr;
        DMTest::TearDown();
    }

    // Types the code into the field as a scanner does, Enter included.
    void Scan(const QString &Code)
    {
        station->EditBarCode->setFocus();
        // Without this the keys would be added to the code left from the scan before.
        station->EditBarCode->clear();
        QTest::keyClicks(station->EditBarCode, Code);
        QTest::keyClick(station->EditBarCode, Qt::Key_Return);
    }
    // Uses isHidden and not isVisible because many tests never show the window: its children are
    // then invisible, but hidden only if someone hid them. Text left in a hidden memo does not
    // count as an error.
    QString Error() const { return station->MemoError->isHidden() ? QString() : station->MemoError->toPlainText(); }

    RecordingReportHost reports;
    std::unique_ptr<TDraftPreviewF> station;
};

TEST_F(DraftPreviewTest, ProductCodeRecordsItsPositionsAndShowsTheReport)
{
    station->show();
    // Lower case is accepted; the passes hold the upper-case form. 1A is 1 * 36 + 10 = 46, the
    // construction.
    Scan(QStringLiteral("11a01"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Passes(*module), QStringList({"31A01 1 46 1 0 0,0", "31A02 1 46 2 0 0,0"}));
    EXPECT_EQ(station->ItemType(), 3);
    // Both positions were recorded, and the label shows the last of them.
    EXPECT_EQ(station->LabelOffer->text(), "55 - K1 - 02");
    EXPECT_TRUE(reports.Calls.contains("pages 12"));

    // A rescan replaces the area's pass; at the free-scan area it is free text.
    Scan(QStringLiteral("31A02"));
    // The prefix F- selects area 3, whose AreaNo 9 goes into the pass. The text is not looked up
    // there, so order-related numbers stay 0, while the plain rescan before it added no row.
    Scan(QStringLiteral("F-31A02"));
    EXPECT_EQ(Passes(*module), QStringList({"31A01 1 46 1 0 0,0", "31A02 1 46 2 0 0,0", "31A02 9 0 0 0 0,0"}));
    EXPECT_EQ(station->ItemType(), -1);
}

TEST_F(DraftPreviewTest, EmployeeAndBatchGoWithThePasses)
{
    Exec(Orders, QStringLiteral("insert into parts2 (id, name) values (8, 'Партия 8')"));
    // An employee code only sets who is working and records nothing itself. The number 9 is kept
    // for the scans that follow.
    Scan(QStringLiteral("9109"));
    EXPECT_EQ(station->LabelUser->text(), "Петров");
    EXPECT_TRUE(Passes(*module).isEmpty());
    // A batch code is an item of its own: its pass carries batch 8 and the employee from the scan
    // before.
    Scan(QStringLiteral("9228"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(station->ItemType(), 922);
    EXPECT_EQ(station->LabelPart->text(), "Партия 8");
    EXPECT_EQ(Committed(Orders, QStringLiteral("select bid || ' ' || nuser_id || ' ' || parts_id from nhistory"))
                  .toString(),
              "9228 9 8");
}

TEST_F(DraftPreviewTest, PassRowCarriesTheChainAndTheNumbers)
{
    Scan(QStringLiteral("31A01"));
    Scan(QStringLiteral("80105"));
    // The smallest id belongs to the first scan. The query below takes the later row, whose
    // prior_id must point back to it.
    const QVariantList first = {Committed(Orders, QStringLiteral("select min(id) from nhistory"))};
    const int firstID = first.at(0).toInt();
    // A null from an empty table would read as 0 and make the comparison below meaningless.
    ASSERT_GT(firstID, 0);
    FbStatement row(module->IBTransactionO(),
                    QStringLiteral("select prior_id, oid, cid, nid, nconfig_id, uid, codetype, nor, cq, zdate "
                                   "from nhistory where id > ?"));
    row.SetParam(0, firstID);
    row.Execute();
    ASSERT_TRUE(row.Fetch());
    EXPECT_EQ(row.Value(0).toInt(), firstID);
    EXPECT_EQ(row.Value(1).toInt(), 5);
    EXPECT_EQ(row.Value(2).toInt(), -1); // an order-level item: minus its number
    EXPECT_EQ(row.Value(3).toInt(), 1);  // AreaNo 0: the area's ID
    EXPECT_EQ(row.Value(4).toInt(), 1);
    EXPECT_EQ(row.Value(5).toInt(), module->_UserId);
    EXPECT_EQ(row.Value(6).toInt(), 0);
    EXPECT_TRUE(row.Value(9).toDateTime().isValid());
    EXPECT_EQ(station->LabelOffer->text(), "55 - 01");
}

TEST_F(DraftPreviewTest, ErrorAndCellCodesRecordTheItemAgain)
{
    Scan(QStringLiteral("24"));
    EXPECT_EQ(Error(), "");
    EXPECT_TRUE(Passes(*module).isEmpty()); // no item yet: ends silently

    // Codes joined by a semicolon are handled in turn. The item is recorded, then recorded again
    // with error 4, and the second pass replaces the first, so one row remains.
    Scan(QStringLiteral("31A01;24"));
    EXPECT_EQ(Passes(*module), QStringList({"31A01 1 46 1 4 0,0"}));
    // Rack 3, cell 5. The item and its error are remembered from the scan before, so the new pass
    // keeps error 4 and gains the cell.
    Scan(QStringLiteral("5135"));
    EXPECT_EQ(Passes(*module), QStringList({"31A01 1 46 1 4 3,5"}));
    EXPECT_EQ(station->LabelRack->text(), "Стеллаж А ячейка 5");

    // At CWMode 2 a cell only labels.
    Scan(QStringLiteral("W5137"));
    // W selects area 2 and the rest is rack 3, cell 7. The label changes, but no pass is added.
    EXPECT_EQ(Passes(*module).size(), 1);
    EXPECT_EQ(station->LabelRack->text(), "Стеллаж А ячейка 7");
    EXPECT_EQ(station->ItemType(), 0);
}

TEST_F(DraftPreviewTest, NidAndPieceCodesUseTheirArea)
{
    // A label of the profile piece 1A_3, copy 2, in area 7 by number.
    Scan(QStringLiteral("NID7;") + IDToBarCodeCRC(QStringLiteral("1A_3"), 2));
    EXPECT_EQ(Error(), "");
    // The pass holds 7, the area's number, not its ID 2. The bid is made of the piece 1A_3 and the
    // copy 2.
    EXPECT_EQ(Passes(*module), QStringList({"A1A32 7 46 0 0 0,0"}));
    FbStatement row(module->IBTransactionO(), QStringLiteral("select nor, nos, cq from nhistory"));
    row.Execute();
    ASSERT_TRUE(row.Fetch());
    EXPECT_EQ(row.Value(0).toInt(), 1); // nor 0 is stored as 1 - 0
    EXPECT_EQ(row.Value(1).toInt(), 2);
    EXPECT_EQ(row.Value(2).toInt(), 2); // the copy number wins over cq
}

TEST_F(DraftPreviewTest, BadScansRecordNothing)
{
    // Each code fails at another point: the number conversion, the empty and the length check, and
    // the lookups of order, position, piece and error.
    const struct {
        QString Code;
        QString Message;
    } cases[] = {
        {QStringLiteral("92X5"), QStringLiteral("Ошибка конвертации числа: X")},
        {QStringLiteral("   "), QStringLiteral("Штрихкод не введён")},
        {QString(10000, QLatin1Char('3')), QStringLiteral("Штрихкод длиннее 80 символов")},
        {QStringLiteral("3ZZ01"), QStringLiteral("Заказ не найден в базе данных!")},
        {QStringLiteral("31A09"), QStringLiteral("Позиция не найдена в базе данных!")},
        {QStringLiteral("A1A93"), QStringLiteral("Заготовка не найдена в базе данных!")},
        {QStringLiteral("31A01;299"), QStringLiteral("Неверный штрихкод ошибки!")},
    };
    for (const auto &c : cases) {
        // The text is set and the action run directly, because typing the code of 10000 characters
        // key by key would take long.
        station->EditBarCode->setText(c.Code);
        station->UpdateDraftAExecute();
        EXPECT_EQ(Error(), c.Message) << c.Code.left(20).toStdString();
    }
    // Only the position before the bad error code got its pass.
    EXPECT_EQ(Passes(*module), QStringList({"31A01 1 46 1 0 0,0"}));
}

TEST_F(DraftPreviewTest, UserWithoutAreasIsTold)
{
    Exec(Catalogue, QStringLiteral("update nconfig set name = 'other'"));
    // The rows were changed behind the open data set, so it has to read them again. A second
    // window is needed because the fixture's own was built while the user still had areas.
    DM->NConfig->Refresh();
    TDraftPreviewF other;
    other.show();
    other.EditBarCode->setText(QStringLiteral("31A01"));
    other.UpdateDraftAExecute();
    EXPECT_EQ(other.MemoError->toPlainText(), "Не найдет участок для текущего пользователя!");
    EXPECT_TRUE(Passes(*module).isEmpty());
}

TEST_F(DraftPreviewTest, FailedInsertKeepsTheEarlierPass)
{
    const ProductionArea area{.ID = 1};
    ProductionPassWriter writer(module->IBTransactionO());
    // The second pass has the same oid, cid and nid, so recording it first deletes this one. The
    // test shows that a failed insert takes that deletion back too.
    ProductionPass pass{.id = 900, .oid = 5, .cid = 46, .bid = QStringLiteral("first"), .nid = 1};
    writer.Record(pass, area, true);
    pass.id = 901;
    pass.bid = QString(200, QLatin1Char('X')); // longer than the column
    EXPECT_THROW(writer.Record(pass, area, true), Exception);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select bid from nhistory")).toString(), "first");
}

// Order, construction, area and cq are compared in both cases; NOR and NOK join only when the area
// has CNOR and CNOK set. With CNOK at 0 a scan of position 2 would therefore delete the pass of
// position 1.
TEST(ProductionPassTest, RescanMatchesOnTheNumbersTheAreaCompares)
{
    EXPECT_EQ(ProductionPassWriter::DeleteStatement({}),
              "delete from NHistory where oid=:oid and cid=:cid and nid=:nid and cq=:cq");
    EXPECT_EQ(ProductionPassWriter::DeleteStatement({.CNOR = 1, .CNOK = 1}),
              "delete from NHistory where oid=:oid and cid=:cid and nid=:nid and cq=:cq and NOR=:nor and NOK=:nok");
}

// The station after a scan, with the area's drawing report shown.
class StationScreenshots : public DraftPreviewTest {
protected:
    // One page with a caption and a drawn frame, as a drawing report prints.
    static QByteArray DrawingPage()
    {
        PreparedReport pages;
        PreparedPage page;
        page.Size = QSizeF(794, 1123);
        page.Margins = QMarginsF(38, 38, 38, 38);
        pages.AddPage(page);
        // Registers the style with the report first and stores what that returns in the object.
        // The memo goes to page 0, so the page has to be added before the first call.
        auto memo = [&pages](const QRectF &Rect, const QString &Text, const PreparedStyle &Style) {
            PreparedObject object;
            object.Rect = Rect;
            object.Text = Text;
            object.Style = pages.Style(Style);
            pages.AddMemo(0, object, false);
        };
        PreparedStyle caption;
        caption.Font.Size = 16;
        caption.Font.Bold = true;
        memo(QRectF(60, 60, 600, 40), QStringLiteral("Заказ 55 - K1"), caption);
        // The memo with this style has no text and serves only as the drawn frame.
        PreparedStyle frame;
        frame.Frame.Sides = FrameAll;
        frame.Frame.Width = 3;
        memo(QRectF(160, 160, 420, 620), QString(), frame);
        memo(QRectF(160, 800, 420, 30), QStringLiteral("1200 x 1500"), PreparedStyle());
        return pages.ToBytes();
    }
};

TEST_F(StationScreenshots, StationWithReport)
{
    // Number 12 is the repno of the area, so the scan asks the host for this report and gets the
    // drawn page.
    reports.ReportPages[12] = DrawingPage();
    station->resize(1100, 760);
    station->show();
    Scan(QStringLiteral("31A01"));
    ASSERT_EQ(Error(), "");
    // Lets the pending layout and paint events run, so that the picture shows the report.
    QApplication::processEvents();
    EXPECT_FALSE(station->PanelFR->isHidden());
    SaveScreenshot(*station, QStringLiteral("draft_preview.png"));
}
