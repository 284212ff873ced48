/*
 * Drives the real-waste window through its chain of actions: collecting, optimising, adding to a
 * position, and printing. The window's main button carries the current step as its default action,
 * and each finished step hands it the next one. One fixture fills the window's own recprofiles
 * data set by hand; the other puts an order with two positions in the database and lets the window
 * read it. Both reach the code around the window through shared hooks, which tests replace with
 * lambdas and the fixtures clear before the session ends.
 */
#include "../data/dm/dm_test_support.h"
#include "../offers/recording_report_host.h"
#include "common/widget_support.h"

#include "calc/stored/make_recalc.h"
#include "data/brsrv.h"
#include "data/maintenance/writer_threads.h"
#include "foundation/utils/crc32.h"
#include "calc/stored/recalc_session.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_set_model.h"
#include "production/ui/add_recyclers_f.h"
#include "production/ui/grid_bands.h"
#include "reports/report_start.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>

namespace {

// The real-waste window on the main data module of a session, printing
// through a recording report host.
class AddRecyclersFTest : public DMTest {
protected:
    // The report host must be registered before the window is built: the first test finds "update
    // 22" recorded although it has triggered no action yet.
    void SetUp() override
    {
        DMTest::SetUp();
        Start();
        SetOffersReport(&Host);
        Form = std::make_unique<TAddRecyclersF>(*dm);
    }
    // The window goes first, while the data module and the report host it was built on still
    // exist. The hook is cleared because a test's lambda captures locals by reference, which are
    // gone by now.
    void TearDown() override
    {
        Form.reset();
        SetOffersReport(nullptr);
        OffersHooks().LoadConstructionFromBase = nullptr;
        DMTest::TearDown();
    }

    // Appends a ticked row straight to the window's data set, bypassing collection. FullName is
    // not written here; the tests expect it to be made from NAME and ColorName. IDs follow the
    // record count, so they stay distinct as long as no row is deleted between calls.
    void AddRow(int gid, const QString &name, const QString &colour, double toOffer)
    {
        DataSet &rows = *Form->recprofiles;
        rows.Append();
        rows.FieldByName(QStringLiteral("ID"))->SetAsInteger(rows.RecordCount() + 1);
        rows.FieldByName(QStringLiteral("GID"))->SetAsInteger(gid);
        rows.FieldByName(QStringLiteral("CKB"))->SetAsBoolean(true);
        rows.FieldByName(QStringLiteral("NAME"))->SetAsString(name);
        rows.FieldByName(QStringLiteral("ColorName"))->SetAsString(colour);
        rows.FieldByName(QStringLiteral("Qty"))->SetAsFloat(6);
        rows.FieldByName(QStringLiteral("QtyToOffer"))->SetAsFloat(toOffer);
        rows.Post();
    }

    // Declared before Form so that it is destroyed after it, as members go in reverse order.
    RecordingReportHost Host;
    std::unique_ptr<TAddRecyclersF> Form;
};

} // namespace

TEST_F(AddRecyclersFTest, TheMainButtonStartsAtCollectingAndPrintingHandsEveryRowToReport22)
{
    for (const char *name :
        {"cxGrid1", "BitBtn1", "BitBtn3", "GetDataA", "OptDataA", "AddSelectedToPosA", "PrintOfferA"})
        EXPECT_NE(Form->findChild<QObject *>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(Form->BitBtn1->defaultAction(), Form->GetDataA);
    // Recorded while the window was being built.
    EXPECT_TRUE(Host.Calls.contains(QStringLiteral("update 22")));

    AddRow(11, QStringLiteral("Рама"), QStringLiteral("белый"), 0.5);
    // An empty colour must leave the name bare, "Створка" with no trailing space, while the first
    // row joins both parts to "Рама белый".
    AddRow(12, QStringLiteral("Створка"), QString(), 0);
    Form->PrintOfferA->trigger();
    EXPECT_EQ(Host.Calls.last(), QStringLiteral("report 22 1 current -1"));
    TXMLItem *data = ReportDataDoc().Root();
    // Fatal on a mismatch, since the lines below index both items.
    ASSERT_EQ(data->Count(), 2);
    EXPECT_EQ(data->SubItems(0)->NamedItem(QStringLiteral("FullName"))->Text(), QStringLiteral("Рама белый"));
    EXPECT_EQ(data->SubItems(1)->NamedItem(QStringLiteral("FullName"))->Text(), QStringLiteral("Створка"));
    EXPECT_EQ(data->SubItems(0)->NamedItem(QStringLiteral("QtyToOffer"))->AsFloat(), 0.5);
}

// Goods the catalogue does not know have no bar length: each row is refused by
// name, and the window still unlocks and moves on to adding.
TEST_F(AddRecyclersFTest, RefusedRowsStillUnlockTheWindowAndSetItsFinalAction)
{
    AddRow(-7, QStringLiteral("Рама"), QString(), 0);
    AddRow(-8, QStringLiteral("Импост"), QString(), 0);
    // Collection is skipped here, so the button is put by hand on the step that collection would
    // have left it at.
    Form->BitBtn1->setDefaultAction(Form->OptDataA);
    Form->OptDataA->trigger();
    ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Рама")));
    EXPECT_TRUE(messages[1].contains(QStringLiteral("Импост")));
    EXPECT_EQ(Form->BitBtn1->defaultAction(), Form->AddSelectedToPosA);
    EXPECT_TRUE(Form->BitBtn1->isEnabled());
    EXPECT_TRUE(Form->cxGrid1->isEnabled());
}

TEST_F(AddRecyclersFTest, AFailedRecalculationClearsTheOffcutModeAndHook)
{
    // Some row must be offered, so that the action has waste to add when it reaches the hook.
    AddRow(11, QStringLiteral("Рама"), QString(), 0.5);
    DataSet *offered = nullptr;
    // Takes the place of loading the position. It checks the state at the moment the calculation
    // would start, notes which data set is offered, and then fails, so that the code after it has
    // to clean up while an exception is passing.
    OffersHooks().LoadConstructionFromBase = [&](bool) {
        EXPECT_TRUE(Recalc().AddOffcutsMode);
        EXPECT_TRUE(Recalc().AddingOffcutsToPosition);
        EXPECT_TRUE(Recalc().SilentRecalc);
        EXPECT_TRUE(Recalc().ConstructionChanged);
        EXPECT_TRUE(Recalc().QuietWarnings);
        offered = RecalcHooks().recprofiles();
        throw Exception(QStringLiteral("{Ошибка расчета}"));
    };
    // Called directly rather than through trigger(), so the exception reaches this check without
    // crossing Qt's signal delivery, which does not support exceptions.
    EXPECT_THROW(Form->AddSelectedToPosAExecute(), Exception);
    EXPECT_EQ(offered, Form->recprofiles);
    EXPECT_FALSE(Recalc().AddOffcutsMode);
    EXPECT_FALSE(Recalc().AddingOffcutsToPosition);
    EXPECT_FALSE(Recalc().SilentRecalc);
    EXPECT_FALSE(Recalc().QuietWarnings);
    // The hook itself must be empty again; left set, it would go on offering this window's data
    // set to later recalculations.
    EXPECT_FALSE(bool(RecalcHooks().recprofiles));
}

TEST_F(AddRecyclersFTest, Screenshots)
{
    // Two rows share a GID and differ in colour, and the third has no colour, so the picture shows
    // both forms of the name.
    AddRow(11, QStringLiteral("Рама 70"), QStringLiteral("белый"), 0.412);
    AddRow(11, QStringLiteral("Рама 70"), QStringLiteral("дуб"), 0);
    AddRow(12, QStringLiteral("Створка 70"), QString(), 1.105);
    Form->recprofiles->First();
    Form->show();
    EXPECT_FALSE(SaveScreenshot(*Form, QStringLiteral("add_recyclers.png")).isNull());

    // The bands span their shown columns; the base settings' band is not drawn.
    const GridBands &bands = *Form->Bands;
    ASSERT_EQ(bands.Bands().size(), 4u);
    const QHeaderView &titles = *Form->cxGrid1->View()->horizontalHeader();
    // Sums the header's section sizes for the named fields. Columns are found through the model by
    // field name, so the check does not depend on their positions.
    const auto width = [&](std::initializer_list<const char *> fields) {
        int sum = 0;
        for (const char *field : fields)
            sum += titles.sectionSize(Form->cxGrid1->Model()->ColumnOf(QLatin1String(field)));
        return sum;
    };
    EXPECT_EQ(bands.BandRect(0).width(), width({"ID", "CKB", "FullName"}));
    EXPECT_TRUE(bands.BandRect(1).isEmpty());
    EXPECT_EQ(bands.BandRect(2).width(), width({"RealRecPercent", "RealRecQty", "RealQtyTotal"}));
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. Band 2 touching band 0
    // also proves that the undrawn band 1 takes no room between them.
    EXPECT_EQ(bands.BandRect(2).left(), bands.BandRect(0).right() + 1);
    EXPECT_EQ(bands.Bands()[3].Caption, TranslateText(QStringLiteral("{В заказ}")));
}

namespace {

// Order 1 with two positions whose offcut profiles are noted, shown in the orders grid.
class AddRecyclersOrderTest : public DMTest {
protected:
    // The rows are written before Start(). The offers data set is closed and reopened to take up
    // the new filter, and order 1 is made current because the window works on the current order
    // when no selection hook is set.
    void SetUp() override
    {
        DMTest::SetUp();
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, clientid, zrem) values (1, 0, 17, 'r')"));
        const QString position
            = QStringLiteral("insert into constructions (id, pid, pos, qq, is99profile, is97profile) "
                             "values (?, 1, ?, 1, ?, ?)");
        // The last two values are is99profile and is97profile: 5 and 3 here, 7 and 0 for the
        // second position. The zero shows whether an empty value enters the checksum.
        Exec(Orders, position, {11, QStringLiteral("K1"), 5, 3});
        Exec(Orders, position, {12, QStringLiteral("K2"), 7, 0});
        Start();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1)"));
        dm->offers->Close();
        dm->offers->Open();
        ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 1));
    }
    // The statistics writer is waited for before the session it writes to is taken down.
    void TearDown() override
    {
        OffersHooks().LoadConstructionFromBase = nullptr;
        TDM::Hooks().SelectedOfferRows = nullptr;
        JoinWriter(WriterThread::Statistics);
        DMTest::TearDown();
    }
};

} // namespace

// The first position is recalculated with the offcuts; the order's checksums
// of its positions' offcut profiles and its change record are written.
TEST_F(AddRecyclersOrderTest, AddingRecalculatesTheFirstPositionAndWritesTheOrdersChecksums)
{
    TAddRecyclersF form(*dm);
    QList<int> loaded;
    OffersHooks().LoadConstructionFromBase = [&](bool) {
        EXPECT_TRUE(Recalc().AddOffcutsMode);
        loaded << dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
    };
    form.AddSelectedToPosAExecute();
    // Position 12 belongs to the same order but is not loaded.
    EXPECT_EQ(loaded, QList<int> {11});
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    // The checksum is taken over the text of the values, each with a comma before it: 5 and 7 give
    // ",5,7". For is97profile the zero of position 12 is left out, which gives ",3". The cast
    // brings the checksum to the signed type that toInt() returns.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select is99profile from offers where id = 1")).toInt(),
        int(CRC32OfString(QStringLiteral(",5,7"))));
    EXPECT_EQ(Committed(Orders, QStringLiteral("select is97profile from offers where id = 1")).toInt(),
        int(CRC32OfString(QStringLiteral(",3"))));
    // The change record comes from the writer thread, so counting before it has finished could
    // find no row.
    JoinWriter(WriterThread::Statistics);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers_ch where oid = 1")).toInt(), 1);
}

// Two orders selected: positions without a stored calculation are named and
// skipped, and the waste cannot be added to either order.
TEST_F(AddRecyclersOrderTest, TwoOrdersAreCollectedButCannotTakeTheWaste)
{
    Exec(Orders, QStringLiteral("insert into offers (id, ztype, clientid, zrem) values (2, 0, 17, 'r')"));
    module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2)"));
    dm->offers->Close();
    dm->offers->Open();
    QList<quint64> rows;
    // Bookmarks are gathered by walking the whole data set, which the filter has limited to orders
    // 1 and 2.
    for (dm->offers->First(); !dm->offers->Eof(); dm->offers->Next())
        rows << dm->offers->GetBookmark();
    ASSERT_EQ(rows.size(), 2);
    TDM::Hooks().SelectedOfferRows = [rows] { return rows; };

    TAddRecyclersF form(*dm);
    form.GetDataA->trigger();
    // Both messages concern order 1, whose positions are 11 and 12; order 2 has none.
    ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[0].startsWith(TranslateText(QStringLiteral("{Расчет позиции %s не удалось восстановить}"))
                                           .replace(QStringLiteral("%s"), QStringLiteral("11"))));
    EXPECT_TRUE(messages[1].contains(QStringLiteral(" 12 ")));
    // The steps move on even though nothing could be collected.
    EXPECT_EQ(form.BitBtn1->defaultAction(), form.OptDataA);
    EXPECT_TRUE(form.BitBtn1->isEnabled());
    form.OptDataA->trigger();
    EXPECT_EQ(form.BitBtn1->defaultAction(), form.AddSelectedToPosA);
    EXPECT_FALSE(form.AddSelectedToPosA->isEnabled());
}
