#include "offers/ui/view_offers_f.h"
#include "shell/login_f.h"
#include "shell/main_f.h"

#include "shell_test_support.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "data/settings/access_passwords.h"
#include "platform/dataset/data_set.h"
#include "platform/ui/db_grid.h"
#include "reports/ui/script_dialogs.h"
#include "shell/config_grid.h"
#include "shell/work_session.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

// Every visible, enabled item of the menus under Window, submenus walked
// through; a menu's opening handler runs first, as it does for the user. An
// offered submenu without items counts as an item itself, one that does
// nothing.
QList<QAction *> MenuItems(QWidget *Window)
{
    QList<QAction *> items;
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        Q_EMIT menu->aboutToShow();
        for (QAction *item : menu->actions()) {
            if (item->isSeparator() || !item->isVisible() || !item->isEnabled())
                continue;
            const int before = int(items.size());
            if (item->menu())
                walk(item->menu());
            if ((!item->menu() || items.size() == before) && !items.contains(item))
                items << item;
        }
    };
    // the window's own menus and those of its menu bar; the context menus
    // of its grids are not among them
    for (QMenu *menu : Window->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        if (!menu->objectName().startsWith(QLatin1String("StdHeaderMenu")))
            walk(menu);
    for (QMenuBar *bar : Window->findChildren<QMenuBar *>(Qt::FindDirectChildrenOnly))
        for (QAction *title : bar->actions())
            if (title->menu())
                walk(title->menu());
    return items;
}

// The addresses handed to the desktop's browser.
class AddressLog : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public Q_SLOTS:
    void Open(const QUrl &Address) { Opened << Address; }
};

QString Rows(const DataSet *Rows)
{
    if (!Rows || !Rows->Active())
        return QStringLiteral("closed");
    QStringList text{QString::number(Rows->RecNo()), Rows->Filter(), QString::number(Rows->Filtered()),
                     Rows->IndexFieldNames()};
    for (int record = 0; record < Rows->RecordCount(); ++record)
        for (int field = 0; field < Rows->FieldCount(); ++field)
            text << Rows->ValueAt(record, field).toString();
    return text.join(QLatin1Char('|'));
}

// What a user could see change in the session: the orders and positions,
// the window's tabs, log and grid, the clipboard and the model grid.
QString SessionState(TViewOffersF &Session)
{
    QStringList state{Rows(DM->offers), Rows(DM->constructions), QString::number(Session.PageControl1->currentIndex()),
                      Session.LogBig->toPlainText(), Session.ProgressBarOffers->toolTip(),
                      QString::number(Session.cxGridOffers->SelectedRows().size()),
                      QApplication::clipboard()->text(), QString::number(Session.NoticePanel->isVisible())};
    const QTableView *grid = Session.cxGridOffers->View();
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        state << QString::number(grid->isColumnHidden(column));
    for (int row = 0; row < mainF->SG1->rowCount(); ++row)
        for (int column = 0; column < mainF->SG1->columnCount(); ++column)
            state << mainF->SG1->CellText(row, column);
    return state.join(QLatin1Char('\n'));
}

// Runs a command and tells what it did: the messages and questions it
// showed, the windows it opened (each closed again as it shows) and whether
// the session's state changed. Questions are declined and prompts cancelled,
// so no command goes on to change the test's orders for good.
class CommandEffects {
public:
    explicit CommandEffects(TViewOffersF &Session)
        : FSession(Session)
        , FMessages(mrCancel)
    {
        FInputs = SetInputQueryHandler([this](const QString &Caption, const QString &Prompt, QString &) {
            FSeen << QStringLiteral("asks ") + Caption + QLatin1Char(' ') + Prompt;
            return false;
        });
        SetAccessPasswordPrompt(&FPasswords);
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &FAddresses, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &FAddresses, "Open");
        FCloser.setInterval(20);
        QObject::connect(&FCloser, &QTimer::timeout, [this] { CloseOpened(); });
    }
    ~CommandEffects()
    {
        SetInputQueryHandler(FInputs);
        SetAccessPasswordPrompt(nullptr);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    QStringList Run(QAction *Command)
    {
        FSeen.clear();
        FMessages.Texts.clear();
        FSession.ProgressBarOffers->setToolTip(QString());
        QApplication::clipboard()->setText(QStringLiteral("-"));
        // the commands on the selected orders have one to work on
        FSession.cxGridOffers->ClearSelectedRows();
        FSession.cxGridOffers->SelectBookmark(DM->offers->GetBookmark(), true);
        const QString before = SessionState(FSession);
        const QWidgetList windows = ShownWindows();
        FCloser.start();
        Command->trigger();
        QApplication::processEvents();
        FCloser.stop();
        for (QWidget *window : ShownWindows())
            if (!windows.contains(window)) {
                FSeen << QStringLiteral("shows ") + window->metaObject()->className();
                window->close();
            }
        for (const QString &text : std::as_const(FMessages.Texts))
            FSeen << QStringLiteral("says ") + text;
        for (const QUrl &address : std::as_const(FAddresses.Opened))
            FSeen << QStringLiteral("opens ") + address.toString();
        for (const int operation : std::as_const(FPasswords.Asked))
            FSeen << QStringLiteral("asks the password of operation ") + QString::number(operation);
        FAddresses.Opened.clear();
        FPasswords.Asked.clear();
        if (SessionState(FSession) != before)
            FSeen << QStringLiteral("changes the session");
        return FSeen;
    }

private:
    static QWidgetList ShownWindows()
    {
        QWidgetList shown;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && !qobject_cast<QMenu *>(window))
                shown << window;
        return shown;
    }

    void CloseOpened()
    {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            FSeen << QStringLiteral("pops up ") + popup->objectName();
            popup->close();
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == &FSession || !modal->isVisible())
            return;
        // a window that declines to close (it asks first, and the question
        // is declined) is ended without asking the next time
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (modal == FRefused && dialog) {
            dialog->QDialog::done(QDialog::Rejected);
            return;
        }
        FSeen << QStringLiteral("opens ") + modal->metaObject()->className() + QLatin1Char(' ') + modal->windowTitle();
        FRefused = modal;
        if (dialog)
            dialog->reject();
        else
            modal->close();
    }

    // The password prompt: the user types the password (empty on a fresh
    // database) and is let in.
    struct Passwords : AccessPasswordPrompt {
        bool Ask(int Index, const QString &, const std::function<bool(const QString &)> &Accept) override
        {
            Asked << Index;
            return Accept(QString());
        }
        QList<int> Asked;
    };

    TViewOffersF &FSession;
    Passwords FPasswords;
    AddressLog FAddresses;
    MessageLog FMessages;
    InputQueryHandler FInputs;
    QTimer FCloser;
    QPointer<QWidget> FRefused;
    QStringList FSeen;
};

} // namespace

// Every visible, enabled menu item of the orders window and of the
// model-selection window does something on a real session with two orders:
// it opens a window, says or asks something, or changes what the user sees.
TEST(SessionMenus, EveryOfferedMenuItemDoesSomething)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    QStringList idle;
    QStringList walked;
    WhenModalShows<TViewOffersF>([&](TViewOffersF *session) {
        ASSERT_NE(mainF, nullptr);
        // The window lists its first page once it has shown; on a busy machine
        // this answer can come first, and orders made then are of no page.
        session->PageControl1Change();
        {
            MessageLog answers(mrOk);
            ASSERT_GT(session->NewOfferAExecute(false), 0);
            ASSERT_GT(session->NewOfferAExecute(false), 0);
        }
        // the file prompts of the scripts are the session's own dialogs
        InstallScriptLibrary();
        CommandEffects effects(*session);
        // A command may rebuild a menu (a status change rebuilds the status
        // menus), so the items are listed again after each one.
        QStringList done;
        for (QWidget *window : {static_cast<QWidget *>(session), static_cast<QWidget *>(mainF)}) {
            for (;;) {
                QAction *next = nullptr;
                QString name;
                for (QAction *item : MenuItems(window)) {
                    name = item->objectName().isEmpty() ? item->text() : item->objectName() + QLatin1Char(' ') + item->text();
                    if (!done.contains(name)) {
                        next = item;
                        break;
                    }
                }
                if (!next)
                    break;
                done << name;
                // a caption names the command: no bare number, no empty quotes
                bool number = false;
                next->text().toInt(&number);
                EXPECT_FALSE(number || next->text().contains(QLatin1String("\"\""))) << name.toStdString();
                // their results go to the spreadsheet program
                if (next->objectName() == QLatin1String("N176") || next->objectName() == QLatin1String("OffersToExcelA"))
                    continue;
                if (qEnvironmentVariableIsSet("BRELMOX_MENU_WALK"))
                    std::cout << name.toStdString() << std::endl;
                const QStringList seen = effects.Run(next);
                walked << name + QStringLiteral(": ") + seen.join(QStringLiteral("; "));
                if (seen.isEmpty())
                    idle << name;
            }
        }
        // a category button of the tool bar opens a menu with items
        for (QAction *category : {session->SOffersA, session->SDocumentA, session->SManufactA, session->SCalcA,
                                  session->STotalA, session->SInternalA, session->SExpA, session->SConstrA,
                                  session->StatusA, session->ColorsA}) {
            QMenu *menu = category == session->ColorsA
                              ? session->s11
                              : session->S[size_t(-category->property("Tag").toInt() - 1)];
            const QList<QAction *> offered = menu->actions();
            EXPECT_EQ(category->isVisible(),
                      std::any_of(offered.begin(), offered.end(),
                                  [](const QAction *item) { return !item->isSeparator() && item->isVisible(); }))
                << category->objectName().toStdString();
        }
        session->done(QDialog::Accepted);
    });
    MessageLog messages(mrOk);
    login.Window().ConnectA->trigger();
    EXPECT_GT(walked.size(), 50);
    EXPECT_TRUE(idle.isEmpty()) << "do nothing:\n" << idle.join(QLatin1Char('\n')).toStdString();
    if (qEnvironmentVariableIsSet("BRELMOX_MENU_WALK"))
        std::cout << walked.join(QLatin1Char('\n')).toStdString() << std::endl;
    EXPECT_FALSE(Session().Created(SessionSlot::DM));
    WaitForClearThread();
    FreeBRSRV();
}

#include "session_menus_test.moc"
