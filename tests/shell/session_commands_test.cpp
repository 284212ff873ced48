#include "shell/first_start.h"
#include "shell/login_f.h"
#include "shell/main_f.h"
#include "shell/over_st_f.h"
#include "shell/session_setup.h"
#include "shell/session_stand_in_f.h"
#include "shell/settings_f.h"

#include "shell_test_support.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "foundation/connection_values.h"
#include "foundation/ui/dict_u.h"
#include "platform/fb/fb_statement.h"
#include "shell/work_session.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs Answer on the first modal window of type Window once it shows; a
// first session builds its schema first, which takes a while.
template <typename Window> void WhenModalShows(std::function<void(Window *)> Answer)
{
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, Answer = std::move(Answer)] {
        auto *modal = qobject_cast<Window *>(QApplication::activeModalWidget());
        const bool shown = modal && modal->isVisible();
        if (!shown && clock->elapsed() < 300000)
            return;
        const auto run = Answer;
        timer->stop();
        timer->deleteLater();
        if (shown)
            run(modal);
        else
            ADD_FAILURE() << "the window did not show";
    });
    timer->start(50);
}

QVariant Select(FbStatement &Q, const QString &Sql)
{
    Q.Prepare(Sql);
    Q.Execute();
    const QVariant value = Q.Fetch() ? Q.Value(0) : QVariant();
    Q.Close();
    return value;
}

} // namespace

// The currency and settings commands of a real session write the catalogue
// settings, the personal rows and the order-number generator; the directions
// command opens the session's directions list.
TEST(SessionCommands, CurrencyRatesUserSettingsAndDirectionsOnTheSession)
{
    QTemporaryDir data;
    const QString folder = data.path() + QLatin1Char('/');
    TestRegistry registry;
    ASSERT_TRUE(PrepareFirstStart(folder, Connection().DatabaseUser, Connection().DatabasePassword));
    InstallSessionFactories();
    TestServerDirectory directory;
    TLoginF window;
    window.SetServerDirectory(&directory);
    window.OpenOnFirstStart(folder);

    const QString typed = QStringLiteral("123");
    const auto previousInput = SetInputQueryHandler([&](const QString &, const QString &, QString &Value) {
        Value = typed;
        return true;
    });
    WhenModalShows<TSessionStandInF>([&](TSessionStandInF *session) {
        ASSERT_NE(mainF, nullptr);
        ASSERT_NE(DM, nullptr);
        WhenModalShows<TOverStf>([](TOverStf *rates) {
            rates->EditCurrValue->setText(QStringLiteral("-8"));
            rates->CE[0]->setText(QStringLiteral("41,5"));
            rates->OkButton->click();
        });
        mainF->Action(QStringLiteral("ChCurrA"))->trigger();
        EXPECT_DOUBLE_EQ(DM->OfferViewRate, 0.125);
        EXPECT_DOUBLE_EQ(Select(BRSRV->wq(), QStringLiteral("select F1 from userconfig where id = 1601")).toDouble(),
                         41.5);

        WhenModalShows<Tsettingsf>([](Tsettingsf *settings) {
            settings->EditNO->setText(QStringLiteral("D-"));
            settings->CheckBox3->setChecked(true);
            settings->PageControl1->setCurrentWidget(settings->Button1->parentWidget());
            settings->Button1->click();
            EXPECT_EQ(settings->Button1->text(), QStringLiteral("123"));
            settings->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        });
        mainF->Action(QStringLiteral("SettingsA"))->trigger();
        EXPECT_EQ(Select(BRSRV->wq2(), QStringLiteral("select S1 from userconfigu where id = 1203")).toString(),
                  QStringLiteral("D-"));
        EXPECT_EQ(Select(BRSRV->wq2(), QStringLiteral("select I1 from userconfigu where id = 1014")).toInt(), 1);
        EXPECT_EQ(Select(BRSRV->wq2(), QStringLiteral("select Gen_ID(offersno_id, 0) from RDB$database")).toLongLong(),
                  123);

        // The directions list: editable, its items changeable, no folders.
        bool listed = false;
        WhenModalShows<TDictFrm>([&listed](TDictFrm *directions) {
            listed = true;
            EXPECT_EQ(directions->TableName, QStringLiteral("directions"));
            EXPECT_TRUE(directions->AddCustomer->isEnabled());
            EXPECT_FALSE(directions->Move->isVisible());
            directions->ButtonCancel->click();
        });
        mainF->Action(QStringLiteral("DirectionsA"))->trigger();
        EXPECT_TRUE(listed);
        session->findChild<QPushButton *>(QStringLiteral("ExitButton"))->click();
    });
    MessageLog messages(mrOk);
    window.ConnectA->trigger();
    SetInputQueryHandler(previousInput);
    EXPECT_EQ(messages.Texts.size(), 1) << messages.Texts.join(QLatin1Char('\n')).toStdString(); // the generator's question
    EXPECT_FALSE(Session().Created(SessionSlot::DM));
    WaitForClearThread();
    FreeBRSRV();
}
