// The road of a priced window: the fixture's window with a sill, discounts,
// mounting, the order's margin and a final formula, priced and offered, held
// against the values worked out by hand in tests/fixtures/pricing; added to
// its order, refused, and opened again from the order and saved.

#include "offer_golden_support.h"
#include "pricing_test_support.h"

#include "common/test_support.h"

#include "calc/datamodule/dmr.h"
#include "calc/model_file/model_reader.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/make_recalc.h"
#include "calc/stored/new_calc_setup.h"
#include "calc/stored/recalc_session.h"
#include "calc/stored/stored_construction.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "data/maintenance/writer_threads.h"
#include "data/matlist.h"
#include "data/settings/access_passwords.h"
#include "data/settings/settings_values.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "pricing/accessories/set_all_kompl.h"
#include "pricing/closing/position_steps.h"
#include "pricing/ui/ctrl_f.h"
#include "pricing/ui/set_all_kompl_f.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// tests/fixtures/pricing/road.values.xml
class RoadValues {
public:
    RoadValues() { FDocument.LoadFromFile(FixturePath(QStringLiteral("pricing/road.values.xml"))); }
    TXMLItem *Section(const char *Name) { return FDocument.Root()->NamedItem(QString::fromLatin1(Name)); }
    double Number(const char *Section_, const char *Name)
    {
        return Section(Section_)->NamedItem(QString::fromLatin1(Name))->AsFloat();
    }

private:
    TECXMLParser FDocument;
};

void SetValue(DataSet &Set, const char *Field, const QVariant &Value)
{
    Set.First();
    Set.Edit();
    Set.FieldByName(QString::fromLatin1(Field))->SetValue(Value);
    Set.Post();
}

// The user at the password prompt: types the stored password (none is
// stored) and notes the operations asked for.
class PasswordTyper : public AccessPasswordPrompt {
public:
    PasswordTyper() { SetAccessPasswordPrompt(this); }
    ~PasswordTyper() override
    {
        SetAccessPasswordPrompt(nullptr);
        for (const int operation : Asked)
            SetAccessGranted(operation, false);
    }
    PasswordTyper(const PasswordTyper &) = delete;
    PasswordTyper &operator=(const PasswordTyper &) = delete;

    bool Ask(int Index, const QString &, const std::function<bool(const QString &)> &Accept) override
    {
        Asked << Index;
        return Accept(QString());
    }

    QList<int> Asked;
};

// The road's world: the calculation fixture with road_catalogue.xml, in its
// sets and its databases; on those databases the order 1 of the client
// "Клиент дороги" with the margin GI1 10, the nine tables of the writer
// switched on, the system's MONTP 5, the final formula [P]*1.2, and the
// working session's main data module started, whose orders, positions and
// clients the calculation reads; and the panel's window offscreen, which the
// road's user drives by keys and clicks.
class RoadOffer : public ::testing::Test {
protected:
    RoadOffer()
    {
        Fixture.Set(QStringLiteral("articuls")).SetOnFilterRecord([](DataSet &DS) {
            return Calc().ArticleKindFilter.contains(DS.FieldByName(QStringLiteral("PARENTTIP"))->AsInteger());
        });
        Calculation = std::make_unique<FixtureCalculation>(Fixture);
        Calculation->AddTables(QStringLiteral("../pricing/road_catalogue.xml"));
        // A new calculation: nothing of an earlier one is added or pending.
        Recalc().Clear();
        SetValue(Fixture.Set(QStringLiteral("profsys")), "MONTP", 5);
        // The order's uniformity is not asked for.
        for (int setting = 10070; setting <= 10075; ++setting)
            Fixture.Settings().Set(QStringLiteral("Flag"), setting, false);
        Fixture.Document(QStringLiteral("GlobalConfigDoc"))
            .Root()
            ->NamedItem(QStringLiteral("ConstrPricePostFormula"))
            ->SetText(QStringLiteral("[P]*1.2"));
        StartSession();

        Form = std::make_unique<TCtrl>(Calc());
        Ctrl = &Panel();
        Calc().BindPanel(Ctrl);
        Panel().KomplSet = &Fixture.Set(QStringLiteral("kompl"));
        Panel().KomplFoldersSet = &Fixture.Set(QStringLiteral("komplcat"));
        Panel().GoodsSet = &Fixture.Set(QStringLiteral("goods"));
        // As the session wires it: the panel's close closes its window.
        Panel().OnClosePanel = [this] { Form->accept(); };
        // The overlays' colour is not chosen apart.
        Fixture.Settings().Set(QStringLiteral("Flag"), 7, false);
        // The orders window starts a new calculation of the order.
        InitNewCalc(Panel(), Calculation->Designer, false);
        ModelLoad().LoadedModelOrderID = 1;
        Calculation->Model = Fixture.RaiseModel(QStringLiteral("base_window"));
        Calculation->Designer.Model = Calculation->Model.get();
    }
    ~RoadOffer() override
    {
        Recalc().Clear();
        ModelLoad().LoadedModelOrderID = 0;
        Ctrl = nullptr;
        Form.reset();
        for (const char *name : {"offers", "constructions", "Clients"})
            Fixture.Environment().BindDataSet(QString::fromLatin1(name), &Fixture.Set(QString::fromLatin1(name)));
        DM = nullptr;
        Dm.reset();
        WaitForClearThread();
        TDM::Hooks() = {};
        BRSRV = nullptr;
    }

    void StartSession()
    {
        FixtureDatabases &databases = Calculation->Databases;
        const QString orders = QStringLiteral("BROFFERS.FDB");
        const QString catalogue = QStringLiteral("BRGLOBAL.FDB");
        databases.Execute(orders, QStringLiteral("insert into CLIENTS (ID, NAME) values (1, ?)"),
                          {QStringLiteral("Клиент дороги")});
        databases.Execute(orders, QStringLiteral("update OFFERS set CLIENTID = 1, GI1 = 10 where ID = 1"));
        // The new position comes after the fixture's position 1.
        databases.Execute(orders, QStringLiteral("set generator constructions_id to 99"));
        for (int setting = 102800; setting <= 102808; ++setting)
            databases.Execute(catalogue,
                              QStringLiteral("update or insert into userconfig (id, i1) values (?, 1) matching (id)"),
                              {setting});
        databases.Execute(catalogue, QStringLiteral("update PROFSYS set MONTP = 5 where ID = 1"));
        Module = LoggedInModule();
        BRSRV = Module.get();
        // The fixture's databases have not met the main data module yet: its
        // first start adds its own tables, as on a first working session.
        Module->SetBaseVersion(0);
        Module->ResetSchemaVersionCache();
        Dm = std::make_unique<TDM>(*Module);
        DM = Dm.get();
        // The orders window shows the order and opens it.
        Module->ReFilterOffersByQuery(QStringLiteral("offers.ID = 1"));
        Dm->offers->Close();
        Dm->offers->Open();
        ASSERT_TRUE(Dm->offers->Locate(QStringLiteral("ID"), 1));
        ASSERT_EQ(Dm->offers->FieldByName(QStringLiteral("GI1"))->AsFloat(), 10);
        for (int setting = 102800; setting <= 102808; ++setting)
            ASSERT_TRUE(Dm->Values().Flag(setting)) << setting;
        ASSERT_EQ(DMr->MountingGoodsID, 202);
        CalcEnvironment &environment = Fixture.Environment();
        environment.BindDataSet(QStringLiteral("offers"), Dm->offers);
        environment.BindDataSet(QStringLiteral("constructions"), Dm->constructions);
        environment.BindDataSet(QStringLiteral("Clients"), Dm->Clients);
    }

    PricingPanel &Panel() { return Form->Panel(); }
    template <class Widget>
    Widget *Find(const char *Name)
    {
        auto *widget = Form->findChild<Widget *>(QString::fromLatin1(Name));
        EXPECT_NE(widget, nullptr) << Name;
        return widget;
    }
    static void Type(QLineEdit *Edit, const QString &Text)
    {
        Edit->clear();
        QTest::keyClicks(Edit, Text);
    }
    static void Type(QDoubleSpinBox *Spin, const QString &Text)
    {
        Spin->setFocus();
        Spin->selectAll();
        QTest::keyClicks(Spin, Text);
        QTest::keyClick(Spin, Qt::Key_Return);
    }

    // The sill "Подоконник ПВХ" (kompl 7) through the add command: picked
    // in the catalogue, then 1300 long and 250 wide in its dialog.
    void AddSill()
    {
        Panel().OnPickAccessory = [](DataSet &, DataSet &, TECXMLParser &, const std::function<void()> &) {
            return 7;
        };
        Panel().ShowSetAllKompl = [](SetAllKompl &Installation) {
            TSetAllKomplF dialog(Installation);
            dialog.show();
            Type(dialog.findChild<QDoubleSpinBox *>(QStringLiteral("SpinBoxP1")), QStringLiteral("1300"));
            Type(dialog.findChild<QDoubleSpinBox *>(QStringLiteral("SpinBoxP2")), QStringLiteral("250"));
            dialog.findChild<QPushButton *>(QStringLiteral("BitBtnOk"))->click();
            return dialog.result() == QDialog::Accepted;
        };
        Find<QPushButton>("BitBtnAddKompl")->click();
    }

    // The road up to the offer: the system and the glass unit as listed, 2
    // pieces, RR1 10, RR3 5, mounting ticked, the sill; then the designer's
    // calculate command and the offer.
    void CalculateAndOffer()
    {
        PricingPanel &panel = Panel();
        panel.FilterPExecute();
        // The lines of the named discount groups, as a new calculation shows them.
        for (const int group : {1, 3})
            panel.State().DiscountLineVisible[std::size_t(group)] = true;
        panel.PullDiscounts();
        EXPECT_EQ(Find<QComboBox>("ComboBoxPS")->currentText(), QStringLiteral("SYS60"));
        EXPECT_EQ(Find<QComboBox>("ComboBoxPaneTypes")->currentText(), QStringLiteral("4-16-4"));
        QTest::keyClick(Find<QSpinBox>("SpinEditQty"), Qt::Key_Up);
        Type(Find<QLineEdit>("RR1"), QStringLiteral("10"));
        Type(Find<QLineEdit>("RR3"), QStringLiteral("5"));
        Find<QCheckBox>("CheckBox1")->click();
        AddSill();
        Calculation->Calculate(std::move(Calculation->Model));
        panel.Action(QStringLiteral("KomPred")).Execute();
    }

    // Ctrl+D on the panel's window, the question answered, the writers waited for;
    // the texts of the messages shown.
    QStringList AddByCtrlD(int Answer = mrYes)
    {
        QStringList shown;
        const MessageDialogHandler previous =
            SetMessageDialogHandler([&shown, Answer](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
                shown << Text;
                return int(shown.size() == 1 ? Answer : mrOk);
            });
        Form->show();
        QApplication::setActiveWindow(Form.get());
        QTest::keyClick(Form.get(), Qt::Key_D, Qt::ControlModifier);
        WriterLeft = CurrentWriter(WriterThread::Save) != nullptr;
        JoinWriter(WriterThread::Save);
        JoinWriter(WriterThread::Statistics);
        SetMessageDialogHandler(previous);
        return shown;
    }
    // The orders window opens the stored position again: the model loader
    // reads it into the panel, the designer is closed and the question to
    // save answered; the writers waited for. The texts of the messages shown.
    QStringList OpenAgainAndClose(int ID, int Answer = mrYes)
    {
        QStringList shown;
        const MessageDialogHandler previous =
            SetMessageDialogHandler([&shown, Answer](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
                shown << Text;
                return Answer;
            });
        ModelLoaderHooks &hooks = ModelLoad().Hooks;
        const ModelLoaderHooks before = hooks;
        hooks.MakeRecalc = [this] { MakeRecalc(Panel(), Calculation->Designer); };
        hooks.ClearNewCalc = [] { ClearNewCalc(); };
        // The stored accessories are looked up in the catalogue, as the session has it.
        ModelLoad().KomplCatalogue = Dm->kompl;
        CalcClosingHooks().Log = [this](const QString &Text, int Kind) { OrdersLog.append({Text, Kind}); };
        Recalc().ConstructionChanged = true;
        EXPECT_TRUE(Dm->constructions->Locate(QStringLiteral("ID"), ID));
        LoadConstructionFromBase(Panel(), Calculation->Designer, false);
        JoinWriter(WriterThread::Save);
        JoinWriter(WriterThread::Statistics);
        hooks = before;
        CalcClosingHooks() = {};
        ModelLoad().KomplCatalogue = nullptr;
        SetMessageDialogHandler(previous);
        return shown;
    }
    QVariant Stored(const QString &Sql, const QVariantList &Params = {})
    {
        return CommittedValue(Calculation->Databases.Path(QStringLiteral("BROFFERS.FDB")), Sql, Params);
    }
    // The order's change record logged Skip records after its first.
    void ReadChange(TECXMLParser &Record, int Skip = 0)
    {
        Record.LoadFromBytesCompressed(
            Stored(QStringLiteral("select first 1 skip %1 DATA from OFFERS_CH where OID = 1 order by ID").arg(Skip))
                .toByteArray(),
            0, 0, 0);
    }

    CalcFixture Fixture;
    std::unique_ptr<FixtureCalculation> Calculation;
    std::unique_ptr<TBRSRV> Module;
    std::unique_ptr<TDM> Dm;
    std::unique_ptr<TCtrl> Form;
    PasswordTyper Passwords;
    bool WriterLeft = false; // the last add left a save writer behind
    QList<std::pair<QString, int>> OrdersLog; // the lines the closing gave the orders window
};

TEST_F(RoadOffer, IsTheOfferWorkedOutByHand)
{
    CalculateAndOffer();
    const QStringList differences = CompareOfferWithGolden(Panel(), QStringLiteral("road.offer"));
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Calculation->Shown.isEmpty()) << Calculation->Shown.join(QLatin1Char('\n')).toStdString();
    // The order's own margin is priced only with the markup password.
    EXPECT_EQ(Passwords.Asked, QList<int>{4});
}

TEST_F(RoadOffer, LeavesTheSumsStatisticsAndMountingRowWorkedOutByHand)
{
    CalculateAndOffer();
    RoadValues golden;
    const CalcState &state = Calc();
    const OfferResults &offer = Panel().Offer;
    const std::pair<const char *, double> sums[] = {
        {"MatPriceSum", state.MatPriceSum},     {"MatCostSum", state.MatCostSum},
        {"MatWeightSum", state.MatWeightSum},   {"PositionTotal", offer.PositionTotal},
        {"MountTotal", offer.MountTotal},       {"DismountTotal", offer.DismountTotal},
    };
    for (const auto &[name, actual] : sums)
        EXPECT_NEAR(actual, golden.Number("Sums", name), 1e-6) << name;

    for (const MaterialList *list : {&state.CalcSpisok, static_cast<const MaterialList *>(&state.FullSpisok)}) {
        ASSERT_GE(list->Last, 0);
        const matlist &row = list->Rows[std::size_t(list->Last)];
        EXPECT_EQ(row.id, golden.Number("MountingRow", "id"));
        EXPECT_EQ(row.redid, golden.Number("MountingRow", "redid"));
        EXPECT_EQ(row.qty, golden.Number("MountingRow", "qty"));
        EXPECT_NEAR(row.znach, golden.Number("MountingRow", "znach"), 1e-6);
        EXPECT_NEAR(row.prize, golden.Number("MountingRow", "prize"), 1e-6);
        EXPECT_NEAR(row.inprize, golden.Number("MountingRow", "inprize"), 1e-6);
        EXPECT_EQ(row.vh, golden.Section("MountingRow")->NamedItem(QStringLiteral("vh"))->Text());
    }

    // Every non-zero cell, and no other.
    QStringList differences;
    TXMLItem *cells = golden.Section("Stats");
    for (int rid = 1; rid <= OfferStatsTable::Rows; ++rid) {
        for (int cid = 1; cid <= OfferStatsTable::Columns; ++cid) {
            const QString name = QStringLiteral("R%1_C%2").arg(rid).arg(cid);
            const int at = cells->IndexOfName(name);
            const double expected = at >= 0 ? cells->SubItems(at)->AsFloat() : 0;
            const double actual = offer.OfferStats.At(rid, cid);
            if (std::abs(actual - expected) > 1e-6)
                differences << QStringLiteral("%1: %2 instead of %3").arg(name).arg(actual).arg(expected);
        }
    }
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}

// The texts of the first column of every row a query on the orders
// database gives for the position, sorted.
QStringList Column(const QString &Orders, const QString &Sql, int Position)
{
    FbConnection base;
    base.SetDatabaseName(Orders);
    base.SetUserName(QStringLiteral("SYSDBA"));
    FbStatement query(base.DefaultTransaction(), Sql);
    query.SetParam(0, Position);
    query.Execute();
    QStringList values;
    while (query.Fetch())
        values << query.Value(0).toString();
    values.sort();
    return values;
}

TEST_F(RoadOffer, AddedToTheOrderByCtrlDIsStoredWithItsDetailsAndLogged)
{
    CalculateAndOffer();
    const QString orders = Calculation->Databases.Path(QStringLiteral("BROFFERS.FDB"));
    const auto stored = [this](const QString &Sql, const QVariantList &Params = {}) { return Stored(Sql, Params); };
    const int before = stored(QStringLiteral("select count(*) from constructions where pid = 1")).toInt();

    const QStringList asked = AddByCtrlD();
    EXPECT_EQ(asked, (QStringList{TranslateText(QStringLiteral("{Добавить изделие в заказ?}")),
                                  TranslateText(QStringLiteral("{Операция выполнена}."))}));
    EXPECT_TRUE(Recalc().AddedToOrder);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from constructions where pid = 1")).toInt(), before + 1);
    const int id = stored(QStringLiteral("select max(id) from constructions where pid = 1")).toInt();

    // The row, as worked out by hand, and its offer.
    RoadValues golden;
    TXMLItem *row = golden.Section("Row");
    for (int i = 0; i < row->Count(); ++i) {
        const TXMLItem *expected = row->SubItems(i);
        const QVariant value =
            stored(QStringLiteral("select %1 from constructions where id = ?").arg(expected->Name()), {id});
        bool number = false;
        const double figure = expected->Text().toDouble(&number);
        if (number)
            EXPECT_NEAR(value.toDouble(), figure, 1e-6) << expected->Name().toStdString();
        else
            EXPECT_EQ(value.toString(), expected->Text()) << expected->Name().toStdString();
    }
    TECXMLParser offer;
    offer.LoadFromBytesCompressed(
        stored(QStringLiteral("select OFFER from constructions where id = ?"), {id}).toByteArray(), 0, 0, 0);
    EXPECT_NEAR(offer.Root()->NamedItem(QStringLiteral("PT"))->AsFloat(), golden.Number("Row", "ZSUMB"), 1e-6);
    EXPECT_EQ(offer.Root()->NamedItem(QStringLiteral("CID"))->AsInteger(), id);
    const std::pair<const char *, const char *> counts[] = {{"QQ", "QTY"}, {"Q", "COUNT"}};
    for (const auto &[column, item] : counts)
        EXPECT_EQ(stored(QStringLiteral("select %1 from constructions where id = ?").arg(QString::fromLatin1(column)), {id})
                      .toInt(),
                  offer.Root()->NamedItem(QString::fromLatin1(item))->AsInteger())
            << column;
    const QByteArray model = stored(QStringLiteral("select MODEL from constructions where id = ?"), {id}).toByteArray();
    EXPECT_EQ(quint32(stored(QStringLiteral("select CRCModel from constructions where id = ?"), {id}).toInt()),
              CRC32OfBuffer(model));
    // The writer met the committed row and marked it.
    EXPECT_EQ(stored(QStringLiteral("select CRCE2 from constructions where id = ?"), {id}),
              stored(QStringLiteral("select CRCE1 from constructions where id = ?"), {id}));

    // One priced row per line of the construction, the mounting row among them.
    QStringList lines;
    const MaterialList &full = Calc().FullSpisok;
    for (int i = 0; i <= full.Last; ++i)
        lines << QString::number(full.Rows[std::size_t(i)].id);
    lines.sort();
    EXPECT_TRUE(lines.contains(QStringLiteral("202")));
    EXPECT_EQ(Column(orders, QStringLiteral("select gid from calcrep where pid = ?"), id), lines);
    // The report rows are the statistics' non-zero cells (in ten-thousandths).
    TXMLItem *cells = golden.Section("Stats");
    QStringList expectedCells;
    for (int i = 0; i < cells->Count(); ++i)
        expectedCells << cells->SubItems(i)->Name() + QLatin1Char('=') +
                             QString::number(std::llround(cells->SubItems(i)->AsFloat() * 10000));
    expectedCells.sort();
    EXPECT_EQ(Column(orders,
                     QStringLiteral("select 'R' || rid || '_C' || cid || '=' || cast(round(zvalue * 10000) as integer) "
                                    "from offersrep where pid = ?"),
                     id),
              expectedCells);

    // One change record: action 1 of the position, its price as V2.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from OFFERS_CH where OID = 1")).toInt(), 1);
    TECXMLParser change;
    ReadChange(change);
    TXMLItem *record = change.Root();
    EXPECT_EQ(record->NamedItem(QStringLiteral("Action"))->AsInteger(), 1);
    EXPECT_EQ(record->NamedItem(QStringLiteral("CID"))->AsInteger(), id);
    EXPECT_NEAR(record->NamedItem(QStringLiteral("ConstrParams"))
                    ->NamedItem(QStringLiteral("Цена"))
                    ->NamedItem(QStringLiteral("V2"))
                    ->AsFloat(),
                golden.Number("Sums", "PositionTotal"), 1e-6);
    // Adding closes the panel.
    EXPECT_FALSE(Form->isVisible());
}

// The rows of every table the add writes that belong to a position the
// road reserved (the generator starts at 100), each table named with its count.
QStringList RowsOfNewPositions(const QString &Orders)
{
    const std::pair<const char *, const char *> tables[] = {
        {"constructions", "ID"},          {"calcrep", "PID"},
        {"calcrepu", "PID"},              {"offersrep", "PID"},
        {"constructions_ugols", "PID"},   {"constructions_kompl", "PID"},
        {"constructions_constr", "PID"},  {"constructions_sprofs", "PID"},
        {"constructions_oc", "PID"},      {"barsparams", "PID"},
        {"constructions_nonstandart", "CONSTRUCTIONS_ID"},
    };
    QStringList found;
    for (const auto &[table, key] : tables) {
        const int rows = CommittedValue(Orders,
                                        QStringLiteral("select count(*) from %1 where %2 >= 100")
                                            .arg(QString::fromLatin1(table), QString::fromLatin1(key)))
                             .toInt();
        if (rows > 0)
            found << QStringLiteral("%1: %2").arg(QString::fromLatin1(table)).arg(rows);
    }
    return found;
}

TEST_F(RoadOffer, AnAddCancelledOrRefusedStoresAndLogsNothing)
{
    const struct {
        const char *What;
        int Answer;
        int Creator; // the order's CreatorID; 0: none
        int CalcOrderID;
        int SameFittings; // setting 10071
        const char *Message; // after the question; empty: none
    } cases[] = {
        {"cancelled", mrCancel, 0, 1, 0, ""},
        {"no rights to the order of another user", mrYes, 999, 1, 0,
         "Заказ может быть отредактирован только создателем!"},
        {"the calculation of another order", mrYes, 0, 2, 0, "{Несовпадение ID заказа и данных XML}!"},
        {"other fittings in the order", mrYes, 0, 1, 1, "{В заказе не допускаются различные фурнитуры}!"},
    };
    const QString orders = Calculation->Databases.Path(QStringLiteral("BROFFERS.FDB"));
    // The order's position 1 has other fittings.
    Calculation->Databases.Execute(QStringLiteral("BROFFERS.FDB"),
                                   QStringLiteral("update constructions set FSID = 2, PSID = 1 where id = 1"));
    CalculateAndOffer();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        Calculation->Databases.Execute(QStringLiteral("BROFFERS.FDB"),
                                       QStringLiteral("update offers set CreatorID = ? where ID = 1"),
                                       {c.Creator ? QVariant(c.Creator) : QVariant()});
        Dm->offers->RefreshRecord();
        ModelLoad().LoadedModelOrderID = c.CalcOrderID;
        Fixture.Settings().Set(QStringLiteral("Flag"), 10071, c.SameFittings != 0);
        QStringList expected{TranslateText(QStringLiteral("{Добавить изделие в заказ?}"))};
        if (*c.Message)
            expected << TranslateText(QString::fromUtf8(c.Message));
        EXPECT_EQ(AddByCtrlD(c.Answer), expected);
        EXPECT_FALSE(WriterLeft);
        EXPECT_FALSE(Recalc().AddedToOrder);
        EXPECT_EQ(Stored(QStringLiteral("select count(*) from constructions where pid = 1")).toInt(), 1);
        EXPECT_EQ(RowsOfNewPositions(orders), QStringList());
        EXPECT_EQ(Stored(QStringLiteral("select count(*) from OFFERS_CH")).toInt(), 0);
        EXPECT_TRUE(Form->isVisible());
    }
}

TEST_F(RoadOffer, OpenedAgainAndSavedTheStoredPositionKeepsItsPriceAndIsLoggedAsChanged)
{
    CalculateAndOffer();
    AddByCtrlD();
    const QString orders = Calculation->Databases.Path(QStringLiteral("BROFFERS.FDB"));
    const int id = Stored(QStringLiteral("select max(id) from constructions where pid = 1")).toInt();
    const QStringList lines = Column(orders, QStringLiteral("select gid from calcrep where pid = ?"), id);
    ASSERT_FALSE(lines.isEmpty());

    EXPECT_EQ(OpenAgainAndClose(id), QStringList{TranslateText(QStringLiteral("{Сохранить изменения в заказе?}"))});
    EXPECT_EQ(Recalc().CalcCloseError, QString());
    EXPECT_FALSE(Recalc().CalcOpen);
    // The orders window's log names the position saved by its row and POS.
    const QString pos = Stored(QStringLiteral("select POS from constructions where id = ?"), {id}).toString();
    ASSERT_EQ(OrdersLog.size(), 1);
    EXPECT_TRUE(OrdersLog[0].first.startsWith(TranslateText(QStringLiteral("{Изменения сохранены}! {Позиция} ")) +
                                              QStringLiteral("2 / ") + pos + QLatin1Char(' ')))
        << OrdersLog[0].first.toStdString();
    EXPECT_EQ(OrdersLog[0].second, 2);
    // The same row written again: no second row, nor second detail rows.
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from constructions where pid = 1")).toInt(), 2);
    EXPECT_EQ(Column(orders, QStringLiteral("select gid from calcrep where pid = ?"), id), lines);
    RoadValues golden;
    const double price = golden.Number("Sums", "PositionTotal");
    EXPECT_NEAR(Panel().Offer.PositionTotal, price, 1e-6);
    EXPECT_NEAR(Stored(QStringLiteral("select ZSUMB from constructions where id = ?"), {id}).toDouble(),
                golden.Number("Row", "ZSUMB"), 1e-6);
    EXPECT_EQ(Stored(QStringLiteral("select CRCE2 from constructions where id = ?"), {id}),
              Stored(QStringLiteral("select CRCE1 from constructions where id = ?"), {id}));

    // Logged after the add: the change of the position, action 2.
    QList<int> actions;
    TECXMLParser change;
    const int logged = Stored(QStringLiteral("select count(*) from OFFERS_CH where OID = 1")).toInt();
    for (int i = 0; i < logged; ++i) {
        TECXMLParser record;
        ReadChange(record, i);
        actions << record.Root()->NamedItem(QStringLiteral("Action"))->AsInteger();
        if (actions.last() == 2)
            ReadChange(change, i);
    }
    EXPECT_EQ(actions.count(1), 1);
    ASSERT_EQ(actions.count(2), 1);
    TXMLItem *record = change.Root();
    EXPECT_EQ(record->NamedItem(QStringLiteral("CID"))->AsInteger(), id);
    // A field equal in the version opened and the one saved is left out: none
    // differs, the price least of all; nor is the order's own change mixed in.
    for (const char *group : {"ConstrParams", "RedParams", "IncParams", "OFChanges"})
        EXPECT_LT(record->IndexOfName(QString::fromLatin1(group)), 0) << group << '\n'
                                                                       << record->GetAsString().toStdString();
}

TEST_F(RoadOffer, AnOffcutProfileAddsItsWarningToTheSuccessMessage)
{
    // The frame profile is cut with the offcuts of code 97.
    Calculation->Databases.Execute(QStringLiteral("BRGLOBAL.FDB"),
                                   QStringLiteral("update goods set OptNPS = '97,12' where ID = 1"));
    Calculation->RestartModule();
    CalculateAndOffer();
    EXPECT_EQ(AddByCtrlD(),
              (QStringList{TranslateText(QStringLiteral("{Добавить изделие в заказ?}")),
                           TranslateText(QStringLiteral("{Операция выполнена}.")) + QStringLiteral("\r\r") +
                               TranslateText(QStringLiteral("{В заказ необходимо добавить обрезки профиля}!"))}));
    EXPECT_TRUE(Recalc().AddedToOrder);
}

TEST_F(RoadOffer, AnAddWhoseRowIsNotAppliedIsNotReportedAsDone)
{
    CalculateAndOffer();
    // The generator gives the new row the ID of the order's position 1.
    Calculation->Databases.Execute(QStringLiteral("BROFFERS.FDB"),
                                   QStringLiteral("set generator constructions_id to 0"));
    const QStringList shown = AddByCtrlD();
    EXPECT_FALSE(shown.contains(TranslateText(QStringLiteral("{Операция выполнена}.")))) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(Recalc().AddedToOrder);
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from OFFERS_CH where OID = 1")).toInt(), 0);
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from constructions where pid = 1")).toInt(), 1);
}

} // namespace
