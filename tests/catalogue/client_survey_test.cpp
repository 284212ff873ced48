/*
 * Runs the client survey over real Firebird files built in a temporary folder tree and compares
 * the XML it fills with short expected strings. CreateCatalogue writes the files, the survey adds
 * its rows under a parser's root, and Rows flattens them for comparison. The last test checks how
 * the clients folder is derived from the shared connection settings.
 */
#include "catalogue/client_survey.h"

#include "foundation/connection_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Makes a database with one row in profsys and one in furn, so a catalogue that is read yields
// exactly two survey rows.
void CreateCatalogue(const QString &FileName, const QString &System, const QString &Fittings)
{
    // The client folders do not exist yet, and the database file needs its folder in place.
    QDir().mkpath(QFileInfo(FileName).path());
    FbConnection connection;
    connection.SetDatabaseName(FileName);
    connection.SetUserName(Connection().DatabaseUser);
    connection.CreateDatabase();
    FbTransaction transaction(connection);
    transaction.StartTransaction();
    FbExecute(transaction, QStringLiteral("create table profsys (ID integer, PROFNAME varchar(80))"));
    FbExecute(transaction, QStringLiteral("create table furn (ID integer, FURN varchar(80))"));
    // Firebird lets statements use a new table only once its creation is committed, hence the two
    // transactions.
    transaction.Commit();
    transaction.StartTransaction();
    FbExecute(transaction, QStringLiteral("insert into profsys values (1, ?)"), {System});
    FbExecute(transaction, QStringLiteral("insert into furn values (1, ?)"), {Fittings});
    transaction.Commit();
    connection.Close();
}

// Turns each row into TYPE:NAME@folder, the folder being the last one above the file:
// 007/data/deep/BRGLOBAL.FDB ends in @deep, not @007.
QStringList Rows(const TXMLItem &Root)
{
    QStringList rows;
    for (int i = 0; i < Root.Count(); ++i) {
        TXMLItem *row = Root.SubItems(i);
        rows << row->NamedItem(QStringLiteral("ZTYPE"))->Text() + QStringLiteral(":") +
                    row->NamedItem(QStringLiteral("NAME"))->Text() + QStringLiteral("@") +
                    QFileInfo(row->NamedItem(QStringLiteral("FileName"))->Text()).dir().dirName();
    }
    return rows;
}

} // namespace

TEST(ClientSurveyTest, ReadsEveryClientCatalogueAtAnyDepthAndSkipsTheRest)
{
    QTemporaryDir root;
    // The upper-case name, three folders down, has to be found just like the lower-case one below.
    CreateCatalogue(root.filePath(QStringLiteral("007/data/deep/BRGLOBAL.FDB")), QStringLiteral("Система 70"),
                    QStringLiteral("Фурнитура А"));
    CreateCatalogue(root.filePath(QStringLiteral("012/brglobal.fdb")), QStringLiteral("Система 58"),
                    QStringLiteral("Фурнитура Б"));
    // Another database and a damaged catalogue add nothing.
    CreateCatalogue(root.filePath(QStringLiteral("012/broffers.fdb")), QStringLiteral("Лишняя"), QStringLiteral("Лишняя"));
    QDir().mkpath(root.filePath(QStringLiteral("020")));
    QFile damaged(root.filePath(QStringLiteral("020/brglobal.fdb")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a database");
    damaged.close();

    TECXMLParser survey;
    SurveyClientCatalogues(root.path(), *survey.Root());
    EXPECT_EQ(Rows(*survey.Root()),
              (QStringList{QStringLiteral("Профиль:Система 70@deep"), QStringLiteral("Фурнитура:Фурнитура А@deep"),
                           QStringLiteral("Профиль:Система 58@012"), QStringLiteral("Фурнитура:Фурнитура Б@012")}));
}

TEST(ClientSurveyTest, TheClientsFolderIsASettingOfTheConnection)
{
    // Connection() is shared by the whole process, so the setting is put back for later tests.
    const QString kept = Connection().ClientsFolder;
    Connection().ClientsFolder = QStringLiteral("/srv/dealers");
    EXPECT_EQ(ClientsRootFolder(), QStringLiteral("/srv/dealers/"));
    Connection().ClientsFolder.clear();
    EXPECT_EQ(ClientsRootFolder(), Connection().DataFolder + QStringLiteral("clients/"));
    Connection().ClientsFolder = kept;
}
