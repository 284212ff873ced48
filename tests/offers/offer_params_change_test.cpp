#include "../data/dm/dm_test_support.h"
#include "command_test_support.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/maintenance/writer_threads.h"
#include "data/settings/settings_values.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/offer_params_change.h"
#include "offers/offer_updates.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

// The panels as the change sees them: each kept panel edits its set into
// the profile system and options a test gives it.
class RecordingPanels : public ParamPanels {
public:
    // The list of flags also serves as the panel count: Count() is its length, so a panel's index
    // is the order in which it was kept.
    void KeepPanel(bool First) override { Kept << First; }
    void MarkMixedOption(const QString &ID) override { Mixed.insert(ID); }
    int Count() const override { return int(Kept.size()); }
    // value() gives an empty name for a panel the test has not prepared, so the index is never out
    // of range.
    PanelSelectors Selectors(int Index) const override { return {EditedSystems.value(Index), {}, {}, {}, {}}; }
    // Accept = false plays the user cancelling the dialog.
    bool Edit() override { return Accept; }
    // Builds the edited set in the same shape as the stored models of the fixture, since the two
    // are compared and merged by element name. NamedItem() adds elements that the empty document
    // lacks.
    void WriteModel(int Index, TECXMLParser &Model) override
    {
        Written << Index;
        Model.Root()->SetName(QStringLiteral("BrelmoxModelFile"));
        Model.Root()->NamedItem(QStringLiteral("ProfSys"))->NamedItem(QStringLiteral("Name"))->SetText(EditedSystems.value(Index));
    }
    QMap<QString, bool> ChosenOptions() const override { return Options; }

    QList<bool> Kept;
    QSet<QString> Mixed;
    QStringList EditedSystems;
    QMap<QString, bool> Options;
    QList<int> Written;
    bool Accept = true;
};

// Order 1 holds positions 11 to 15 of the profile system "Rehau", their
// option 3 on in 11 and 13 only; order 2 holds position 21 of "Rehau" and
// 22 of "KBE". The session's loader is played by a stand-in that, in the
// change mode, applies the edited sets through the loader's hooks as the
// loader does and stores the model back.
class OfferParamsChangeTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        for (int id : {1, 2})
            Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl) values (?, 0, ?)"), {id, id * 10});
        const QString position = QStringLiteral("insert into constructions (id, pid, pos, model) values (?, ?, ?, ?)");
        // Only the option differs between these five; the system is the same, which is what lets
        // them share one panel.
        for (int id = 11; id <= 15; ++id)
            Exec(Orders, position, {id, 1, QString(QStringLiteral("K") + QString::number(id)),
                                    Model(QStringLiteral("Rehau"), id == 11 || id == 13)});
        Exec(Orders, position, {21, 2, QStringLiteral("K1"), Model(QStringLiteral("Rehau"), false)});
        Exec(Orders, position, {22, 2, QStringLiteral("K2"), Model(QStringLiteral("KBE"), false)});
        Start();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2)"));
        dm->offers->Close();
        dm->offers->Open();
        OffersHooks().LoadConstructionFromBase = [this](bool) { LoadPosition(); };
        // The hook reads rows when it is called, so a test can fill it after SetUp() has finished.
        TDM::Hooks().SelectedOfferRows = [this] { return rows; };
    }
    // The statistics writer is joined before the base fixture takes the databases down. The hooks
    // hold a pointer to this object and must not outlive it.
    void TearDown() override
    {
        JoinWriter(WriterThread::Statistics);
        OffersHooks() = {};
        Recalc().Clear();
        DMTest::TearDown();
    }

    static QByteArray Model(const QString &System, bool Option)
    {
        TECXMLParser model;
        model.Root()->SetName(QStringLiteral("BrelmoxModelFile"));
        model.Root()->NamedItem(QStringLiteral("ProfSys"))->NamedItem(QStringLiteral("Name"))->SetText(System);
        model.Root()->NamedItem(QStringLiteral("PRICEPARAM"))->NamedItem(QStringLiteral("OC_3"))->SetAsBoolean(Option);
        return model.SaveToBytesCompressed(0, 0, 0);
    }
    void LoadPosition()
    {
        DataSet &positions = *dm->constructions;
        const int id = positions.FieldByName(QStringLiteral("ID"))->AsInteger();
        // The collecting pass: the model is not touched, and the session must already be set for a
        // strict recalculation of stored data.
        if (!ModelLoad().ChangeOfferParamsMode) {
            EXPECT_TRUE(Recalc().StrictCalc && Recalc().Requests.ReportData && Calc().StoredRecalculation);
            collected << id;
            return;
        }
        Field &stored = *positions.FieldByName(QStringLiteral("MODEL"));
        TECXMLParser model;
        ReadModelDocument(stored.AsBytes(), model);
        const ModelLoaderHooks &hooks = ModelLoad().Hooks;
        // The first pair whose old set matches is applied and the search ends. Without the break,
        // with pairs Rehau to KBE and KBE to Veka, a Rehau position just turned into KBE could
        // match again and end up as Veka.
        for (const auto &[before, after] : hooks.ChangeParamSets()) {
            // Called with false and no target the hook only answers whether the sets agree; the
            // second call, with true, carries the edited values into the model.
            if (hooks.CompareXMLParams(before, model.Root(), false, nullptr)) {
                hooks.CompareXMLParams(model.Root(), before, true, after);
                break;
            }
        }
        // Noted whether or not a pair matched, so this list shows the positions visited; Stored()
        // shows what became of them.
        recalculated << id;
        positions.Edit();
        SaveToBlob(model, stored, 0, 0, 0);
        positions.Post();
        ApplyOrRaise(*dm, positions);
    }
    // Moves the orders set to the given order as a side effect. After {Row(1), Row(2)} order 2 is
    // the current one.
    quint64 Row(int OrderID)
    {
        EXPECT_TRUE(dm->offers->Locate(QStringLiteral("ID"), OrderID));
        return dm->offers->GetBookmark();
    }
    // "system/option 3/changed" of a stored position.
    QString Stored(int PositionID)
    {
        // Reads the committed row and not the open data set, so an edit that was only posted would
        // not show. A KBE position with option 3 on but not marked as changed gives "KBE/1/0".
        TECXMLParser model;
        ReadModelDocument(Committed(Orders, QStringLiteral("select model from constructions where id = ?"), {PositionID})
                              .toByteArray(),
                          model);
        TXMLItem *option = model.Root()->NamedItem(QStringLiteral("PRICEPARAM"))->NamedItem(QStringLiteral("OC_3"));
        return model.Root()->NamedItem(QStringLiteral("ProfSys"))->NamedItem(QStringLiteral("Name"))->Text() + u'/'
               + QString::number(option->AsBoolean()) + u'/'
               + QString::number(option->NamedItem(QStringLiteral("Change"))->AsBoolean());
    }
    void Run()
    {
        OfferParamsChange change(*dm, host, {QStringLiteral("3")});
        // Stands in for the orders window's recalculation: the selection is turned into order ids
        // first, then each order is made current so that the constructions set lists its
        // positions.
        change.RecalcSelOffers = [this](const QString &CMAKE) {
            captions << CMAKE;
            dm->CollectSelectedOfferIds();
            for (int i = 0; i < dm->SelectedOffers.size(); ++i) {
                dm->LocateSelectedOffer(i);
                for (dm->constructions->First(); !dm->constructions->Eof(); dm->constructions->Next())
                    LoadPosition();
            }
        };
        change.ChOfferParamsA(panels);
    }

    RecordingHost host;
    RecordingPanels panels;
    QList<quint64> rows;
    QList<int> collected;
    QList<int> recalculated;
    QStringList captions;
};

TEST_F(OfferParamsChangeTest, FivePositionsOfOneSetGiveOnePanelAndAllTakeTheEditedSystem)
{
    rows = {Row(1)};
    panels.EditedSystems = {QStringLiteral("KBE")};
    Run();
    EXPECT_EQ(panels.Kept, QList<bool>{true});
    EXPECT_EQ(collected, QList<int>{11});
    EXPECT_EQ(recalculated, (QList<int>{11, 12, 13, 14, 15}));
    EXPECT_EQ(captions, QStringList{QStringLiteral("изменение параметров")});
    // option 3 differs, is left mixed: each position keeps its own
    EXPECT_EQ(panels.Mixed, QSet<QString>{QStringLiteral("3")});
    // Positions 11 and 13 give "KBE/1/0", the others "KBE/0/0": the system is replaced, the mixed
    // option is neither evened out nor marked as changed.
    for (int id = 11; id <= 15; ++id)
        EXPECT_EQ(Stored(id), QStringLiteral("KBE/%1/0").arg(id == 11 || id == 13)) << id;
    // The mode and both hooks have to be gone after the run, or the next ordinary load would still
    // apply these sets.
    EXPECT_FALSE(ModelLoad().ChangeOfferParamsMode);
    EXPECT_FALSE(ModelLoad().Hooks.ChangeParamSets || ModelLoad().Hooks.CompareXMLParams);
    EXPECT_EQ(host.Logged, QStringList{QStringLiteral("2:Операция выполнена.")});
}

TEST_F(OfferParamsChangeTest, AnOptionSetInTheDialogIsSetAndMarkedChangedInEveryPosition)
{
    rows = {Row(1)};
    panels.EditedSystems = {QStringLiteral("Rehau")};
    panels.Options = {{QStringLiteral("3"), true}};
    Run();
    // Positions 11 and 13 had the option on already and are marked as changed all the same: the
    // user's choice counts, not the difference.
    for (int id = 11; id <= 15; ++id)
        EXPECT_EQ(Stored(id), QStringLiteral("Rehau/1/1")) << id;
}

TEST_F(OfferParamsChangeTest, DifferentSystemsInOneOrderAreRefusedWhenTheCompanyRequiresOne)
{
    dm->Values().Value<bool>(SettingTable::Catalogue, 10070) = true;
    rows = {Row(2)};
    panels.EditedSystems = {QStringLiteral("Rehau"), QStringLiteral("KBE")};
    try {
        Run();
        ADD_FAILURE() << "no error";
    } catch (const Exception &error) {
        // RawMessage() keeps the braces that mark a text for translation, so the check does not
        // depend on the language.
        EXPECT_EQ(error.RawMessage(), QStringLiteral("{В заказе не допускаются различные профильные системы}!"));
    }
    EXPECT_EQ(panels.Kept, (QList<bool>{true, false}));
    // The refusal comes after both panels were kept but before an edited set is written or a
    // position is recalculated.
    EXPECT_TRUE(panels.Written.isEmpty());
    EXPECT_TRUE(recalculated.isEmpty());
    EXPECT_EQ(Stored(22), QStringLiteral("KBE/0/0"));
    EXPECT_TRUE(host.Logged.isEmpty());

    // two orders are not checked
    panels = {};
    // The same two systems as above, now with both orders selected and the setting still on.
    panels.EditedSystems = {QStringLiteral("Rehau"), QStringLiteral("KBE")};
    collected.clear();
    rows = {Row(1), Row(2)};
    Run();
    // Position 21 shares the Rehau set of order 1 and is not collected again; 22 brings in KBE.
    // All 5 + 2 = 7 positions are then recalculated.
    EXPECT_EQ(collected, (QList<int>{11, 22}));
    EXPECT_EQ(recalculated.size(), 7);
}

TEST_F(OfferParamsChangeTest, EachSetTakesItsOwnEditedSet)
{
    rows = {Row(2)};
    panels.EditedSystems = {QStringLiteral("Veka"), QStringLiteral("Salamander")};
    Run();
    // Panel 0 stands for the set of position 21 and panel 1 for that of 22, so each edited system
    // must reach the position its panel came from.
    EXPECT_EQ(panels.Written, (QList<int>{0, 1}));
    EXPECT_EQ(Stored(21), QStringLiteral("Veka/0/0"));
    EXPECT_EQ(Stored(22), QStringLiteral("Salamander/0/0"));
}

TEST_F(OfferParamsChangeTest, CancellingTheDialogChangesNothingAndReturnsToThePosition)
{
    rows = {Row(1), Row(2)};
    // Row(2) has left order 2 current. The order is located first because the constructions set
    // holds the positions of the current order. Collecting the sets moves both cursors, and the
    // test expects them back on 1 and 13.
    ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 1));
    ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), 13));
    panels.Accept = false;
    Run();
    EXPECT_TRUE(recalculated.isEmpty());
    EXPECT_TRUE(panels.Written.isEmpty());
    EXPECT_EQ(dm->offers->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    EXPECT_EQ(dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger(), 13);
    EXPECT_TRUE(host.Logged.isEmpty());
}

} // namespace
