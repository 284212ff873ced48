// The calculation buffer: bringing positions into the calculation state,
// by the session's loader (played by a stand-in) or from their stored
// results, and collecting them in the buffer data sets.

#include "../data/dm/dm_test_support.h"
#include "calc_fixture.h"
#include "fixture_panel.h"

#include "calc/document/calc_document.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/model_file/model_writer.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/brsrv.h"
#include "calc/stored/recalc_session.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "offers/view_offers_hooks.h"
#include "platform/script/script_engine.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "pricing/panel_prompt.h"
#include "pricing/pricing_panel.h"
#include "reports/calc_buffer.h"
#include "reports/current_documents.h"
#include "reports/optimisation_cache.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// Builds the bytes for a document column of the constructions table. Fill gets the root after it
// has been named, so it only has to add the items that matter to the test.
QByteArray Document(const QString &RootName, const std::function<void(TXMLItem &)> &Fill)
{
    TECXMLParser document;
    document.Root()->SetName(RootName);
    Fill(*document.Root());
    return document.SaveToBytesCompressed(0, 0, 0);
}

TEST(CalcBufferPieces, AWindowOfPiecesKeepsItsEntries)
{
    matlist row;
    row.pid = QStringLiteral("p1, p2, p3, p4, p5");
    row.ptypes = QStringLiteral("1, 2, 3, 4, 5");
    row.numconstrs = QStringLiteral("n1,n2,n3,n4,n5");
    row.cid = QStringLiteral("c1, c2, c3, c4, c5");
    arrayofmatlist rows = {row, row};
    // Row 0 is the last row to cut, and a window of 2 pieces out of 5 is taken after skipping 1.
    CutRowsToPieces(rows, 0, 2, 1, 5);
    EXPECT_EQ(rows[0].pid, QStringLiteral("p2, p3"));
    EXPECT_EQ(rows[0].ptypes, QStringLiteral("2, 3"));
    EXPECT_EQ(rows[0].numconstrs, QStringLiteral("n2, n3"));
    // The cells are taken from the front of their list, whatever the window skips: the elements
    // are p2 and p3, but the cells are c1 and c2.
    EXPECT_EQ(rows[0].cid, QStringLiteral("c1, c2"));
    EXPECT_EQ(rows[1].pid, row.pid); // beyond Last
}

TEST(CalcBufferScripts, TheProceduresCompileWithTheirArgumentsAndDefaults)
{
    ScriptEngine engine;
    RegisterCalcBufferScriptFunctions(engine);
    // The counts are summed by name, so a category that is listed more than once still gives one
    // total.
    QMap<QString, int> perCategory;
    for (const ScriptFunctionCategory &category : engine.FunctionCategories())
        perCategory[category.name] += int(category.functions.size());
    EXPECT_EQ(perCategory.value(QStringLiteral("Brelmox")), 12);
    EXPECT_EQ(perCategory.value(QStringLiteral("Deprecated")), 5);
    // The script is compiled and not run, so it needs no data module. Calls with fewer arguments
    // check that the defaults are registered: RecalcCurrConstr with two and three,
    // LoadMatInDataSets with one and two.
    engine.SetLines({QStringLiteral("var s: string;"), QStringLiteral("begin"),
                     QStringLiteral("  RecalcCurrConstr(true, false); RecalcCurrConstr(true, false, true);"),
                     QStringLiteral("  RestoreConstrBufferFromXML; RestoreConstrBufferFromXML(2, 1, true);"),
                     QStringLiteral("  LoadCurrInfo; LoadCurrInfo(true); LoadMatInDataSets(2); LoadMatInDataSets(1, 3);"),
                     QStringLiteral("  s := GetGlobalParamValue('ZS'); LoadCutJobsOfPeriod(Date - 30, Date);"),
                     QStringLiteral("end.")});
    EXPECT_TRUE(engine.Compile()) << engine.ErrorMessage().toStdString();
}

// Order 1 with its positions stored as each test needs; the session's loader
// is a stand-in that records the modes it found and fills the calculation
// document as a recalculation would.
class CalcBufferTest : public DMTest {
protected:
    // The base class goes first because Exec needs its databases. Calc() and Recalc() are shared
    // between tests, so they are cleared here as well as at the end.
    void SetUp() override
    {
        DMTest::SetUp();
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl) values (1, 0, 10)"));
        Calc().Reset();
        Recalc().Clear();
        OffersHooks().LoadConstructionFromBase = [this](bool) {
            const RecalcSession &session = Recalc();
            // The modes are written down during the call, since they are cleared again by the time
            // the buffer returns. A line such as "11 silent 1 rebuild 1 report 1 save 0" gives the
            // position's ID, then each mode as 1 or 0.
            loads << QStringLiteral("%1 silent %2 rebuild %3 report %4 save %5")
                         .arg(dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger())
                         .arg(session.SilentRecalc)
                         .arg(session.RecalcMode)
                         .arg(session.Requests.ReportData)
                         .arg(session.ConstructionChanged);
            if (loadSashes) {
                TXMLItem *sashes = Calc().CalcXML.Root()->NamedItem(QStringLiteral("STVORKI"));
                // Emptied first, so that a second load does not add the same sashes again.
                sashes->Clear();
                for (const int code : {3, 9}) {
                    TXMLItem *sash = sashes->New(QString::number(code));
                    sash->NamedItem(QStringLiteral("NOS"))->SetAsInteger(code);
                    sash->NamedItem(QStringLiteral("КодОткрывания"))->SetAsInteger(code);
                    sash->NamedItem(QStringLiteral("ШСФ"))->SetText(QStringLiteral("500"));
                }
            }
            // The loader leaves the error in the session instead of throwing it, and the buffer
            // has to raise it once the loader has returned.
            if (!loadError.isEmpty())
                Recalc().CalcCloseError = loadError;
        };
    }
    // The shared calculation state holds pointers to the environment, panel and designer, which
    // are members of this fixture. They are unbound before the state is reset and the fixture
    // destroyed. DM and BRSRV are cleared before the base class takes down the objects they point
    // to.
    void TearDown() override
    {
        OffersHooks() = {};
        CurrentPositionDocuments().KomPred = nullptr;
        Calc().BindEnvironment(nullptr);
        DM = nullptr;
        BRSRV = nullptr;
        Calc().BindPanel(nullptr);
        Calc().BindDesigner(nullptr);
        Calc().Reset();
        Recalc().Clear();
        DMTest::TearDown();
    }

    // Adds a position with QQ 10 to order 1, named after its ID, so 11 becomes K11. Info fills the
    // stored results, and Model, empty unless given, the model file. Call it before Open, or
    // refresh the constructions afterwards.
    void Store(int ID, const std::function<void(TXMLItem &)> &Info,
               const std::function<void(TXMLItem &)> &Model = [](TXMLItem &) {})
    {
        Exec(Orders,
             QStringLiteral("insert into constructions (id, pid, pos, qq, offer, info, model) values (?, 1, ?, 10, ?, ?, ?)"),
             {ID, QStringLiteral("K%1").arg(ID), Document(QStringLiteral("Offer"), [](TXMLItem &) {}),
              Document(QStringLiteral("CurrInfo"), Info), Document(QStringLiteral("BrelmoxModelFile"), Model)});
    }
    void Open(int ID = 0)
    {
        Start();
        // Raw pointers to objects that the fixture owns, for the code that reaches the modules
        // through these globals.
        DM = dm.get();
        BRSRV = module.get();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID = 1"));
        dm->offers->Close();
        dm->offers->Open();
        ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 1));
        if (ID != 0) {
            ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), ID));
        }
        environment.BindDataSet(QStringLiteral("offers"), dm->offers);
        environment.BindDataSet(QStringLiteral("constructions"), dm->constructions);
        environment.BindDocument(QStringLiteral("TableCacheDoc"), &tableCache);
        Calc().BindEnvironment(&environment);
        Calc().BindPanel(&panel);
        Calc().BindDesigner(&designer);
        // The list is read when the hook is called, so a test can change the selection after Open.
        TDM::Hooks().SelectedOfferRows = [this] { return selected; };
    }
    // Appends one row with a single field set from text and posts it, which makes it count as a
    // record. Tests use such rows as marks to see whether a data set was emptied, kept or copied.
    static void AddRow(DataSet &Set, const char *Field, const QVariant &Value)
    {
        Set.Append();
        Set.FieldByName(QLatin1String(Field))->SetAsString(Value.toString());
        Set.Post();
    }

    ReportCalcBuffer buffer{CurrentPositionDocuments()};
    QStringList loads;
    bool loadSashes = false;
    QString loadError;
    QList<quint64> selected;
    CalcEnvironment environment;
    TECXMLParser tableCache;
    FixturePanel panel;
    FixtureDesigner designer;
};

TEST_F(CalcBufferTest, APositionWithoutQuickResultsIsRecalculatedSilentlyAndTheModesAreCleared)
{
    // FastLoad 0 means that there are no quick results to restore, so the buffer has to go through
    // the loader.
    Store(11, [](TXMLItem &Root) { Root.NamedItem(QStringLiteral("FastLoad"))->SetAsInteger(0); });
    Open(11);
    buffer.RestoreConstrBufferFromXML(2, 1);
    EXPECT_EQ(loads, QStringList{QStringLiteral("11 silent 1 rebuild 1 report 1 save 0")});

    // a pending calculation error is raised, and the modes end with the call
    loadError = QStringLiteral("Ошибка расчета");
    try {
        buffer.RestoreConstrBufferFromXML();
        ADD_FAILURE() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), loadError);
    }
    // The call above ended in an exception, so these checks show that the modes are cleared on the
    // error path too. Left set, they would make the next load silent or turn it into a report run.
    EXPECT_FALSE(Recalc().SilentRecalc);
    EXPECT_FALSE(Recalc().RecalcMode);
    EXPECT_FALSE(Recalc().Requests.ReportData);

    // saving asks the closing to save the silently recalculated position
    loadError.clear();
    loads.clear();
    buffer.RecalcCurrConstrAndSave();
    // Saving differs from restoring in its modes: silent and save are set, rebuild and report are
    // not.
    EXPECT_EQ(loads, QStringList{QStringLiteral("11 silent 1 rebuild 0 report 0 save 1")});
    EXPECT_FALSE(Recalc().SilentRecalc);
    EXPECT_FALSE(Recalc().ConstructionChanged);
}

TEST_F(CalcBufferTest, AStoredCountOfNoPiecesIsRefusedBeforeAnythingChanges)
{
    // FastLoad 1 selects the stored results, and the model's Count of 0 is what makes the restore
    // refuse them.
    Store(11, [](TXMLItem &Root) { Root.NamedItem(QStringLiteral("FastLoad"))->SetAsInteger(1); },
          [](TXMLItem &Root) { Root.NamedItem(QStringLiteral("Count"))->SetAsInteger(0); });
    Open(11);
    // Marks in places that a successful restore fills: a row of the data set, the material list
    // and the quantity. If one of them changed, the check of the count would have come too late.
    AddRow(*dm->constructions_calculation, "NAME", QStringLiteral("kept"));
    Calc().CalcSpisok.Rows.resize(1);
    Calc().CalcSpisok.Last = 0;
    Calc().ProductQty = 4;
    EXPECT_THROW(buffer.RestoreConstrBufferFromXML(), EDamagedCalcDocument);
    EXPECT_EQ(dm->constructions_calculation->RecordCount(), 1);
    EXPECT_EQ(Calc().CalcSpisok.Last, 0);
    EXPECT_EQ(Calc().ProductQty, 4);
    // Damaged results are reported, not replaced by a recalculation through the loader.
    EXPECT_TRUE(loads.isEmpty());
}

TEST_F(CalcBufferTest, ARecalculatedPositionNamesItsSashesByTheirOpening)
{
    Store(11, [](TXMLItem &) {});
    Open(11);
    loadSashes = true;
    Calc().ProductQty = 2;
    buffer.RecalcCurrConstr(true, false);
    EXPECT_EQ(loads, QStringList{QStringLiteral("11 silent 1 rebuild 1 report 1 save 0")});
    DataSet &sashes = *dm->constructions_stvorki;
    ASSERT_EQ(sashes.RecordCount(), 2);
    sashes.First();
    EXPECT_EQ(sashes.FieldByName(QStringLiteral("CODE"))->AsInteger(), 3);
    // Opening code 3 gives no name, yet the sash still gets its row. Code 9 below gives one.
    EXPECT_EQ(sashes.FieldByName(QStringLiteral("NAME"))->AsString(), QString());
    sashes.Next();
    EXPECT_EQ(sashes.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("поворотно-откидная левая"));
    EXPECT_EQ(sashes.FieldByName(QStringLiteral("WF"))->AsString(), QStringLiteral("500"));
    // The quantity comes from ProductQty, set to 2 above, and not from the QQ 10 of the stored
    // position.
    EXPECT_EQ(sashes.FieldByName(QStringLiteral("Q"))->AsInteger(), 2);
    EXPECT_EQ(sashes.FieldByName(QStringLiteral("CID"))->AsInteger(), 11);
    EXPECT_EQ(dm->r_construction->FieldByName(QStringLiteral("CID"))->AsInteger(), 11);
    EXPECT_EQ(dm->r_construction->FieldByName(QStringLiteral("NO"))->AsInteger(), 1);
}

// A panel that asks the user nothing.
class SilentPrompt : public PanelPrompt {
public:
    // -1 stands for no choice made.
    int PickDescription(DataSet &, TECXMLParser &) override { return -1; }
    void ShowHelp(int) override {}
};

TEST_F(CalcBufferTest, TheReportRowCarriesTheOfferTextsOfItsOwnPositionOnly)
{
    Store(11, [](TXMLItem &) {});
    Open(11);
    SilentPrompt prompt;
    PricingPanel pricing(Calc(), prompt);
    OfferTextTable &table = pricing.Offer.TextTable;
    table.AddRow({QStringLiteral("{Конструкция}")});
    table.AddTrailer(OfferTrailer{});
    // The position texts lie below the table's own rows, so the row is counted from RowCount, read
    // after the row and the trailer were added. With k = 0 the cell gets "текст 1", expected in
    // SPOS1.
    for (int k = 0; k < PositionTextCount; ++k)
        table.SetCell(7, table.RowCount() + FirstPositionTextRow + k, QStringLiteral("текст %1").arg(k + 1));
    // Replaces the fixture's panel that Open has bound, because this test needs real offer texts.
    Calc().BindPanel(&pricing);
    const struct {
        int OfferOf; // the position the panel's last offer was of
        const char *First;
        const char *Last;
    } cases[] = {{11, "текст 1", "текст 10"}, {12, "", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.OfferOf);
        // The offer document names the position it was made for. Position 11 is current, so with
        // 12 the texts belong to another position and the fields must stay empty.
        pricing.Offer.ConstrOfferDoc.Root()->NamedItem(QStringLiteral("CID"))->SetAsInteger(c.OfferOf);
        buffer.RefreshConstrInfo();
        const DataSet &row = *dm->r_construction;
        // Each refresh replaces the row instead of adding one, so the second case still finds a
        // single record.
        EXPECT_EQ(row.RecordCount(), 1);
        EXPECT_EQ(row.FieldByName(QStringLiteral("SPOS1"))->AsString(), QString::fromUtf8(c.First));
        EXPECT_EQ(row.FieldByName(QStringLiteral("SPOS10"))->AsString(), QString::fromUtf8(c.Last));
    }
    // The pricing panel is local and is destroyed before TearDown runs, so the shared state must
    // let go of it here.
    Calc().BindPanel(&panel);
}

TEST_F(CalcBufferTest, EditingAPositionThatNeedsOffcutsRefusesBeforeTheReportDataChange)
{
    Store(11, [](TXMLItem &) {});
    Open(11);
    AddRow(*dm->constructions_stvorki, "NAME", QStringLiteral("kept"));
    int offers = 0;
    // Stands in for making the offer and leaves a material list of one row. Last is the index of
    // the last row, hence 0. The 99 among its ptypes is what leads to the refusal.
    CurrentPositionDocuments().KomPred = [&offers] {
        ++offers;
        matlist row;
        row.ptypes = QStringLiteral("1, 99");
        Calc().CalcSpisok.Rows = {row};
        Calc().CalcSpisok.Last = 0;
    };
    // With this flag set the recalculation works on the position being edited: it calls KomPred
    // once and does not use the loader, as the counts below show.
    Recalc().LoadingConstructionFromBase = true;
    try {
        buffer.RecalcCurrConstr(true, false);
        ADD_FAILURE() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), TranslateText(QStringLiteral("{В заказ необходимо добавить обрезки профиля}!")));
    }
    EXPECT_EQ(offers, 1);
    // The earlier sash row is still there, so the refusal came before the report data sets were
    // emptied.
    EXPECT_EQ(dm->constructions_stvorki->RecordCount(), 1);
    EXPECT_TRUE(loads.isEmpty());
}

TEST_F(CalcBufferTest, NoSelectedOrderLeavesTheBuffersEmpty)
{
    Store(11, [](TXMLItem &) {});
    Open();
    // Rows of an earlier run, which have to go even though no order is selected and nothing takes
    // their place.
    AddRow(*dm->calculation_buffer, "NAME", QStringLiteral("earlier"));
    AddRow(*dm->panesU, "NAME", QStringLiteral("earlier"));
    buffer.AddSelectedConstrToCalcBuffer();
    EXPECT_TRUE(loads.isEmpty());
    EXPECT_EQ(dm->calculation_buffer->RecordCount(), 0);
    EXPECT_EQ(dm->panesU->RecordCount(), 0);

    // a selected order brings each of its positions in
    Store(12, [](TXMLItem &) {});
    // Position 12 was stored after Open, so the data set has to read it before the buffer can walk
    // over it.
    dm->constructions->Refresh();
    ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 1));
    // A selection is a list of bookmarks, and GetBookmark takes the current row, which is why
    // order 1 is located first.
    selected = {dm->offers->GetBookmark()};
    AddRow(*dm->curkompl, "NAME", QStringLiteral("Подоконник"));
    AddRow(*dm->constructions_panes, "NAME", QStringLiteral("4-16-4"));
    Calc().ProductQty = 3;
    buffer.AddSelectedConstrToCalcBuffer();
    EXPECT_EQ(loads, (QStringList{QStringLiteral("11 silent 1 rebuild 1 report 1 save 0"),
                                  QStringLiteral("12 silent 1 rebuild 1 report 1 save 0")}));
    DataSet &kompl = *dm->CurKompl_Buffer;
    ASSERT_EQ(kompl.RecordCount(), 2);
    // Positions are collected in order, so the last row belongs to 12. It carries the order, the
    // position and the ProductQty of 3 along with the copied name.
    kompl.Last();
    EXPECT_EQ(kompl.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Подоконник"));
    EXPECT_EQ(kompl.FieldByName(QStringLiteral("OID"))->AsInteger(), 1);
    EXPECT_EQ(kompl.FieldByName(QStringLiteral("CID"))->AsInteger(), 12);
    EXPECT_EQ(kompl.FieldByName(QStringLiteral("constructions_count"))->AsInteger(), 3);
    EXPECT_EQ(dm->panesU->RecordCount(), 2);
}

TEST_F(CalcBufferTest, OptimisationStepsFillTheBuffersAndTheirHistory)
{
    Open();
    QTemporaryDir folder;
    DataSet step;
    // The steps take their fields from the buffer they will be loaded into, so the saved rows fit
    // it.
    step.FieldDefs() = dm->calculation_buffer->FieldDefs();
    step.CreateDataSet();
    AddRow(step, "NAME", QStringLiteral("шаг"));
    TXMLItem *cache = OptimisationCacheDoc().Root();
    for (int n = 1; n <= 2; ++n) {
        const QString file = folder.filePath(QStringLiteral("calc_%1").arg(n));
        // Local to the loop, so each file is closed and its data written out before the next step
        // and before loading.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        step.SaveToStream(out);
        // The cache document holds just the name of the file, under the step's number. The loader
        // finds the steps by these items and reads the rows from disk.
        cache->NamedItem(QStringLiteral("calculation_buffer_%1").arg(n))->NamedItem(QStringLiteral("FileName"))->SetText(file);
    }
    TECXMLParser history;
    history.Root()->NamedItem(QStringLiteral("Cuts"))->SetText(QStringLiteral("7"));
    const QString historyFile = folder.filePath(QStringLiteral("history_2"));
    QFile out(historyFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Loading must use the same three keys, or the Cuts value could not be read back below.
    history.SaveToStreamCompressed(out, OptHistoryStartKey, OptHistoryMultKey, OptHistoryAddKey);
    // This file object lives until the end of the test, so it is closed by hand to get the data on
    // disk before it is loaded.
    out.close();
    cache->NamedItem(QStringLiteral("History_2"))->NamedItem(QStringLiteral("FileName"))->SetText(historyFile);

    // An item from before, to show that loading starts the history afresh. If it stayed, the count
    // below would be 2.
    buffer.OPTHistory().Root()->NamedItem(QStringLiteral("old"));
    buffer.LoadAllOptCalcBuffer();
    // The cache is shared and now names files in a folder that goes with this test. It is emptied
    // before the checks, so a failed ASSERT cannot leave it filled.
    cache->Clear();
    EXPECT_EQ(dm->calculation_buffer->RecordCount(), 2);
    TXMLItem *steps = buffer.OPTHistory().Root();
    // Both steps gave their row, but only step 2 has a history file, so there is one item and it
    // is named 2.
    ASSERT_EQ(steps->SubItemCount(), 1);
    EXPECT_EQ(steps->SubItems(0)->Name(), QStringLiteral("2"));
    EXPECT_EQ(steps->SubItems(0)->NamedItem(QStringLiteral("Cuts"))->Text(), QStringLiteral("7"));
}

// The impost window of the calculation fixture calculated with 5 pieces and
// stored as position 11 (QQ 10) of order 1, then restored from its stored
// results into the calculation fixture's world.
class StoredResultsTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl) values (1, 0, 10)"));
        // the session's module first: the fixture's databases come after it
        Start();
        DM = dm.get();
        BRSRV = module.get();
        // The model reader's state is shared too, and is set back to its defaults before a model
        // is raised and again in TearDown.
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
        fixture = std::make_unique<CalcFixture>();
        calculation = std::make_unique<FixtureCalculation>(*fixture);
        FixturePanel &panel = fixture->Panel();
        fixture->ListCatalogueInPanel(panel);
        panel.SelectItem(PanelSelector::ConstrType, 0);
        // Set before calculating, so that the element lists come out with five entries for the
        // test to cut.
        panel.State().Qty = panel.State().ProductQty = 5;
        calculation->Calculate(fixture->RaiseModel(QStringLiteral("impost_window")));
        // A copy, because restoring writes its shortened lists into the same shared state.
        calculated = Calc().CalcSpisok;
        TECXMLParser model;
        SaveModelToXML(panel, calculation->Designer, model);
        model.Root()->Delete(QStringLiteral("CRC"));
        // The calculated document goes in as the stored results and the saved model as the model
        // file. That gives the position the form a restore starts from.
        Exec(Orders,
             QStringLiteral("insert into constructions (id, pid, pos, qq, offer, info, model) values (11, 1, 'K1', 10, ?, ?, ?)"),
             {Document(QStringLiteral("Offer"), [](TXMLItem &) {}), Calc().CalcXML.SaveToBytesCompressed(0, 0, 0),
              model.SaveToBytesCompressed(0, 0, 0)});
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID = 1"));
        dm->offers->Close();
        dm->offers->Open();
        ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), 11));
        CalcEnvironment &environment = fixture->Environment();
        environment.BindDataSet(QStringLiteral("offers"), dm->offers);
        environment.BindDataSet(QStringLiteral("constructions"), dm->constructions);
        environment.BindDocument(QStringLiteral("TableCacheDoc"), &tableCache);
    }
    void TearDown() override
    {
        // The calculation was built on the fixture and has to go before it. Both go before the
        // base class takes down the databases.
        calculation.reset();
        fixture.reset();
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
        DM = nullptr;
        BRSRV = nullptr;
        Recalc().Clear();
        DMTest::TearDown();
    }

    std::unique_ptr<CalcFixture> fixture;
    std::unique_ptr<FixtureCalculation> calculation;
    MaterialList calculated;
    TECXMLParser tableCache;
    ReportCalcBuffer buffer{CurrentPositionDocuments()};
};

TEST_F(StoredResultsTest, APartOfThePiecesIsRestoredWithItsShareOfTheLists)
{
    // Takes 2 of the 5 pieces after skipping the first.
    buffer.RestoreConstrBufferFromXML(2, 1);
    const CalcState &state = Calc();
    EXPECT_EQ(state.ProductQty, 2);
    EXPECT_EQ(fixture->Panel().State().Qty, 2);
    // The stored QQ of 10 belongs to all five pieces, so two of them get 10 * 2 / 5 = 4.
    EXPECT_EQ(buffer.RestoredQQ(), 4);
    EXPECT_EQ(CurrentPositionDocuments().CurrInfo.Root()->NamedItem(QStringLiteral("Count"))->AsInteger(), 2);
    EXPECT_GT(dm->constructions_calculationU->RecordCount(), 0);
    EXPECT_GT(dm->constructions_calculation->RecordCount(), 0);

    // every row keeps pieces 2 and 3 of its element lists, and the cells of pieces 1 and 2
    ASSERT_EQ(state.CalcSpisok.Last, calculated.Last);
    int windowed = 0;
    for (int r = 0; r <= calculated.Last; ++r) {
        const matlist &before = calculated.Rows[size_t(r)];
        const matlist &after = state.CalcSpisok.Rows[size_t(r)];
        const QStringList pids = before.pid.split(u',');
        // Rows whose element list does not have one entry for each of the five pieces are not
        // compared.
        if (pids.size() != 5)
            continue;
        ++windowed;
        // Works out the expected window independently of the code under test: split, trim, take
        // two entries from From and join them with a comma and a space. Trimming is needed because
        // the lists may or may not have a space after the comma.
        const auto pieces = [](const QString &List, int From) {
            QStringList entries = List.split(u',');
            for (QString &entry : entries)
                entry = entry.trimmed();
            return entries.mid(From, 2).join(QStringLiteral(", "));
        };
        EXPECT_EQ(after.pid, pieces(before.pid, 1)) << r;
        EXPECT_EQ(after.numconstrs, pieces(before.numconstrs, 1)) << r;
        // From is 0 here and 1 for the elements, the same difference that the test of
        // CutRowsToPieces shows.
        EXPECT_EQ(after.cid, pieces(before.cid, 0)) << r;
    }
    // Without this check the test would pass even if the loop had skipped all the rows.
    EXPECT_GT(windowed, 0);
}

} // namespace
