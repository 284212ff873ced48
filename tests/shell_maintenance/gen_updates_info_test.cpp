/*
 * Builds a small publishing tree from a copied test database and a made-up program image, runs
 * GenUpdatesInfo on it and reads back the three files left under output. Rows of params are seeded
 * first, since the texts expected in info.xml come from them. The two packed files are then
 * unpacked: one is compared with its source, the other opened as a database.
 */
#include "shell/maintenance/gen_updates_info.h"

#include "data_test_support.h"
#include "maintenance_test_support.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(GenUpdatesInfo, WritesTheThreeFilesFromAConsistentCopy)
{
    DataTestFolder folder;
    folder.Started();
    const QString root = folder.Path(QStringLiteral("publish"));
    QDir().mkpath(root + QStringLiteral("/brelmox/DATA"));
    const QString live = root + QStringLiteral("/brelmox/DATA/BRGLOBAL.FDB");
    ASSERT_TRUE(QFile::copy(folder.Path(QStringLiteral("BRGLOBAL.FDB")), live));
    {
        FbConnection connection;
        connection.SetDatabaseName(live);
        FbTransaction transaction(connection);
        // The ids are cleared first so the inserts cannot meet rows the copied database already
        // holds. Ids -1 and 0 come out joined as "№17 ( 2026-12-01 )", id -4 as UpdateGuid.
        FbExecute(transaction, QStringLiteral("delete from params where id in (-1, 0, -4)"));
        FbExecute(transaction, QStringLiteral("insert into params (id, expr) values (-1, '17')"));
        FbExecute(transaction, QStringLiteral("insert into params (id, expr) values (0, '2026-12-01')"));
        FbExecute(transaction, QStringLiteral("insert into params (id, expr) values (-4, 'guid-17')"));
        transaction.Commit();
        connection.Close();
    }
    const QString program = root + QStringLiteral("/brelmox.bin");
    // The literal is split after \x7f because a hex escape takes every hex digit that follows, and
    // E is one. The size is 1 + 17 = 18 bytes.
    WriteFile(program, QByteArray("\x7f" "ELF program image", 18));

    // This call differs from the next just in the missing output folder, so that folder is what
    // the error is about.
    EXPECT_THROW(GenUpdatesInfo(root, program, QStringLiteral("3.5.0.34")), EFileError) << "no output folder";
    QDir().mkpath(root + QStringLiteral("/output"));
    GenUpdatesInfo(root, program, QStringLiteral("3.5.0.34"));

    TECXMLParser info;
    info.LoadFromFile(root + QStringLiteral("/output/info.xml"));
    EXPECT_EQ(info.Root()->NamedItem(QStringLiteral("ProgramVersion"))->Text(), QStringLiteral("3.5.0.34"));
    EXPECT_EQ(info.Root()->NamedItem(QStringLiteral("UpdateVersion"))->Text(), QStringLiteral("№17 ( 2026-12-01 )"));
    EXPECT_EQ(info.Root()->NamedItem(QStringLiteral("UpdateGuid"))->Text(), QStringLiteral("guid-17"));
    EXPECT_EQ(DecompressBytes(ReadFileBytes(root + QStringLiteral("/output/brelmox_d.zlib"))),
              QByteArray("\x7f" "ELF program image", 18));

    // The published catalogue is a database file of its own that opens.
    const QString published = folder.Path(QStringLiteral("published.fdb"));
    // Unpacked to a new path, so the query reads the published copy and not the live file.
    WriteFile(published, DecompressBytes(ReadFileBytes(root + QStringLiteral("/output/brglobal.zlib"))));
    EXPECT_EQ(CommittedValue(published, QStringLiteral("select expr from params where id = -4")).toString(),
              QStringLiteral("guid-17"));
}
