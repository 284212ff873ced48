#pragma once

#include "platform/message_dialog.h"
#include "shell/server_path.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>

class TLoginF;

// Collects the messages shown while it lives and answers them with Answer.
class MessageLog {
public:
    explicit MessageLog(int Answer = mrOk);
    ~MessageLog();
    QStringList Texts;
    int Answer;

private:
    MessageDialogHandler FPrevious;
};

// The registry of a test: both hives in a folder of their own.
class TestRegistry {
public:
    TestRegistry();
    ~TestRegistry();

private:
    QTemporaryDir FFolder;
};

// Servers as a test sets them up: every server's base list is the embedded
// "korvale.fdb" of BaseFolder; the hosts asked are noted.
class TestServerDirectory : public ServerDirectory {
public:
    QString BaseFolder(const QString &Host, QString &User, QString &Password) override;
    QString BaseListDatabase(const QString &Host, const QString &Folder) const override;

    QString Folder;
    QStringList AskedHosts;
};

// A base list "korvale.fdb" in Folder with the rows (ID, PATH, ZUSER, ZPASSWORD).
void MakeBaseList(const QString &Folder, const QList<QVariantList> &Rows);

// A fresh data folder as a first start leaves it, the session's factories
// installed and the login window opened on it for the first user.
class FirstStartLogin {
public:
    FirstStartLogin();
    ~FirstStartLogin();
    // The first start made its databases.
    bool Prepared = false;
    TLoginF &Window() { return *FWindow; }
    // The data folder, ending in "/".
    QString Folder() const { return FData.path() + QLatin1Char('/'); }

private:
    QTemporaryDir FData;
    TestRegistry FRegistry;
    TestServerDirectory FDirectory;
    std::unique_ptr<TLoginF> FWindow;
};

// Logs in on the prepared data folder, runs Check in the session's orders
// window and leaves the session again.
void RunInSession(FirstStartLogin &Login, const std::function<void()> &Check);

// The modal hooks of the running test. A hook still waiting when its test
// ends fails that test and is dropped, so that it can neither answer a window
// of a later test nor write to the ended test's variables.
class PendingModalHooks : public ::testing::EmptyTestEventListener {
public:
    static QObject &Holder()
    {
        static QObject *holder = [] {
            ::testing::UnitTest::GetInstance()->listeners().Append(new PendingModalHooks);
            return new QObject;
        }();
        return *holder;
    }

private:
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        for (QTimer *hook : Holder().findChildren<QTimer *>(Qt::FindDirectChildrenOnly)) {
            ADD_FAILURE() << "no modal " << qPrintable(hook->objectName()) << " showed";
            delete hook;
        }
    }
};

// Runs Answer on the first visible modal window of type Window; waits as long
// as a first session takes to build its schema.
template <typename Window = QWidget>
void WhenModalShows(std::type_identity_t<std::function<void(Window *)>> Answer)
{
    auto *timer = new QTimer(&PendingModalHooks::Holder());
    timer->setObjectName(QString::fromLatin1(Window::staticMetaObject.className()));
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, Answer = std::move(Answer)] {
        auto *modal = qobject_cast<Window *>(QApplication::activeModalWidget());
        bool shown = modal && modal->isVisible();
        // The orders window shows before it lists its first page, and lets
        // timers run meanwhile: it is walked once the page is there.
        if constexpr (requires(const Window &window) { window.FirstPageListed(); })
            shown = shown && modal->FirstPageListed();
        if (!shown && clock->elapsed() < 300000)
            return;
        const auto run = Answer;
        timer->stop();
        timer->deleteLater();
        timer->setParent(nullptr);
        if (shown)
            run(modal);
        else
            ADD_FAILURE() << "no modal " << Window::staticMetaObject.className() << " showed";
    });
    timer->start(50);
}
