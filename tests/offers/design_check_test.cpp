// The design check on the calculation fixture's embedded databases, through
// the session's own loader, designer form and calculation panel: the impost
// window calculated in the graphic editor and added to order 1, and beside it
// the same window as the classic builder keeps it, stored with the results
// of its calculation.

#include "command_test_support.h"
#include "common/test_support.h"
#include "data_test_support.h"
#include "road_world.h"

#include "calc/model_file/model_reader.h"
#include "calc/stages/position_check_hook.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_state.h"
#include "calc/stored/make_recalc.h"
#include "calc/stored/recalc_session.h"
#include "calc/stored/stored_construction.h"
#include "data/dm/dm_f.h"
#include "designer/classic/classic_seams.h"
#include "designer/classic/classic_tool_seams.h"
#include "designer/designer_seams.h"
#include "designer/ui/vbm1.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "offers/calc_warnings.h"
#include "offers/design_check.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int GraphicPosition = 100;
constexpr int ClassicPosition = 101;

// Every row of the tables a position's save or the order's change log
// writes, one text a row, blobs by their digest.
QStringList StoredRows(const QString &Orders)
{
    FbConnection base;
    base.SetDatabaseName(Orders);
    base.SetUserName(QStringLiteral("SYSDBA"));
    QStringList rows;
    for (const char *table : {"offers", "constructions", "calcrep", "offersrep", "constructions_kompl", "OFFERS_CH"}) {
        FbStatement query(base.DefaultTransaction(), QStringLiteral("select * from %1 order by 1").arg(QLatin1String(table)));
        query.Execute();
        while (query.Fetch()) {
            QStringList values{QString::fromLatin1(table)};
            for (int i = 0; i < query.ColumnCount(); ++i) {
                const QVariant value = query.Value(i);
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

// The session as the design check meets it: the designer form and the real
// calculation panel over the road's order 1, the session's loader behind
// the orders window's hook, the classic units in the designer's seams, the
// orders window's strict warnings, and the order's positions 100 (graphic)
// and 101 (classic) stored.
class DesignCheckRoad : public ::testing::Test {
protected:
    DesignCheckRoad()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettings.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings.path());
        Calc().BindEnvironment(&Fixture.Environment());
        Calc().BindPanel(&Fixture.Panel());
        Form = std::make_unique<TForm1>(Calc(), true);
        Road = std::make_unique<RoadWorld>(Fixture);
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
        OffersHooks().LoadConstructionFromBase = [this](bool RefreshConstr) {
            Loaded << Road->Dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
            LoadConstructionFromBase(Road->Panel(), Form->Logic(), RefreshConstr);
        };
        TDM::Hooks().SelectedOfferRows = [this] { return SelectedRows; };

        // The fixture's position 1 has no model: the order holds only the two below.
        Exec(QStringLiteral("delete from constructions where id = 1"));
        StoreGraphicPosition();
        StoreClassicPosition();
    }
    ~DesignCheckRoad() override
    {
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

    QString Orders() const { return Road->Calculation->Databases.Path(QStringLiteral("BROFFERS.FDB")); }
    void Exec(const QString &Sql, const QVariantList &Params = {})
    {
        Road->Calculation->Databases.Execute(QStringLiteral("BROFFERS.FDB"), Sql, Params);
    }

    // The impost window in the graphic editor: calculated by the designer's
    // button over the real panel, where the road's user fills it in, and
    // added to the order by the exit button.
    void StoreGraphicPosition()
    {
        Road->StartNewCalc(Form->Logic());
        Form->resize(1280, 800);
        Form->show();
        QApplication::processEvents();
        const std::unique_ptr<TZkImage> window = Fixture.RaiseModel(QStringLiteral("impost_window"));
        TZkImage &image = Form->EditorModel();
        for (int i = 0; i < window->Root()->Count(); ++i) {
            const TXMLItem *part = window->Root()->SubItems(i);
            if (part->Name() != QLatin1String("DConfig"))
                image.Root()->NamedItem(part->Name())->CopyFrom(part);
        }
        Form->ShowEditorTab(6);
        QTest::mouseClick(Form->BitBtnCalc, Qt::LeftButton);
        QTest::mouseClick(Form->BitBtn8, Qt::LeftButton);
        RoadWorld::JoinWriters();
        ASSERT_EQ(Shown, (QStringList{TranslateText(QStringLiteral("{Добавить изделие в заказ?}")),
                                      TranslateText(QStringLiteral("{Операция выполнена}."))}));
        ASSERT_EQ(Road->Stored(QStringLiteral("select max(id) from constructions where pid = 1")).toInt(),
                  GraphicPosition);
        ASSERT_EQ(Road->Stored(QStringLiteral("select MT from constructions where id = ?"), {GraphicPosition}).toInt(), 7);
    }

    // The same window as the classic builder keeps it (models/classic_window.xml
    // in place of the graphic model), with the graphic position's results.
    void StoreClassicPosition()
    {
        TECXMLParser model;
        ReadModelDocument(Road->Stored(QStringLiteral("select MODEL from constructions where id = ?"), {GraphicPosition})
                              .toByteArray(),
                          model);
        model.Root()->NamedItem(QStringLiteral("CRC"))->Clear();
        TECXMLParser classic;
        classic.LoadFromFile(FixturePath(QStringLiteral("calc/models/classic_window.xml")));
        TXMLItem *image = model.Root()->NamedItem(QStringLiteral("ImgParam"));
        const TXMLItem *classicImage = classic.Root()->NamedItem(QStringLiteral("ImgParam"));
        for (int i = 0; i < classicImage->Count(); ++i) {
            const TXMLItem *part = classicImage->SubItems(i);
            image->NamedItem(part->Name())->CopyFrom(part);
        }
        image->Delete(QStringLiteral("ModelParam"));
        const QByteArray bytes = model.SaveToBytesCompressed(0, 0, 0);
        Exec(QStringLiteral("insert into constructions (id, pid, pos, mt, model, crcmodel) values (?, 1, 'K2', 0, ?, ?)"),
             {ClassicPosition, bytes, qint32(CRC32OfBuffer(bytes))});
        QStringList copied;
        for (const char *column : {"Q", "QQ", "OFFER", "CRCOffer", "INFO"})
            copied << QStringLiteral("%1 = (select %1 from constructions where id = %2)")
                          .arg(QLatin1String(column))
                          .arg(GraphicPosition);
        Exec(QStringLiteral("update constructions set %1 where id = ?").arg(copied.join(QStringLiteral(", "))),
             {ClassicPosition});
        ReopenOrder();
    }
    void ReopenOrder()
    {
        DataSet &offers = *Road->Dm->offers;
        offers.Close();
        offers.Open();
        ASSERT_TRUE(offers.Locate(QStringLiteral("ID"), 1));
    }

    // The classic position's stored results with their first material row
    // changed.
    void StoreChangedRow(const QByteArray &Info, const std::function<void(TXMLItem &Row)> &Change)
    {
        TECXMLParser info;
        info.LoadFromBytesCompressed(Info, 0, 0, 0);
        TXMLItem *rows = info.Root()->NamedItem(QStringLiteral("CALCU"));
        ASSERT_GT(rows->SubItemCount(), 0);
        Change(*rows->SubItems(0));
        Exec(QStringLiteral("update constructions set INFO = ? where id = ?"),
             {info.SaveToBytesCompressed(0, 0, 0), ClassicPosition});
        ReopenOrder();
    }

    void RunCheck()
    {
        DataSet &offers = *Road->Dm->offers;
        ASSERT_TRUE(offers.Locate(QStringLiteral("ID"), 1));
        SelectedRows = {offers.GetBookmark()};
        Shown.clear();
        Loaded.clear();
        DesignCheck(*Road->Dm, Host).CheckNewDesignAExecute();
    }
    QString Named(const char *Message) const
    {
        const QString no = Road->Dm->offers->FieldByName(QStringLiteral("No"))->AsString();
        return FillPlaceholders(TranslateText(QString::fromUtf8(Message)), {no + QStringLiteral("-K2")});
    }

    QTemporaryDir FSettings;
    CalcFixture Fixture;
    std::unique_ptr<TForm1> Form;
    std::unique_ptr<RoadWorld> Road;
    RecordingHost Host;
    QStringList Logged;
    CalcWarnings Warnings{[this](const QString &Text, int) { Logged << Text; }, [] { return QString(); }};
    QList<quint64> SelectedRows;
    QStringList Shown;
    QList<int> Loaded;

private:
    MessageDialogHandler FPreviousDialog;
};

TEST_F(DesignCheckRoad, AClassicPositionEqualAfterConversionGivesNoMessageAndNothingStoredChanges)
{
    const QStringList before = StoredRows(Orders());
    RunCheck();
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(u'\n').toStdString();
    EXPECT_TRUE(Logged.isEmpty()) << Logged.join(u'\n').toStdString();
    // The graphic-editor position is not loaded; the classic one twice.
    EXPECT_EQ(Loaded, (QList<int>{ClassicPosition, ClassicPosition}));
    EXPECT_EQ(StoredRows(Orders()), before);
    EXPECT_FALSE(Recalc().ConvertDesignerMode);
    EXPECT_FALSE(Recalc().StrictCalc);
    EXPECT_FALSE(ClassicStoredResults());
}

TEST_F(DesignCheckRoad, AChangedMaterialRowOfTheStoredResultsNamesThePositionAndTheDifference)
{
    const auto changed = [](const char *Name, double By) {
        return [Name, By](TXMLItem &Row) {
            TXMLItem *value = Row.NamedItem(QString::fromLatin1(Name));
            value->SetAsFloat(value->AsFloat() + By);
        };
    };
    const struct {
        const char *What;
        std::function<void(TXMLItem &)> Change;
        const char *Message;
    } cases[] = {
        // the price agrees to a tenth, the row does not
        {"a length a hundredth longer", changed("VALUE", 0.01), "{Конструкция \"%s\" отличается по спецификации}!"},
        {"a dearer row", changed("PRICE", 10), "{Конструкция \"%s\" не совпадает по ценам}!"},
    };
    const QByteArray info =
        Road->Stored(QStringLiteral("select INFO from constructions where id = ?"), {ClassicPosition}).toByteArray();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        StoreChangedRow(info, c.Change);
        const QStringList before = StoredRows(Orders());
        RunCheck();
        EXPECT_EQ(Shown, QStringList{Named(c.Message)});
        EXPECT_EQ(Loaded, (QList<int>{ClassicPosition, ClassicPosition}));
        EXPECT_EQ(StoredRows(Orders()), before);
    }
}

TEST_F(DesignCheckRoad, AClassicPositionStoredWithoutResultsStopsTheCheckWithTheCalculationsRefusal)
{
    Exec(QStringLiteral("update constructions set INFO = null where id = ?"), {ClassicPosition});
    ReopenOrder();
    const QStringList before = StoredRows(Orders());
    try {
        RunCheck();
        ADD_FAILURE() << "the check went on";
    } catch (const Exception &error) {
        EXPECT_EQ(error.RawMessage(), QStringLiteral("32 сборка рассчитывает только конструкции в НГР!"));
    }
    EXPECT_EQ(Loaded, QList<int>{ClassicPosition});
    EXPECT_EQ(Host.Locks, Host.Unlocks);
    EXPECT_FALSE(Recalc().StrictCalc);
    EXPECT_FALSE(ClassicStoredResults());
    EXPECT_EQ(StoredRows(Orders()), before);
}

} // namespace
