/*
 * Sets up a full designer and calculation session over order 1 for tests that load stored
 * positions. The constructor redirects the global hooks and seams to this object, deletes position
 * 1 and then stores one graphic position by clicking through the real form, so the setup itself
 * exercises the calculate and add path. Dialog texts, loaded IDs and warnings are gathered in
 * members that the tests read back. The destructor detaches hooks before the form and road they
 * point into are destroyed. StoredRows turns the order tables into text, so two states of the
 * database can be compared.
 */
#include "stored_position_road.h"

#include "calc/model_file/model_reader.h"
#include "calc/stages/position_check_hook.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_state.h"
#include "calc/stored/make_recalc.h"
#include "calc/stored/stored_construction.h"
#include "data/dm/dm_f.h"
#include "designer/classic/classic_seams.h"
#include "designer/classic/classic_tool_seams.h"
#include "designer/designer_seams.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QPushButton>
#include <QSettings>
#include <QTest>

// Works over a connection of its own, so it sees what has been committed and not the pending work
// of the session under test.
QStringList StoredRows(const QString &Orders)
{
    FbConnection base;
    base.SetDatabaseName(Orders);
    base.SetUserName(QStringLiteral("SYSDBA"));
    QStringList rows;
    for (const char *table : {"offers", "constructions", "calcrep", "offersrep", "constructions_kompl", "OFFERS_CH"}) {
        // Sorting on the first column keeps the row order repeatable between two snapshots, which
        // a plain select does not promise.
        FbStatement query(base.DefaultTransaction(), QStringLiteral("select * from %1 order by 1").arg(QLatin1String(table)));
        query.Execute();
        while (query.Fetch()) {
            QStringList values{QString::fromLatin1(table)};
            for (int i = 0; i < query.ColumnCount(); ++i) {
                const QVariant value = query.Value(i);
                // A blob enters as the MD5 digest of its bytes: the row stays one short line of
                // text, yet a changed blob still changes it.
                values << (value.typeId() == QMetaType::QByteArray
                               ? QString::fromLatin1(QCryptographicHash::hash(value.toByteArray(),
                                                                              QCryptographicHash::Md5).toHex())
                               : value.toString());
            }
            rows << values.join(u'|');
        }
    }
    return rows;
}

StoredPositionRoad::StoredPositionRoad()
{
    // User settings go to the temporary folder, so that a run neither reads nor changes those of
    // the person running the tests.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettings.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings.path());
    Calc().BindEnvironment(&Fixture.Environment());
    Calc().BindPanel(&Fixture.Panel());
    Form = std::make_unique<TForm1>(Calc(), true);
    Road = std::make_unique<RoadWorld>(Fixture);
    // No dialog blocks the run: confirmations get Yes, which lets the question about adding the
    // product go through, and other messages get OK. The texts stay in Shown for comparison.
    FPreviousDialog = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType Type, TMsgDlgButtons) {
        Shown << Text;
        return Type == TMsgDlgType::mtConfirmation ? int(mrYes) : int(mrOk);
    });
    Calc().BindDesigner(&Form->Logic());
    InstallClassicSeams(ClassicSeams());
    InstallClassicToolSeams(ClassicSeams());

    DesignerLinks &links = Form->Logic().Links;
    links.AddToOffer = [] { Ctrl->Action(QStringLiteral("AddToOfferA")).Execute(); };
    links.ShowPanel = [] { Ctrl->CPExecute(nullptr); };
    // The user looks at the panel, fills it in and closes it.
    Ctrl->OnShowModal = [this] {
        // Takes the place of a modal loop: returning from the hook counts as the user closing the
        // panel, so the panel has to be filled in before that.
        Road->PanelWindow->show();
        QApplication::processEvents();
        Road->FillInPanel();
        Road->PanelWindow->hide();
    };
    ModelLoaderHooks &hooks = ModelLoad().Hooks;
    hooks.MakeRecalc = [this] { MakeRecalc(Road->Panel(), Form->Logic()); };
    hooks.ClearNewCalc = [] { ClearNewCalc(); };
    ModelLoad().KomplCatalogue = Road->Dm->kompl;
    Calc().Hooks.AddCalcWarning = [this](const QString &Text) { Warnings.AddCalcWarning(Text); };
    // As the session's hook: the designer edits the order's position meanwhile.
    OffersHooks().LoadConstructionFromBase = [this](bool RefreshConstr) {
        // The ID is noted before the load starts, so Loaded also lists a position whose load
        // raises.
        Loaded << Road->Dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
        const OrderEditScope editing(&Form->Logic());
        LoadConstructionFromBase(Road->Panel(), Form->Logic(), RefreshConstr);
    };
    // SelectedRows is read at the time of the call, so a selection made later by SelectOrder takes
    // effect without setting the hook again.
    TDM::Hooks().SelectedOfferRows = [this] { return SelectedRows; };

    // The fixture's position 1 has no model: the order holds only the one below.
    Exec(QStringLiteral("delete from constructions where id = 1"));
    // A constructor cannot use the ASSERT macros, which return from the function, so a wrong ID is
    // recorded with EXPECT.
    EXPECT_EQ(StoreGraphicProduct(Fixture.RaiseModel(QStringLiteral("impost_window"))), GraphicPosition);
    ReopenOrder();
}

StoredPositionRoad::~StoredPositionRoad()
{
    // These hooks capture this object or reach into Road and Form, so they are cleared while both
    // still exist. The shared calculation state is reset last, once the form built on it is gone.
    OffersHooks() = {};
    Calc().Hooks.AddCalcWarning = nullptr;
    ModelLoad().Hooks = ModelLoaderHooks();
    ModelLoad().KomplCatalogue = nullptr;
    ModelLoad().ModelLoadedFlag = false;
    ClassicSeams() = {};
    ClassicPositionCheck() = nullptr;
    SetMessageDialogHandler(FPreviousDialog);
    Road.reset();
    Form.reset();
    ReturnCalcStateToFresh();
}

QString StoredPositionRoad::Orders() const
{
    return Road->Calculation->Databases.Path(QStringLiteral("BROFFERS.FDB"));
}

void StoredPositionRoad::Exec(const QString &Sql, const QVariantList &Params)
{
    Road->Calculation->Databases.Execute(QStringLiteral("BROFFERS.FDB"), Sql, Params);
}

void StoredPositionRoad::ReopenOrder()
{
    DataSet &offers = *Road->Dm->offers;
    offers.Close();
    offers.Open();
    ASSERT_TRUE(offers.Locate(QStringLiteral("ID"), 1));
}

// Besides selecting the row it empties Shown and Loaded, so a test that calls it just before its
// command sees that command's effects alone.
void StoredPositionRoad::SelectOrder()
{
    DataSet &offers = *Road->Dm->offers;
    ASSERT_TRUE(offers.Locate(QStringLiteral("ID"), 1));
    SelectedRows = {offers.GetBookmark()};
    Shown.clear();
    Loaded.clear();
}

// A model in the graphic editor, the impost window in the constructor:
// calculated by the designer's button over the real panel, where the road's
// user fills it in, and added to the order by the exit button.
int StoredPositionRoad::StoreGraphicProduct(std::unique_ptr<TZkImage> Model)
{
    Shown.clear();
    Road->StartNewCalc(Form->Logic());
    Form->resize(1280, 800);
    Form->show();
    QApplication::processEvents();
    TZkImage &image = Form->EditorModel();
    for (int i = 0; i < Model->Root()->Count(); ++i) {
        const TXMLItem *part = Model->Root()->SubItems(i);
        // The editor keeps its own DConfig; the other parts of the given model replace the parts
        // of the same name.
        if (part->Name() != QLatin1String("DConfig"))
            image.Root()->NamedItem(part->Name())->CopyFrom(part);
    }
    Form->ShowEditorTab(6);
    QTest::mouseClick(Form->BitBtnCalc, Qt::LeftButton);
    QTest::mouseClick(Form->BitBtn8, Qt::LeftButton);
    RoadWorld::JoinWriters();
    // The whole list is compared, so an extra message during calculation or adding fails the test
    // as much as a missing one.
    EXPECT_EQ(Shown, (QStringList{TranslateText(QStringLiteral("{Добавить изделие в заказ?}")),
                                  TranslateText(QStringLiteral("{Операция выполнена}."))}));
    // Takes the highest ID of order 1 for the new position, which holds as long as new IDs are
    // above the existing ones.
    const int added = Road->Stored(QStringLiteral("select max(id) from constructions where pid = 1")).toInt();
    EXPECT_EQ(Road->Stored(QStringLiteral("select MT from constructions where id = ?"), {added}).toInt(), 7);
    return added;
}
