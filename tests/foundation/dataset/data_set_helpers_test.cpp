/*
 * Exercises the helpers that empty, refilter and copy a DataSet and that keep an XML document in a
 * blob field, using small tables built in memory. Numbers supplies the tables with a change log
 * that is already settled, so a later ChangeCount measures what the helper did and not the set-up.
 * CurrentID reads the key of the row under the cursor, both inside the filter handler and when a
 * test checks that the position was kept.
 */
#include "foundation/dataset/data_set_helpers.h"

#include "foundation/dataset/xml_blob.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Rows get ID 1 to count and NAME "n1", "n2" and so on; DATA is left unset. The caller owns the
// returned set, which is open and has no pending edit.
std::unique_ptr<DataSet> Numbers(const QString &name, int count)
{
    auto ds = std::make_unique<DataSet>();
    ds->SetName(name);
    ds->FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    ds->FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 20);
    ds->FieldDefs().Add(QStringLiteral("DATA"), FieldType::Blob);
    ds->CreateDataSet();
    for (int id = 1; id <= count; ++id) {
        ds->Append();
        ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("n%1").arg(id));
        ds->Post();
    }
    // Without this the appended rows would still be logged, and the deletion counts expected below
    // would no longer stand for deletions alone.
    ds->MergeChangeLog();
    return ds;
}

int CurrentID(DataSet &ds)
{
    return ds.FieldByName(QStringLiteral("ID"))->AsInteger();
}

} // namespace

TEST(DataSetHelpersTest, EmptyClientDataSet)
{
    auto closed = Numbers(QStringLiteral("closed"), 2);
    closed->Close();
    EmptyClientDataSet(*closed); // nothing to do

    auto plain = Numbers(QStringLiteral("plain"), 5);
    // The filter hides IDs 1 to 3. A helper that deleted just the visible rows 4 and 5 would leave
    // three behind, so the filter has to go first, and it stays off afterwards.
    plain->SetFilter(QStringLiteral("ID > 3"));
    plain->SetFiltered(true);
    EmptyClientDataSet(*plain);
    EXPECT_FALSE(plain->Filtered());
    EXPECT_TRUE(plain->IsEmpty());
    EXPECT_EQ(plain->ChangeCount(), 0); // no provider: the deletions are settled

    // With a provider name the deletions stay logged for the database; delete
    // handlers see every row.
    auto bound = Numbers(QStringLiteral("bound"), 3);
    bound->SetProviderName(QStringLiteral("dsp_bound"));
    int deletes = 0;
    bound->Events().AfterDelete = [&deletes](DataSet &) { ++deletes; };
    EmptyClientDataSet(*bound);
    EXPECT_EQ(deletes, 3);
    EXPECT_EQ(bound->ChangeCount(), 3);

    // A lookup cache keeps the log for EmptyClientDataSet, not for ClearClientDataSet.
    auto names = Numbers(QStringLiteral("names"), 1);
    // The false pass runs EmptyClientDataSet and expects one logged deletion; the true pass runs
    // ClearClientDataSet and expects none. Each pass builds its own set, while names lives outside
    // the loop because the lookup field is given a bare pointer to it.
    for (const bool clear : {false, true}) {
        DataSet cached;
        cached.AddField(std::make_unique<Field>(QStringLiteral("ID"), FieldType::Integer));
        Field *name = cached.AddField(std::make_unique<Field>(QStringLiteral("NAME"), FieldType::WideString, 20,
                                                              FieldKind::Lookup));
        name->SetLookup(names.get(), QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("ID"));
        name->SetLookupCache(true);
        cached.CreateDataSet();
        cached.Append();
        cached.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        cached.Post();
        cached.MergeChangeLog();
        EXPECT_EQ(name->AsString(), QStringLiteral("n1"));
        clear ? ClearClientDataSet(cached) : EmptyClientDataSet(cached);
        EXPECT_TRUE(cached.IsEmpty());
        EXPECT_EQ(cached.ChangeCount(), clear ? 0 : 1);
    }
}

TEST(DataSetHelpersTest, FilterStateAndRefilterKeepTheRecord)
{
    auto ds = Numbers(QStringLiteral("filtered"), 50);
    int passes = 0;
    int limit = 40;
    // The handler captures passes and limit by reference, so the test can count its calls and
    // change the condition without the data set being told. With limit 40 it accepts the 20 even
    // IDs from 2 to 40.
    ds->SetOnFilterRecord([&](DataSet &d) {
        ++passes;
        return CurrentID(d) % 2 == 0 && CurrentID(d) <= limit;
    });
    ds->SetFiltered(true);
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 30));

    limit = 50; // the handler's condition changed: the filter must run again
    // Counting restarts here so that 50 means exactly one handler call per row. The new limit lets
    // through 25 even IDs, and row 30 meets both conditions, so it can stay current.
    passes = 0;
    RefilterKeepID(*ds, true);
    EXPECT_EQ(passes, 50);
    EXPECT_EQ(ds->RecordCount(), 25);
    EXPECT_EQ(CurrentID(*ds), 30);
    EXPECT_FALSE(ds->ControlsDisabled());

    // Saving switches the filter off and leaves the controls disabled until RestoreFilterState, so
    // the two calls belong together.
    SaveFilterState(*ds, true);
    EXPECT_FALSE(ds->Filtered());
    EXPECT_TRUE(ds->ControlsDisabled());
    // ID 7 is odd and can be reached only while the filter is off. Moving there proves that
    // restoring goes back to the saved ID 30 and doesn't just keep the current row.
    ds->Locate(QStringLiteral("ID"), 7);
    RestoreFilterState(*ds);
    EXPECT_TRUE(ds->Filtered());
    EXPECT_EQ(CurrentID(*ds), 30);
    EXPECT_FALSE(ds->ControlsDisabled());

    // The first call reports a change and the second, on the same row, does not. DictFormIDChanged
    // still reports one after that, so the two functions remember their last ID separately. Next
    // then moves from 30 to 32, which counts as a change again.
    EXPECT_TRUE(CurrentIDChanged(*ds, QStringLiteral("ID")));
    EXPECT_FALSE(CurrentIDChanged(*ds, QStringLiteral("ID")));
    EXPECT_TRUE(DictFormIDChanged(*ds, QStringLiteral("ID")));
    EXPECT_FALSE(DictFormIDChanged(*ds, QStringLiteral("ID")));
    ds->Next();
    EXPECT_TRUE(DictFormIDChanged(*ds, QStringLiteral("ID")));
}

TEST(DataSetHelpersTest, SaveFilterStateWithoutIDLeavesTheControlsEnabled)
{
    DataSet ds;
    ds.SetName(QStringLiteral("noid"));
    ds.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 20);
    ds.CreateDataSet();
    ds.SetFiltered(true);
    // The call needs an ID to come back to. When it fails, the filter and the controls must be as
    // they were, since no restore will follow.
    EXPECT_THROW(SaveFilterState(ds, true), EDatabaseError);
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_TRUE(ds.Filtered());
}

TEST(DataSetHelpersTest, AppendAllRecordsCopiesSameNamedFields)
{
    auto source = Numbers(QStringLiteral("source"), 3);
    DataSet target;
    // NAME is the one column both sets have. The source's ID and DATA have no counterpart and are
    // dropped, while OTHER has no source and stays null.
    target.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 20);
    target.FieldDefs().Add(QStringLiteral("OTHER"), FieldType::Integer);
    target.CreateDataSet();
    AppendAllRecords(target, *source);
    ASSERT_EQ(target.RecordCount(), 3);
    target.Last();
    EXPECT_EQ(target.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("n3"));
    EXPECT_TRUE(target.FieldByName(QStringLiteral("OTHER"))->IsNull());
}

TEST(DataSetHelpersTest, DocumentInBlobAndItsChecksum)
{
    auto ds = Numbers(QStringLiteral("blobs"), 1);
    Field *data = ds->FieldByName(QStringLiteral("DATA"));
    for (const int key : {0, 4711}) {
        TECXMLParser document;
        document.Root()->SetName(QStringLiteral("Root"));
        document.Root()->NamedItem(QStringLiteral("A"))->SetText(QStringLiteral("Текст"));
        ds->Edit();
        SaveToBlob(document, *data, 1234, 5678, key);
        ds->Post();
        TECXMLParser loaded;
        LoadFromBlob(loaded, *data, 1234, 5678, key);
        EXPECT_EQ(loaded.Root()->GetAsString(), document.Root()->GetAsString());
    }

    ds->Edit();
    // The blob may also hold bare XML bytes that SaveToBlob never wrote, and LoadFromBlob must
    // read them too.
    data->SetAsBytes(QByteArray("<Root><B>1</B></Root>"));
    ds->Post();
    TECXMLParser plain;
    LoadFromBlob(plain, *data, 0, 0, 0);
    EXPECT_EQ(plain.Root()->NamedItem(QStringLiteral("B"))->AsInteger(), 1);

    ds->Edit();
    data->SetAsBytes(QByteArray("abc"));
    ds->Post();
    EXPECT_EQ(CRC32OfBlobField(*data), 0xCA6598D0u);

    ds->Edit();
    data->Clear();
    ds->Post();
    EXPECT_EQ(CRC32OfBlobField(*data), 0u);
    // The parser still holds Root and B from the load above, so loading a null blob has to clear
    // the old document and not just return early.
    LoadFromBlob(plain, *data, 0, 0, 0);
    EXPECT_TRUE(plain.Root()->Name().isEmpty());
    EXPECT_EQ(plain.Root()->SubItemCount(), 0);

    TECXMLParser document;
    EXPECT_THROW(SaveToBlob(document, *ds->FieldByName(QStringLiteral("NAME")), 0, 0, 0), EDatabaseError);
}
