// Loading a stored construction from the orders database and a model file
// into the recording panel and designer: check, load, recalculation, close
// step, and what every ending leaves behind.

#include "calc_fixture.h"
#include "fixture_databases.h"

#include "calc/state/calc_state.h"
#include "calc/stored/make_recalc.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/stored/recalc_session.h"
#include "calc/stored/stored_construction.h"
#include "data/brsrv.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A classic rectangle stored for construction 31 of order 1.
QByteArray Model(const QString &MinVer = QStringLiteral("3.5"))
{
    // The stored identity is order 1, construction 31, which matters to rows saved under another
    // ID. COUNT 2 differs from the quantity 1 that Store writes, so a panel quantity of 2 must
    // come from the model.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<BrelmoxModelFile>
  <MinVer>%1</MinVer>
  <MinBuildVer>26</MinBuildVer>
  <CRC><OID>1</OID><CID>31</CID></CRC>
  <ImgParam><Scale>1</Scale><XG>1000</XG><YG>500</YG><ModelTip>0</ModelTip>
    <ModelParam><P1>1000</P1><P2>500</P2></ModelParam></ImgParam>
  <COUNT>2</COUNT>
</BrelmoxModelFile>
)")
        .arg(MinVer)
        .toUtf8();
}

// Joins a temporary orders database, the calculation fixture and a recording panel and designer.
// The load works through global state (BRSRV, Recalc(), ModelLoad(), ModelFile() and Calc()), so
// the constructor resets and binds it and the destructor undoes this while the members still
// exist.
class StoredConstructionTest : public ::testing::Test {
protected:
    StoredConstructionTest()
        : Module(Databases.Module())
    {
        // BRSRV is a plain pointer and Module keeps the ownership, so the destructor has to null
        // it before Module goes.
        BRSRV = Module.get();
        State.Reset();
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Panel);
        Designer.Model = &Image;
        Recalc().Clear();
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
        // As the working session fills them.
        ModelLoad().Hooks.MakeRecalc = [this] { MakeRecalc(Panel, Designer); };
        ModelLoad().Hooks.ClearNewCalc = [] { ClearNewCalc(); };
        // Each listed selector gets one entry, so that index 0 exists in it.
        for (PanelSelector selector : {PanelSelector::ProfSys, PanelSelector::Furn, PanelSelector::LamColor,
                                       PanelSelector::LamSide, PanelSelector::DistLamTypes, PanelSelector::ConstrType,
                                       PanelSelector::Seal, PanelSelector::Decor})
            Panel.SetItems(selector, {QStringLiteral("-")});
        Fixture.Settings().Set(QStringLiteral("Flag"), 7, true);
    }
    ~StoredConstructionTest() override
    {
        Recalc().Clear();
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
        State.LineModel.Clear();
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
        // The data set was opened through Module, so it is closed while the module and its
        // database are still there.
        Constructions.reset();
        BRSRV = nullptr;
    }

    // UnCheckCRC 1 lets a test store a row whose ID is not the one inside the model and still
    // reach a later failure.
    void Store(int ID, int PID, const QByteArray &Blob, int UnCheckCRC = 0)
    {
        Databases.Execute(QStringLiteral("BROFFERS.FDB"),
                          QStringLiteral("insert into constructions (ID, PID, POS, Q, MODEL, UnCheckCRC) "
                                         "values (?, ?, ?, 1, ?, ?)"),
                          {ID, PID, QStringLiteral("K%1").arg(ID), Blob, UnCheckCRC});
    }
    // The orders database's constructions, bound in place of the fixture's.
    DataSet &OpenConstructions()
    {
        Constructions = OpenBoundDataSet(*Module, QStringLiteral("constructions"), 14, QStringLiteral("ID"));
        Fixture.Environment().BindDataSet(QStringLiteral("constructions"), Constructions.get());
        return *Constructions;
    }
    // Callers raise SilentRecalc and lower ReportRefusals before loading, so these checks show
    // that the load itself puts them back, whether it succeeded or threw.
    void ExpectLoadEnded()
    {
        EXPECT_FALSE(Recalc().LoadingConstructionFromBase);
        EXPECT_FALSE(State.StoredRecalculation);
        EXPECT_FALSE(Recalc().SilentRecalc);
        EXPECT_TRUE(State.ReportRefusals);
        EXPECT_FALSE(ModelLoad().ModelLoadedFlag);
    }

    // The order of declaration matters: Module is created from Databases, and Panel refers into
    // Fixture. Destruction runs in reverse, so each is released before what it depends on.
    FixtureDatabases Databases;
    std::unique_ptr<TBRSRV> Module;
    CalcState &State = Calc();
    CalcFixture Fixture;
    FixturePanel &Panel = Fixture.Panel();
    FixtureDesigner Designer;
    TZkImage Image;
    std::unique_ptr<DataSet> Constructions;
};

TEST_F(StoredConstructionTest, LoadsRecalculatesClosesAndStandsOnItsRowAgain)
{
    // Row 30 gives the close step another row to move to, so standing on 31 at the end proves a
    // return rather than a cursor that never moved.
    Store(30, 1, Model());
    Store(31, 1, CompressBytes(Model()));
    DataSet &constructions = OpenConstructions();
    ASSERT_TRUE(constructions.Locate(QStringLiteral("ID"), 31));
    // A change not yet applied goes to the database before the refresh.
    constructions.Edit();
    constructions.FieldByName(QStringLiteral("POS"))->SetAsString(QStringLiteral("K7"));
    constructions.Post();

    bool loading = false;
    bool stored = false;
    // The two flags are down again once the load returns, so they can only be sampled from inside
    // the close step.
    Panel.OnCalcOnDestroy = [&] {
        loading = Recalc().LoadingConstructionFromBase;
        stored = State.StoredRecalculation;
        constructions.First(); // the close step may leave the row
    };
    {
        ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
        State.ReportRefusals = false;
        LoadConstructionFromBase(Panel, Designer, true);
    }

    // indexOf gives -1 for a call that was not made. Without the assertion, the comparison of
    // positions below would pass even if no recalculation took place.
    const int recalc = Panel.Calls.indexOf(QStringLiteral("TabSheet8Show"));
    ASSERT_GE(recalc, 0);
    EXPECT_GT(Panel.Calls.indexOf(QStringLiteral("CalcOnDestroy")), recalc);
    // In silent mode the designer must not open its modal window.
    EXPECT_FALSE(Designer.Calls.contains(QStringLiteral("ShowModal")));
    EXPECT_TRUE(loading);
    EXPECT_TRUE(stored);
    EXPECT_EQ(Recalc().LoadedConstructionID, 31);
    EXPECT_EQ(ModelLoad().LoadedModelConstructionID, 31);
    EXPECT_EQ(Panel.State().Qty, 2);
    EXPECT_EQ(constructions.FieldByName(QStringLiteral("ID"))->AsInteger(), 31);
    // Applied before the refresh, which refuses pending changes.
    EXPECT_EQ(constructions.ChangeCount(), 0);
    ExpectLoadEnded();
}

TEST_F(StoredConstructionTest, EveryFailedLoadStillEndsTheLoad)
{
    // Three different failures: a blob that cannot be read, a model that demands version 9, and a
    // row whose order 2 and ID 34 contradict the identity in the model, with the check left on.
    Store(32, 1, QByteArray("PK\x03\x04 neither zlib nor XML"), 1);
    Store(33, 1, CompressBytes(Model(QStringLiteral("9"))), 1);
    Store(34, 2, CompressBytes(Model()));
    DataSet &constructions = OpenConstructions();
    struct Case {
        int ID;
        QString Message; // "" for the XML reader's own
    };
    for (const Case &c : {Case{32, {}}, Case{33, QStringLiteral("{Файл сохранен более новой версией}! {Обновите программу}!")},
                          Case{34, QStringLiteral("{Ошибка фильтрации конструкций}! {Перезапустите программу}")}}) {
        ASSERT_TRUE(constructions.Locate(QStringLiteral("ID"), c.ID));
        Panel.Calls.clear();
        ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
        State.ReportRefusals = false;
        try {
            LoadConstructionFromBase(Panel, Designer, false);
            ADD_FAILURE() << "construction " << c.ID << " loaded";
        } catch (const Exception &error) {
            // For construction 32 only the exception is required, since its text belongs to the
            // XML reader. The other messages are translated on both sides, so the comparison does
            // not depend on the language in use.
            if (!c.Message.isEmpty()) {
                EXPECT_EQ(TranslateText(error.RawMessage()), TranslateText(c.Message)) << c.ID;
            }
        }
        // The close step belongs to a completed load and must not run after a failure.
        EXPECT_FALSE(Panel.Calls.contains(QStringLiteral("CalcOnDestroy"))) << c.ID;
        // silent is still in scope here, so SilentRecalc must have been lowered by the failed load
        // and not by the guard's destructor.
        ExpectLoadEnded();
    }
}

TEST_F(StoredConstructionTest, ModelFileLoadsWithoutItsOrderIdentity)
{
    OpenConstructions();
    QTemporaryDir folder;
    // The same model is read once compressed and once as plain XML; both forms must load alike.
    for (const bool packed : {true, false}) {
        const QString path = folder.filePath(packed ? QStringLiteral("w.brm") : QStringLiteral("w.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(packed ? CompressBytes(Model()) : Model());
        file.close();
        Panel.Calls.clear();
        LoadModelFile(Panel, Designer, path);
        // The file does carry order 1 and construction 31, but a model opened from disk must not
        // pass for that stored construction.
        EXPECT_EQ(ModelLoad().LoadedModelOrderID, 0) << packed;
        EXPECT_EQ(ModelLoad().LoadedModelConstructionID, 0) << packed;
        EXPECT_EQ(Panel.State().Qty, 2) << packed;
        EXPECT_TRUE(Panel.Calls.contains(QStringLiteral("CalcOnDestroy"))) << packed;
    }
    ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
    EXPECT_THROW(LoadModelFile(Panel, Designer, folder.filePath(QStringLiteral("missing.xml"))), EFileError);
    // The guard is still alive, so the flag must have been cleared on the way out of the failed
    // load.
    EXPECT_FALSE(Recalc().SilentRecalc);
}

} // namespace
