// The starter catalogue on a fresh data folder: the first session fills the
// catalogue once, its rows hold together, and every model of the new
// library is calculated and priced on it in the real session.

#include "shell_test_support.h"

#include "common/test_support.h"
#include "data/base_files.h"
#include "data/brsrv.h"
#include "data/starter_catalogue.h"
#include "calc/state/calc_state.h"
#include "common/widget_support.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/edit_object_f.h"
#include "data/maintenance/clear_thread.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "designer/ui/vbm1.h"
#include "editor/zk_image_control_f.h"
#include "foundation/connection_values.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/stored_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "offers/ui/view_offers_f.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/ui/report/report_preview.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"
#include "shell/login_f.h"
#include "shell/main_f.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

QVariant BaseValue(const QString &File, const QString &Sql)
{
    FbConnection base;
    base.SetDatabaseName(File);
    base.SetUserName(Connection().DatabaseUser);
    base.SetPassword(Connection().DatabasePassword);
    return FbSelectValue(base.DefaultTransaction(), Sql);
}

// One row of the bill of materials: the object, one piece's measure (a bar's
// length in mm), the pieces.
struct BomRow {
    QString Object;
    double Measure;
    int Pieces;
};

// The rows of List by object and measure, their pieces added up.
std::map<std::pair<QString, long>, int> Pieces(const MaterialList &List)
{
    std::map<std::pair<QString, long>, int> pieces;
    for (int i = 0; i <= List.Last; ++i) {
        const matlist &row = List.Rows.at(size_t(i));
        if (row.qty != 0)
            pieces[{row.prof.trimmed(), std::lround(row.znach)}] += row.qty;
    }
    return pieces;
}

// What the calculation of one model of the library gave on the panel.
struct Calculated {
    QString System;
    QString Glass;
    QStringList Messages;
    std::map<std::pair<QString, long>, int> Bom;
    double Price = 0;
    int Sashes = 0;
};

bool Holds(const Calculated &Result, const QString &ObjectStart)
{
    for (const auto &[key, pieces] : Result.Bom)
        if (key.first.startsWith(ObjectStart))
            return true;
    return false;
}

QString BomText(const Calculated &Result)
{
    QStringList rows;
    for (const auto &[key, pieces] : Result.Bom)
        rows << QStringLiteral("%1 %2 x %3").arg(key.first).arg(key.second).arg(pieces);
    return rows.join(QLatin1Char('\n'));
}

// The user answers every question yes, or OK where that is the answer.
int AnswerYes(const QString &, TMsgDlgType, TMsgDlgButtons Buttons)
{
    return int((Buttons & mbOK) != 0 ? mrOk : mrYes);
}

// A user adds the library's model Name to a new order: Заказ -> Новый,
// Добавить позиции, the model tab, Загрузить модель, Расчет, the price,
// Ctrl+D, Выход. Shown sees the designer with the model and the priced panel.
void AddLibraryWindowToNewOrder(TViewOffersF &Orders, const QString &Name,
                                const std::function<void(QWidget &)> &Shown = {})
{
    Orders.PageControl1->setCurrentWidget(Orders.OTab);
    Orders.findChild<QAction *>(QStringLiteral("NewOfferA"))->trigger();
    WhenModalShows<TForm1>([&](TForm1 *designer) {
        TZkImageControlF &editor = designer->ZkImageControlF();
        editor.PageControl1->setCurrentWidget(editor.TabSheetModel);
        EXPECT_TRUE(DM->Models->Locate(QStringLiteral("NAME"), Name));
        editor.Action(QStringLiteral("LoadModelA"))->trigger();
        if (Shown)
            Shown(*designer);
        WhenModalShows<TCtrl>([&](TCtrl *panel) {
            panel->findChild<QToolButton *>(QStringLiteral("ButtonPrice0"))->click();
            if (Shown)
                Shown(*panel);
            QTest::keyClick(panel, Qt::Key_D, Qt::ControlModifier);
            if (panel->isVisible())
                panel->findChild<QPushButton *>(QStringLiteral("BitBtnExit"))->click();
        });
        QTest::mouseClick(designer->BitBtnCalc, Qt::LeftButton);
        designer->BitBtn8->click();
    });
    Orders.findChild<QAction *>(QStringLiteral("AddToOfferA"))->trigger();
}

// Logs in on the prepared folder, runs Work in the session's orders window
// with every question answered yes (OK where that is the answer), and ends
// the session with its background work.
void WorkInOrdersWindow(FirstStartLogin &Login, const std::function<void(TViewOffersF &)> &Work)
{
    RunInSession(Login, [&] {
        auto *orders = qobject_cast<TViewOffersF *>(QApplication::activeModalWidget());
        ASSERT_NE(orders, nullptr);
        const MessageDialogHandler previous = SetMessageDialogHandler(AnswerYes);
        const auto restore = qScopeGuard([&previous] { SetMessageDialogHandler(previous); });
        Work(*orders);
    });
    WaitForClearThread();
    FreeBRSRV();
}

} // namespace

// A first session completes the catalogue and then fills it: a catalogue
// whose rows refer to one another by name, every article with its object,
// every glass unit with its object, every link between existing objects,
// every sold object priced, each system with the profiles of a window.
TEST(StarterCatalogue, TheFirstSessionFillsTheCatalogueOnceAndItHoldsTogether)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    RunInSession(login, [] {});
    WaitForClearThread();
    FreeBRSRV();
    const QString folder = login.Folder();
    const auto value = [&folder](const char *Sql) {
        return BaseValue(folder + QStringLiteral("BRGLOBAL.FDB"), QString::fromUtf8(Sql)).toInt();
    };
    const auto price = [&folder](const char *Sql) {
        return DecodeStoredValue(BaseValue(folder + QStringLiteral("BRPRICES.FDB"), QString::fromUtf8(Sql)).toDouble());
    };

    EXPECT_EQ(value("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = 'STARTER_CATALOGUE'"), 0);
    const std::pair<const char *, int> counts[] = {
        {"select count(*) from PROFSYS", 2},
        {"select count(*) from FURN", 1},
        {"select count(*) from PANETYPES", 6},
        {"select count(*) from UTYPES", 2},
        {"select count(*) from LAMTYPES", 3},
        {"select count(*) from CONSTRTYPES", 3},
        {"select count(*) from REGIONS", 1},
        // The statuses an order may take, none asking a password.
        {"select count(*) from STATUS where O = 1 and P = 0 and PSW is null and ToPSW is null", 4},
        {"select count(*) from INNERS", 2},
        // Frame, impost, sash, shtulp, frame bead and sash bead in each system.
        {"select count(*) from PROFSYS s where (select count(distinct a.PARENTTIP) from ARTICULS a "
         "where a.PARENTID = cast(s.ID as varchar(20)) and a.PARENTTIP in (0, 1, 202, 5, 4, 3)) = 6", 2},
        // Orphans, each expected none.
        {"select count(*) from ARTICULS a where not exists (select 1 from GOODS g where g.MAT_NAME = a.ARTICUL)", 0},
        {"select count(*) from ARTICULS a where not exists "
         "(select 1 from PROFSYS s where cast(s.ID as varchar(20)) = a.PARENTID)", 0},
        {"select count(*) from PANETYPES p where not exists (select 1 from GOODS g where g.ID = p.OR_ID)", 0},
        {"select count(*) from INNERS i where not exists (select 1 from GOODS g where g.ID = i.OR_ID)", 0},
        {"select count(*) from PRICL p where not exists (select 1 from GOODS g where g.ID = p.OR_ID)", 0},
        {"select count(*) from LINKS l where not exists (select 1 from GOODS g where g.ID = l.G_ID) "
         "or not exists (select 1 from GOODS g where g.ID = l.G_PID)", 0},
        {"select count(*) from GOODS where MAT_TYPE > 0 and MATGROUP1 is distinct from 'монтаж' "
         "and (GOODP_O5 is null or GOODP_O5 <= 0)", 0},
        {"select count(*) from GOODS g where not exists (select 1 from GOODCAT c where c.ID = g.PID)", 0},
        // Names are looked up exactly: none carries blanks at its end.
        {"select count(*) from GOODS where char_length(MAT_NAME) <> char_length(trim(MAT_NAME))", 0},
        {"select count(*) from ARTICULS where char_length(ARTICUL) <> char_length(trim(ARTICUL))", 0},
        {"select count(*) from PANETYPES where char_length(NAME) <> char_length(trim(NAME))", 0},
        {"select count(*) from KOMPL where char_length(NAME) <> char_length(trim(NAME))", 0},
    };
    for (const auto &[sql, expected] : counts)
        EXPECT_EQ(value(sql), expected) << sql;
    // Texts in the columns the first session adds read back as written.
    const auto text = [&folder](const char *Sql) {
        return BaseValue(folder + QStringLiteral("BRGLOBAL.FDB"), QString::fromUtf8(Sql)).toString();
    };
    EXPECT_EQ(text("select TEXTDSC from KOMPL where NAME = 'Доставка'"), QStringLiteral("Доставка заказа по городу."));
    EXPECT_EQ(text("select PARAMS from GOODS where MAT_NAME = 'ПВХ-70 Рама 66'"), QStringLiteral("ДЛИНА"));
    // The list price in roubles: a frame metre of 260 at the margin 1.6.
    EXPECT_EQ(value("select GOODP_O5 from GOODS where MAT_NAME = 'ПВХ-70 Рама 66'"), 416);
    // The purchase prices as the catalogue editor keeps them: a glass unit's
    // square metre of 23 euros, the euro at 100 roubles, no margin of its own.
    const int glassUnit = value("select ID from GOODS where MAT_NAME = 'Стеклопакет 4-10-4-10-4'");
    EXPECT_EQ(price(qPrintable(QStringLiteral("select P_IN3 from MATPRICES where ID = %1").arg(glassUnit))), 23);
    EXPECT_EQ(price(qPrintable(QStringLiteral("select P_IN from MATPRICES where ID = %1").arg(glassUnit))), 2300);
    EXPECT_EQ(price("select C3 from CURRENCY where ID = 1"), 100);
    EXPECT_EQ(price("select ZVALUE from MARGINS where ID = 1"), 1);
    // The orders hold a client and a manager to make a first order out to.
    const auto orders = [&folder](const char *Sql) {
        return BaseValue(folder + QStringLiteral("BROFFERS.FDB"), QString::fromUtf8(Sql));
    };
    EXPECT_EQ(orders("select NAME from CLIENTS").toString(), QStringLiteral("Иванов Иван Иванович"));
    EXPECT_EQ(orders("select NAME from managers").toString(), QStringLiteral("Петров Сергей"));
    EXPECT_EQ(orders("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = 'STARTER_ORDERS'").toInt(), 0);
    EXPECT_EQ(BaseValue(folder + QStringLiteral("BRPRICES.FDB"), QStringLiteral("select count(*) from MATPRICES")).toInt(),
              value("select count(*) from GOODS where coalesce(PRICE_1, 0) + coalesce(PRICE_2, 0) "
                    "+ coalesce(PRICE_3, 0) <> 0"));
}

// The installed catalogue stays empty unless the first start marks it; the
// filling of a marked one is all or nothing, so a failed one is tried again.
TEST(StarterCatalogue, OnlyAMarkedCatalogueIsFilledAndAFailedFillingKeepsTheMark)
{
    QTemporaryDir folder;
    const QString user = Connection().DatabaseUser;
    const QString password = Connection().DatabasePassword;
    const QString plain = folder.filePath(QStringLiteral("PLAIN.FDB"));
    const QString marked = folder.filePath(QStringLiteral("MARKED.FDB"));
    const QString pricesFile = folder.filePath(QStringLiteral("PRICES.FDB"));
    CreateInstalledBase(dbCatalogue, plain, user, password);
    CreateStarterBase(dbCatalogue, marked, user, password);
    CreateInstalledBase(dbPrices, pricesFile, user, password);
    const auto connect = [&](FbConnection &Base, const QString &File) {
        Base.SetDatabaseName(File);
        Base.SetUserName(user);
        Base.SetPassword(password);
    };

    FbConnection prices;
    connect(prices, pricesFile);
    FbConnection empty;
    connect(empty, plain);
    EXPECT_FALSE(InstallPendingStarterCatalogue(empty, prices));
    EXPECT_EQ(FbSelectValue(empty.DefaultTransaction(), QStringLiteral("select count(*) from GOODS")).toInt(), 0);

    // Without the schema steps the catalogue lacks its tables: nothing stays.
    FbConnection incomplete;
    connect(incomplete, marked);
    EXPECT_THROW(InstallPendingStarterCatalogue(incomplete, prices), Exception);
    FbTransaction &transaction = incomplete.DefaultTransaction();
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select count(*) from GOODS")).toInt(), 0);
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select count(*) from GOODCAT")).toInt(), 0);
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select count(*) from RDB$GENERATORS "
                                                        "where RDB$GENERATOR_NAME = 'STARTER_CATALOGUE'"))
                  .toInt(),
              1);
    EXPECT_EQ(FbSelectValue(prices.DefaultTransaction(), QStringLiteral("select count(*) from MATPRICES")).toInt(), 0);

    // A session's start goes on, and the user learns why the catalogue stays empty.
    MessageLog messages;
    InstallStarterCatalogue(incomplete, prices);
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_TRUE(messages.Texts[0].contains(QStringLiteral("MARKED.FDB"))) << messages.Texts[0].toStdString();
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select count(*) from GOODS")).toInt(), 0);
}


// The road of a new user on the starter catalogue: a new position opens the
// designer, and every model of the new library is loaded as a user loads it
// (its row in the model tab, Загрузить модель), calculated and priced on the
// real panel without a message. Its bill of materials holds the system's
// profiles, the glass, the seals and, for a sash, a fittings set; four
// bills are checked by hand.
TEST(StarterCatalogue, EveryModelOfTheLibraryCalculatesAndPricesWithoutAWarning)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    std::map<QString, Calculated> results;
    QStringList shown;
    RunInSession(login, [&] {
        const MessageDialogHandler previous =
            SetMessageDialogHandler([&shown](const QString &Text, TMsgDlgType Type, TMsgDlgButtons) {
                if (Type == TMsgDlgType::mtConfirmation && Text == QStringLiteral("Загрузить модель из базы?"))
                    return int(mrOk);
                shown << Text;
                return int(mrNo);
            });
        WhenModalShows<TForm1>([&](TForm1 *designer) {
            TZkImageControlF &editor = designer->ZkImageControlF();
            editor.PageControl1->setCurrentWidget(editor.TabSheetModel);
            DataSet &models = *DM->Models;
            QStringList names;
            for (models.First(); !models.Eof(); models.Next())
                names << models.FieldByName(QStringLiteral("NAME"))->AsString();
            for (const QString &name : names) {
                editor.PageControl1->setCurrentWidget(editor.TabSheetModel);
                EXPECT_TRUE(models.Locate(QStringLiteral("NAME"), name));
                editor.Action(QStringLiteral("LoadModelA"))->trigger();
                Calculated &result = results[name];
                const TXMLItem *codes = FindItem(designer->EditorModel().LevelItem(2), mn::SashCodes);
                for (int i = 0; codes && i < codes->Count(); ++i)
                    result.Sashes += codes->SubItems(i)->AsInteger() != 0 ? 1 : 0;
                WhenModalShows<TCtrl>([&](TCtrl *panel) {
                    PricingPanel &pricing = panel->Panel();
                    result.System = pricing.ComboBoxPS.Text();
                    result.Glass = pricing.ComboBoxPaneTypes.Text();
                    // A failure must not leave the modal windows through Qt's event loop.
                    try {
                        pricing.Action(QStringLiteral("PrizeCC")).Execute();
                        pricing.Action(QStringLiteral("KomPred")).Execute();
                    } catch (const Exception &error) {
                        ADD_FAILURE() << name.toStdString() << ": " << error.Message().toStdString();
                    }
                    CalcState &state = Calc();
                    result.Bom = Pieces(state.CalcSpisok);
                    result.Price = state.MatPriceSum;
                    for (int i = 0; i < state.CalcMessageList.Root()->Count(); ++i)
                        result.Messages
                            << state.CalcMessageList.Root()->SubItems(i)->NamedItem(QStringLiteral("NAME"))->Text();
                    panel->reject();
                });
                QTest::mouseClick(designer->BitBtnCalc, Qt::LeftButton);
            }
            // Leaving the result tab asks to add the window to the order: No.
            QTest::mouseClick(designer->BitBtn8, Qt::LeftButton);
        });
        OffersHooks().LoadModelFromXML();
        SetMessageDialogHandler(previous);
    });
    WaitForClearThread();
    FreeBRSRV();

    ASSERT_EQ(results.size(), 13u);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Добавить изделие в заказ?")})
        << shown.join(QLatin1Char('\n')).toStdString();
    for (const auto &[name, result] : results) {
        SCOPED_TRACE(name.toStdString() + "\n" + BomText(result).toStdString());
        EXPECT_EQ(result.System, QStringLiteral("ПВХ-70"));
        EXPECT_EQ(result.Glass, QStringLiteral("4-10-4-10-4"));
        EXPECT_TRUE(result.Messages.isEmpty()) << result.Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(result.Price, 0);
        EXPECT_TRUE(Holds(result, QStringLiteral("ПВХ-70 Рама 66")));
        EXPECT_TRUE(Holds(result, QStringLiteral("Армирование рамы")));
        EXPECT_TRUE(Holds(result, QStringLiteral("Стеклопакет 4-10-4-10-4")));
        EXPECT_TRUE(Holds(result, QStringLiteral("Уплотнитель EPDM черный")));
        EXPECT_FALSE(Holds(result, QStringLiteral("Уплотнитель EPDM серый")));
        EXPECT_EQ(Holds(result, QStringLiteral("Комплект ")), result.Sashes > 0);
        EXPECT_EQ(Holds(result, QStringLiteral("ПВХ-70 Створка 77")), result.Sashes > 0);
    }

    // Worked out by hand from the articles (ПВХ-70: frame face 66, sash
    // overlap 8, impost 82, sash 77, weld allowance 3 a bar end):
    // - frame bars: the sizes plus 2 x 3;
    // - a sash lies from the frame's sash line 58 or the impost's, its axis
    //   + 33, its bars its sizes plus 2 x 3;
    // - reinforcement 100 shorter than the bar it lies in;
    // - the glass of a sash: the sash less 2 x 63; of a fixed field from the
    //   frame's glass line 48 to the impost's, its axis - 23;
    // - an impost from frame to frame, the size less 2 x 66, square;
    // - the beads on the sight lines: a fixed field's from 66 to the impost's
    //   axis - 41, a sash's its sizes less 2 x 77;
    // - a turn-tilt set by the sash's height (up to 1400, up to 2400), its
    //   bottom hinge on the hinge side, and a handle on every opening sash.
    const struct {
        const char *Name;
        std::vector<BomRow> Rows;
    } windows[] = {
        // The fixed field 0..600 on the left, the sash 633..1142 x 58..1342 hinged right.
        {"Окно: глухое + поворотно-откидное 1200 x 1400",
         {{QStringLiteral("ПВХ-70 Рама 66"), 1206, 2},
          {QStringLiteral("ПВХ-70 Рама 66"), 1406, 2},
          {QStringLiteral("ПВХ-70 Створка 77"), 515, 2},
          {QStringLiteral("ПВХ-70 Створка 77"), 1290, 2},
          {QStringLiteral("Армирование рамы 1,5 мм"), 1106, 2},
          {QStringLiteral("Армирование рамы 1,5 мм"), 1306, 2},
          {QStringLiteral("Армирование створки 1,5 мм"), 415, 2},
          {QStringLiteral("Армирование створки 1,5 мм"), 1190, 2},
          {QStringLiteral("ПВХ-70 Импост 82"), 1268, 1},
          {QStringLiteral("ПВХ-70 Штапик рамы 32"), 493, 2},
          {QStringLiteral("ПВХ-70 Штапик рамы 32"), 1268, 2},
          {QStringLiteral("ПВХ-70 Штапик створки 32"), 355, 2},
          {QStringLiteral("ПВХ-70 Штапик створки 32"), 1130, 2},
          {QStringLiteral("Стеклопакет 4-10-4-10-4"), 383 * 1158, 1},
          {QStringLiteral("Стеклопакет 4-10-4-10-4"), 529 * 1304, 1},
          {QStringLiteral("Комплект поворотно-откидной до 1400"), 1, 1},
          {QStringLiteral("Петля нижняя правая"), 1, 1},
          {QStringLiteral("Ручка оконная белая"), 1, 1}}},
        // One sash 584 x 1284 hinged left.
        {"Окно поворотно-откидное 700 x 1400",
         {{QStringLiteral("ПВХ-70 Рама 66"), 706, 2},
          {QStringLiteral("ПВХ-70 Рама 66"), 1406, 2},
          {QStringLiteral("ПВХ-70 Створка 77"), 590, 2},
          {QStringLiteral("ПВХ-70 Створка 77"), 1290, 2},
          {QStringLiteral("Армирование рамы 1,5 мм"), 606, 2},
          {QStringLiteral("Армирование рамы 1,5 мм"), 1306, 2},
          {QStringLiteral("Армирование створки 1,5 мм"), 490, 2},
          {QStringLiteral("Армирование створки 1,5 мм"), 1190, 2},
          {QStringLiteral("ПВХ-70 Штапик створки 32"), 430, 2},
          {QStringLiteral("ПВХ-70 Штапик створки 32"), 1130, 2},
          {QStringLiteral("Стеклопакет 4-10-4-10-4"), 458 * 1158, 1},
          {QStringLiteral("Комплект поворотно-откидной до 1400"), 1, 1},
          {QStringLiteral("Петля нижняя левая"), 1, 1},
          {QStringLiteral("Ручка оконная белая"), 1, 1}}},
        // A transom at 1500: the turn-tilt sash 784 x 1409 below it, the
        // tilt sash 784 x 409 above.
        {"Окно с откидной фрамугой 900 x 2000",
         {{QStringLiteral("ПВХ-70 Рама 66"), 906, 2},
          {QStringLiteral("ПВХ-70 Рама 66"), 2006, 2},
          {QStringLiteral("ПВХ-70 Импост 82"), 768, 1},
          {QStringLiteral("ПВХ-70 Створка 77"), 790, 4},
          {QStringLiteral("ПВХ-70 Створка 77"), 1415, 2},
          {QStringLiteral("ПВХ-70 Створка 77"), 415, 2},
          {QStringLiteral("ПВХ-70 Штапик створки 32"), 630, 4},
          {QStringLiteral("ПВХ-70 Штапик створки 32"), 1255, 2},
          {QStringLiteral("ПВХ-70 Штапик створки 32"), 255, 2},
          {QStringLiteral("Стеклопакет 4-10-4-10-4"), 658 * 1283, 1},
          {QStringLiteral("Стеклопакет 4-10-4-10-4"), 658 * 283, 1},
          {QStringLiteral("Комплект поворотно-откидной до 2400"), 1, 1},
          {QStringLiteral("Комплект откидной"), 1, 1},
          {QStringLiteral("Петля нижняя левая"), 1, 1},
          {QStringLiteral("Ручка оконная белая"), 1, 2}}},
        // The door 0..700 and the window 704..2100 x 700..2100 joined by the
        // connector (4); the door's sash 58..642 x 58..2042 hinged left, its
        // T-profile (64, glass 14 from its axis) bound to the window's frame:
        // its axis 734 lies 32 under the frame's sight line 766, so the
        // door's upper field starts level with the window's.
        {"ББ окно справа",
         {{QStringLiteral("ПВХ-70 Рама 66"), 706, 2},
          {QStringLiteral("ПВХ-70 Рама 66"), 2106, 2},
          {QStringLiteral("ПВХ-70 Рама 66"), 1402, 2},
          {QStringLiteral("ПВХ-70 Рама 66"), 1406, 2},
          {QStringLiteral("Соединительный профиль 4"), 1400, 1},
          {QStringLiteral("ПВХ-70 Створка 77"), 590, 2},
          {QStringLiteral("ПВХ-70 Створка 77"), 1990, 2},
          {QStringLiteral("ПВХ-70 Т-профиль 64"), 430, 1},
          {QStringLiteral("Армирование импоста 2 мм"), 330, 1},
          {QStringLiteral("ПВХ-70 Штапик створки 32"), 430, 4},
          {QStringLiteral("ПВХ-70 Штапик створки 32"), 567, 2},
          {QStringLiteral("ПВХ-70 Штапик створки 32"), 1199, 2},
          {QStringLiteral("ПВХ-70 Штапик рамы 32"), 1264, 2},
          {QStringLiteral("ПВХ-70 Штапик рамы 32"), 1268, 2},
          {QStringLiteral("Стеклопакет 4-10-4-10-4"), 458 * 599, 1},
          {QStringLiteral("Стеклопакет 4-10-4-10-4"), 458 * 1231, 1},
          {QStringLiteral("Стеклопакет 4-10-4-10-4"), 1300 * 1304, 1},
          {QStringLiteral("Комплект поворотно-откидной до 2400"), 1, 1},
          {QStringLiteral("Петля нижняя левая"), 1, 1},
          {QStringLiteral("Ручка оконная белая"), 1, 1}}},
    };
    for (const auto &window : windows) {
        const Calculated &result = results[QString::fromUtf8(window.Name)];
        SCOPED_TRACE(std::string(window.Name) + "\n" + BomText(result).toStdString());
        for (const BomRow &row : window.Rows)
            EXPECT_EQ((result.Bom.at({row.Object, std::lround(row.Measure)})), row.Pieces)
                << row.Object.toStdString() << " " << row.Measure;
    }
}

// A dealer's price change on the starter catalogue: a window priced into an
// order, the frame profile's purchase price raised in the catalogue editor's
// object window, and the order's recalculation takes the new price.
TEST(StarterCatalogue, APriceChangedInTheCatalogueEditorReachesTheOrdersRecalculation)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    double before = 0;
    double after = 0;
    WorkInOrdersWindow(login, [&](TViewOffersF &orders) {
        AddLibraryWindowToNewOrder(orders, QStringLiteral("Окно поворотно-откидное 700 x 1400"));
        ASSERT_EQ(DM->constructions->RecordCount(), 1);
        before = DM->offers->FieldByName(QStringLiteral("ZSUM"))->AsFloat();

        WhenModalShows<TConfigF>([](TConfigF *catalogue) {
            EXPECT_TRUE(DMC->goods->Locate(QStringLiteral("MAT_NAME"), QStringLiteral("ПВХ-70 Рама 66")));
            WhenModalShows<TEditObjectF>([](TEditObjectF *object) {
                EXPECT_EQ(object->MatPrices->FieldByName(QStringLiteral("P_IN1"))->AsFloat(), 260);
                object->MatPrices->Edit();
                object->MatPrices->FieldByName(QStringLiteral("P_IN1"))->SetAsFloat(300);
                object->OKButton->click();
            });
            catalogue->Action(QStringLiteral("EditObjectA"))->trigger();
            catalogue->reject();
        });
        mainF->Action(QStringLiteral("ConfiGA"))->trigger();
        orders.findChild<QAction *>(QStringLiteral("RecalcOfA"))->trigger();
        after = DM->offers->FieldByName(QStringLiteral("ZSUM"))->AsFloat();
    });

    // The frame's bars 2 x 706 and 2 x 1406 mm, 40 roubles a metre dearer,
    // at the profiles' margin 1.6.
    EXPECT_GT(before, 0);
    EXPECT_NEAR(after - before, (2 * 0.706 + 2 * 1.406) * 40 * 1.6, 0.01) << before << " " << after;
}

// What a new user sees on the starter catalogue: the designer with a
// two-field window of the library, the calculation panel priced, the orders
// window with the order, and the first page of its offer.
TEST(Screenshots, TheStarterCatalogueRoad)
{
    // The windows' texts pass the translator, as the program's start installs it.
    InstallExceptionTranslator();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    WorkInOrdersWindow(login, [&](TViewOffersF &orders) {
        AddLibraryWindowToNewOrder(orders, QStringLiteral("Окно: глухое + поворотно-откидное 1200 x 1400"),
                                   [](QWidget &window) {
                                       SaveScreenshot(window, qobject_cast<TCtrl *>(&window)
                                                                  ? QStringLiteral("starter_ctrl.png")
                                                                  : QStringLiteral("starter_designer.png"));
                                   });
        SaveScreenshot(orders, QStringLiteral("starter_orders.png"));
        WhenModalShows<ReportPreviewForm>([](ReportPreviewForm *preview) {
            SaveScreenshot(*preview, QStringLiteral("starter_offer.png"));
            preview->accept();
        });
        orders.BitBtnOffer->click();
    });
}
