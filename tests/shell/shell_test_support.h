#pragma once

#include "common/widget_support.h"
#include "platform/message_dialog.h"
#include "shell/server_path.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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
