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
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/ui/ctrl_f.h"
#include "shell/login_f.h"
#include "shell/session_setup.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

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
