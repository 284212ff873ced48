#include "fake_order_server_session.h"
#include "fake_order_servers.h"

#include "server/bm_server_f.h"

#include "foundation/connection_values.h"
#include "foundation/process_flags.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/utils/registry.h"
#include "platform/errors.h"

#include <QFile>
#include <QSettings>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// The order servers, the machine's account and the data folder of a test.
class BMServerForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry of the test in its own folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Folder.filePath(QStringLiteral("machine")));
        FSavedFolder = Connection().DataFolder;
        Connection().DataFolder = Folder.path() + QLatin1Char('/');
        SaveStringToRegistry(RegistryCurrentUser, Key, QStringLiteral("OrderServer1"), Servers[0]->Host());
        SaveStringToRegistry(RegistryCurrentUser, Key, QStringLiteral("OrderServer2"), Servers[1]->Host());
        Servers[0]->UpdTime = QStringLiteral("first marker");
        Servers[1]->UpdTime = QStringLiteral("second marker");
    }
    void TearDown() override
    {
        Connection().DataFolder = FSavedFolder;
        Flags().ServiceMode = false;
    }

    const QString Key = QStringLiteral("\\Software\\Qel\\Brelmox");
    QTemporaryDir Folder;
    FakeOrderServerSession Session{Folder.path() + QLatin1Char('/')};
    QStringList Journal;
    std::unique_ptr<FakeOrderServer> Servers[2]{std::make_unique<FakeOrderServer>(0, Journal),
                                                std::make_unique<FakeOrderServer>(1, Journal)};

private:
    QString FSavedFolder;
};

TEST_F(BMServerForm, TheMemoShowsTheNewestLineOnTopAndTheCaptionFollows)
{
    TBMServerF form(Session, FreePorts(), nullptr);
    ASSERT_EQ(form.findChild<QPlainTextEdit *>(QStringLiteral("Memo")), form.Memo);
    ASSERT_EQ(form.findChild<QTimer *>(QStringLiteral("TimerR")), form.TimerR);
    EXPECT_FALSE(form.TimerR->isActive());
    form.FormCreate();
    form.Log(QStringLiteral("первая"));
    form.Log(QStringLiteral("вторая"));
    const QStringList lines = form.Memo->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << "the address line of the start, then two";
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(": вторая")));
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral(":0")));
    EXPECT_EQ(form.windowTitle(), lines.at(0));
}

TEST_F(BMServerForm, ServiceModeWritesTheLogFile)
{
    TBMServerF form(Session, FreePorts(), nullptr);
    form.FormCreate();
    const QString name = form.Worker().LogFileName();
    EXPECT_EQ(name, Folder.path() + QStringLiteral("/brelmox_mobile/bmlog") + form.Worker().DeviceID()
                        + QStringLiteral(".txt"));
    form.Log(QStringLiteral("без файла"));
    EXPECT_FALSE(QFile::exists(name));
    Flags().ServiceMode = true;
    form.Log(QStringLiteral("в файл"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(": в файл")));
}

TEST_F(BMServerForm, TheServersCatalogueMarkersAreAskedWithTheLoginAlone)
{
    const QString machineKey = QStringLiteral("\\Software\\Qel\\BMS");
    SaveStringToRegistry(RegistryLocalMachine, machineKey, QStringLiteral("SUser"), QStringLiteral("dealer7"));
    SaveStringToRegistry(RegistryLocalMachine, machineKey, QStringLiteral("SPas"), ScrambleStoredPassword(QStringLiteral("тайна")));
    TBMServerF form(Session, FreePorts(), nullptr);
    form.FormCreate();
    EXPECT_EQ(form.GetServerUptTime(0), QStringLiteral("first marker"));
    EXPECT_EQ(form.GetServerUptTime(1), QStringLiteral("second marker"));
    EXPECT_EQ(Journal, (QStringList{QStringLiteral("0:"), QStringLiteral("1:")})) << "no action field";
    const QMap<QString, QString> fields = FormFields(Servers[1]->Requests(QString()).value(0));
    EXPECT_EQ(fields.value(QStringLiteral("user")), QStringLiteral("dealer7"));
    EXPECT_EQ(fields.value(QStringLiteral("psw")), QStringLiteral("тайна"));
    EXPECT_EQ(fields.value(QStringLiteral("device_id")), form.Worker().DeviceID());
    EXPECT_THROW(form.GetServerUptTime(2), ERangeError);
}

} // namespace
