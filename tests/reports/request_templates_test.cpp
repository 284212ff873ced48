// The built-in production templates on three priced orders: the assembly
// drawing, the glass-unit request, the product labels, the profile request
// and the bill of materials.

#include "designed_reports_support.h"
#include "fixture_settings.h"

#include "calc/matlist/form4.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/stored_construction.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/pane_collection.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/script/script_engine.h"
#include "reports/barcode_texts.h"
#include "reports/report_start.h"
#include "reports/ui/reports_f.h"

#include <QDate>

namespace {

// Rows of the real-waste window as it hands them to the profile request:
// one record per profile and colour, lengths in metres.
void HandOverProfileRows(int Count)
{
    // The data set is a local stepping stone: its rows are copied into the shared ReportDataDoc at
    // the end, and that document is what outlives the call. With a Count of 0 the fields are still
    // defined, but no row is appended.
    DataSet rows;
    for (const char *name : {"ID", "GID"})
        rows.FieldDefs().Add(QLatin1String(name), FieldType::Integer);
    rows.FieldDefs().Add(QStringLiteral("CKB"), FieldType::Boolean);
    for (const char *name : {"FullName", "NAME", "ColorName"})
        rows.FieldDefs().Add(QLatin1String(name), FieldType::WideString, 80);
    for (const char *name : {"BaseRecPercent", "Qty", "RecQty", "QtyTotal", "RealRecPercent", "RealRecQty",
                             "RealQtyTotal", "QtyToOffer"})
        rows.FieldDefs().Add(QLatin1String(name), FieldType::Float);
    // The field definitions have to be complete here, since the data set is created from them.
    rows.CreateDataSet();
    const QStringList profiles = {QStringLiteral("Рама 70"),     QStringLiteral("Створка 70 Z"),
                                  QStringLiteral("Импост 70"),   QStringLiteral("Штульп 70"),
                                  QStringLiteral("Штапик 18"),   QStringLiteral("Порог алюминиевый"),
                                  QStringLiteral("Армирование 1,5 мм"), QStringLiteral("Отлив 150")};
    const QStringList colours = {QStringLiteral("белый"), QStringLiteral("золотой дуб"), QStringLiteral("антрацит"),
                                 QStringLiteral("махагон"), QStringLiteral("орех"), QStringLiteral("белый/дуб")};
    // The profile changes with each row and the colour after every eight, so row 10 is the third
    // profile in the second colour. Eight profiles and six colours keep the pairs distinct for up
    // to 48 rows.
    for (int i = 0; i < Count; ++i) {
        const double qty = 6.5 + 3.25 * (i % 7);
        const double base = 8 + i % 3;
        // The real percentage runs from 5.5 to 15.4, on both sides of the base of 8 to 10, so
        // QtyToOffer gets both of its cases. Row 0 has 5.5 against 8, which max() turns into 0.
        // Row 2 has 12.9 against 10 on a quantity of 13, which gives 13 * 2.9 / 100 / 1.1, about
        // 0.343.
        const double real = 5.5 + (i * 37 % 100) / 10.0;
        rows.Append();
        const auto set = [&rows](const char *Name, const QVariant &Value) {
            rows.FieldByName(QLatin1String(Name))->SetValue(Value);
        };
        set("ID", i + 1);
        set("GID", 500 + i);
        set("CKB", true);
        set("NAME", profiles.at(i % profiles.size()));
        set("ColorName", colours.at(i / profiles.size() % colours.size()));
        set("FullName", QString(profiles.at(i % profiles.size()) + u' ' + colours.at(i / profiles.size() % colours.size())));
        set("BaseRecPercent", base);
        set("Qty", qty);
        set("RecQty", qty * base / 100);
        set("QtyTotal", qty * (1 + base / 100));
        set("RealRecPercent", real);
        set("RealRecQty", qty * real / 100);
        set("RealQtyTotal", qty * (1 + real / 100));
        set("QtyToOffer", std::max(0.0, qty * (real - base) / 100 / (base / 100 + 1)));
        rows.Post();
    }
    // The document is shared between tests, so the rows of an earlier call have to go first.
    ReportDataDoc().Clear();
    LoadFromDataSet(*ReportDataDoc().Root(), rows);
}

// Changes the shared world once for the whole suite: the first position gets its additions, and
// the calculation is tied to the main data module. Each test then goes through Prepare, which
// selects the orders and fixes the date. What the suite hooks up or rebinds for this is undone in
// TearDownTestSuite.
class RequestTemplatesTest : public DesignedReportsTest {
protected:
    static void SetUpTestSuite()
    {
        DesignedReportsTest::SetUpTestSuite();
        // The additions are stored before any test prepares a report, so the positions are loaded
        // with them.
        AddAdditionsToFirstPosition();
        // As in a session: the calculation loads a position's additions into
        // the main data module's curkompl, and positions load and recalculate
        // as the main form loads them.
        CalcEnvironment &environment = Calc().Environment();
        // The address has to be taken before the next line binds another data set under the same
        // name; TearDownTestSuite needs it to restore the binding.
        FixtureAdditions = &environment.curkompl();
        environment.BindDataSet(QStringLiteral("curkompl"), World().Module().curkompl);
        // The cast to a reference throws if other settings are bound, so the suite stops here
        // instead of running with a flag that was not set.
        auto &settings = dynamic_cast<FixtureSettings &>(const_cast<CalcSettings &>(environment.Settings()));
        settings.Set(QStringLiteral("Flag"), 7, false);
        // The panel and the designer are looked up at each call, not captured when the hook is
        // set.
        OffersHooks().LoadConstructionFromBase = [](bool RefreshConstr) {
            LoadConstructionFromBase(Calc().Panel(), Calc().Designer(), RefreshConstr);
        };
    }
    // The first position of the first order gets two additions in its stored
    // model: a window sill and a glass unit ordered with the position.
    static void AddAdditionsToFirstPosition()
    {
        DesignedReportsWorld &world = World();
        const int order = DesignedReportsWorld::OrderIDs().first();
        world.SelectOrders({order});
        DataSet &rows = *world.Module().constructions;
        // An exception also stops SetUpTestSuite, whereas a failed ASSERT would leave just this
        // function and let the suite run without the additions.
        if (!rows.Locate(QStringLiteral("ID"), world.PositionIDs(order).first()))
            throw Exception(QStringLiteral("no first position"));
        TECXMLParser model;
        // The stored model is read whole, extended in memory and written back below, so the rest
        // of the position stays as it was.
        LoadFromBlob(model, *rows.FieldByName(QStringLiteral("MODEL")), 0, 0, 0);
        TXMLItem *additions = model.Root()->NamedItem(QStringLiteral("KOMPL"));
        const struct {
            const char *Name;
            int Kind, Count;
            double Par1, Par2;
        } items[] = {{"Подоконник 300 мм", 1, 1, 1250, 300}, {"Стеклопакет 4-10-4 фрамуги", 8, 1, 500, 400}};
        for (const auto &item : items) {
            TXMLItem *record = additions->New();
            record->NamedItem(QStringLiteral("NAME"))->SetText(QString::fromUtf8(item.Name));
            record->NamedItem(QStringLiteral("MAT"))->SetText(QStringLiteral("1"));
            record->NamedItem(QStringLiteral("TIP"))->SetAsInteger(item.Kind);
            record->NamedItem(QStringLiteral("COL"))->SetAsInteger(item.Count);
            record->NamedItem(QStringLiteral("PAR1"))->SetAsFloat(item.Par1);
            record->NamedItem(QStringLiteral("PAR2"))->SetAsFloat(item.Par2);
        }
        rows.Edit();
        SaveToBlob(model, *rows.FieldByName(QStringLiteral("MODEL")), 0, 0, 0);
        // Computed from the field after the new model has been saved into it; taken earlier, the
        // checksum would belong to the old model. The field holds a signed integer, so a checksum
        // of 0x80000000 or more is stored as a negative number.
        rows.FieldByName(QStringLiteral("CRCModel"))
            ->SetAsInteger(int(CRC32OfBlobField(*rows.FieldByName(QStringLiteral("MODEL")))));
        rows.Post();
        // Post ends the edit in the data set; the updates are then applied so that the change
        // outlasts the next selection of orders.
        rows.ApplyUpdates(-1);
    }
    static void TearDownTestSuite()
    {
        // The hooks and the binding are undone while the world they were set up for still stands,
        // before the base class takes it down.
        OffersHooks().LoadConstructionFromBase = nullptr;
        Calc().Hooks.StoreCalcPanes = nullptr;
        Calc().Environment().BindDataSet(QStringLiteral("curkompl"), FixtureAdditions);
        DesignedReportsTest::TearDownTestSuite();
    }
    // Static because the suite's setup and teardown are static. It borrows the data set and does
    // not own it; it is null until SetUpTestSuite has run.
    static inline DataSet *FixtureAdditions = nullptr;

    // Prepared on the three orders, printed on a fixed day; the calculation
    // hands its panes to the pane lists, as the session has it do.
    const PreparedReport &Prepare(const QString &Code)
    {
        // Selects all the orders again at each call, because a test may have narrowed the
        // selection, as the barcode test does.
        World().SelectOrders(DesignedReportsWorld::OrderIDs());
        Calc().Hooks.StoreCalcPanes = StoreCalcPanes;
        ScriptEngine &engine = World().Form().Host().BrelmoxReport().Engine();
        // Set before the report is prepared, so a template that prints Date gives the same text on
        // whatever day the tests run. Another day here would call for new goldens.
        engine.SetVariable(QStringLiteral("Date"), ScriptValue(ScriptDate{ScriptDateFromQDateTime(
                                                       QDate(2026, 3, 12).startOfDay())}));
        return World().Prepare(Code);
    }
};

TEST_F(RequestTemplatesTest, EachTemplatePrintsAsItsGoldens)
{
    // One hand-over serves the whole loop; template 22, the profile request, is the one that needs
    // these rows.
    HandOverProfileRows(44);
    for (const char *code : {"1", "7", "17", "22", "23"}) {
        SCOPED_TRACE(code);
        ExpectTemplateGoldens(QLatin1String(code), Prepare(QLatin1String(code)));
    }
}

// Every label's barcode passes the barcode station's check and reads back
// as its order, its position and the piece, one label a piece.
TEST_F(RequestTemplatesTest, LabelBarcodesNameOrderPositionAndPiece)
{
    // The lists are compared in sequence, so the labels must also come out by order, then
    // position, then piece. A position with a Q of 3 adds three entries, ending in /1, /2 and /3.
    QStringList expected;
    DataSet &positions = *World().Module().constructions;
    for (int order : DesignedReportsWorld::OrderIDs())
        for (int position : World().PositionIDs(order)) {
            // The position is looked up in constructions after its own order has been selected.
            // The last order stays selected when the loops end, and Prepare widens the selection
            // again.
            World().SelectOrders({order});
            ASSERT_TRUE(positions.Locate(QStringLiteral("ID"), position));
            const int count = positions.FieldByName(QStringLiteral("Q"))->AsInteger();
            for (int piece = 1; piece <= count; ++piece)
                expected << QStringLiteral("%1/%2/%3").arg(order).arg(position).arg(piece);
        }
    QStringList read;
    for (const QString &text : PrintedTexts(Prepare(QStringLiteral("17")), QStringLiteral("Code"))) {
        QString order, position, piece;
        DecodeBarCode(CheckedBarCode(text), order, position, piece);
        // The decoded parts are base-36 texts and are turned into numbers to match the expected
        // entries: "1A" reads as 1 * 36 + 10 = 46.
        read << QStringLiteral("%1/%2/%3").arg(Base36ToInt(order)).arg(Base36ToInt(position)).arg(Base36ToInt(piece));
    }
    EXPECT_EQ(read, expected);
}

// A window that hands over no rows gets the request's heading and zero totals.
TEST_F(RequestTemplatesTest, ProfileRequestWithoutRowsPrintsZeroTotals)
{
    // Still needed with no rows to give, because it empties the document that another test may
    // have filled.
    HandOverProfileRows(0);
    const PreparedReport &pages = Prepare(QStringLiteral("22"));
    ASSERT_EQ(pages.PageCount(), 1);
    // No detail cell is printed, yet the total below still appears once, with its three decimals.
    EXPECT_TRUE(PrintedTexts(pages, QStringLiteral("Cell2")).isEmpty());
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Total4")), QStringList{QStringLiteral("0.000")});
}

} // namespace

namespace {

// A cut job of two profiles as the optimisation step documents it.
void SetCutJobDocument()
{
    TECXMLParser &job = OptResultDoc();
    job.Clear();
    job.Root()->SetName(QStringLiteral("OptResult"));
    job.Root()->NamedItem(QStringLiteral("Settings"))->NamedItem(QStringLiteral("PartName"))->SetText(
        QStringLiteral("Партия 5-01"));
    TXMLItem *data = job.Root()->NamedItem(QStringLiteral("OptData"));
    // Returns the new profile's Bars node, which is where the bar helper below appends its
    // patterns.
    const auto profile = [data](const char *Name, const char *Colour) {
        TXMLItem *item = data->New();
        item->NamedItem(QStringLiteral("Name"))->SetText(QString::fromUtf8(Name));
        item->NamedItem(QStringLiteral("Color_Name"))->SetText(QString::fromUtf8(Colour));
        item->NamedItem(QStringLiteral("Color_Side"))->SetText(QStringLiteral("внутр"));
        return item->NamedItem(QStringLiteral("Bars"));
    };
    const auto bar = [](TXMLItem *Bars, int Qty, int Length, int Type, const char *Pieces, int Rec1, int Rec2) {
        TXMLItem *item = Bars->New();
        item->NamedItem(QStringLiteral("QTY"))->SetAsInteger(Qty);
        item->NamedItem(QStringLiteral("Length"))->SetAsInteger(Length);
        item->NamedItem(QStringLiteral("TYPE"))->SetAsInteger(Type);
        item->NamedItem(QStringLiteral("Pieces"))->SetText(QString::fromUtf8(Pieces));
        item->NamedItem(QStringLiteral("RecLength1"))->SetAsInteger(Rec1);
        item->NamedItem(QStringLiteral("RecLength2"))->SetAsInteger(Rec2);
    };
    // Two bar patterns under the first profile and one under the second let the test tell the
    // grouping from the rows. The last bar is the one with recorded remainders, so both the filled
    // and the empty form of that cell are covered.
    TXMLItem *frame = profile("Рама 70", "белый");
    bar(frame, 3, 6000, 0, "1450, 1450, 1450, 1450", 0, 0);
    bar(frame, 1, 2500, 1, "1200, 1200", 0, 0);
    TXMLItem *sash = profile("Створка 70 Z", "золотой дуб");
    bar(sash, 2, 6000, 0, "1380, 1380, 1380", 1660, 300);
}

} // namespace

// Report 39 lists the cut job's bar patterns by profile and colour.
TEST_F(RequestTemplatesTest, CutListPrintsEachBarPatternOfTheJob)
{
    SetCutJobDocument();
    const PreparedReport &pages = Prepare(QStringLiteral("39"));
    // Emptied before the first assertion, so a failed ASSERT cannot leave the job behind for
    // another test; the pages are already prepared by then.
    OptResultDoc().Clear();
    ASSERT_EQ(pages.PageCount(), 1);
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Job")), QStringList{QStringLiteral("Задание: Партия 5-01")});
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("ProfileName")),
              (QStringList{"Рама 70  белый внутр", "Створка 70 Z  золотой дуб внутр"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell1")), (QStringList{"6000", "2500", "6000"}));
    // These words follow the TYPE values 0, 1 and 0 of the three bars.
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell3")), (QStringList{"хлыст", "остаток", "хлыст"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell4")),
              (QStringList{"1450, 1450, 1450, 1450", "1200, 1200", "1380, 1380, 1380"}));
    // Remainder lengths of 0 and 0 print as an empty cell, not as "0, 0".
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell5")), (QStringList{"", "", "1660, 300"}));
    // The total adds up the QTY values, 3 + 1 + 2 = 6, and does not count the three printed rows.
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Total2")), QStringList{QStringLiteral("6")});
}
