// The money a new user's road handles on the real session: prices kept by
// the catalogue editor, discounts, documents printed after a recalculation,
// positions reopened and added after a long day's work, real waste added to
// an order and sizes that no bar can give.

#include "user_road_support.h"

#include "common/widget_support.h"

#include "catalogue/ui/config_f.h"
#include "catalogue/ui/edit_object_f.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "data/maintenance/clear_thread.h"
#include "designer/ui/vbm1.h"
#include "foundation/ui/dict_u.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/report/prepared_report.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/report/report_preview.h"
#include "pricing/ui/ctrl_f.h"
#include "production/ui/add_recyclers_f.h"
#include "production/ui/draft_preview_f.h"
#include "shell/inp_psw_f.h"
#include "shell/login_f.h"
#include "shell/session_setup.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// The caption a form shows beside the field.
QString CaptionOf(QWidget *Field)
{
    for (QFormLayout *form : Field->parentWidget()->findChildren<QFormLayout *>()) {
        if (auto *label = qobject_cast<QLabel *>(form->labelForField(Field)))
            return label->text();
    }
    return QString();
}

} // namespace

// "Цена" of a profile of the starter catalogue doubled in the object editor:
// the price stays as typed, the objects list keeps the object's currency,
// margin and cost, and the amounts of the catalogue's first currency carry
// the rouble's sign.
TEST(UserRoadMoney, AnObjectSavedInTheCatalogueEditorKeepsItsTypedPrice)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrOk);
    const QString name = QStringLiteral("ПВХ-70 Рама 66");
    WhenModalShows<TViewOffersF>([&](TViewOffersF *orders) {
        const auto walk = qScopeGuard([orders] { orders->done(QDialog::Accepted); });
        WhenModalShows<TConfigF>([&](TConfigF *catalogue) {
            // Closing asks "Выйти из конфигуратора?"; OK applies.
            const auto close = qScopeGuard([catalogue] { catalogue->reject(); });
            EXPECT_EQ(catalogue->EditBaseC->text(), QStringLiteral("1"));
            catalogue->PageControlGlobal->setCurrentWidget(catalogue->findChild<QWidget *>(QStringLiteral("TabSheet3")));
            SaveScreenshot(*catalogue, QStringLiteral("road_catalogue_rates.png"));
            ASSERT_TRUE(DMC->goods->Locate(QStringLiteral("MAT_NAME"), name));
            {
                SCOPED_TRACE("Редактировать: Цена 416 -> 832, OK");
                WhenModalShows<TEditObjectF>([&](TEditObjectF *editor) {
                    auto *price = Named<QLineEdit>(*editor, "GoodP_o5");
                    EXPECT_EQ(price->text(), QStringLiteral("416"));
                    // the length the profile declares, as the first session reads it
                    EXPECT_EQ(Named<QLineEdit>(*editor, "Params")->text(), QStringLiteral("ДЛИНА"));
                    const QString rouble = QStringLiteral("руб.");
                    EXPECT_EQ(CaptionOf(Named<QWidget>(*editor, "Price_1")), rouble);
                    EXPECT_EQ(CaptionOf(Named<QWidget>(*editor, "P_IN1K")), QStringLiteral("К, ") + rouble);
                    EXPECT_EQ(CaptionOf(Named<QWidget>(*editor, "P_IN1")), rouble);
                    SaveScreenshot(*editor, QStringLiteral("road_object_editor.png"));
                    Type(price, QStringLiteral("832"));
                    editor->OKButton->click();
                    EXPECT_EQ(editor->result(), QDialog::Accepted) << messages.Texts.join(u'\n').toStdString();
                });
                catalogue->Action(QStringLiteral("EditObjectA"))->trigger();
            }
            ASSERT_TRUE(DMC->goods->Locate(QStringLiteral("MAT_NAME"), name));
            EXPECT_EQ(DMC->goods->FieldByName(QStringLiteral("CurrencyName"))->AsString(), QStringLiteral("Курс"));
            EXPECT_EQ(DMC->goods->FieldByName(QStringLiteral("MarginsName"))->AsString(), QStringLiteral("Без наценки"));
            EXPECT_NEAR(DMC->goods->FieldByName(QStringLiteral("INP"))->AsFloat(), 260, 1e-6);
            EXPECT_EQ(StoredValue(login.Folder() + QStringLiteral("BRGLOBAL.FDB"),
                                  QStringLiteral("select PARAMS from GOODS where MAT_NAME = '%1'").arg(name)),
                      QStringLiteral("ДЛИНА"));
            {
                SCOPED_TRACE("reopened: Редактировать");
                WhenModalShows<TEditObjectF>([&](TEditObjectF *editor) {
                    EXPECT_EQ(Named<QLineEdit>(*editor, "GoodP_o5")->text(), QStringLiteral("832"));
                    editor->CancelButton->click();
                });
                catalogue->Action(QStringLiteral("EditObjectA"))->trigger();
            }
        });
        orders->MenuItem14->trigger();
    });
    login.Window().ConnectA->trigger();
    WaitForClearThread();
    FreeBRSRV();
}

// A discount of 150 % on "Изделие" is refused with its reason wherever it
// would price the window (the price button, adding it), and so is -5 % (a
// markup) when its password prompt, which names the markup password, is left;
// nothing reaches the order, and the order's next window starts from 0 %
// again; 100 % makes the window free.
TEST(UserRoadMoney, ADiscountAbove100IsRefusedAndDoesNotComeBack)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    const QString refused = QStringLiteral("Скидка \"Изделие\" не может быть больше 100 %: 150 %");
    // what the discount shows when a window is started
    QString start = QStringLiteral("?");
    WhenModalShows<TViewOffersF>([&](TViewOffersF *orders) {
        const auto walk = qScopeGuard([orders] { orders->done(QDialog::Accepted); });
        orders->PageControl1->setCurrentWidget(orders->OTab);
        NamedAction(*orders, "NewOfferA")->trigger();
        {
            SCOPED_TRACE("Ctrl+D: the window; Изделие 150: Цена, Ctrl+D; Изделие 100: Цена; Изделие -5: Цена, Ctrl+D, "
                         "Escape in the password prompts; "
                         "Выход, Нет");
            double free = -1;
            WhenModalShows<TForm1>([&](TForm1 *designer) {
                DrawWindowWithImpostAndSash(*designer);
                WhenModalShows<TCtrl>([&](TCtrl *panel) {
                    auto *product = Named<QLineEdit>(*panel, "RR1");
                    start = product->text();
                    Type(product, QStringLiteral("150"));
                    messages.Texts.clear();
                    Named<QToolButton>(*panel, "ButtonPrice0")->click();
                    EXPECT_EQ(messages.Texts, QStringList{refused});
                    messages.Texts.clear();
                    PressShortcut(*panel, Qt::Key_D);
                    EXPECT_EQ(messages.Texts, (QStringList{QStringLiteral("Добавить изделие в заказ?"), refused}));
                    EXPECT_EQ(PositionCount(), 0);
                    Type(product, QStringLiteral("100"));
                    Named<QToolButton>(*panel, "ButtonPrice0")->click();
                    free = ShownPrice(messages.Texts);
                    Type(product, QStringLiteral("-5"));
                    messages.Texts.clear();
                    QStringList asked;
                    {
                        const EveryModal<TInpPsw> password([&asked](TInpPsw *prompt) {
                            asked << (prompt->Panel2->isVisible() ? prompt->Label1->text() : QString());
                            QTest::keyClick(prompt->MaskEditN, Qt::Key_Escape);
                        });
                        Named<QToolButton>(*panel, "ButtonPrice0")->click();
                        // No window manager gives the panel its focus back.
                        panel->activateWindow();
                        PressShortcut(*panel, Qt::Key_D);
                    }
                    const QString markup = QStringLiteral("Расчет с отрицательными скидками требует пароль!");
                    EXPECT_EQ(messages.Texts, (QStringList{markup, QStringLiteral("Добавить изделие в заказ?"), markup}));
                    EXPECT_EQ(asked, QStringList(2, QStringLiteral("Пароль операции \"Отрицательные скидки и наценки\"")));
                    Type(product, QStringLiteral("150"));
                    Named<QPushButton>(*panel, "BitBtnExit")->click();
                });
                designer->BitBtnCalc->click();
                messages.Answer = mrNo;
                LeaveDesigner(*designer);
                messages.Answer = mrYes;
            });
            NamedAction(*orders, "AddToOfferA")->trigger();
            EXPECT_EQ(free, 0);
            EXPECT_EQ(PositionCount(), 0);
            EXPECT_EQ(OrderTotal(), 0);
        }
        {
            SCOPED_TRACE("Ctrl+D: the order's next window starts as the first one did");
            QString shown;
            WhenModalShows<TForm1>([&](TForm1 *designer) {
                DrawWindowWithImpostAndSash(*designer);
                WhenModalShows<TCtrl>([&](TCtrl *panel) {
                    shown = Named<QLineEdit>(*panel, "RR1")->text();
                    PressShortcut(*panel, Qt::Key_D);
                    if (panel->isVisible())
                        Named<QPushButton>(*panel, "BitBtnExit")->click();
                });
                designer->BitBtnCalc->click();
                LeaveDesigner(*designer);
            });
            NamedAction(*orders, "AddToOfferA")->trigger();
            EXPECT_EQ(shown, start);
            EXPECT_NE(shown, QStringLiteral("150"));
            EXPECT_EQ(PositionCount(), 1);
            EXPECT_GT(OrderTotal(), 0);
        }
    });
    login.Window().ConnectA->trigger();
    WaitForClearThread();
    FreeBRSRV();
}

// An order of three windows. The second, opened by a double click on its
// picture, is built anew from a template before anything is calculated and
// added by "Добавить в заказ" as the order's fourth position: the second
// stays as stored and the designer's exit asks nothing more. The first is
// deleted, and the last, opened by Конструкции -> Редактировать, is saved in
// its place. After each step the strip shows each label once, as stored.
TEST(UserRoadMoney, AnOpenedPositionAddedAgainIsANewPositionAndTheLabelsStayUnique)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    const QString orders = login.Folder() + QStringLiteral("BROFFERS.FDB");
    WhenModalShows<TViewOffersF>([&](TViewOffersF *window) {
        const auto walk = qScopeGuard([window] { window->done(QDialog::Accepted); });
        window->PageControl1->setCurrentWidget(window->OTab);
        NamedAction(*window, "NewOfferA")->trigger();
        for (int k = 0; k < 3; ++k)
            AddWindowWithImpostAndSash(*window);
        ASSERT_EQ(PositionCount(), 3);
        const int order = DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
        const QString labels = QStringLiteral("select list(pos) from (select pos from constructions where pid = %1 order by id)")
                                   .arg(order);
        const auto shownLabels = [] {
            QStringList shown;
            for (DM->constructions->First(); !DM->constructions->Eof(); DM->constructions->Next())
                shown << DM->constructions->FieldByName(QStringLiteral("POS"))->AsString();
            return shown.join(u',');
        };
        const auto sumOf = [](const QString &Label) {
            EXPECT_TRUE(DM->constructions->Locate(QStringLiteral("POS"), Label)) << Label.toStdString();
            return DM->constructions->FieldByName(QStringLiteral("ZSUMB"))->AsFloat();
        };
        {
            SCOPED_TRACE("double click on K2's picture: the panel at once (Выход), Создать конструкцию по шаблону, "
                         "Расчет, Ctrl+D");
            const double before = sumOf(QStringLiteral("K2"));
            const QByteArray model = DM->constructions->FieldByName(QStringLiteral("MODEL"))->AsBytes();
            int early = -1;
            // The designer is worked in once the panel it opened at once is closed.
            WhenModalShows<TCtrl>([&](TCtrl *opened) {
                Named<QPushButton>(*opened, "BitBtnExit")->click();
                WhenModalShows<TForm1>([&](TForm1 *designer) {
                    {
                        // a panel showing while the template is built is closed and counted
                        const EveryModal<TCtrl> panels([](TCtrl *panel) { panel->done(QDialog::Rejected); });
                        DrawFixedWindow(*designer, QStringLiteral("1000"));
                        early = panels.Count;
                    }
                    WhenModalShows<TCtrl>([](TCtrl *panel) { AddToOrder(*panel); });
                    designer->BitBtnCalc->click();
                    LeaveDesigner(*designer);
                });
            });
            messages.Texts.clear();
            // the strip's activation, which a double click on the picture gives
            QListView &strip = *window->DBCtrlGrid1;
            Q_EMIT strip.activated(strip.currentIndex());
            EXPECT_EQ(early, 0);
            EXPECT_TRUE(messages.Texts.contains(QStringLiteral("Добавить изделие в заказ?")))
                << messages.Texts.join(u'\n').toStdString();
            EXPECT_FALSE(messages.Texts.contains(QStringLiteral("Сохранить изменения в заказе?")));
            EXPECT_EQ(PositionCount(), 4);
            EXPECT_EQ(StoredValue(orders, labels).toString(), QStringLiteral("K1,K2,K3,K4"));
            EXPECT_EQ(shownLabels(), QStringLiteral("K1,K2,K3,K4"));
            // the window with a sash as it was stored, and a fixed 1000 x 1000 beside it
            EXPECT_EQ(sumOf(QStringLiteral("K2")), before);
            EXPECT_EQ(DM->constructions->FieldByName(QStringLiteral("MODEL"))->AsBytes(), model);
            EXPECT_LT(sumOf(QStringLiteral("K4")), before);
        }
        {
            SCOPED_TRACE("K1: Конструкции -> Удалить, OK");
            ASSERT_TRUE(DM->constructions->Locate(QStringLiteral("POS"), QStringLiteral("K1")));
            messages.Answer = mrOk;
            NamedAction(*window, "DeleteConstrA")->trigger();
            messages.Answer = mrYes;
            EXPECT_EQ(StoredValue(orders, labels).toString(), QStringLiteral("K1,K2,K3"));
            EXPECT_EQ(shownLabels(), QStringLiteral("K1,K2,K3"));
        }
        {
            SCOPED_TRACE("the last window: Конструкции -> Редактировать, quantity 2, Выход, Выход, Да");
            DM->constructions->Last();
            WhenModalShows<TCtrl>([](TCtrl *panel) {
                Type(Named<QSpinBox>(*panel, "SpinEditQty"), QStringLiteral("2"));
                Named<QPushButton>(*panel, "BitBtnExit")->click();
                WhenModalShows<TForm1>([](TForm1 *designer) { LeaveDesigner(*designer); });
            });
            messages.Texts.clear();
            NamedAction(*window, "EditModelA")->trigger();
            EXPECT_TRUE(messages.Texts.contains(QStringLiteral("Сохранить изменения в заказе?")));
            EXPECT_EQ(DM->constructions->FieldByName(QStringLiteral("QQ"))->AsInteger(), 2)
                << messages.Texts.join(u'\n').toStdString();
        }
        EXPECT_EQ(PositionCount(), 3);
        EXPECT_EQ(StoredValue(orders, labels).toString(), QStringLiteral("K1,K2,K3"));
        EXPECT_EQ(shownLabels(), QStringLiteral("K1,K2,K3"));
    });
    login.Window().ConnectA->trigger();
    WaitForClearThread();
    FreeBRSRV();
}

namespace {

// The texts of the report previews that show while it lives, a list a
// preview; each preview is closed, once saved as a picture when Pictures
// names one for it.
class PreviewsShown {
public:
    explicit PreviewsShown(QStringList Pictures = {})
        : FPictures(std::move(Pictures))
        , FPreviews([this](ReportPreviewForm *preview) {
            if (FPictures.size() > Shown.size())
                SaveScreenshot(*preview, FPictures.at(Shown.size()));
            QStringList &texts = Shown.emplace_back();
            if (const PreparedReport *pages = preview->Preview->Pages())
                for (const PreparedPage &page : pages->Pages())
                    for (const PreparedObject &object : page.Objects)
                        texts << object.Text;
            preview->accept();
        })
    {
    }
    QList<QStringList> Shown;

private:
    QStringList FPictures;
    EveryModal<ReportPreviewForm> FPreviews;
};

// Сервис -> Конфигуратор: the frame's purchase price 260 -> 300, OK; OK to
// leave.
void RaiseFramePurchasePrice(TViewOffersF &Orders)
{
    SCOPED_TRACE("the catalogue editor: the frame's purchase price 260 -> 300, OK; OK to leave");
    WhenModalShows<TConfigF>([](TConfigF *catalogue) {
        ASSERT_TRUE(DMC->goods->Locate(QStringLiteral("MAT_NAME"), QStringLiteral("ПВХ-70 Рама 66")));
        WhenModalShows<TEditObjectF>([](TEditObjectF *editor) {
            Type(Named<QLineEdit>(*editor, "P_IN1"), QStringLiteral("300"));
            editor->OKButton->click();
        });
        catalogue->Action(QStringLiteral("EditObjectA"))->trigger();
        catalogue->reject();
    });
    Orders.MenuItem14->trigger();
}

// The total the information sheet (28) prints beside "Итого".
QString InformationSheetTotal(TViewOffersF &Orders)
{
    const PreviewsShown previews;
    NamedAction(Orders, "StandartReport_28")->trigger();
    const QStringList texts = previews.Shown.value(0);
    const qsizetype total = texts.indexOf(QStringLiteral("Итого"));
    return total < 0 ? QString() : texts.value(total + 2);
}

// The client cell's button of the order, the client picker: Answer picks.
void PickOrdersClient(TViewOffersF &Orders, const std::function<void(TDictFrm *)> &Answer)
{
    WhenModalShows<TDictFrm>([Answer](TDictFrm *picker) {
        Answer(picker);
        picker->ButtonOK->click();
    });
    Orders.cxGridOffersDBTableViewOffersClientNamePropertiesButtonClick();
}

} // namespace

// A day's work in one session on one order: a window; one of 20 x 20 m,
// refused before it is priced; the order's client changed for a new one with
// a long name and no telephone; a discount of 150 % refused; a purchase price
// raised in the catalogue editor and the order recalculated (Ctrl+R), whose
// offer and information sheet print the new prices; its real waste added
// (Ctrl+L); and at the end a window is still added to the order.
TEST(UserRoadMoney, AfterADaysWorkTheDocumentsShowTheNewPricesAndAWindowIsStillAdded)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WhenModalShows<TViewOffersF>([&](TViewOffersF *window) {
        const auto walk = qScopeGuard([window] { window->done(QDialog::Accepted); });
        window->PageControl1->setCurrentWidget(window->OTab);
        NamedAction(*window, "NewOfferA")->trigger();
        DataSet &order = *DM->offers;
        {
            SCOPED_TRACE("the order's client: the client cell's button, Иванов, OK");
            PickOrdersClient(*window, [](TDictFrm *) {
                ASSERT_TRUE(DM->Clients->Locate(QStringLiteral("NAME"), QStringLiteral("Иванов Иван Иванович")));
            });
            EXPECT_EQ(order.FieldByName(QStringLiteral("CUSTOMERTEL"))->AsString(), QStringLiteral("+7 495 000-00-00"));
        }
        AddWindowWithImpostAndSash(*window);
        {
            SCOPED_TRACE("Ctrl+D: a window of 20000 x 20000, Расчет, Цена, Ctrl+D, Выход, Выход, Нет");
            QStringList shown;
            WhenModalShows<TForm1>([&](TForm1 *designer) {
                DrawFixedWindow(*designer, QStringLiteral("20000"));
                WhenModalShows<TCtrl>([&](TCtrl *panel) {
                    messages.Texts.clear();
                    Named<QToolButton>(*panel, "ButtonPrice0")->click();
                    PressShortcut(*panel, Qt::Key_D);
                    shown = messages.Texts;
                    Named<QPushButton>(*panel, "BitBtnExit")->click();
                });
                designer->BitBtnCalc->click();
                messages.Answer = mrNo;
                LeaveDesigner(*designer);
                messages.Answer = mrYes;
            });
            NamedAction(*window, "AddToOfferA")->trigger();
            // the price and the add both say which limit the window breaks
            ASSERT_EQ(shown.size(), 3) << shown.join(u'\n').toStdString();
            EXPECT_TRUE(shown.at(0).contains(QStringLiteral("Профиль \"ПВХ-70 Рама 66\": деталь 20006 мм длиннее хлыста 6000 мм")))
                << shown.at(0).toStdString();
            EXPECT_EQ(shown.at(2), shown.at(0));
            EXPECT_EQ(PositionCount(), 1);
        }
        {
            SCOPED_TRACE("a new client: Справочники -> Заказчики, Добавить (Insert), a name of 100 letters, OK, OK; "
                         "the client cell's button, the new client, OK");
            int typed = -1;
            WhenModalShows<TDictFrm>([&typed](TDictFrm *clients) {
                WhenModalShows<TQueryStringFrm>([&typed](TQueryStringFrm *name) {
                    name->EditText->selectAll();
                    TypeText(name->EditText, QString(100, QChar(u'Я')));
                    typed = int(name->EditText->text().size());
                    name->OKButton->click();
                });
                clients->AddCustomer->trigger();
                clients->ButtonOK->click();
            });
            NamedAction(*window, "ClientsA")->trigger();
            EXPECT_EQ(typed, 80);
            PickOrdersClient(*window, [](TDictFrm *) {
                ASSERT_TRUE(DM->Clients->Locate(QStringLiteral("NAME"), QString(80, QChar(u'Я'))));
            });
            EXPECT_EQ(order.FieldByName(QStringLiteral("ClientName"))->AsString(), QString(80, QChar(u'Я')));
            // the telephone was the previous client's
            EXPECT_TRUE(order.FieldByName(QStringLiteral("CUSTOMERTEL"))->AsString().isEmpty());
        }
        {
            SCOPED_TRACE("Ctrl+D: Изделие 150, Ctrl+D refused; Изделие 10, Ctrl+D");
            int refused = 0;
            WhenModalShows<TForm1>([&](TForm1 *designer) {
                DrawWindowWithImpostAndSash(*designer);
                WhenModalShows<TCtrl>([&](TCtrl *panel) {
                    auto *product = Named<QLineEdit>(*panel, "RR1");
                    Type(product, QStringLiteral("150"));
                    PressShortcut(*panel, Qt::Key_D);
                    refused = PositionCount() == 1 && panel->isVisible() ? 1 : 0;
                    Type(product, QStringLiteral("10"));
                    PressShortcut(*panel, Qt::Key_D);
                    if (panel->isVisible())
                        Named<QPushButton>(*panel, "BitBtnExit")->click();
                });
                designer->BitBtnCalc->click();
                LeaveDesigner(*designer);
            });
            NamedAction(*window, "AddToOfferA")->trigger();
            EXPECT_EQ(refused, 1);
            EXPECT_EQ(PositionCount(), 2);
        }
        messages.Answer = mrOk;
        RaiseFramePurchasePrice(*window);
        const double before = OrderTotal();
        {
            SCOPED_TRACE("Заказ -> Пересчитать (Ctrl+R), OK");
            NamedAction(*window, "RecalcOfA")->trigger();
            EXPECT_GT(OrderTotal(), before + 1);
        }
        {
            SCOPED_TRACE("the offer (Предложение) and the information sheet (28)");
            const PreviewsShown previews({QStringLiteral("road_offer_05.png"), QStringLiteral("road_info_28.png")});
            window->BitBtnOffer->click();
            NamedAction(*window, "StandartReport_28")->trigger();
            ASSERT_EQ(previews.Shown.size(), 2);
            // each prints the order's total as its own total, not an earlier one
            for (const QStringList &texts : previews.Shown) {
                const qsizetype total = std::max(texts.indexOf(QStringLiteral("Итого:")), texts.indexOf(QStringLiteral("Итого")));
                ASSERT_GE(total, 0) << texts.join(u'|').toStdString();
                EXPECT_TRUE(PrintsAmount(texts.value(total + 2), OrderTotal()))
                    << OrderTotal() << '\n' << texts.join(u'|').toStdString();
                EXPECT_FALSE(PrintsAmount(texts.join(u'\n'), before)) << before;
            }
        }
        {
            SCOPED_TRACE("real waste: Ctrl+L, the main button three times, OK to add; the order's offer shows; "
                         "Документы -> 06");
            const PreviewsShown previews({QStringLiteral("road_waste_offer_05.png"), QStringLiteral("road_waste_offer_06.png")});
            WhenModalShows<TAddRecyclersF>([](TAddRecyclersF *form) {
                for (int k = 0; k < 3; ++k)
                    form->BitBtn1->click();
                if (form->isVisible())
                    form->done(QDialog::Rejected);
            });
            window->AddRecyclersA->trigger();
            NamedAction(*window, "StandartReport_6")->trigger();
            ASSERT_EQ(previews.Shown.size(), 2);
            // the offcuts are one line of the first window's additions, with
            // their own sum and no discount lines of their own
            for (const QStringList &offer : previews.Shown) {
                const auto additions = std::find_if(offer.begin(), offer.end(), [](const QString &Text) {
                    return Text.startsWith(QStringLiteral("Дополнения:"));
                });
                ASSERT_NE(additions, offer.end()) << offer.join(u'|').toStdString();
                EXPECT_EQ(additions->count(QStringLiteral("\nОстатки профиля (реальный отход): ")), 1)
                    << additions->toStdString();
                EXPECT_EQ(additions->count(QStringLiteral("\nостатки ")), 0) << additions->toStdString();
                EXPECT_FALSE(offer.join(u'\n').contains(QStringLiteral("Скидка на остатки")));
                EXPECT_TRUE(PrintsAmount(offer.join(u'\n'), OrderTotal()));
            }
        }
        messages.Answer = mrYes;
        AddWindowWithImpostAndSash(*window);
        EXPECT_EQ(PositionCount(), 3) << messages.Texts.join(u'\n').toStdString();
    });
    login.Window().ConnectA->trigger();
    WaitForClearThread();
    FreeBRSRV();
}

// The barcode station ("Просмотр чертежей") open beside the orders window
// while the user goes from order to order: the positions of an order shown
// again are still changed, recalculated (Ctrl+R) and added to, and the
// information sheet prints them as stored.
TEST(UserRoadMoney, WithTheBarcodeStationOpenAnOrderShownAgainIsRecalculatedPrintedAndAddedTo)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WhenModalShows<TViewOffersF>([&](TViewOffersF *window) {
        const auto walk = qScopeGuard([window] { window->done(QDialog::Accepted); });
        AddOrderWithWindow(*window);
        const QVariant first = DM->offers->FieldByName(QStringLiteral("ID"))->Value();
        NamedAction(*window, "DraftPreviewA")->trigger();
        auto *station = window->findChild<TDraftPreviewF *>();
        ASSERT_NE(station, nullptr);
        const auto closeStation = qScopeGuard([station] { station->close(); });
        {
            SCOPED_TRACE("a second order; the first, the second and the first again");
            NamedAction(*window, "NewOfferA")->trigger();
            const QVariant second = DM->offers->FieldByName(QStringLiteral("ID"))->Value();
            // a click on the order's row of the grid
            for (const QVariant &order : {first, second, first}) {
                ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), order));
                window->cxGridOffers->ClearSelectedRows();
                window->cxGridOffers->SelectBookmark(DM->offers->GetBookmark(), true);
            }
        }
        const double before = OrderTotal();
        EXPECT_TRUE(PrintsAmount(InformationSheetTotal(*window), before));
        messages.Answer = mrOk;
        RaiseFramePurchasePrice(*window);
        messages.Texts.clear();
        NamedAction(*window, "RecalcOfA")->trigger();
        EXPECT_GT(OrderTotal(), before + 1) << messages.Texts.join(u'\n').toStdString();
        EXPECT_TRUE(PrintsAmount(InformationSheetTotal(*window), OrderTotal())) << OrderTotal();
        messages.Answer = mrYes;
        AddWindowWithImpostAndSash(*window);
        EXPECT_EQ(PositionCount(), 2) << messages.Texts.join(u'\n').toStdString();
        EXPECT_EQ(StoredValue(login.Folder() + QStringLiteral("BROFFERS.FDB"),
                              QStringLiteral("select count(*) from constructions where pid = %1").arg(first.toInt()))
                      .toInt(),
                  2);
    });
    login.Window().ConnectA->trigger();
    WaitForClearThread();
    FreeBRSRV();
}
