/*
 * These tests cover a log of changed records and the refresh that brings an open data set up to
 * date from it, without reading the whole table again. An editor on a second connection changes
 * rows and logs their id and kind of change; SmartRefreshDataSet then replays that log into the
 * data set, which reads through the first connection. Entries are made either by hand or by a
 * provider that was registered for logging. The log is shared by the whole process, so each test
 * starts by clearing it. The checks compare the records, the cursor, the filter, the pending
 * changes and the log's length.
 */
#include "data/refresh/zk_smartrefresh.h"

#include "common/shared_template.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/dataset/data_packet.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_script.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString LogName = QStringLiteral("goods");

// Builds the template database that every test copies. The table is committed before the inserts,
// because Firebird does not let statements use a table created in a transaction that is still
// open. The connection is closed at the end, so that the file is complete when it is copied.
void CreateGoods(const QString &file)
{
    FbConnection base;
    base.SetDatabaseName(file);
    base.CreateDatabase();
    FbScript(base.DefaultTransaction())
        .Execute(QStringLiteral("CREATE TABLE GOODS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(80), PRICE DOUBLE PRECISION); COMMIT;"
                                "INSERT INTO GOODS VALUES (1, 'рама', 10);"
                                "INSERT INTO GOODS VALUES (2, 'створка', 20);"
                                "INSERT INTO GOODS VALUES (3, 'импост', 30);"
                                "COMMIT;"));
    base.Close();
}

// A goods table with three records, shown by a data set whose provider finds
// rows by key, as the catalogue's data sets do; the editor's changes come
// through a connection of their own.
class SmartRefresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static makes the template once per process; each test then works on its own copy in
        // a temporary folder, so edits do not leak from one test to the next.
        static const QString source = SharedTemplate(QStringLiteral("smartrefresh"), ProgramBuildKey(), CreateGoods);
        ASSERT_TRUE(FFolder.isValid());
        FBase.SetDatabaseName(FFolder.filePath(QStringLiteral("GOODS.FDB")));
        CopyTemplateFile(source, FBase.DatabaseName());
        FEditor.SetDatabaseName(FBase.DatabaseName());
        FProvider = std::make_unique<DataSetProvider>(FBase.DefaultTransaction());
        FProvider->SetSQL(QStringLiteral("select * from goods"));
        FProvider->SetUpdateMode(UpdateWhere::KeyOnly);
        // Retaining commits the written rows but keeps the transaction's context, so the provider
        // can go on using it.
        FProvider->SetAfterApplyUpdates([](DataSetProvider &provider) { provider.Transaction().CommitRetaining(); });
        FGoods.SetName(QStringLiteral("goods"));
        FGoods.SetProvider(FProvider.get());
        FGoods.Open();
        SmartRefreshLog().Clear();
    }

    // A change of the editor, applied and logged.
    void Edit(const QString &sql, int id, UpdateKind kind)
    {
        // The change is committed before it is logged, so that a refresh reading through the other
        // connection can find the row that the entry names.
        FbExecute(FEditor.DefaultTransaction(), sql, {id});
        FEditor.DefaultTransaction().Commit();
        LogSmartRefreshRecord(LogName, id, kind);
    }

    // The data set's records as "ID NAME PRICE", all of them.
    QStringList Records()
    {
        // Walks the unfiltered records and puts the filter setting back, but leaves the cursor at
        // the end. Check the current record before calling it, as the tests here do.
        QStringList records;
        const bool filtered = FGoods.Filtered();
        FGoods.SetFiltered(false);
        for (FGoods.First(); !FGoods.Eof(); FGoods.Next())
            records << FGoods.FieldByName(QStringLiteral("ID"))->AsString() + QLatin1Char(' ') +
                           FGoods.FieldByName(QStringLiteral("NAME"))->AsString() + QLatin1Char(' ') +
                           FGoods.FieldByName(QStringLiteral("PRICE"))->AsString();
        FGoods.SetFiltered(filtered);
        return records;
    }

    int LogCount() { return SmartRefreshLog().Root()->NamedItem(QStringLiteral("Log"))->NamedItem(LogName)->Count(); }

    // The order of these members matters on destruction, which runs backwards: the data set goes
    // before the provider it points to, the provider before its connection, and the folder with
    // the database file last.
    QTemporaryDir FFolder;
    FbConnection FBase;
    FbConnection FEditor;
    std::unique_ptr<DataSetProvider> FProvider;
    DataSet FGoods;
};

} // namespace

TEST_F(SmartRefresh, BringsTheDataSetUpToDateWithTheLoggedRecords)
{
    Edit(QStringLiteral("update goods set name = 'створка 2' where id = ?"), 2, UpdateKind::Modify);
    // Record 2 is changed twice. The log holds both entries, and replaying them must end with the
    // row as it now stands, new name and new price.
    Edit(QStringLiteral("update goods set price = 25 where id = ?"), 2, UpdateKind::Modify);
    Edit(QStringLiteral("insert into goods values (?, 'штульп', 40)"), 4, UpdateKind::Insert);
    Edit(QStringLiteral("delete from goods where id = ?"), 3, UpdateKind::Delete);
    // Inserted and deleted again before the refresh.
    Edit(QStringLiteral("insert into goods values (?, 'x', 0)"), 5, UpdateKind::Insert);
    Edit(QStringLiteral("delete from goods where id = ?"), 5, UpdateKind::Delete);
    // A deletion of a record the data set never had.
    Edit(QStringLiteral("delete from goods where id = ?"), 9, UpdateKind::Delete);

    FGoods.SetFilter(QStringLiteral("ID <> 1"));
    FGoods.SetFiltered(true);
    ASSERT_TRUE(FGoods.Locate(QStringLiteral("ID"), 2));
    int changes = 0;
    QObject::connect(&FGoods, &DataSet::DataSetChanged, [&changes] { ++changes; });

    SmartRefreshDataSet(FGoods, LogName, false);
    // Seven entries are replayed, but listeners hear of a single change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(FGoods.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_TRUE(FGoods.Filtered());
    EXPECT_EQ(FGoods.Filter(), QStringLiteral("ID <> 1"));
    // Records 1, 2 and 4 are left, and the filter hides 1.
    EXPECT_EQ(FGoods.RecordCount(), 2);
    // Replayed records must not count as the data set's own edits, or the next apply would try to
    // write them back.
    EXPECT_EQ(FGoods.ChangeCount(), 0);
    EXPECT_EQ(Records(), (QStringList{QStringLiteral("1 рама 10"), QStringLiteral("2 створка 2 25"),
                                      QStringLiteral("4 штульп 40")}));
    // The last argument was false, so all seven entries remain, including the two for record 5 and
    // the one for 9, which left no trace in the records.
    EXPECT_EQ(LogCount(), 7);

    // The same log again gives the same records; ClearLog empties it.
    SmartRefreshDataSet(FGoods, LogName, true);
    // Replaying the insertion of record 4 does not add it a second time.
    EXPECT_EQ(Records().size(), 3);
    EXPECT_EQ(FGoods.ChangeCount(), 0);
    EXPECT_EQ(LogCount(), 0);
}

TEST_F(SmartRefresh, WritesNothingBackButItsOwnPendingChanges)
{
    // A deletion in the log removes the record here without deleting it in the database.
    LogSmartRefreshRecord(LogName, 1, UpdateKind::Delete);
    ASSERT_TRUE(FGoods.Locate(QStringLiteral("ID"), 3));
    FGoods.Edit();
    FGoods.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("импост 2"));
    FGoods.Post();
    // One edit of the data set's own is pending when the refresh starts; the logged deletion of
    // record 1 is not counted.
    ASSERT_EQ(FGoods.ChangeCount(), 1);

    SmartRefreshDataSet(FGoods, LogName, true);
    EXPECT_EQ(Records(), (QStringList{QStringLiteral("2 створка 20"), QStringLiteral("3 импост 2 30")}));
    // Record 1 is gone from the data set, but the table still has all three rows.
    EXPECT_EQ(FbSelectValue(FEditor.DefaultTransaction(), QStringLiteral("select count(*) from goods")).toInt(), 3);
    // The test never applies the edit itself, so the refresh must have done it. The editor's
    // separate connection sees the new name only because it was committed.
    EXPECT_EQ(FbSelectValue(FEditor.DefaultTransaction(), QStringLiteral("select name from goods where id = 3")).toString(),
              QStringLiteral("импост 2"));
}

TEST_F(SmartRefresh, ARecordThatCannotBeReadLeavesTheDataSetAsItWas)
{
    // The table has no row 7, so an entry that says it was inserted cannot be satisfied.
    LogSmartRefreshRecord(LogName, 7, UpdateKind::Insert);
    FGoods.SetFilter(QStringLiteral("PRICE > 15"));
    FGoods.SetFiltered(true);
    ASSERT_TRUE(FGoods.Locate(QStringLiteral("ID"), 3));

    // After the failure everything is as before: the cursor on 3, the filter on with prices 20 and
    // 30 passing it, and the controls enabled again. A refresh that did not undo its preparations
    // on the way out would leave a form frozen or unfiltered.
    EXPECT_THROW(SmartRefreshDataSet(FGoods, LogName, true), EDatabaseError);
    EXPECT_EQ(FGoods.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    EXPECT_TRUE(FGoods.Filtered());
    EXPECT_EQ(FGoods.RecordCount(), 2);
    EXPECT_FALSE(FGoods.ControlsDisabled());
    EXPECT_EQ(FGoods.ChangeCount(), 0);
    EXPECT_EQ(Records().size(), 3);
    // The log stays for another try.
    EXPECT_EQ(LogCount(), 1);
}

TEST_F(SmartRefresh, AHookedProviderLogsEveryRecordItApplies)
{
    DataSetProvider editorProvider(FEditor.DefaultTransaction());
    editorProvider.SetName(QStringLiteral("dsp_goods_editor"));
    editorProvider.SetSQL(QStringLiteral("select * from goods"));
    editorProvider.SetAfterApplyUpdates([](DataSetProvider &provider) { provider.Transaction().CommitRetaining(); });
    // Registering hooks the provider's update event and switches it to finding rows by key; the
    // test does not set that mode itself.
    RegisterSmartRefreshProvider(&editorProvider, LogName);
    EXPECT_EQ(editorProvider.UpdateMode(), UpdateWhere::KeyOnly);

    DataSet editor;
    editor.SetName(QStringLiteral("goods"));
    editor.SetProvider(&editorProvider);
    editor.Open();
    ASSERT_TRUE(editor.Locate(QStringLiteral("ID"), 1));
    editor.Edit();
    editor.FieldByName(QStringLiteral("PRICE"))->SetAsFloat(11);
    editor.Post();
    editor.Append();
    editor.FieldByName(QStringLiteral("ID"))->SetAsInteger(4);
    editor.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("штульп"));
    editor.Post();
    ASSERT_TRUE(editor.Locate(QStringLiteral("ID"), 3));
    editor.Delete();
    EXPECT_NO_THROW(editor.ApplyUpdates(-1));

    TXMLItem *log = SmartRefreshLog().Root()->NamedItem(QStringLiteral("Log"))->NamedItem(LogName);
    // Each entry is written as id and kind, where 0 is a change, 1 an insertion and 2 a deletion.
    // The entries come in the order in which the edits were made.
    QStringList entries;
    for (int i = 0; i < log->Count(); ++i)
        entries << log->SubItems(i)->NamedItem(QStringLiteral("ID"))->Text() + QLatin1Char('/') +
                       log->SubItems(i)->NamedItem(QStringLiteral("UpdateKind"))->Text();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("1/0"), QStringLiteral("4/1"), QStringLiteral("3/2")}));

    SmartRefreshDataSet(FGoods, LogName, true);
    // The new record was posted without a price, so its text ends with the blank that separates
    // the name from an empty value.
    EXPECT_EQ(Records(), (QStringList{QStringLiteral("1 рама 11"), QStringLiteral("2 створка 20"), QStringLiteral("4 штульп ")}));

    // A provider with a handler of its own is not hooked, and its records are not logged.
    DataSetProvider own(FEditor.DefaultTransaction());
    own.SetName(QStringLiteral("dsp_own"));
    bool called = false;
    // The provider already has a handler for this event, and registering must not replace it: the
    // mode stays at All and no setting is stored under its name.
    own.SetBeforeUpdateRecord([&](DataSetProvider &, const std::vector<UpdateField> &, const RowUpdate &) { called = true; });
    RegisterSmartRefreshProvider(&own, QStringLiteral("links"));
    // A null provider is accepted and ignored.
    RegisterSmartRefreshProvider(nullptr, QStringLiteral("links"));
    EXPECT_EQ(own.UpdateMode(), UpdateWhere::All);
    EXPECT_EQ(SmartRefreshLog().Root()->NamedItem(QStringLiteral("Settings"))->IndexOfName(QStringLiteral("dsp_own")), -1);
}
