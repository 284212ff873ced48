// The bulk change of order parameters through its real dialog and panels:
// the positions are loaded by the model reader into the session's panel,
// the dialog is answered by keys, and the recalculation stores each
// position's model as the panel holds it.

#include "../data/dm/dm_test_support.h"
#include "calc_fixture.h"
#include "command_test_support.h"

#include "calc/model_file/model_reader.h"
#include "calc/model_file/model_writer.h"
#include "calc/state/calc_state.h"
#include "data/settings/settings_values.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "offers/calc_warnings.h"
#include "offers/offer_params_change.h"
#include "offers/offer_recalc.h"
#include "offers/offer_updates.h"
#include "offers/ui/ch_params_f.h"
#include "offers/view_offers_hooks.h"
#include "calc/stored/recalc_session.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"

#include "common/widget_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <utility>

namespace {

// Order 1 holds positions 11 to 15 of one parameter set, the order option
// 3 on in 11 and 13 only; order 2 holds position 21 of the same set and 22
// of the glass unit "4-10-4". The session's current panel is a panel
// window; keeping it hands it over and makes a fresh one current.
class ChOfferParamsWindowTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        // Comes first, because the model and the panel made below work with this environment.
        Calc().BindEnvironment(&Fixture.Environment());
        // what the model reader asks beyond the calculation's settings
        Fixture.Settings().Set(QStringLiteral("Flag"), 7, false);
        TXMLItem *option = Fixture.Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("OfferOptions"))->New();
        option->NamedItem(QStringLiteral("ID"))->SetAsInteger(3);
        option->NamedItem(QStringLiteral("NAME"))->SetText(QStringLiteral("Москитная сетка"));
        Model = Fixture.RaiseModel(QStringLiteral("base_window"));
        // The designer keeps a plain pointer, so the fixture's Model has to stay alive as long as
        // the designer is used.
        Designer.Model = Model.get();
        Designer.Tip = 7;
        Calc().BindDesigner(&Designer);
        // The panel must exist before the first Stored call, which takes its model from it.
        MakeSessionPanel();

        for (int id : {1, 2})
            Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl) values (?, 0, ?)"), {id, id * 10});
        const QString position = QStringLiteral("insert into constructions (id, pid, pos, model) values (?, ?, ?, ?)");
        // Five positions with equal parameters except for option 3, which is on in 11 and 13; this
        // mixture makes the option box start out partially checked.
        for (int id = 11; id <= 15; ++id)
            Exec(Orders, position, {id, 1, QStringLiteral("K%1").arg(id), Stored(id == 11 || id == 13)});
        Exec(Orders, position, {21, 2, QStringLiteral("K1"), Stored(false)});
        // Only the glass unit differs from position 21, which is enough to put the two positions
        // into separate sets and so into separate dialog panels.
        Exec(Orders, position, {22, 2, QStringLiteral("K2"), Stored(false, QStringLiteral("4-10-4"))});
        Start();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2)"));
        // Reopened so that the data set reads its rows under the new filter.
        dm->offers->Close();
        dm->offers->Open();
        // The hook looks at rows when it is called, so each test can fill the list after SetUp.
        TDM::Hooks().SelectedOfferRows = [this] { return rows; };
        OffersHooks().LoadConstructionFromBase = [this](bool) { LoadPosition(); };
        OffersHooks().KeepCalcPanel = [this] {
            // Ownership passes to the caller. A fresh panel is made and bound at once, so the
            // calculation never goes on working with the one handed over.
            TCtrl *kept = Session.release();
            MakeSessionPanel();
            return kept;
        };
        OffersHooks().LendCalcPanel = [this](TCtrl *Panel) {
            // A null panel ends the loan: the session gets a fresh panel, free of what was loaded
            // meanwhile, and that one is bound. Otherwise the lent panel is bound and stays the
            // caller's.
            if (!Panel)
                MakeSessionPanel();
            Calc().BindPanel(Panel ? &Panel->Panel() : &Session->Panel());
        };
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they are dropped before anything they use goes away.
        OffersHooks() = {};
        Recalc().Clear();
        // The panel was built on the shared calculation state, so it is destroyed before that
        // state is reset.
        Session.reset();
        ReturnCalcStateToFresh();
        DMTest::TearDown();
    }

    void MakeSessionPanel()
    {
        Session = std::make_unique<TCtrl>(Calc());
        // The panel needs its own entry for option 3, with the same ID as in the table above; the
        // stored models carry it as OC_3.
        Session->Panel().AddOfferOption(3, QStringLiteral("Москитная сетка"));
        Calc().BindPanel(&Session->Panel());
    }
    // The session panel's model with option 3 as given (and another glass
    // unit when given).
    QByteArray Stored(bool Option, const QString &PaneType = {})
    {
        TECXMLParser model;
        // Starts from the panel's real model, so two stored positions differ only in the values
        // overwritten below.
        SaveModelToXML(Session->Panel(), Designer, model);
        TXMLItem *prices = model.Root()->NamedItem(QStringLiteral("PRICEPARAM"));
        prices->NamedItem(QStringLiteral("OC_3"))->SetAsBoolean(Option);
        if (!PaneType.isEmpty())
            model.Root()->NamedItem(QStringLiteral("PaneType"))->NamedItem(QStringLiteral("NAME"))->SetText(PaneType);
        return model.SaveToBytesCompressed(0, 0, 0);
    }
    // The session's loader: the stored model into the current panel; in
    // the change mode, whose loads ask to save, the panel's model is stored
    // again here in place of the closing, which cannot price without the
    // calculation module.
    void LoadPosition()
    {
        DataSet &positions = *dm->constructions;
        Field &stored = *positions.FieldByName(QStringLiteral("MODEL"));
        TECXMLParser model;
        ReadModelDocument(stored.AsBytes(), model);
        // Reads the request to save and clears it in one step, so every load in the change mode
        // has to ask again; a forgotten request fails the check below.
        const bool save = std::exchange(Recalc().ConstructionChanged, false);
        LoadModelFromXML(Calc().Panel(), Designer, &model);
        // Outside the change mode a load only fills the panel and must leave the stored model
        // alone.
        if (!ModelLoad().ChangeOfferParamsMode)
            return;
        EXPECT_TRUE(save);
        // The IDs are kept in the order of loading, so a test sees which positions were
        // recalculated, in what order and whether one came twice.
        loaded << positions.FieldByName(QStringLiteral("ID"))->AsInteger();
        TECXMLParser saved;
        SaveModelToXML(Calc().Panel(), Designer, saved);
        positions.Edit();
        SaveToBlob(saved, stored, 0, 0, 0);
        positions.Post();
        // Sends the edit on to the database; the tests read the models back with a separate query
        // and would otherwise find the old ones.
        ApplyOrRaise(*dm, positions);
    }
    quint64 Row(int OrderID)
    {
        // The bookmark belongs to the current row, so the order is located first. The data set
        // stays on that order afterwards.
        EXPECT_TRUE(dm->offers->Locate(QStringLiteral("ID"), OrderID));
        return dm->offers->GetBookmark();
    }
    // Option 3 of a stored position.
    bool Option(int PositionID)
    {
        TECXMLParser model;
        ReadModelDocument(Committed(Orders, QStringLiteral("select model from constructions where id = ?"), {PositionID})
                              .toByteArray(),
                          model);
        return model.Root()->NamedItem(QStringLiteral("PRICEPARAM"))->NamedItem(QStringLiteral("OC_3"))->AsBoolean();
    }
    // Runs the command, Answer acting in the dialog before it ends.
    void Run(const std::function<void(TChParamsF &Dialog)> &Answer)
    {
        // Only option 3 is offered for the change.
        QStringList options = {QStringLiteral("3")};
        OfferParamsChange change(*dm, host, options);
        // The command leaves the recalculation to this callback. It runs the real OfferRecalc,
        // whose loads come back to LoadPosition through the hook.
        change.RecalcSelOffers = [this](const QString &CMAKE) {
            OfferRecalc(*dm, host, warnings, false).RecalcSelOffers(CMAKE, false, false);
        };
        // Set up before the command starts, because the command does not return until its dialog
        // has closed. Answer therefore has to end the dialog itself.
        WhenModal([&](QWidget *Modal) {
            auto *dialog = qobject_cast<TChParamsF *>(Modal);
            ASSERT_NE(dialog, nullptr);
            shown = true;
            Answer(*dialog);
        });
        TChParamsF dialog;
        // Built on the dialog and declared after it, so it is destroyed first.
        ChParamsPanels panels(dialog);
        change.ChOfferParamsA(panels);
    }
    static QList<TCtrl *> PanelsOf(TChParamsF &Dialog)
    {
        QList<TCtrl *> panels;
        // Looks at direct children only, so a TCtrl nested deeper would not be counted as a
        // parameter set. The list follows the order of the children, which lets a test speak of
        // the first panel.
        for (TCtrl *panel : Dialog.ScrollBox->widget()->findChildren<TCtrl *>(QString(), Qt::FindDirectChildrenOnly))
            panels << panel;
        return panels;
    }
    static void PressOK(TChParamsF &Dialog) { QTest::keyClick(Dialog.BitBtnOk, Qt::Key_Space); }

    // Members are destroyed from the bottom up, so the panel goes before the model, the designer
    // and the environment it works with.
    CalcFixture Fixture;
    FixtureDesigner Designer;
    std::unique_ptr<TZkImage> Model;
    std::unique_ptr<TCtrl> Session;
    RecordingHost host;
    CalcWarnings warnings{[this](const QString &s, int dtype) { host.Log(s, dtype); }, [] { return QString(); }};
    QList<quint64> rows;
    QList<int> loaded;
    bool shown = false;
};

TEST_F(ChOfferParamsWindowTest, AMixedOptionLeftGrayKeepsEachPositionsValue)
{
    rows = {Row(1)};
    Run([](TChParamsF &Dialog) {
        const QList<TCtrl *> panels = PanelsOf(Dialog);
        // five positions of one set: one panel, its option box mixed
        EXPECT_EQ(panels.size(), 1);
        auto *box = Dialog.findChild<QCheckBox *>(QStringLiteral("OC_3"));
        ASSERT_NE(box, nullptr);
        // Two of the five positions have the option on, so the box shows neither state. Left like
        // that, it must not write a common value.
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
        PressOK(Dialog);
    });
    EXPECT_TRUE(shown);
    // All five positions are loaded and stored again, although no parameter was changed.
    EXPECT_EQ(loaded, (QList<int>{11, 12, 13, 14, 15}));
    for (int id = 11; id <= 15; ++id)
        EXPECT_EQ(Option(id), id == 11 || id == 13) << id;
    EXPECT_EQ(host.Logged.last(), QStringLiteral("2:Операция выполнена."));
}

TEST_F(ChOfferParamsWindowTest, AnOptionSetByKeyChangesEveryPosition)
{
    rows = {Row(1)};
    Run([](TChParamsF &Dialog) {
        auto *box = Dialog.findChild<QCheckBox *>(QStringLiteral("OC_3"));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        // A single Space takes the box from partially checked to checked, which turns a mixed
        // option into one value for all positions.
        QTest::keyClick(box, Qt::Key_Space);
        EXPECT_EQ(box->checkState(), Qt::Checked);
        PressOK(Dialog);
    });
    for (int id = 11; id <= 15; ++id)
        EXPECT_TRUE(Option(id)) << id;
}

TEST_F(ChOfferParamsWindowTest, TwoSetsGiveTwoPanelsAndCancelChangesNothing)
{
    rows = {Row(2)};
    // The stored bytes are compared as they are, so even a rewrite with equal parameters but
    // different bytes would be noticed.
    const QByteArray before = Committed(Orders, QStringLiteral("select model from constructions where id = 22")).toByteArray();
    Run([](TChParamsF &Dialog) {
        EXPECT_EQ(PanelsOf(Dialog).size(), 2);
        QTest::keyClick(&Dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(shown);
    // Cancel has to stop the command before the first position is loaded, and without a line in
    // the log.
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_EQ(Committed(Orders, QStringLiteral("select model from constructions where id = 22")).toByteArray(), before);
    EXPECT_TRUE(host.Logged.isEmpty());
}

TEST_F(ChOfferParamsWindowTest, TheFirstPanelsDiscountsReachThePositionsOfEveryPanel)
{
    rows = {Row(2)};
    Run([](TChParamsF &Dialog) {
        const QList<TCtrl *> panels = PanelsOf(Dialog);
        ASSERT_EQ(panels.size(), 2);
        auto *discount = panels.first()->findChild<QLineEdit *>(QStringLiteral("RR1"));
        ASSERT_NE(discount, nullptr);
        // With the old text selected, the typed 7 replaces it; otherwise it would be added to what
        // the field holds.
        discount->selectAll();
        QTest::keyClicks(discount, QStringLiteral("7"));
        PressOK(Dialog);
    });
    EXPECT_EQ(loaded, (QList<int>{21, 22}));
    // The 7 was typed only into the first panel, yet position 22, which belongs to the second,
    // must carry it in R1 as well.
    for (const int id : {21, 22}) {
        TECXMLParser model;
        ReadModelDocument(Committed(Orders, QStringLiteral("select model from constructions where id = ?"), {id})
                              .toByteArray(),
                          model);
        EXPECT_EQ(model.Root()->NamedItem(QStringLiteral("PRICEPARAM"))->NamedItem(QStringLiteral("R1"))->Text(),
                  QStringLiteral("7"))
            << id;
    }
}

} // namespace
