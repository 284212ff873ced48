// The road of a priced window: the fixture's window with a sill, discounts,
// mounting, the order's margin and a final formula, priced and offered, held
// against the values worked out by hand in tests/fixtures/pricing; added to
// its order, refused, and opened again from the order and saved.

#include "offer_golden_support.h"
#include "road_world.h"

#include "data_test_support.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "calc/stored/make_recalc.h"
#include "calc/stored/recalc_session.h"
#include "calc/stored/stored_construction.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "data/matlist.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "pricing/closing/position_steps.h"
#include "pricing/pricing_panel.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The road on its world: the fixture's base window as the designer's model.
class RoadOffer : public ::testing::Test {
protected:
    RoadOffer()
    {
        Road.StartNewCalc(Calculation.Designer);
        Calculation.Model = Fixture.RaiseModel(QStringLiteral("base_window"));
        Calculation.Designer.Model = Calculation.Model.get();
    }

    PricingPanel &Panel() { return Road.Panel(); }

    // The road up to the offer: the road's user on the panel, then the
    // designer's calculate command and the offer.
    void CalculateAndOffer()
    {
        Road.FillInPanel();
        Calculation.Calculate(std::move(Calculation.Model));
        Panel().Action(QStringLiteral("KomPred")).Execute();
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
        Form.show();
        QApplication::setActiveWindow(&Form);
        QTest::keyClick(&Form, Qt::Key_D, Qt::ControlModifier);
        WriterLeft = CurrentWriter(WriterThread::Save) != nullptr;
        RoadWorld::JoinWriters();
        SetMessageDialogHandler(previous);
        return shown;
    }
    // The orders window opens the stored position again: the model loader
    // reads it into the panel, the designer is closed and the question to
    // save answered (Meanwhile runs as it is asked); the writers waited for.
    // The texts of the messages shown.
    QStringList OpenAgainAndClose(int ID, int Answer = mrYes, const std::function<void()> &Meanwhile = {})
    {
        QStringList shown;
        const MessageDialogHandler previous =
            SetMessageDialogHandler([&shown, Answer, &Meanwhile](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
                shown << Text;
                if (shown.size() == 1 && Meanwhile)
                    Meanwhile();
                return Answer;
            });
        ModelLoaderHooks &hooks = ModelLoad().Hooks;
        const ModelLoaderHooks before = hooks;
        hooks.MakeRecalc = [this] { MakeRecalc(Panel(), Calculation.Designer); };
        hooks.ClearNewCalc = [] { ClearNewCalc(); };
        // The stored accessories are looked up in the catalogue, as the session has it.
        ModelLoad().KomplCatalogue = Dm.kompl;
        CalcClosingHooks().Log = [this](const QString &Text, int Kind) { OrdersLog.append({Text, Kind}); };
        Recalc().ConstructionChanged = true;
        EXPECT_TRUE(Dm.constructions->Locate(QStringLiteral("ID"), ID));
        LoadConstructionFromBase(Panel(), Calculation.Designer, false);
        RoadWorld::JoinWriters();
        hooks = before;
        CalcClosingHooks() = {};
        ModelLoad().KomplCatalogue = nullptr;
        SetMessageDialogHandler(previous);
        return shown;
    }
    QVariant Stored(const QString &Sql, const QVariantList &Params = {}) { return Road.Stored(Sql, Params); }
    // The order's change record logged Skip records after its first.
    void ReadChange(TECXMLParser &Record, int Skip = 0)
    {
        Record.LoadFromBytesCompressed(
            Stored(QStringLiteral("select first 1 skip %1 DATA from OFFERS_CH where OID = 1 order by ID").arg(Skip))
                .toByteArray(),
            0, 0, 0);
    }

    CalcFixture Fixture;
    RoadWorld Road{Fixture};
    FixtureCalculation &Calculation = *Road.Calculation;
    TDM &Dm = *Road.Dm;
    TCtrl &Form = *Road.PanelWindow;
    bool WriterLeft = false; // the last add left a save writer behind
    QList<std::pair<QString, int>> OrdersLog; // the lines the closing gave the orders window
};

TEST_F(RoadOffer, IsTheOfferWorkedOutByHand)
{
    CalculateAndOffer();
    const QStringList differences = CompareOfferWithGolden(Panel(), QStringLiteral("road.offer"));
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Calculation.Shown.isEmpty()) << Calculation.Shown.join(QLatin1Char('\n')).toStdString();
    // The order's own margin is priced only with the markup password.
    EXPECT_EQ(Road.Passwords.Asked, QList<int>{4});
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
    const QString orders = Calculation.Databases.Path(QStringLiteral("BROFFERS.FDB"));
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
    EXPECT_FALSE(Form.isVisible());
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
    const QString orders = Calculation.Databases.Path(QStringLiteral("BROFFERS.FDB"));
    // The order's position 1 has other fittings.
    Calculation.Databases.Execute(QStringLiteral("BROFFERS.FDB"),
                                   QStringLiteral("update constructions set FSID = 2, PSID = 1 where id = 1"));
    CalculateAndOffer();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        Calculation.Databases.Execute(QStringLiteral("BROFFERS.FDB"),
                                       QStringLiteral("update offers set CreatorID = ? where ID = 1"),
                                       {c.Creator ? QVariant(c.Creator) : QVariant()});
        Dm.offers->RefreshRecord();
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
        EXPECT_TRUE(Form.isVisible());
    }
}

TEST_F(RoadOffer, OpenedAgainAndSavedTheStoredPositionKeepsItsPriceAndIsLoggedAsChanged)
{
    CalculateAndOffer();
    AddByCtrlD();
    const QString orders = Calculation.Databases.Path(QStringLiteral("BROFFERS.FDB"));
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

// Another user deletes the position while it is open: closing it with "Да"
// says it was not saved, and no log line, change record or detail row of
// the writer follows.
TEST_F(RoadOffer, ClosingAPositionAnotherUserDeletedMeanwhileSaysItWasNotSaved)
{
    CalculateAndOffer();
    AddByCtrlD();
    const int id = Stored(QStringLiteral("select max(id) from constructions where pid = 1")).toInt();
    const int records = Stored(QStringLiteral("select count(*) from OFFERS_CH where OID = 1")).toInt();
    const QString details[] = {QStringLiteral("calcrep where pid = ?"), QStringLiteral("barsparams where pid = ?"),
                               QStringLiteral("constructions_nonstandart where constructions_id = ?"),
                               QStringLiteral("constructions where id = ?")};
    const auto deleteElsewhere = [&] {
        for (const QString &rows : details)
            Calculation.Databases.Execute(QStringLiteral("BROFFERS.FDB"), QStringLiteral("delete from ") + rows, {id});
    };
    try {
        OpenAgainAndClose(id, mrYes, deleteElsewhere);
    } catch (const Exception &) {
        // the closing's failure, kept in CalcCloseError as well
    }
    EXPECT_TRUE(Recalc().CalcCloseError.contains(QStringLiteral("Позиция не сохранена в заказе")))
        << Recalc().CalcCloseError.toStdString();
    EXPECT_TRUE(OrdersLog.isEmpty());
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from OFFERS_CH where OID = 1")).toInt(), records);
    for (const QString &rows : details)
        EXPECT_EQ(Stored(QStringLiteral("select count(*) from ") + rows, {id}).toInt(), 0) << rows.toStdString();
}

// "{Расчет цены} (R)" over the panel already up prices the construction and
// shows its price, by the action as by Ctrl+R, and opens no second panel;
// from the designer, with the panel down, it opens the panel.
TEST_F(RoadOffer, CalculatePriceOverThePanelPricesTheConstruction)
{
    Road.FillInPanel();
    Calculation.Calculate(std::move(Calculation.Model));
    int opened = 0;
    Panel().OnShowModal = [&opened] { ++opened; };
    QStringList shown;
    const MessageDialogHandler previous = SetMessageDialogHandler([&shown](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        shown << Text;
        return int(mrOk);
    });
    const auto restore = qScopeGuard([previous] { SetMessageDialogHandler(previous); });
    Form.show();
    QApplication::setActiveWindow(&Form);

    const std::function<void()> ways[] = {
        [this] { Form.Action(QStringLiteral("CP"))->trigger(); },
        [this] { QTest::keyClick(&Form, Qt::Key_R, Qt::ControlModifier); },
    };
    RoadValues golden;
    for (const auto &way : ways) {
        shown.clear();
        way();
        EXPECT_NEAR(Panel().Offer.PositionTotal, golden.Number("Sums", "PositionTotal"), 1e-6) << (&way - ways);
        EXPECT_EQ(shown, QStringList{PositionPriceText(Panel().Offer.PositionTotal, 0, Calc().CalcSpisok).Text});
    }
    EXPECT_EQ(opened, 0);

    Form.hide();
    shown.clear();
    Panel().Action(QStringLiteral("CP")).Execute();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(RoadOffer, AnOffcutProfileAddsItsWarningToTheSuccessMessage)
{
    // The frame profile is cut with the offcuts of code 97.
    Calculation.Databases.Execute(QStringLiteral("BRGLOBAL.FDB"),
                                   QStringLiteral("update goods set OptNPS = '97,12' where ID = 1"));
    Calculation.RestartModule();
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
    Calculation.Databases.Execute(QStringLiteral("BROFFERS.FDB"),
                                   QStringLiteral("set generator constructions_id to 0"));
    const QStringList shown = AddByCtrlD();
    EXPECT_FALSE(shown.contains(TranslateText(QStringLiteral("{Операция выполнена}.")))) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(Recalc().AddedToOrder);
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from OFFERS_CH where OID = 1")).toInt(), 0);
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from constructions where pid = 1")).toInt(), 1);
}

} // namespace
