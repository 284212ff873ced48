/*
 * Sets up a whole working session for pricing tests and plays its user through simulated keys and
 * clicks. The RoadWorld constructor prepares the fixture's sets, then the databases and data
 * module in StartSession, and last the panel's window. StartNewCalc comes next and gives the panel
 * its sets, then FillInPanel enters the choices. The globals BRSRV, DM and Ctrl point into objects
 * that RoadWorld owns, so two worlds cannot live side by side, and the destructor takes the links
 * down in order.
 */
#include "road_world.h"

#include "common/test_support.h"
#include "data_test_support.h"

#include "calc/datamodule/dmr.h"
#include "calc/model_file/model_reader.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/new_calc_setup.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "data/maintenance/writer_threads.h"
#include "data/settings/settings_values.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/accessories/set_all_kompl.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/set_all_kompl_f.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Changes the first record only, whatever the set's current position was.
void SetValue(DataSet &Set, const char *Field, const QVariant &Value)
{
    Set.First();
    Set.Edit();
    Set.FieldByName(QString::fromLatin1(Field))->SetValue(Value);
    Set.Post();
}

// Key clicks insert at the cursor, so the old text has to go first. Unlike setText, they also emit
// textEdited, as a user's typing does.
void Type(QLineEdit *Edit, const QString &Text)
{
    Edit->clear();
    QTest::keyClicks(Edit, Text);
}

// Selecting everything makes the first key replace the old number. Return makes the spin box take
// the text as its value and emit editingFinished.
void Type(QDoubleSpinBox *Spin, const QString &Text)
{
    Spin->setFocus();
    Spin->selectAll();
    QTest::keyClicks(Spin, Text);
    QTest::keyClick(Spin, Qt::Key_Return);
}

} // namespace

RoadValues::RoadValues()
{
    FDocument.LoadFromFile(FixturePath(QStringLiteral("pricing/road.values.xml")));
}

TXMLItem *RoadValues::Section(const char *Name)
{
    return FDocument.Root()->NamedItem(QString::fromLatin1(Name));
}

double RoadValues::Number(const char *Section_, const char *Name)
{
    return Section(Section_)->NamedItem(QString::fromLatin1(Name))->AsFloat();
}

PasswordTyper::PasswordTyper()
{
    // As a member of RoadWorld this object is built before the constructor's body runs, so the
    // prompt is already in place when StartSession begins.
    SetAccessPasswordPrompt(this);
}

PasswordTyper::~PasswordTyper()
{
    SetAccessPasswordPrompt(nullptr);
    // Grants are kept outside this object; they are withdrawn so that a later test is asked again.
    for (const int operation : Asked)
        SetAccessGranted(operation, false);
}

bool PasswordTyper::Ask(int Index, const QString &, const std::function<bool(const QString &)> &Accept)
{
    // Noted before the attempt, so a refused operation is listed and withdrawn too.
    Asked << Index;
    return Accept(QString());
}

RoadWorld::RoadWorld(CalcFixture &Fixture_)
    : Fixture(Fixture_)
{
    // The lambda captures nothing and reads the filter at each record, so later changes of
    // ArticleKindFilter count as well.
    Fixture.Set(QStringLiteral("articuls")).SetOnFilterRecord([](DataSet &DS) {
        return Calc().ArticleKindFilter.contains(DS.FieldByName(QStringLiteral("PARENTTIP"))->AsInteger());
    });
    Calculation = std::make_unique<FixtureCalculation>(Fixture);
    Calculation->AddTables(QStringLiteral("../pricing/road_catalogue.xml"));
    // A new calculation: nothing of an earlier one is added or pending.
    Recalc().Clear();
    // StartSession writes the same MONTP into the catalogue database, so that set and database
    // agree.
    SetValue(Fixture.Set(QStringLiteral("profsys")), "MONTP", 5);
    // The order's uniformity is not asked for.
    for (int setting = 10070; setting <= 10075; ++setting)
        Fixture.Settings().Set(QStringLiteral("Flag"), setting, false);
    // With [P] at 100 the formula gives 120.
    Fixture.Document(QStringLiteral("GlobalConfigDoc"))
        .Root()
        ->NamedItem(QStringLiteral("ConstrPricePostFormula"))
        ->SetText(QStringLiteral("[P]*1.2"));
    // Needs Calculation, whose databases it fills.
    StartSession();

    PanelWindow = std::make_unique<TCtrl>(Calc());
    Ctrl = &Panel();
    Calc().BindPanel(Ctrl);
}

RoadWorld::~RoadWorld()
{
    Recalc().Clear();
    ModelLoad().LoadedModelOrderID = 0;
    Ctrl = nullptr;
    PanelWindow.reset();
    // The environment outlives this world, so it gets the fixture's sets back before the data
    // module's own sets are destroyed with Dm.
    for (const char *name : {"offers", "constructions", "Clients"})
        Fixture.Environment().BindDataSet(QString::fromLatin1(name), &Fixture.Set(QString::fromLatin1(name)));
    // Dm goes before Module, on which it was built; Module and then Calculation with its databases
    // follow as members, in reverse order of declaration.
    DM = nullptr;
    Dm.reset();
    WaitForClearThread();
    TDM::Hooks() = {};
    BRSRV = nullptr;
}

void RoadWorld::StartSession()
{
    FixtureDatabases &databases = Calculation->Databases;
    const QString orders = QStringLiteral("BROFFERS.FDB");
    const QString catalogue = QStringLiteral("BRGLOBAL.FDB");
    databases.Execute(orders, QStringLiteral("insert into CLIENTS (ID, NAME) values (1, ?)"),
                      {QStringLiteral("Клиент дороги")});
    databases.Execute(orders, QStringLiteral("update OFFERS set CLIENTID = 1, GI1 = 10 where ID = 1"));
    // The new position comes after the fixture's position 1.
    databases.Execute(orders, QStringLiteral("set generator constructions_id to 99"));
    // Written before the data module starts; the assertions further down confirm that it sees all
    // nine as set.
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
    // Reopening runs the query again, now with the filter for order 1.
    Dm->offers->Close();
    Dm->offers->Open();
    // A failed assertion leaves only this function: the constructor goes on to build the panel,
    // while the environment keeps the fixture's sets.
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

void RoadWorld::StartNewCalc(ModelDesigner &Designer)
{
    Panel().KomplSet = &Fixture.Set(QStringLiteral("kompl"));
    Panel().KomplFoldersSet = &Fixture.Set(QStringLiteral("komplcat"));
    Panel().GoodsSet = &Fixture.Set(QStringLiteral("goods"));
    // As the session wires it: the panel's close closes its window.
    Panel().OnClosePanel = [this] { PanelWindow->accept(); };
    // The overlays' colour is not chosen apart.
    Fixture.Settings().Set(QStringLiteral("Flag"), 7, false);
    InitNewCalc(Panel(), Designer, false);
    // This mark lives outside the object, which is why the destructor sets it back to 0.
    ModelLoad().LoadedModelOrderID = 1;
}

// The sill "Подоконник ПВХ" (kompl 7) through the add command: picked in
// the catalogue, then 1300 long and 250 wide in its dialog.
void RoadWorld::AddSill()
{
    // Stands in for the catalogue window and answers at once.
    Panel().OnPickAccessory = [](DataSet &, DataSet &, TECXMLParser &, const std::function<void()> &) { return 7; };
    // The dialog is shown without exec(), so the lines after show() can fill it in straight away.
    // The result turns Accepted only if the OK button's click really accepts the dialog.
    Panel().ShowSetAllKompl = [this](SetAllKompl &Installation) {
        TSetAllKomplF dialog(Installation);
        dialog.show();
        Type(dialog.findChild<QDoubleSpinBox *>(QStringLiteral("SpinBoxP1")), QString::number(Sill.Length));
        Type(dialog.findChild<QDoubleSpinBox *>(QStringLiteral("SpinBoxP2")), QStringLiteral("250"));
        if (Sill.AlignedToWidth)
            dialog.findChild<QRadioButton *>(QStringLiteral("RadioButtonAL1"))->click();
        dialog.findChild<QPushButton *>(QStringLiteral("BitBtnOk"))->click();
        return dialog.result() == QDialog::Accepted;
    };
    // click() runs the command before it returns, so both callbacks must be set by now.
    Find<QPushButton>("BitBtnAddKompl")->click();
}

void RoadWorld::FillInPanel()
{
    PricingPanel &panel = Panel();
    panel.FilterPExecute();
    // The lines of the named discount groups, as a new calculation shows them.
    for (const int group : {1, 3})
        panel.State().DiscountLineVisible[std::size_t(group)] = true;
    panel.PullDiscounts();
    EXPECT_EQ(Find<QComboBox>("ComboBoxPS")->currentText(), QStringLiteral("SYS60"));
    EXPECT_EQ(Find<QComboBox>("ComboBoxPaneTypes")->currentText(), QStringLiteral("4-16-4"));
    // One key up adds a single step, from 1 piece to 2.
    QTest::keyClick(Find<QSpinBox>("SpinEditQty"), Qt::Key_Up);
    Type(Find<QLineEdit>("RR1"), QStringLiteral("10"));
    Type(Find<QLineEdit>("RR3"), QStringLiteral("5"));
    Find<QCheckBox>("CheckBox1")->click();
    AddSill();
}

void RoadWorld::JoinWriters()
{
    // The failure texts JoinWriter returns are dropped here; a test that needs them calls it
    // directly.
    JoinWriter(WriterThread::Save);
    JoinWriter(WriterThread::Statistics);
}

QVariant RoadWorld::Stored(const QString &Sql, const QVariantList &Params)
{
    // Reads by the database's path and not through Module, so changes still pending in the session
    // do not show. Call JoinWriters first for values that a writer stores.
    return CommittedValue(Calculation->Databases.Path(QStringLiteral("BROFFERS.FDB")), Sql, Params);
}
