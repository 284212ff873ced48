// An order's positions changed and reopened on the real session: the
// profiles and discounts of all windows of an order changed at once, and a
// window opened after a balcony door showing its own type and prices; the
// bulk changes of an order without positions, and the list of profile
// systems.

#include "user_road_support.h"

#include "calc/model_file/model_reader.h"
#include "common/widget_support.h"
#include "data/dm/dm_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/ui/zk_dict_form_f.h"
#include "foundation/xml/xml_item.h"
#include "designer/ui/vbm1.h"
#include "offers/ui/ch_params_f.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/ui/db_grid.h"
#include "pricing/ui/ctrl_f.h"
#include "production/ui/add_to_man_f.h"
#include "shell/login_f.h"
#include "shell/panel_session.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString NewFrame = QStringLiteral("ПВХ-70 Рама 76");

// The catalogue editor's second frame of the 70 mm system, 10 mm wider than
// its first and listed after it, saved beside the session; Сервис ->
// Обновить расчетную базу данных takes it in.
void AddSecondFrame(const FirstStartLogin &Login)
{
    FbConnection catalogue;
    catalogue.SetDatabaseName(Login.Folder() + QStringLiteral("BRGLOBAL.FDB"));
    catalogue.SetUserName(QStringLiteral("SYSDBA"));
    FbExecute(catalogue.DefaultTransaction(),
              QStringLiteral("insert into ARTICULS (ID, ARTICUL, PARENTID, PARENTTIP, ORDERID, PAR1, PAR2, PAR3, PAR4, "
                             "PAR5, PAR6, AXES_DIST, WR, WA, TT, DTT, PTW, LOOKOUT, W1, W2, W5, W6, AST, OR1_ID, "
                             "OR2_ID, PP1, PP2, PP3, PP4, PP5) "
                             "select (select max(ID) + 1 from ARTICULS), ?, PARENTID, PARENTTIP, ORDERID + 10, "
                             "PAR1 + 10, PAR2, PAR3, PAR4, PAR5 + 10, PAR6, AXES_DIST, WR + 10, WA, TT, DTT, PTW, "
                             "LOOKOUT, W1, W2, W5, W6, AST, OR1_ID, OR2_ID, PP1, PP2, PP3, PP4, PP5 "
                             "from ARTICULS where ARTICUL = ?"),
              {NewFrame, QStringLiteral("ПВХ-70 Рама 66")});
    catalogue.DefaultTransaction().Commit();
}

// A position as the orders database keeps it.
struct StoredPosition {
    double Price = 0;    // ZSUMB
    double Discount = 0; // R1, "Изделие"
    QString Frame;       // the frame's article in the model
    QByteArray Model;
    bool operator==(const StoredPosition &) const = default;
};

QString FrameArticle(const QByteArray &Model)
{
    TECXMLParser model;
    ReadModelDocument(Model, model);
    TXMLItem *articles = model.Root()->NamedItem(QStringLiteral("Articul"));
    for (int i = 0; i < articles->Count(); ++i) {
        if (articles->SubItems(i)->NamedItem(QStringLiteral("TIP"))->AsInteger() == 0)
            return articles->SubItems(i)->NamedItem(QStringLiteral("NAME"))->Text();
    }
    return QString();
}

QList<StoredPosition> StoredPositions(const FirstStartLogin &Login, int Order)
{
    const QString orders = Login.Folder() + QStringLiteral("BROFFERS.FDB");
    QList<StoredPosition> positions;
    const int count =
        StoredValue(orders, QStringLiteral("select count(*) from constructions where pid = %1").arg(Order)).toInt();
    for (int i = 0; i < count; ++i) {
        const QString row = QStringLiteral(" from constructions where pid = %1 order by id rows %2 to %2").arg(Order).arg(i + 1);
        const QByteArray model = StoredValue(orders, QStringLiteral("select MODEL") + row).toByteArray();
        positions.append({StoredValue(orders, QStringLiteral("select ZSUMB") + row).toDouble(),
                          StoredValue(orders, QStringLiteral("select R1") + row).toDouble(), FrameArticle(model), model});
    }
    return positions;
}

// In the panel's article list the user gives the frame the second frame's
// article.
void ChooseSecondFrame()
{
    DataSet &profiles = *DM->curarticuls;
    ASSERT_TRUE(profiles.Locate(QStringLiteral("PARENTTIP"), 0));
    EXPECT_EQ(profiles.FieldByName(QStringLiteral("NART"))->AsString(), QStringLiteral("ПВХ-70 Рама 66"));
    ASSERT_TRUE(DM->articuls->Locate(QStringLiteral("ARTICUL"), NewFrame));
    profiles.Edit();
    profiles.FieldByName(QStringLiteral("ARTICULID"))->SetAsInteger(DM->articuls->FieldByName(QStringLiteral("ID"))->AsInteger());
    profiles.FieldByName(QStringLiteral("NART"))->SetAsString(NewFrame);
    profiles.Post();
}

// The user picks Type in the panel's construction types.
void ChooseConstructionType(TCtrl &Panel, const QString &Type)
{
    auto *types = Named<QComboBox>(Panel, "ComboBoxCTypes");
    const int index = types->findText(Type);
    ASSERT_GE(index, 0) << Type.toStdString();
    types->setCurrentIndex(index);
    Q_EMIT types->activated(index);
}

// Whether the panel offers the article list alone, as the capture of a
// profile change shows it, with its note; or, Alone false, every choice.
void ExpectArticlesAlone(TCtrl &Panel, bool Alone)
{
    for (const char *name : {"ComboBoxPS", "ComboBoxPaneTypes", "ComboBoxCTypes", "SpinEditQty", "RR1", "FBox1"})
        EXPECT_NE(Named<QWidget>(Panel, name)->isEnabled(), Alone) << name;
    EXPECT_NE(NamedAction(Panel, "AddToOfferA")->isEnabled(), Alone);
    EXPECT_TRUE(Named<QWidget>(Panel, "DBGrid2")->isEnabled());
    auto *pages = Named<QTabWidget>(Panel, "PageControl");
    for (int i = 0; i < pages->count(); ++i) {
        const bool articles = pages->widget(i)->objectName() == QLatin1String("TabSheet3");
        EXPECT_EQ(pages->isTabEnabled(i), articles || !Alone) << pages->widget(i)->objectName().toStdString();
    }
    const auto *note = Panel.findChild<QLabel *>(QStringLiteral("LabelArticlesOnly"));
    EXPECT_EQ(note != nullptr, Alone);
    if (Alone && note) {
        EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabSheet3"));
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->text().contains(QStringLiteral("артикулы профилей"))) << note->text().toStdString();
    }
}

// What the panel of a position opened by Конструкции -> Редактировать shows.
struct OpenedPanel {
    QString Type;   // ComboBoxCTypes
    QString Prices; // LabelPriceInfo
};

} // namespace

// Заказ -> Изменить профили on an order of three windows: the first shows
// the discounts as a dialog and then the designer with its panel. Cancel in the dialog
// leaves all three as they were; Изделие 10, OK and the second frame in the
// designer give all three the discount and the frame, recalculated.
TEST(UserRoadProfiles, TheFirstWindowsChoicesReachAllWindowsOfTheOrderAndCancelChangesNothing)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        AddSecondFrame(login);
        NamedAction(*window, "N29")->trigger();
        window->PageControl1->setCurrentWidget(window->OTab);
        NamedAction(*window, "NewOfferA")->trigger();
        for (int i = 0; i < 3; ++i)
            AddWindowWithImpostAndSash(*window);
        const int order = DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
        const QList<StoredPosition> before = StoredPositions(login, order);
        ASSERT_EQ(before.size(), 3);
        for (const StoredPosition &position : before) {
            EXPECT_EQ(position.Discount, 0);
            EXPECT_EQ(position.Frame, QStringLiteral("ПВХ-70 Рама 66"));
        }
        NamedAction(*window, "SelectAllA")->trigger();
        QList<QSize> dialogSizes;
        const auto change = [&](bool OK) {
            messages.Texts.clear();
            // The first panel is the options dialog; the one the designer
            // opens then is the whole panel, where the user picks the frame
            // in the article list and leaves (Выход), and then the designer.
            int panels = 0;
            const EveryModal<TCtrl> shown([&](TCtrl *panel) {
                if (panels++ == 0) {
                    EXPECT_TRUE(Named<QWidget>(*panel, "GroupBoxParams")->isHidden());
                    EXPECT_TRUE(Named<QWidget>(*panel, "PageControl")->isHidden());
                    EXPECT_TRUE(Named<QWidget>(*panel, "BitBtnExit")->isHidden());
                    EXPECT_FALSE(Named<QWidget>(*panel, "GroupBoxRed")->isHidden());
                    dialogSizes << panel->size();
                    SaveScreenshot(*panel, QStringLiteral("road_profiles_options_%1.png").arg(dialogSizes.size()));
                    Type(Named<QLineEdit>(*panel, "RR1"), QStringLiteral("10"));
                    Named<QPushButton>(*panel, OK ? "BitBtnBack" : "BitBtnNext")->click();
                    return;
                }
                EXPECT_FALSE(Named<QWidget>(*panel, "PageControl")->isHidden());
                EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("PanelDialogButtons")), nullptr);
                // The change gives the other windows the articles alone: the
                // panel offers nothing else to choose, and says so.
                SaveScreenshot(*panel, QStringLiteral("road_profiles_articles.png"));
                ExpectArticlesAlone(*panel, true);
                ChooseSecondFrame();
                Named<QPushButton>(*panel, "BitBtnExit")->click();
                WhenModalShows<TForm1>([](TForm1 *designer) { LeaveDesigner(*designer); });
            });
            NamedAction(*window, "ChProfilesA")->trigger();
            EXPECT_EQ(panels, OK ? 2 : 1) << messages.Texts.join(u'\n').toStdString();
            // the panel's window is the whole panel again
            TCtrl *form = CalcPanelForm();
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->findChild<QWidget *>(QStringLiteral("PanelDialogButtons")), nullptr);
            for (const char *name : {"GroupBoxParams", "PageControl", "BitBtnExit", "ButtonAddToOffer"})
                EXPECT_FALSE(Named<QWidget>(*form, name)->isHidden()) << name;
            ExpectArticlesAlone(*form, false);
            // the log tells what was done, of no glass unit that none changed
            const QString log = window->LogBig->toPlainText();
            EXPECT_FALSE(log.contains(QStringLiteral("Стеклопакет"))) << log.toStdString();
        };
        {
            SCOPED_TRACE("Изменить профили, Изделие 10, Отмена");
            change(false);
            EXPECT_EQ(StoredPositions(login, order), before);
        }
        {
            SCOPED_TRACE("Изменить профили, Изделие 10, OK, the second frame in the designer, Выход");
            change(true);
            const QList<StoredPosition> after = StoredPositions(login, order);
            ASSERT_EQ(after.size(), 3);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(after[i].Discount, 10) << i;
                EXPECT_EQ(after[i].Frame, NewFrame) << i;
                EXPECT_LT(after[i].Price, before[i].Price) << i;
            }
        }
        // the options dialog opens at one size
        ASSERT_EQ(dialogSizes.size(), 2);
        EXPECT_EQ(dialogSizes[0], dialogSizes[1]);
    });
}

// An order of a window (K1) and a larger balcony door (K2). The door opened
// by Конструкции -> Редактировать and priced (Цена), Выход, Выход, Нет; then
// the window, priced: its panel shows the window's type and its own price
// alone, none of the door's.
TEST(UserRoadProfiles, AWindowOpenedAfterABalconyDoorShowsItsOwnTypeAndPrices)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    const QString door = QStringLiteral("Балконная дверь");
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        AddOrderWithWindow(*window);
        // the door 1500 mm wide and high, so that its price is its own
        WhenModalShows<TForm1>([&](TForm1 *designer) {
            DrawWindowWithImpostAndSash(*designer, QStringLiteral("1500"));
            CalculateAndAdd(*designer, [&](TCtrl &panel) { ChooseConstructionType(panel, door); });
            LeaveDesigner(*designer);
        });
        NamedAction(*window, "AddToOfferA")->trigger();
        ASSERT_EQ(PositionCount(), 2);
        const auto open = [&](const QString &Label, bool Price) {
            OpenedPanel shown;
            EXPECT_TRUE(DM->constructions->Locate(QStringLiteral("POS"), Label));
            WhenModalShows<TCtrl>([&](TCtrl *panel) {
                if (Price)
                    Named<QToolButton>(*panel, "ButtonPrice0")->click();
                shown.Type = Named<QComboBox>(*panel, "ComboBoxCTypes")->currentText();
                shown.Prices = Named<QLabel>(*panel, "LabelPriceInfo")->text();
                Named<QPushButton>(*panel, "BitBtnExit")->click();
                WhenModalShows<TForm1>([](TForm1 *designer) { LeaveDesigner(*designer); });
            });
            messages.Answer = mrNo;
            NamedAction(*window, "EditModelA")->trigger();
            messages.Answer = mrYes;
            return shown;
        };
        const OpenedPanel opened = open(QStringLiteral("K2"), true);
        EXPECT_EQ(opened.Type, door);
        EXPECT_FALSE(opened.Prices.isEmpty());
        const OpenedPanel next = open(QStringLiteral("K1"), true);
        EXPECT_EQ(next.Type, QStringLiteral("Окно"));
        EXPECT_FALSE(next.Prices.contains(QStringLiteral("Предыдущие расчеты"))) << next.Prices.toStdString();
        // the door's amount, "Цена позиции: 12345.67 ..."
        const QString doorPrice = QRegularExpression(QStringLiteral("\\d[\\d\\s.,]*\\d")).match(opened.Prices).captured();
        ASSERT_FALSE(doorPrice.isEmpty()) << opened.Prices.toStdString();
        EXPECT_FALSE(next.Prices.contains(doorPrice)) << next.Prices.toStdString();
    });
}

// A new order without positions: Изменить скидки, опции, параметры заказа
// (Ctrl+K) and Изменить профили say that the order has no positions, and
// Оптимизировать выделенные заказы that the orders hold nothing to
// produce; none of them opens a window.
TEST(UserRoadProfiles, BulkChangesOfAnOrderWithoutPositionsSaySoAndOpenNothing)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrOk);
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        window->PageControl1->setCurrentWidget(window->OTab);
        NamedAction(*window, "NewOfferA")->trigger();
        ASSERT_EQ(PositionCount(), 0);
        NamedAction(*window, "SelectAllA")->trigger();
        const EveryModal<TChParamsF> parameters([](TChParamsF *dialog) { dialog->reject(); });
        const EveryModal<TCtrl> panels([](TCtrl *panel) { panel->reject(); });
        const EveryModal<TAddToManf> batches([](TAddToManf *batch) { batch->reject(); });
        const struct {
            const char *Step;
            std::function<void()> Do;
            QString Said;
        } steps[] = {
            {"Ctrl+K", [&] { PressShortcut(*window, Qt::Key_K); }, QStringLiteral("В заказе нет позиций!")},
            {"Изменить профили", [&] { NamedAction(*window, "ChProfilesA")->trigger(); },
             QStringLiteral("В заказе нет позиций!")},
            {"Оптимизировать выделенные заказы", [&] { NamedAction(*window, "MoveToManA")->trigger(); },
             QStringLiteral("В выделенных заказах нет изделий для производства.")},
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(step.Step);
            messages.Texts.clear();
            step.Do();
            EXPECT_EQ(messages.Texts, QStringList{step.Said});
        }
        EXPECT_EQ(parameters.Count + panels.Count + batches.Count, 0);
    });
}

// The list of profile systems ("..." beside the panel's profile system)
// names its columns as the catalogue does, and shows no technical ones.
TEST(UserRoadProfiles, TheProfileSystemListNamesItsColumns)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        AddOrderWithWindow(*window);
        // leaving the panel saves nothing
        messages.Answer = mrNo;
        QStringList captions;
        WhenModalShows<TCtrl>([&](TCtrl *panel) {
            WhenModalShows<TzkDictFormF>([&](TzkDictFormF *picker) {
                DBGrid &grid = *picker->cxGridDBTableView;
                for (const QString &field : grid.ColumnFieldNames())
                    if (grid.ColumnVisible(field))
                        captions << grid.ColumnCaption(field);
                SaveScreenshot(*picker, QStringLiteral("road_profile_systems.png"));
                picker->reject();
            });
            Named<QPushButton>(*panel, "ButtonPS")->click();
            Named<QPushButton>(*panel, "BitBtnExit")->click();
            WhenModalShows<TForm1>([](TForm1 *designer) { LeaveDesigner(*designer); });
        });
        NamedAction(*window, "EditModelA")->trigger();
        captions.sort();
        QStringList named{"Наименование", "Обозначение", "Световой проем, мм", "Сварка, мм", "Фальц створки, мм",
                          "Высота штапика", "Минимальный радиус рамы, мм", "Минимальный радиус створки, мм",
                          "Минимальный радиус импоста, мм"};
        named.sort();
        EXPECT_EQ(captions, named);
    });
}

namespace {

// The model's selector section Section: the name it keeps of Name.
QString StoredChoice(const QByteArray &Model, const char *Section, const char *Name)
{
    TECXMLParser model;
    ReadModelDocument(Model, model);
    return model.Root()->NamedItem(QString::fromLatin1(Section))->NamedItem(QString::fromLatin1(Name))->Text();
}

} // namespace

// Изменить скидки, опции, параметры заказа on an order of a window of the
// 70 mm system: ПВХ-60 in the dialog's panel, OK. The window is recalculated
// in the 60 mm system with its first glass unit, 4-16-4, which the dialog
// showed; the glass unit is nowhere said to be gone, neither in the orders
// window's log nor in the window opened again, which shows it.
TEST(UserRoadProfiles, ABulkChangeToAnotherSystemKeepsItsGlassUnitWithoutAWarning)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    const QString gone = QStringLiteral("Стеклопакета \"4-16-4\" больше нет");
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        AddOrderWithWindow(*window);
        const int order = DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
        QString offered;
        WhenModalShows<TChParamsF>([&](TChParamsF *dialog) {
            const QList<TCtrl *> panels =
                dialog->ScrollBox->widget()->findChildren<TCtrl *>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_EQ(panels.size(), 1);
            auto *systems = Named<QComboBox>(*panels.first(), "ComboBoxPS");
            const int index = systems->findText(QStringLiteral("ПВХ-60"));
            ASSERT_GE(index, 0);
            systems->setCurrentIndex(index);
            Q_EMIT systems->activated(index);
            offered = Named<QComboBox>(*panels.first(), "ComboBoxPaneTypes")->currentText();
            dialog->BitBtnOk->click();
        });
        NamedAction(*window, "SelectAllA")->trigger();
        messages.Texts.clear();
        NamedAction(*window, "ChOfferParamsA")->trigger();
        EXPECT_EQ(offered, QStringLiteral("4-16-4"));
        const QByteArray model = StoredPositions(login, order).value(0).Model;
        EXPECT_EQ(StoredChoice(model, "ProfSys", "Name"), QStringLiteral("ПВХ-60"));
        EXPECT_EQ(StoredChoice(model, "PaneType", "NAME"), QStringLiteral("4-16-4"));
        const QString log = window->LogBig->toPlainText();
        EXPECT_FALSE(log.contains(gone)) << log.toStdString();
        EXPECT_TRUE(messages.Texts.filter(gone).isEmpty()) << messages.Texts.join(u'\n').toStdString();

        SCOPED_TRACE("Конструкции -> Редактировать: the panel, Выход, Выход, Нет");
        messages.Texts.clear();
        messages.Answer = mrNo;
        QString shown;
        WhenModalShows<TCtrl>([&](TCtrl *panel) {
            shown = Named<QComboBox>(*panel, "ComboBoxPaneTypes")->currentText();
            Named<QPushButton>(*panel, "BitBtnExit")->click();
            WhenModalShows<TForm1>([](TForm1 *designer) { LeaveDesigner(*designer); });
        });
        NamedAction(*window, "EditModelA")->trigger();
        EXPECT_EQ(shown, QStringLiteral("4-16-4"));
        EXPECT_TRUE(messages.Texts.filter(gone).isEmpty()) << messages.Texts.join(u'\n').toStdString();
    });
}
