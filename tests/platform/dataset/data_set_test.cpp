/*
 * Checks the data set as an in-memory table: cursor, editing states, change log, fields, filters,
 * sorting and notifications, with no provider or database involved. Most tests build a small set
 * from field definitions, fill it by Append and Post, and call MergeChangeLog where the rows
 * should count as already stored, so that later edits are logged against them. A field can be set
 * only while the record is being edited or inserted; Post stores the record and Cancel drops it.
 * The last test calls the value conversion directly, without a data set.
 */
#include "platform/dataset/data_set.h"

#include "platform/dataset/field_value.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// ID, NAME, QTY, D: an empty in-memory data set.
std::unique_ptr<DataSet> MakeDataSet(const QString &name = QStringLiteral("items"))
{
    // The definitions have to be complete before CreateDataSet, which makes the fields from them
    // and opens the set.
    auto ds = std::make_unique<DataSet>();
    ds->SetName(name);
    // The last argument marks ID as required, so a Post without it is refused.
    ds->FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer, 0, true);
    ds->FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 20);
    ds->FieldDefs().Add(QStringLiteral("QTY"), FieldType::Float);
    ds->FieldDefs().Add(QStringLiteral("D"), FieldType::DateTime);
    ds->CreateDataSet();
    return ds;
}

// Leaves the cursor on the new row and one more insert in the change log. Without a quantity QTY
// is set to an invalid QVariant, which is stored as NULL.
void AddRow(DataSet &ds, int id, const QString &name, const QVariant &qty = {})
{
    ds.Append();
    ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(name);
    ds.FieldByName(QStringLiteral("QTY"))->SetValue(qty);
    ds.Post();
}

// The ids of the rows visible now, in the current order. The walk moves the cursor, so it is put
// back at the end. The bookmark is checked first because going to an invalid one throws.
QList<int> Ids(DataSet &ds)
{
    QList<int> ids;
    const Bookmark keep = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next())
        ids << ds.FieldByName(QStringLiteral("ID"))->AsInteger();
    if (ds.BookmarkValid(keep))
        ds.GotoBookmark(keep);
    return ids;
}

// 10,000 rows: ID 1..10000, NAME "n<ID mod 100>", QTY ID / 2 (NULL for every 7th).
std::unique_ptr<DataSet> BigDataSet()
{
    auto ds = MakeDataSet();
    // Holds back the notifications of ten thousand inserts until the matching EnableControls.
    ds->DisableControls();
    // Id 106, for example, gets "n6" and 53, while id 7 gets "n7" and no quantity. The searches
    // below count on these values.
    for (int id = 1; id <= 10000; ++id)
        AddRow(*ds, id, QStringLiteral("n%1").arg(id % 100), id % 7 == 0 ? QVariant() : QVariant(id / 2.0));
    // Without this the log would hold ten thousand inserts; afterwards the rows count as loaded.
    ds->MergeChangeLog();
    ds->EnableControls();
    return ds;
}

} // namespace

TEST(DataSetTest, EditingCursorAndChangeLog)
{
    auto ds = MakeDataSet();
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_TRUE(ds->Bof() && ds->Eof());
    AddRow(*ds, 1, QStringLiteral("a"));
    AddRow(*ds, 3, QStringLiteral("c"));
    ds->First();
    ds->Next();
    // The cursor is on the row with ID 3, so the new one comes between 1 and 3.
    ds->Insert(); // before the current record
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
    // A record not yet posted has no place among the rows, hence -1; after Post it is number 2.
    EXPECT_EQ(ds->RecNo(), -1);
    ds->Post();
    EXPECT_EQ(Ids(*ds), (QList<int>{1, 2, 3}));
    EXPECT_EQ(ds->RecNo(), 2);
    // The three rows were inserted since the set was created, and each counts as one change.
    EXPECT_EQ(ds->ChangeCount(), 3);

    // Makes the three rows the state that later changes are counted against and that CancelUpdates
    // returns to.
    ds->MergeChangeLog();
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("b"));
    // Row 2 was posted without a name, so its old value is NULL even while the new text is in the
    // field.
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("NAME"))->OldValue().isNull());
    ds->Cancel();
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("NAME"))->IsNull());

    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("bb"));
    ds->Post();
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("bbb"));
    ds->Post();
    EXPECT_EQ(ds->ChangeCount(), 1); // a row changed twice is logged once
    EXPECT_EQ(ds->RecordUpdateStatus(), UpdateStatus::Modified);
    ds->Last();
    ds->Delete();
    // The last row is gone and no row follows it, so the cursor is at the end.
    EXPECT_TRUE(ds->Eof());
    // The edit of row 2 and the deletion of row 3.
    EXPECT_EQ(ds->ChangeCount(), 2);
    EXPECT_EQ(Ids(*ds), (QList<int>{1, 2}));

    // Undoes both logged changes at once and returns to the rows as merged above, so the name of
    // row 2 is NULL again.
    ds->CancelUpdates();
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(Ids(*ds), (QList<int>{1, 2, 3})); // the deleted row is back in its place
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 2));
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("NAME"))->IsNull());
}

TEST(DataSetTest, InsertedThenDeletedRowLeavesNoChange)
{
    auto ds = MakeDataSet();
    AddRow(*ds, 1, QStringLiteral("a"));
    ds->MergeChangeLog();
    // Comes after the merge and is therefore logged as an insert. Deleting it removes that entry
    // instead of adding a second one, since a stored copy never existed.
    AddRow(*ds, 2, QStringLiteral("b"));
    ds->Delete();
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(ds->RecordCount(), 1);
}

TEST(DataSetTest, BadInputRaisesClearly)
{
    auto ds = MakeDataSet(QStringLiteral("goods"));
    // Caught by hand rather than with EXPECT_THROW, to check that the message names both the field
    // and the data set.
    try {
        ds->FieldByName(QStringLiteral("NOPE"));
        FAIL() << "no exception";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("NOPE")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("goods")));
    }
    // FindField answers a missing name with a null pointer, where FieldByName throws; for an
    // existing name both give the same object.
    EXPECT_EQ(ds->FindField(QStringLiteral("nope")), nullptr);
    EXPECT_EQ(ds->FindField(QStringLiteral("name")), ds->FieldByName(QStringLiteral("NAME")));
    EXPECT_THROW(ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(1), EDatabaseError); // not editing
    EXPECT_THROW(ds->Locate(QStringLiteral("NOPE"), 1), EDatabaseError);
    EXPECT_THROW(ds->SetIndexFieldNames(QStringLiteral("NOPE")), EDatabaseError);
    // A refused sort order leaves the previous one in place, here none.
    EXPECT_TRUE(ds->IndexFieldNames().isEmpty());
    EXPECT_THROW(ds->Delete(), EDatabaseError); // empty

    ds->Append();
    EXPECT_THROW(ds->FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("x1")), EConvertError);
    EXPECT_THROW(ds->FieldByName(QStringLiteral("QTY"))->SetValue(QStringLiteral("1,2,3")), EConvertError);
    // ID is still NULL because its conversion failed above. The refused Post keeps the record in
    // the Insert state, so the values can be corrected and posted again.
    EXPECT_THROW(ds->Post(), EDatabaseError); // ID is required
    EXPECT_EQ(ds->State(), DataSetState::Insert);
    // Blanks around a number are ignored, in contrast to the letter in "x1".
    ds->FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral(" 7 "));
    // A single comma is read as the decimal separator, giving 2.5; "1,2,3" above has too many and
    // is refused.
    ds->FieldByName(QStringLiteral("QTY"))->SetAsString(QStringLiteral("2,5"));
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("longer than twenty characters"));
    ds->Post();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("QTY"))->AsFloat(), 2.5);
    // NAME is defined with 20 characters, and a longer text is cut to that size without an error.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString().size(), 20);
}

TEST(DataSetTest, FieldDefinitionsAreNamedWithoutRegardToCase)
{
    FieldDefList defs;
    defs.Add(QStringLiteral("Id"), FieldType::Integer);
    defs.Add(QStringLiteral("Цена"), FieldType::Float);
    EXPECT_EQ(defs.IndexOf(QStringLiteral("ID")), 0);
    EXPECT_EQ(defs.IndexOf(QStringLiteral("цЕНА")), 1);
    // The beginning of a name must not match: "Цен" is not "Цена".
    EXPECT_EQ(defs.IndexOf(QStringLiteral("Цен")), -1);
    // Differs from "Цена" only in letter case and so counts as the same name.
    EXPECT_THROW(defs.Add(QStringLiteral("ЦЕНА"), FieldType::Integer), EDatabaseError);
    // Clearing must also forget the names already looked up. Otherwise "Id" would still be found,
    // and adding it again would fail as a duplicate.
    defs.Clear();
    EXPECT_EQ(defs.IndexOf(QStringLiteral("Id")), -1);
    defs.Add(QStringLiteral("id"), FieldType::Integer);
    EXPECT_EQ(defs.IndexOf(QStringLiteral("ID")), 0);
    EXPECT_EQ(defs.Count(), 1);
}

TEST(DataSetTest, FieldTexts)
{
    // The formats are shared by the whole program, so the old ones are kept here and set again at
    // the end.
    FieldFormatSettings saved = FieldFormats();
    FieldFormatSettings formats;
    formats.DecimalSeparator = QLatin1Char(',');
    formats.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    SetFieldFormats(formats);
    auto ds = MakeDataSet();
    ds->Append();
    Field *d = ds->FieldByName(QStringLiteral("D"));
    // Month and day may have one digit on input and are written with two. A value without a time
    // prints as a date alone, while the next one shows its time.
    d->SetAsString(QStringLiteral("2024-2-9"));
    EXPECT_EQ(d->AsString(), QStringLiteral("2024-02-09"));
    d->SetAsString(QStringLiteral("2024-02-09 13:05:01"));
    EXPECT_EQ(d->AsString(), QStringLiteral("2024-02-09 13:05:01"));
    ds->FieldByName(QStringLiteral("QTY"))->SetAsFloat(1.25);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("QTY"))->AsString(), QStringLiteral("1,25"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("QTY"))->AsInteger(), 1);
    ds->FieldByName(QStringLiteral("ID"))->SetAsString(QString());
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("ID"))->IsNull());
    ds->Cancel();
    SetFieldFormats(saved);
}

TEST(DataSetTest, EventsRunInOrderAndBeforeHandlersCanStop)
{
    auto ds = MakeDataSet();
    QStringList calls;
    // A reference to the data set's own events: handlers assigned through it take effect at once.
    DataSetEvents &events = ds->Events();
    events.BeforeInsert = [&](DataSet &) { calls << QStringLiteral("BeforeInsert"); };
    // Fills in a default before the user sees the record, which is why Modified stays false after
    // Append.
    events.OnNewRecord = [&](DataSet &d) {
        calls << QStringLiteral("OnNewRecord");
        d.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("new"));
    };
    events.AfterInsert = [&](DataSet &) { calls << QStringLiteral("AfterInsert"); };
    // ID is required and nobody has set it, so this handler must run before Post checks for
    // missing values.
    events.BeforePost = [&](DataSet &d) {
        calls << QStringLiteral("BeforePost");
        if (d.FieldByName(QStringLiteral("ID"))->IsNull())
            d.FieldByName(QStringLiteral("ID"))->SetAsInteger(42); // IDs are taken before posting
    };
    events.AfterPost = [&](DataSet &) { calls << QStringLiteral("AfterPost"); };
    // An exception from a Before handler stops the operation: the row is still there after the
    // failed Delete.
    events.BeforeDelete = [&](DataSet &) { throw EDatabaseError(QStringLiteral("{нельзя}")); };
    ds->Append();
    EXPECT_FALSE(ds->Modified()); // defaults of a new record do not count as a change
    ds->Post();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("BeforeInsert"), QStringLiteral("OnNewRecord"),
                                  QStringLiteral("AfterInsert"), QStringLiteral("BeforePost"),
                                  QStringLiteral("AfterPost")}));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 42);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("new"));
    EXPECT_THROW(ds->Delete(), EDatabaseError);
    EXPECT_EQ(ds->RecordCount(), 1);
}

TEST(DataSetTest, CalculatedAndLookupFields)
{
    // Created outside the loop because the lookup fields keep a pointer to it; it must outlive
    // each data set that refers to it.
    auto names = MakeDataSet(QStringLiteral("names"));
    AddRow(*names, 10, QStringLiteral("ten"));
    AddRow(*names, 20, QStringLiteral("twenty"));

    // The results have to be the same with and without the lookup cache.
    for (const bool cache : {false, true}) {
        DataSet ds;
        // Only the three stored columns have definitions. The calculated and the lookup field
        // exist just as fields.
        ds.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
        ds.FieldDefs().Add(QStringLiteral("REF"), FieldType::Integer);
        ds.FieldDefs().Add(QStringLiteral("QTY"), FieldType::Float);
        for (const QString &name : {QStringLiteral("ID"), QStringLiteral("REF"), QStringLiteral("QTY")})
            ds.AddField(std::make_unique<Field>(name, name == QLatin1String("QTY") ? FieldType::Float : FieldType::Integer));
        Field *twice = ds.AddField(std::make_unique<Field>(QStringLiteral("TWICE"), FieldType::Float, 0, FieldKind::Calculated));
        Field *refName = ds.AddField(std::make_unique<Field>(QStringLiteral("REFNAME"), FieldType::WideString, 20, FieldKind::Lookup));
        // Reads as: find the row in names whose ID equals REF here, and show its NAME. REF 20
        // gives "twenty".
        refName->SetLookup(names.get(), QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("REF"));
        refName->SetLookupCache(cache);
        // Inside this event a calculated field may be set; the same call from outside throws, as
        // checked below.
        ds.Events().OnCalcFields = [](DataSet &d) {
            d.FieldByName(QStringLiteral("TWICE"))->SetAsFloat(d.FieldByName(QStringLiteral("QTY"))->AsFloat() * 2);
        };
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName(QStringLiteral("REF"))->SetAsInteger(20);
        ds.FieldByName(QStringLiteral("QTY"))->SetAsFloat(1.5);
        EXPECT_EQ(twice->AsFloat(), 3.0); // recalculated while editing
        EXPECT_THROW(twice->SetAsFloat(1), EDatabaseError);
        ds.Post();
        EXPECT_EQ(refName->AsString(), QStringLiteral("twenty"));
        ds.Edit();
        ds.FieldByName(QStringLiteral("REF"))->SetAsInteger(99);
        ds.Post();
        // No row of names has ID 99, so the lookup gives NULL and not the text found before.
        EXPECT_TRUE(refName->IsNull());
        ds.SetFiltered(true);
        // Set while filtering is already on, so it applies at once. It uses a calculated field:
        // 1.5 doubled is 3, which is above 2.
        ds.SetFilter(QStringLiteral("TWICE > 2"));
        EXPECT_EQ(ds.RecordCount(), 1);
    }
}

// Field names of any case find their field: ASCII ones, Cyrillic ones,
// names longer than the common short ones, and a non-ASCII letter whose
// upper case is ASCII.
TEST(DataSetTest, FieldsAreFoundWithoutRegardToCase)
{
    // 21 characters and 60 times x, 81 in all. Cutting it to 64 below must not find the field,
    // even though those 64 characters agree.
    const QString longName = QStringLiteral("Very_long_field_name_") + QString(60, u'x');
    DataSet ds;
    for (const QString &name : {QStringLiteral("Mat_type"), QStringLiteral("Цена"), longName, QStringLiteral("ID")})
        ds.AddField(std::make_unique<Field>(name, FieldType::Integer));
    // The index is the place in the list of names above. The last case begins with a dotless i,
    // whose upper case is the plain letter I, so it finds ID at 3.
    const struct {
        QString lookup;
        int index; // -1: no such field
    } cases[] = {
        {QStringLiteral("Mat_type"), 0},        {QStringLiteral("MAT_TYPE"), 0},
        {QStringLiteral("mat_TYPE"), 0},        {QStringLiteral("mat_typ"), -1},
        {QStringLiteral("цЕНА"), 1},            {QStringLiteral("ЦЕНА"), 1},
        {longName.toUpper(), 2},                {longName.toLower(), 2},
        {longName.left(64), -1},                {QString(), -1},
        {QStringLiteral("mat_type "), -1},      {QStringLiteral("\u0131d"), 3},
    };
    for (const auto &c : cases) {
        const Field *field = ds.FindField(c.lookup);
        // A missing field is turned into -1, so both outcomes fit one comparison.
        EXPECT_EQ(field ? field->Index() : -1, c.index) << c.lookup.toStdString();
    }
}

// A fill through EditFields calculates the calculated fields once, when it
// returns; a Post inside it or after a failed fill still stores them
// calculated.
TEST(DataSetTest, EditFieldsCalculatesOnceWhenItReturns)
{
    DataSet ds;
    ds.AddField(std::make_unique<Field>(QStringLiteral("A"), FieldType::Float));
    ds.AddField(std::make_unique<Field>(QStringLiteral("B"), FieldType::Float));
    Field *sum = ds.AddField(std::make_unique<Field>(QStringLiteral("SUM"), FieldType::Float, 0, FieldKind::Calculated));
    int calculations = 0;
    ds.Events().OnCalcFields = [&calculations](DataSet &d) {
        ++calculations;
        d.FieldByName(QStringLiteral("SUM"))
            ->SetAsFloat(d.FieldByName(QStringLiteral("A"))->AsFloat() + d.FieldByName(QStringLiteral("B"))->AsFloat());
    };
    ds.CreateDataSet();
    QList<Field *> changed;
    // Keeps the argument of each notification: a field for a single change, a null pointer when
    // the whole record changed.
    QObject::connect(&ds, &DataSet::RecordChanged, [&changed](Field *field) { changed << field; });

    ds.Append();
    // Append has already calculated the empty record, and that run should not be counted.
    calculations = 0;
    // Both sets happen before the calculation, so inside the fill SUM still shows the old result;
    // on return it is calculated once from 1 and 2.
    ds.EditFields([&] {
        ds.FieldByName(QStringLiteral("A"))->SetAsFloat(1);
        ds.FieldByName(QStringLiteral("B"))->SetAsFloat(2);
        EXPECT_EQ(sum->AsFloat(), 0.0); // as calculated for the empty record
    });
    EXPECT_EQ(calculations, 1);
    EXPECT_EQ(sum->AsFloat(), 3.0);
    // One notification for A, one for B and one for the whole record at the end.
    EXPECT_EQ(changed.size(), 3);
    EXPECT_EQ(changed.last(), nullptr); // the whole record, calculated
    // The Post inside the fill must not store the old sum 3: with A changed to 10 and B still 2
    // the stored row has 12.
    ds.EditFields([&] {
        ds.FieldByName(QStringLiteral("A"))->SetAsFloat(10);
        ds.Post();
    });
    EXPECT_EQ(sum->AsFloat(), 12.0);

    ds.Append();
    // The exception leaves A at 5 in a record that is still being inserted, with its SUM not yet
    // calculated. The Post that follows has to do it: 5 and an empty B make 5.
    EXPECT_THROW(ds.EditFields([&] {
        ds.FieldByName(QStringLiteral("A"))->SetAsFloat(5);
        throw EDatabaseError(QStringLiteral("stop"));
    }),
                 EDatabaseError);
    EXPECT_EQ(sum->AsFloat(), 0.0);
    ds.Post();
    EXPECT_EQ(sum->AsFloat(), 5.0);

    // A set outside any fill calculates at once again.
    ds.Edit();
    calculations = 0;
    // Works on the row just posted, where A is 5, so the sum becomes 6. The single run shows that
    // the failed fill did not leave calculation switched off.
    ds.FieldByName(QStringLiteral("B"))->SetAsFloat(1);
    EXPECT_EQ(calculations, 1);
    EXPECT_EQ(sum->AsFloat(), 6.0);
    ds.Cancel();
}

// A running number calculated from RecNo while all rows are calculated (on
// loading) counts the rows shown: a deleted one kept for the change log is none.
TEST(DataSetTest, RecNoWhileCalculatingAllRowsSkipsDeletedRows)
{
    auto source = MakeDataSet();
    for (int id = 1; id <= 3; ++id)
        AddRow(*source, id, QString::number(id));
    // Merged before the deletion, so that deleting row 2 is logged and its record goes into the
    // saved bytes.
    source->MergeChangeLog();
    ASSERT_TRUE(source->Locate(QStringLiteral("ID"), 2));
    source->Delete();
    const QByteArray bytes = source->SaveToBytes();

    DataSet ds;
    ds.AddField(std::make_unique<Field>(QStringLiteral("ID"), FieldType::Integer));
    ds.AddField(std::make_unique<Field>(QStringLiteral("NAME"), FieldType::WideString, 20));
    Field *number = ds.AddField(std::make_unique<Field>(QStringLiteral("NO"), FieldType::Integer, 0, FieldKind::Calculated));
    // Must be set before loading, because the rows are calculated while they are loaded.
    ds.Events().OnCalcFields = [](DataSet &d) { d.FieldByName(QStringLiteral("NO"))->SetAsInteger(d.RecNo()); };
    ds.LoadFromBytes(bytes);
    QList<int> numbers;
    for (ds.First(); !ds.Eof(); ds.Next())
        numbers << number->AsInteger();
    // ID 3 gets number 2. Had the deleted row been counted, it would have got 3.
    EXPECT_EQ(numbers, (QList<int>{1, 2}));
    EXPECT_EQ(Ids(ds), (QList<int>{1, 3}));
}

TEST(DataSetTest, LocateFilterSortAndBookmarksOnTenThousandRows)
{
    auto ds = BigDataSet();
    ASSERT_EQ(ds->RecordCount(), 10000);

    // Locate: exact, case-insensitive and partial text keys, several fields, NULL.
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 9999));
    EXPECT_EQ(ds->RecNo(), 9999);
    // The text is converted to the type of the field before the search.
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), QStringLiteral("5000")));
    EXPECT_EQ(ds->RecNo(), 5000);
    EXPECT_FALSE(ds->Locate(QStringLiteral("NAME"), QStringLiteral("N42")));
    ASSERT_TRUE(ds->Locate(QStringLiteral("NAME"), QStringLiteral("N42"), LocateOption::CaseInsensitive));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 42);
    // The names "n6" belong to 6, 106, 206 and so on; the quantity 53 is half of 106 and picks
    // that one.
    ASSERT_TRUE(ds->Locate(QStringLiteral("NAME;QTY"), QVariantList{QStringLiteral("n6"), 53}));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 106);
    // With a partial key "n9" also fits "n90" to "n99", but the first row in order is 9.
    ASSERT_TRUE(ds->Locate(QStringLiteral("NAME"), QStringLiteral("n9"), LocateOption::PartialKey));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 9);
    // An invalid QVariant searches for NULL, and 7 is the first id without a quantity.
    ASSERT_TRUE(ds->Locate(QStringLiteral("QTY"), QVariant()));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 7);
    // A value that cannot be converted finds nothing and does not throw.
    EXPECT_FALSE(ds->Locate(QStringLiteral("ID"), QStringLiteral("abc")));
    EXPECT_EQ(ds->Lookup(QStringLiteral("ID"), 300, QStringLiteral("NAME")), QVariant(QStringLiteral("n0")));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 7); // Lookup does not move

    // A bookmark survives sorting, filtering and edits of other rows.
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 4322));
    const Bookmark mark = ds->GetBookmark();
    ds->SetIndexFieldNames(QStringLiteral("NAME;ID"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 4322); // sorting keeps the record
    // "n0" is the lowest text and belongs to the multiples of 100; "n99" is the highest, with 9999
    // as its last id.
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 100); // "n0" rows first, by ID
    ds->Last();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 9999);
    ds->GotoBookmark(mark);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 4322);

    // Sorted insert lands at its place in the order.
    ds->Append();
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(0);
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("n0"));
    ds->Post();
    // Among the "n0" rows ID 0 comes before 100, so the appended record ends up first and not
    // last.
    EXPECT_EQ(ds->RecNo(), 1);

    ds->SetIndexFieldNames(QString());
    ds->SetFilter(QStringLiteral("NAME = 'n21' AND (QTY > 1000 OR QTY IS NULL)"));
    ds->SetFiltered(true);
    int count = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const int id = ds->FieldByName(QStringLiteral("ID"))->AsInteger();
        EXPECT_EQ(id % 100, 21);
        // QTY is half the id, so a quantity over 1000 means an id over 2000; rows without a
        // quantity have an id divisible by 7.
        EXPECT_TRUE(id > 2000 || id % 7 == 0);
        ++count;
    }
    EXPECT_EQ(count, 80 + 3); // 2021..9921, and 21, 721, 1421, which have no quantity
    // The bookmark points to 4322, named "n22", which the filter hides.
    EXPECT_FALSE(ds->BookmarkValid(mark));
    EXPECT_THROW(ds->GotoBookmark(mark), EDatabaseError);
    // A record edited out of the filter leaves the view.
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x"));
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), count - 1);

    // The callback filter works with the text filter.
    ds->SetOnFilterRecord([](DataSet &d) { return d.FieldByName(QStringLiteral("ID"))->AsInteger() < 5000; });
    // Of the remaining rows, 2021 to 4921 in steps of 100 are 30, and 721 and 1421 make 32; 21 has
    // just been renamed.
    EXPECT_EQ(ds->RecordCount(), 32);
    ds->SetFiltered(false);
    // The ten thousand rows and the one appended with ID 0; the renamed row counts again too.
    EXPECT_EQ(ds->RecordCount(), 10001);
    EXPECT_TRUE(ds->BookmarkValid(mark));
    // An incomplete condition is accepted while filtering is off. Switching it on throws and
    // leaves the data set unfiltered, with its rows still visible.
    ds->SetFilter(QStringLiteral("ID = "));
    EXPECT_THROW(ds->SetFiltered(true), EDatabaseError);
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(ds->RecordCount(), 10001);
}

TEST(DataSetTest, TextSortPutsNullFirstAndKeepsTiesInTheirOrder)
{
    auto ds = MakeDataSet();
    const struct {
        int id;
        const char *name;
    } rows[] = {{4, "b"}, {2, nullptr}, {3, "a"}, {1, "b"}, {5, nullptr}, {6, "B"}};
    for (const auto &row : rows) {
        ds->Append();
        ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(row.id);
        // A null pointer leaves NAME unset, so the row is stored with NULL.
        if (row.name)
            ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(row.name));
        ds->Post();
    }
    // Ties keep the order in which the rows were added: 2 before 5 for NULL, and 4 before 1 for
    // "b". With ID as second key the latter pair turns round.
    ds->SetIndexFieldNames(QStringLiteral("NAME"));
    EXPECT_EQ(Ids(*ds), (QList<int>{2, 5, 6, 3, 4, 1})); // letter case counts: "B" before "a"
    ds->SetIndexFieldNames(QStringLiteral("NAME;ID"));
    EXPECT_EQ(Ids(*ds), (QList<int>{2, 5, 6, 3, 1, 4}));
}

// A field's own order (by the number a name starts with) replaces its
// type's order, with the next keys breaking its ties; removing it restores
// the text order.
TEST(DataSetTest, FieldSortCompareOrdersItsKey)
{
    auto ds = MakeDataSet();
    for (const auto &[id, name] : {std::pair{1, "12"}, std::pair{2, "2a"}, std::pair{3, "2"}, std::pair{4, "100"}})
        AddRow(*ds, id, QString::fromLatin1(name));
    // Compares the number before the letter a, so "2a" and "2" both give 2 and are equal. The
    // field may be named in any letter case.
    ds->SetSortCompare(QStringLiteral("name"), [](const QVariant &a, const QVariant &b) {
        const int x = QStringView(a.toString()).left(a.toString().indexOf(QLatin1Char('a'))).toInt();
        const int y = QStringView(b.toString()).left(b.toString().indexOf(QLatin1Char('a'))).toInt();
        return x < y ? -1 : x > y ? 1 : 0;
    });
    ds->SetIndexFieldNames(QStringLiteral("NAME;ID"));
    // By number: 2 and 2, then 12, then 100. The tie between the first two is settled by ID.
    EXPECT_EQ(Ids(*ds), (QList<int>{2, 3, 1, 4}));
    // An empty function removes the comparison. As text the order is "100", "12", "2", "2a".
    ds->SetSortCompare(QStringLiteral("NAME"), {});
    ds->SetIndexFieldNames(QStringLiteral("NAME"));
    EXPECT_EQ(Ids(*ds), (QList<int>{4, 1, 3, 2}));
}

TEST(DataSetTest, NotificationsWaitForEnableControls)
{
    auto ds = MakeDataSet();
    int changed = 0;
    int record = 0;
    int scrolled = 0;
    // Three separate counters, one for each kind of notification, to see which ones are held back.
    QObject::connect(ds.get(), &DataSet::DataSetChanged, [&] { ++changed; });
    QObject::connect(ds.get(), &DataSet::RecordChanged, [&] { ++record; });
    QObject::connect(ds.get(), &DataSet::DataSetScrolled, [&] { ++scrolled; });
    AddRow(*ds, 1, QStringLiteral("a"));
    EXPECT_GT(changed, 0);
    // AddRow sets three fields, and each set reports once.
    EXPECT_EQ(record, 3);
    changed = 0;
    // Called twice on purpose: the calls are counted, so notifications resume only after the
    // second EnableControls.
    ds->DisableControls();
    ds->DisableControls();
    AddRow(*ds, 2, QStringLiteral("b"));
    ds->First();
    ds->EnableControls();
    EXPECT_TRUE(ds->ControlsDisabled());
    EXPECT_EQ(changed, 0);
    ds->EnableControls();
    // Everything done in between is reported as one change of the whole data set. The field
    // changes and cursor moves are not sent later, as the other two counters show.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(record, 3);
    EXPECT_EQ(scrolled, 0);
}

TEST(DataSetTest, EmptyDataSetAndCloseDropRows)
{
    auto ds = MakeDataSet();
    AddRow(*ds, 1, QStringLiteral("a"));
    AddRow(*ds, 2, QStringLiteral("b"));
    // Separates the two rows that count as loaded from the third, which is still a logged insert.
    ds->MergeChangeLog();
    AddRow(*ds, 3, QStringLiteral("c"));
    ds->EmptyDataSet();
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_EQ(ds->ChangeCount(), 2); // the two loaded rows are logged as deleted, the new one is gone
    // Brings back the two loaded rows; the third was never stored and stays away.
    ds->CancelUpdates();
    EXPECT_EQ(Ids(*ds), (QList<int>{1, 2}));
    ds->Close();
    EXPECT_FALSE(ds->Active());
    // The fields outlive the closing and read as NULL, whereas moving the cursor in a closed set
    // throws.
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("ID"))->IsNull());
    EXPECT_THROW(ds->First(), EDatabaseError);
}

TEST(DataSetTest, WholeNumbersStayInTheirTypeRange)
{
    // A value given to a field type and the result of the conversion, or an invalid QVariant where
    // it must fail.
    struct Case {
        FieldType type;
        QVariant value;
        QVariant expected; // invalid: EConvertError
    };
    // 32767 is the highest SmallInt and passes; 100000 is refused both as a double and as an int,
    // not wrapped round. For Integer the lowest value passes, one above the highest fails, and 2.5
    // fails because its fraction would be lost.
    const Case cases[] = {
        {FieldType::SmallInt, 32767.0, 32767},
        {FieldType::SmallInt, 100000.0, {}},
        {FieldType::SmallInt, 100000, {}},
        {FieldType::Integer, -2147483648.0, int(-2147483647 - 1)},
        {FieldType::Integer, 2147483648.0, {}},
        {FieldType::Integer, 2.5, {}},
    };
    for (const Case &c : cases) {
        // Names the value in a failure message, since the cases share the same two checks.
        SCOPED_TRACE(c.value.toString().toStdString());
        if (c.expected.isValid())
            EXPECT_EQ(ToFieldValue(c.type, c.value), c.expected);
        else
            EXPECT_THROW(ToFieldValue(c.type, c.value), EConvertError);
    }
}
