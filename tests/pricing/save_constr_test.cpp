// A calculated window written into its order row: the fixture's base window
// calculated and offered through the real panel, then saved into a new
// position of order 1 by the real main data module on the databases of a
// working session, with the writer of its detailed results running behind it.

#include "pricing_test_support.h"

#include "calc/state/calc_state.h"
#include "calc/state/global_variables.h"
#include "calc/stored/construction_check.h"
#include "calc/model_file/model_reader.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "data/maintenance/writer_threads.h"
#include "data/matlist.h"
#include "data/settings/settings_values.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "platform/ansi_code_page.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"

#include <QImage>
#include <QSettings>
#include <QThread>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString Orders = QStringLiteral("BROFFERS.FDB");
// The generator gives the new position this ID.
constexpr int PositionID = 100;

// Columns of the stored position with their values.
using StoredValues = std::vector<std::pair<const char *, QVariant>>;

// Public, so that the tables of cases can reach the panel and the row.
class SaveConstrTest : public ::testing::Test {
public:
    SaveConstrTest()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FRegistry.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, FRegistry.filePath(QStringLiteral("machine")));
        World.Fixture.Set(QStringLiteral("articuls")).SetOnFilterRecord([](DataSet &DS) {
            return Calc().ArticleKindFilter.contains(DS.FieldByName(QStringLiteral("PARENTTIP"))->AsInteger());
        });
        Calculation = std::make_unique<FixtureCalculation>(World.Fixture);
        // The orders as a working session has them, with order 1 of the
        // fixture; the calculation keeps reading the fixture's databases.
        Session = std::make_unique<DataTestFolder>();
        Session->SessionStarted();
        Execute(QStringLiteral("insert into offers (id, ztype, clientid, guid) values (1, 0, 0, '{G1}')"));
        Execute(QStringLiteral("set generator constructions_id to %1").arg(PositionID - 1));
        Module = LoggedInModule();
        BRSRV = Module.get();
        Dm = std::make_unique<TDM>(*Module);
        DM = Dm.get();
        Module->ReFilterOffersByQuery(QStringLiteral("offers.ID = 1"));
        Dm->offers->Close();
        Dm->offers->Open();
        EXPECT_TRUE(Dm->offers->Locate(QStringLiteral("ID"), 1));
        SetSwitch(TableSwitches::BarParams, true);
        World.Fixture.Environment().BindDataSet(QStringLiteral("constructions"), Dm->constructions);

        Calc().BindPanel(&Panel);
        Panel.FilterPExecute();
        Calculation->Calculate(World.Fixture.RaiseModel(QStringLiteral("base_window")));
        EXPECT_TRUE(Calc().CalcCurrent);
        Panel.Action(QStringLiteral("KomPred")).Execute();
    }
    ~SaveConstrTest() override
    {
        JoinWriter(WriterThread::Save);
        World.Fixture.Environment().BindDataSet(QStringLiteral("constructions"),
                                                &World.Fixture.Set(QStringLiteral("constructions")));
        DM = nullptr;
        Dm.reset();
        WaitForClearThread();
        TDM::Hooks() = {};
        BRSRV = nullptr;
        Module.reset();
    }

    void SetSwitch(TableSwitches::Switch S, bool On)
    {
        Dm->Values().Value<bool>(SettingTable::Catalogue, TableSwitches::FirstSetting + int(S)) = On;
    }
    void SetCatalogue(const char *Set, const char *Field, const QVariant &Value)
    {
        DataSet &set = World.Fixture.Set(QString::fromLatin1(Set));
        for (set.First(); !set.Eof(); set.Next()) {
            set.Edit();
            set.FieldByName(QString::fromLatin1(Field))->SetValue(Value);
            set.Post();
        }
    }
    // A new position of order 1 in edit state, as adding leaves it; its ID.
    int NewPosition()
    {
        DataSet &rows = *Dm->constructions;
        rows.Append();
        rows.FieldByName(QStringLiteral("PID"))->SetAsInteger(1);
        rows.Post();
        rows.Edit();
        return rows.FieldByName(QStringLiteral("ID"))->AsInteger();
    }
    void AddPosition() { ASSERT_EQ(NewPosition(), PositionID); }
    Field &Row(const char *Name) { return *Dm->constructions->FieldByName(QString::fromLatin1(Name)); }
    // A new position saved, its writer run to its end; the writer's failure.
    QString SaveNewPosition(const std::function<void()> &Before = {})
    {
        AddPosition();
        if (Before)
            Before();
        Panel.SaveCurrdataToConstr(false);
        return JoinWriter(WriterThread::Save);
    }
    // A statement on the orders database through an attachment of its own.
    void Execute(const QString &Sql, const QVariantList &Params = {})
    {
        FbConnection other;
        other.SetDatabaseName(Session->Path(Orders));
        other.SetUserName(QStringLiteral("SYSDBA"));
        FbExecute(other.DefaultTransaction(), Sql, Params);
        other.DefaultTransaction().Commit();
    }
    QVariant Committed(const QString &Sql, const QVariantList &Params)
    {
        return CommittedValue(Session->Path(Orders), Sql, Params);
    }
    // A column of the stored position, as another attachment reads it.
    QVariant Stored(const char *Column)
    {
        return Committed(QStringLiteral("select %1 from constructions where id = ?").arg(QLatin1String(Column)),
                         {PositionID});
    }
    // Texts compare as they are, numbers to within rounding.
    void ExpectStored(const StoredValues &Expected)
    {
        for (const auto &[column, value] : Expected) {
            const QVariant stored = Stored(column);
            if (value.typeId() == QMetaType::QString)
                EXPECT_EQ(stored.toString(), value.toString()) << column;
            else
                EXPECT_NEAR(stored.toDouble(), value.toDouble(), 1e-9) << column;
        }
    }
    void AddLine(const matlist &Line)
    {
        MaterialList &lines = Calc().CalcSpisok;
        const std::size_t at = std::size_t(++lines.Last);
        if (lines.Rows.size() <= at)
            lines.Rows.resize(at + 1);
        lines.Rows[at] = Line;
    }
    void AddBar(const QString &Name, int Nor, int Nos, int Q)
    {
        ElementRegistry &elements = Calc().CalcElements;
        elements.Names << Name;
        elements.NOR.resize(std::size_t(elements.Count() - 1), 0);
        elements.NOS.resize(std::size_t(elements.Count() - 1), 0);
        elements.Q.resize(std::size_t(elements.Count() - 1), 0);
        elements.NOR.push_back(Nor);
        elements.NOS.push_back(Nos);
        elements.Q.push_back(Q);
    }
    static void SetGlobal(const QString &Name, const QString &Value) { GlobalValueSlot(Calc(), Name, {}) = Value; }
    static void RemoveGlobal(const QString &Name)
    {
        const int at = FindGlobal(Calc(), Name);
        if (at < 0)
            return;
        Calc().GlobalVarNames.removeAt(at);
        Calc().GlobalVarValues.removeAt(at);
    }

    QTemporaryDir FRegistry;
    PanelWorld World;
    PricingPanel &Panel = World.Panel;
    std::unique_ptr<FixtureCalculation> Calculation;
    std::unique_ptr<DataTestFolder> Session;
    std::unique_ptr<TBRSRV> Module;
    std::unique_ptr<TDM> Dm;
};

// Row R5 of the offer table is the product, 184.93 (the golden offer); the
// sums read columns 4, 7 and 8 of the rows 0..8 and the trailer of column 7.
TEST_F(SaveConstrTest, TheBaseWindowsRowHoldsItsSelectionsSumsAndCounts)
{
    SetCatalogue("profsys", "D_ID", 12);
    Panel.State().RR[1] = QStringLiteral("10"); // register 1 shown, 10 %
    Panel.State().DiscountLineVisible[1] = true;
    Panel.State().OrderOptions[1] = true;
    Panel.CheckBox1.SetCheckedSilently(true); // one box for mounting and dismounting
    // One line of field group 2: 3 pieces × 1500 / 1000 = 4.5; one of group 7
    // and one without an amount count nowhere.
    matlist grouped;
    grouped.qty = 3;
    grouped.znach = 1500;
    grouped.mat_type = 1000;
    grouped.FieldFF = 2;
    AddLine(grouped);
    grouped.FieldFF = 7;
    AddLine(grouped);
    grouped.FieldFF = 1;
    grouped.qty = 0;
    AddLine(grouped);

    ASSERT_EQ(SaveNewPosition(), QString());

    const StoredValues expected = {
        // The catalogue's records the selections name (main_data.xml).
        {"ProfSysName", QStringLiteral("SYS60")},
        {"ProfName", QStringLiteral("SYS60")},
        {"PSID", 1},
        {"PS_D_ID", 12},
        {"FSID", 1},
        {"FurnName", QStringLiteral("FURN1")},
        {"LTID", 0}, // white
        {"CTID", 1},
        {"CTNAME", QStringLiteral("Окно")},
        {"MT", 7},
        {"PaneTypeID", 1},
        {"UTypeID", 1},
        {"ColorName", QStringLiteral("Белый")},
        // 1200 × 1400 frame, one construction, one piece, one sash.
        {"X", 1200},
        {"Y", 1400},
        {"QQ", 1},
        {"Q", 1},
        {"QS", 1},
        // Column 7 holds 0.00 (R3) and 0.00 (R5) among texts.
        {"ZSUMM", 0},
        // Column 8 of the last row L1 - 1 = 8: the total.
        {"ZSUMB", 184.93},
        // Column 4: 0.00 (R3) + 184.93 (R5), plus ZSUMM.
        {"ZSUM", 184.93},
        // Trailer row 20: the type's F, 0; row 0: 1.2 m × 1.4 m.
        {"ZType", 0},
        {"S", 1.68},
        // ZSUMM plus the product's cost, RoundMoney(184.928), in row 1 column 3.
        {"ZSumI", 184.93},
        {"Weight", 0},
        {"F1", 0},
        {"F2", 4.5},
        {"F3", 0},
        {"F4", 0},
        {"F5", 0},
        {"R1", 10},
        {"R2", 0},
        {"R9", 0},
        {"O1", 0},
        {"O2", 1},
        {"O5", 0},
        {"MV", 1},
        {"DMV", 0},
        // No imposts, one glass unit, no sandwich panel; no fictitious parts.
        {"QIMP", 0},
        {"QPANES", 1},
        {"QSPANES", 0},
        {"FR", 0},
        {"FS", 0},
        {"FSH", 0},
        {"is97profile", 0},
        {"is99profile", 0},
        {"UnCheckCRC", 0},
    };
    ExpectStored(expected);
    const int check = Stored("CRCE1").toInt();
    EXPECT_GE(check, 0);
    EXPECT_LT(check, 100000);
    // The writer met no lock on the committed row and marked it.
    EXPECT_EQ(Stored("CRCE2").toInt(), check);
}

TEST_F(SaveConstrTest, TheBlobsAgreeWithTheirSumsAndTheModelReloads)
{
    // The second lamination, so that reading the model back shows it.
    Panel.RefreshLamTypes(true);
    Panel.LamTypesCBX.SelectText(QStringLiteral("Золотой дуб"));
    Panel.LamTypesCBXChange(nullptr);
    Panel.LamTypesType.SelectText(QStringLiteral("Внутренняя"));
    ASSERT_EQ(SaveNewPosition(), QString());
    DataSet &rows = *Dm->constructions;

    const OfferTextTable &table = Panel.Offer.TextTable;
    for (int column = 0; column < OfferTextTable::RowCells; ++column) {
        QByteArray lines;
        for (const QString &line : table.Column(column))
            lines += TextToAnsi(line) + "\r\n";
        EXPECT_EQ(DecompressBytes(Stored(qPrintable(QStringLiteral("c%1").arg(column))).toByteArray()), lines)
            << column;
    }

    const QByteArray offer = Stored("OFFER").toByteArray();
    const QByteArray info = Stored("INFO").toByteArray();
    const QByteArray drawing = Stored("Constr").toByteArray();
    EXPECT_EQ(quint32(Stored("CRCOffer").toInt()), CRC32OfBuffer(offer));
    EXPECT_EQ(quint32(Stored("CRCDrawing").toInt()), CRC32OfBuffer(drawing));
    EXPECT_EQ(quint32(Stored("CRCModel").toInt()), CRC32OfBuffer(Stored("MODEL").toByteArray()));
    TECXMLParser model;
    ReadModelDocument(Stored("MODEL").toByteArray(), model);
    TXMLItem *sums = model.Root()->NamedItem(QStringLiteral("CRC"));
    EXPECT_EQ(sums->NamedItem(QStringLiteral("OFFER"))->AsInt64(), CRC32OfBuffer(offer));
    EXPECT_EQ(sums->NamedItem(QStringLiteral("INFO"))->AsInt64(), CRC32OfBuffer(info));
    EXPECT_EQ(sums->NamedItem(QStringLiteral("DRAWING"))->AsInt64(), CRC32OfBuffer(drawing));
    EXPECT_EQ(sums->NamedItem(QStringLiteral("OID"))->AsInteger(), 1);
    EXPECT_EQ(sums->NamedItem(QStringLiteral("CID"))->AsInteger(), PositionID);

    QImage picture;
    ASSERT_TRUE(picture.loadFromData(drawing, "PNG"));
    EXPECT_EQ(picture.size(), QSize(193, 168));

    ASSERT_TRUE(rows.Locate(QStringLiteral("ID"), PositionID));
    EXPECT_NO_THROW(CheckConstructionCRC(false));

    // The panel set up afresh from the stored model finds the selections again.
    Panel.LamTypesCBX.SetItemIndex(0);
    Panel.LamTypesCBXChange(nullptr);
    World.Fixture.Settings().Set(QStringLiteral("Flag"), 7, false); // no trim colour of its own
    LoadConfigSections(Panel, model.Root(), true);
    EXPECT_EQ(Panel.ComboBoxPS.Text(), QStringLiteral("SYS60"));
    EXPECT_EQ(Panel.ComboBoxFS.Text(), QStringLiteral("FURN1"));
    EXPECT_EQ(Panel.ComboBoxCTypes.Text(), QStringLiteral("Окно"));
    EXPECT_EQ(Panel.ComboBoxPaneTypes.Text(), QStringLiteral("4-16-4"));
    EXPECT_EQ(Panel.LamTypesCBX.Text(), QStringLiteral("Золотой дуб"));
    EXPECT_EQ(Panel.LamTypesType.Text(), QStringLiteral("Внутренняя"));
}

// --- the cases of the row's values --------------------------------------------

struct SaveCase {
    const char *Name;
    void (*Prepare)(SaveConstrTest &); // after the position is added, before the save
    StoredValues Expected;
};

void SetDevices(SaveConstrTest &T, const QString &System, const QString &Type, const QString &Row)
{
    T.SetCatalogue("profsys", "DevName", System);
    T.SetCatalogue("constrtypes", "DevName", Type);
    Calc().CalcXML.Root()->NamedItem(QStringLiteral("DevName"))->SetText(Row);
}

void SetMounting(SaveConstrTest &T, bool Enable, bool DistinctWork, bool Setting3, bool Box1, bool Box2, bool Box3)
{
    TXMLItem *mounting = T.World.Fixture.Environment().UserConfigDoc().Root()->NamedItem(QStringLiteral("UserMont"));
    mounting->NamedItem(QStringLiteral("Enable"))->SetAsBoolean(Enable);
    mounting->NamedItem(QStringLiteral("DistinctWork"))->SetAsBoolean(DistinctWork);
    T.World.Fixture.Settings().Set(QStringLiteral("Flag"), 3, Setting3);
    T.Panel.CheckBox1.SetCheckedSilently(Box1);
    T.Panel.CheckBox2.SetCheckedSilently(Box2);
    T.Panel.CheckBox3.SetCheckedSilently(Box3);
}

matlist OffcutLine(int ID, const char *ColorArt, double Znach, int Qty)
{
    matlist line;
    line.id = ID;
    line.color_art = QString::fromLatin1(ColorArt);
    line.znach = Znach;
    line.qty = Qty;
    line.mat_type = 1000;
    return line;
}

const SaveCase Cases[] = {
    {"WhiteLeavesTheLaminationOutAndEmptyDeviceNamesAreSkipped",
     [](SaveConstrTest &T) { SetDevices(T, QStringLiteral("A"), QString(), QString()); },
     {{"LTID", 0}, {"DevNameFull", QStringLiteral("A*-бел")}}},
    {"TheSecondSideTakesTheLaminationsThirdDeviceName",
     [](SaveConstrTest &T) {
         SetDevices(T, QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("R"));
         T.SetCatalogue("LamTypes", "DevName1", QStringLiteral("D1"));
         T.SetCatalogue("LamTypes", "DevName3", QStringLiteral("D3"));
         T.Panel.RefreshLamTypes(true);
         T.Panel.LamTypesCBX.SelectText(QStringLiteral("Золотой дуб"));
         T.Panel.LamTypesCBXChange(nullptr);
         T.Panel.LamTypesType.SelectText(QStringLiteral("Двухсторонняя"));
     },
     {{"LTID", 2}, {"CT", 2}, {"DevNameFull", QStringLiteral("A*T*D3*R")}}},
    {"ATypeThatIsNoIntegerKeepsTheFieldAndTheOtherValuesAreWritten",
     [](SaveConstrTest &T) {
         T.Row("ZType").SetAsInteger(9);
         OfferTextTable &table = T.Panel.Offer.TextTable;
         table.SetCell(7, table.RowCount() + 20, QStringLiteral("2.5"));
     },
     {{"ZType", 9}, {"ZSUMB", 184.93}, {"ZSUM", 184.93}, {"S", 1.68}}},
    {"AColumnWithoutTrailerKeepsTypeAndAreaAndSumsItsRows",
     [](SaveConstrTest &T) {
         T.Row("ZType").SetAsInteger(9);
         T.Row("S").SetAsFloat(3);
         OfferTextTable &table = T.Panel.Offer.TextTable;
         table.Clear();
         const auto row = [](const char *Cells) {
             OfferTextTable::Row cells;
             const QStringList texts = QString::fromLatin1(Cells).split(QLatin1Char('|'));
             std::copy(texts.cbegin(), texts.cend(), cells.begin());
             return cells;
         };
         table.AddRow(row("a|b|||10|||2.5|x"));
         table.AddRow(row("||||5|||-|7"));
     },
     // ZSUMM 2.5; ZSUMB row 1 of column 8; ZSUM 10 + 5 + 2.5.
     {{"ZSUMM", 2.5}, {"ZSUMB", 7}, {"ZSUM", 17.5}, {"ZType", 9}, {"S", 3}}},
    {"NoSealChosenStoresNone",
     [](SaveConstrTest &T) { T.Panel.ComboBoxUTypes.SetItemIndex(-1); },
     {{"UTypeID", 0}}},
    {"NoCountedConstructionStoresNoSashes",
     [](SaveConstrTest &T) {
         T.Panel.Offer.ConstrOfferDoc.Root()->NamedItem(QStringLiteral("QTY"))->SetAsInteger(0);
     },
     {{"QQ", 0}, {"QS", 0}}},
    {"TheQuantityMultipliesSashesAndGlassUnits",
     [](SaveConstrTest &T) { T.Panel.State().ProductQty = 2; },
     // One sash and one glass unit a piece; the offer's counts stay its own.
     {{"QQ", 1}, {"QS", 2}, {"QPANES", 2}, {"QIMP", 0}}},
    {"OffcutLinesGiveTheSumOfTheirSortedTexts",
     [](SaveConstrTest &T) {
         matlist listed = OffcutLine(20, "W", 1.5, 2);
         listed.OptNPS = QStringLiteral("5, 97");
         T.AddLine(listed);
         matlist own = OffcutLine(10, "B", 600, 1);
         own.uOptProfile = 97;
         T.AddLine(own);
         matlist other = OffcutLine(30, "C", 1, 1);
         other.OptNPS = QStringLiteral("197,99");
         T.AddLine(other);
     },
     {{"is97profile", int(CRC32OfString(QStringLiteral("10,B,600,1;20,W,1.5,2")))},
      {"is99profile", int(CRC32OfString(QStringLiteral("30,C,1,1")))}}},
    {"TheGlobalMarksAreStoredAsIntegers",
     [](SaveConstrTest &T) {
         T.SetGlobal(QStringLiteral("НЕСТАНДАРТ"), QStringLiteral(" 1"));
         T.SetGlobal(QStringLiteral("АРКА"), QStringLiteral("2"));
     },
     {{"U90", 1}, {"ARKA", 2}}},
    {"MissingOrNonIntegerMarksKeepTheFields",
     [](SaveConstrTest &T) {
         T.Row("U90").SetAsInteger(5);
         T.Row("ARKA").SetAsInteger(6);
         T.RemoveGlobal(QStringLiteral("НЕСТАНДАРТ"));
         T.SetGlobal(QStringLiteral("АРКА"), QStringLiteral("да"));
     },
     {{"U90", 5}, {"ARKA", 6}}},
    {"TogetherTheCommonBoxMarksMounting",
     [](SaveConstrTest &T) { SetMounting(T, false, false, false, true, false, true); },
     {{"MV", 1}, {"DMV", 0}}},
    {"TogetherTheSeparateBoxesCountNothing",
     [](SaveConstrTest &T) { SetMounting(T, false, false, false, false, true, true); },
     {{"MV", 0}, {"DMV", 0}}},
    {"SeparateBySettingEachBoxMarksItsOwn",
     [](SaveConstrTest &T) { SetMounting(T, false, false, true, true, false, true); },
     {{"MV", 0}, {"DMV", 1}}},
    {"TheUsersMountingOverridesTheSetting",
     [](SaveConstrTest &T) { SetMounting(T, true, false, true, true, true, true); },
     {{"MV", 1}, {"DMV", 0}}},
    {"TheUsersSeparateMounting",
     [](SaveConstrTest &T) { SetMounting(T, true, true, false, false, true, true); },
     {{"MV", 1}, {"DMV", 1}}},
};

class SaveConstrCases : public SaveConstrTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveConstrCases, StoresTheRowsValues)
{
    ASSERT_EQ(SaveNewPosition([this] { GetParam().Prepare(*this); }), QString());
    ExpectStored(GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Saved, SaveConstrCases, ::testing::ValuesIn(Cases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// Suspended, the caller applies the row and starts the writer, which then
// finds the row committed.
TEST_F(SaveConstrTest, ASuspendedSaveLeavesTheRowPendingAndTheWriterToTheCaller)
{
    AddPosition();
    Panel.SaveCurrdataToConstr(true);
    EXPECT_TRUE(Stored("ZSUMB").isNull());
    QThread *writer = CurrentWriter(WriterThread::Save);
    ASSERT_NE(writer, nullptr);
    EXPECT_FALSE(writer->isRunning());
    EXPECT_FALSE(writer->isFinished());

    Dm->constructions->ApplyUpdates(-1);
    writer->start();
    ASSERT_EQ(JoinWriter(WriterThread::Save), QString());
    EXPECT_NEAR(Stored("ZSUMB").toDouble(), 184.93, 1e-9);
    EXPECT_EQ(Stored("CRCE2").toInt(), Stored("CRCE1").toInt());
}

// The second save takes the hand-over only once the first writer is done
// with it: each writer marks its own position.
TEST_F(SaveConstrTest, TwoSavesInARowEachWriterMarksItsOwnPosition)
{
    AddPosition();
    Panel.SaveCurrdataToConstr(false);
    const int second = NewPosition();
    Panel.SaveCurrdataToConstr(false);
    ASSERT_EQ(JoinWriter(WriterThread::Save), QString());

    for (const int id : {PositionID, second}) {
        EXPECT_EQ(Committed(QStringLiteral("select CRCE2 from constructions where id = ?"), {id}),
                  Committed(QStringLiteral("select CRCE1 from constructions where id = ?"), {id}))
            << id;
    }
}

// --- bar parameters -------------------------------------------------------------

TEST_F(SaveConstrTest, BarNamesAreStoredAsTheyAreOrWithThePositionInBase36)
{
    AddBar(QStringLiteral("_12"), 1, 2, 3);
    AddBar(QStringLiteral("O'Neil"), 4, 5, 6);
    ASSERT_EQ(SaveNewPosition(), QString());
    // 100 = 2 × 36 + 28: "2S".
    const QString sql =
        QStringLiteral("select count(*) from barsparams where pid = ? and bid = ? and nor = ? and nos = ? and cq = ?");
    for (const char *bar : {"2S12|1|2|3", "O'Neil|4|5|6"}) {
        const QStringList v = QString::fromUtf8(bar).split(QLatin1Char('|'));
        EXPECT_EQ(Committed(sql, {PositionID, v[0], v[1].toInt(), v[2].toInt(), v[3].toInt()}).toInt(), 1) << bar;
    }
}

// With the switch off no commit follows the row's own, so a row left
// uncommitted would stop the writer's no-wait transaction on its lock.
TEST_F(SaveConstrTest, WithTheBarSwitchOffTheOldRowsGoNoneComeAndTheWriterMeetsNoLock)
{
    Execute(QStringLiteral("insert into barsparams (pid, bid) values (?, 'old')"), {PositionID});
    SetSwitch(TableSwitches::BarParams, false);
    AddBar(QStringLiteral("_12"), 1, 2, 3);
    ASSERT_EQ(SaveNewPosition(), QString());
    EXPECT_EQ(Stored("CRCE2").toInt(), Stored("CRCE1").toInt());
    // The delete waits for the orders transaction's next commit; that
    // transaction sees it already.
    FbStatement count(Module->IBTransactionO(), QStringLiteral("select count(*) from barsparams where pid = ?"));
    count.SetParam(0, PositionID);
    count.Execute();
    ASSERT_TRUE(count.Fetch());
    EXPECT_EQ(count.Value(0).toInt(), 0);
}

// --- what the save refuses ------------------------------------------------------

TEST_F(SaveConstrTest, ASelectionWithoutItsCatalogueRecordIsRefusedByName)
{
    Panel.ComboBoxPS.SetItems({QStringLiteral("SYS60"), QStringLiteral("SYS99")});
    Panel.ComboBoxPS.SetItemIndex(1);
    AddPosition();
    try {
        Panel.SaveCurrdataToConstr(false);
        ADD_FAILURE() << "saved";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ComboBoxPS"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"SYS99\""))) << e.Message().toStdString();
    }
    EXPECT_TRUE(Row("PSID").IsNull());
    EXPECT_EQ(CurrentWriter(WriterThread::Save), nullptr);
}

TEST_F(SaveConstrTest, AFailingPictureRaisesBeforeAnythingIsWritten)
{
    Panel.Offer.Picture = QImage();
    AddPosition();
    EXPECT_THROW(Panel.SaveCurrdataToConstr(false), EConvertError);
    EXPECT_TRUE(Row("Constr").IsNull());
    EXPECT_EQ(CurrentWriter(WriterThread::Save), nullptr);
}

// The bars before the refused one are not stored either, and the old rows
// stay, also after the orders transaction's next commit.
TEST_F(SaveConstrTest, ABarTheDatabaseRefusesEndsTheSaveBeforeAWriterExists)
{
    Execute(QStringLiteral("insert into barsparams (pid, bid) values (?, 'old')"), {PositionID});
    AddBar(QStringLiteral("_12"), 1, 2, 3);
    AddBar(QString(400, QLatin1Char('x')), 1, 1, 1);
    AddPosition();
    EXPECT_THROW(Panel.SaveCurrdataToConstr(false), Exception);
    EXPECT_EQ(CurrentWriter(WriterThread::Save), nullptr);
    TBRSRV::CommitTransaction(Module->IBTransactionO());
    EXPECT_EQ(Committed(QStringLiteral("select list(bid) from barsparams where pid = ?"), {PositionID}).toString(),
              QStringLiteral("old"));
}

} // namespace
