#include "shell_test_support.h"

#include "server/order_server_login.h"

#include "foundation/utils/registry.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "shell/login_f.h"
#include "shell/server_field.h"

#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// The worker's start takes its login from the machine scope; a login that
// fails leaves its message in "1.xml" and a Base that is no number leaves the
// window's database number.
TEST(OrderServerLogin, AFailedLoginLeavesItsMessageInTheErrorFile)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    QTemporaryDir empty;
    QTemporaryDir errors;
    SaveStringsToRegistry(RegistryLocalMachine, OrderServerKey,
                          {{"User", "1"}, {"Server", ServerField::LocalFolderText(empty.path() + '/')}, {"Base", "zwei"}});
    login.Window().UBase->setValue(4);
    login.Window().Timer1->start(60000);

    // The data folder of a fresh user does not exist yet.
    const QString folder = errors.filePath(QStringLiteral("data/Qel/Brelmox/"));
    EXPECT_FALSE(LogInOrderServer(folder));

    EXPECT_EQ(login.Window().UBase->value(), 4);
    EXPECT_EQ(login.Window().UUser->currentText(), QStringLiteral("1"));
    EXPECT_FALSE(login.Window().Timer1->isActive());
    TECXMLParser saved;
    ASSERT_TRUE(QFile::exists(folder + "1.xml"));
    saved.LoadFromFile(folder + "1.xml");
    EXPECT_FALSE(saved.Root()->NamedItem(QStringLiteral("Status"))->Text().isEmpty());
}
