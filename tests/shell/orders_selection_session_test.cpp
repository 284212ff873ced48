// The orders window's selection form lives for the login: made with the
// session, shown by the window's command with its list kept, and freed
// with the session.

#include "shell/login_f.h"
#include "offers/ui/mrk_frm_f.h"
#include "offers/ui/view_offers_f.h"

#include "shell_test_support.h"

#include "data/maintenance/clear_thread.h"
#include "shell/work_session.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(OrdersSelectionSession, TheSelectionFormLastsForTheLoginAndKeepsItsList)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    WhenModalShows<TViewOffersF>([](TViewOffersF *session) {
        ASSERT_NE(MrkFrm, nullptr);
        for (int showing = 0; showing < 2; ++showing) {
            WhenModalShows<TMrkFrm>([showing](TMrkFrm *form) {
                if (showing == 0)
                    form->Memo1->setPlainText(QStringLiteral("12"));
                EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("12"));
                form->BitBtn1->click();
            });
            session->SelectOfA->trigger();
        }
        session->done(QDialog::Accepted);
    });
    MessageLog messages(mrOk);
    login.Window().ConnectA->trigger();
    EXPECT_EQ(MrkFrm, nullptr);
    EXPECT_FALSE(Session().Created(SessionSlot::MrkFrm));
    WaitForClearThread();
    FreeBRSRV();
}
