#include "shell/login_f.h"

#include "shell_test_support.h"

#include "common/widget_support.h"
#include "data/maintenance/clear_thread.h"
#include "shell/config_grid.h"
#include "shell/main_f.h"
#include "offers/ui/view_offers_f.h"
#include "shell/work_session.h"

#include <QApplication>
#include <QAction>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The window with its open menu over it, as one picture.
bool SaveGrabWithMenu(QWidget *window, QMenu *menu, const QString &file)
{
    QApplication::processEvents();
    const QRect windowArea(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect menuArea(menu->mapToGlobal(QPoint(0, 0)), menu->size());
    const QRect area = windowArea.united(menuArea);
    QImage picture(area.size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(windowArea.topLeft() - area.topLeft(), window->grab());
    painter.drawPixmap(menuArea.topLeft() - area.topLeft(), menu->grab());
    painter.end();
    return picture.save(file);
}

} // namespace

// What a person sees on a fresh data folder: the login window, and after the
// login of the first user the session's window.
TEST(Screenshots, LoginAndSessionOnAFreshDataFolder)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    TLoginF &window = login.Window();
    window.show();
    const QString pictures = ScreenshotFolder();
    SaveScreenshot(window, QStringLiteral("login.png"));

    QString caption;
    WhenModalShows<TViewOffersF>([&](TViewOffersF *session) {
        SaveScreenshot(*session, QStringLiteral("session.png"));
        caption = session->windowTitle();
        // The hidden model-selection window of the session, and its commands
        // in the session window's menu.
        // It is shown as on the first show of a desktop session, with a
        // promotional panel, and with a few symbols in its grid.
        ASSERT_NE(mainF, nullptr);
        mainF->PromoPanels[0]->show();
        mainF->SG1->setCurrentCell(1, 1);
        mainF->SG1->PopupMenu->actions().at(3)->trigger();
        mainF->SG1->setCurrentCell(1, 2);
        mainF->SG1->PopupMenu->actions().at(6)->trigger();
        SaveScreenshot(*mainF, QStringLiteral("main.png"));
        auto *menu = session->findChild<QMenu *>(QStringLiteral("ServiceMenu"));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->actions().contains(mainF->Action(QStringLiteral("ChCurrA"))));
        EXPECT_FALSE(menu->actions().contains(mainF->Action(QStringLiteral("ConfiGA"))));
        // The menu as F10 opens it: captions only.
        for (const QAction *command : menu->actions())
            EXPECT_NE(command->text(), command->objectName());
        QTest::keyClick(session, Qt::Key_F10);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), menu);
        EXPECT_TRUE(SaveGrabWithMenu(session, menu, pictures + QStringLiteral("/session_menu.png")));
        menu->close();
        session->done(QDialog::Accepted);
    });
    MessageLog messages;
    window.ConnectA->trigger();
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(caption.endsWith(QStringLiteral(" : ") + QString::number(window.UBase->value())))
        << caption.toStdString();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(Session().Created(SessionSlot::DM));
    WaitForClearThread();
    FreeBRSRV();
}
