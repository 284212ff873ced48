/*
 * Saves data sets to their binary form, loads them back and compares the complete content, change
 * log included. Sample builds the typed rows and Content turns a data set into comparable text.
 * WithFittedHeader repairs the header after a test has altered the payload, so that the loader
 * gets past the length and checksum and meets the damage itself. The remaining tests cover null
 * against empty values, definitions replaced by a second load, and persistent fields filled by
 * name.
 */
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_format.h"

#include "platform/errors.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// Builds four rows over thirteen field types. Posting leaves them as inserts in the change log, so
// a test that needs them as original rows calls MergeChangeLog first.
std::unique_ptr<DataSet> Sample()
{
    auto ds = std::make_unique<DataSet>();
    FieldDefList &defs = ds->FieldDefs();
    defs.Add(QStringLiteral("ID"), FieldType::Integer, 0, true);
    defs.Add(QStringLiteral("S"), FieldType::SmallInt);
    defs.Add(QStringLiteral("BIG"), FieldType::LargeInt);
    defs.Add(QStringLiteral("NAME"), FieldType::String, 30);
    defs.Add(QStringLiteral("WNAME"), FieldType::WideString, 30);
    defs.Add(QStringLiteral("QTY"), FieldType::Float);
    defs.Add(QStringLiteral("OK"), FieldType::Boolean);
    defs.Add(QStringLiteral("D"), FieldType::Date);
    defs.Add(QStringLiteral("T"), FieldType::Time);
    defs.Add(QStringLiteral("DT"), FieldType::DateTime);
    defs.Add(QStringLiteral("RAW"), FieldType::Bytes, 8);
    defs.Add(QStringLiteral("NOTE"), FieldType::WideMemo);
    defs.Add(QStringLiteral("IMG"), FieldType::Blob);
    ds->CreateDataSet();
    for (int id = 1; id <= 4; ++id) {
        ds->Append();
        ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        if (id != 2) { // row 2 is NULL everywhere else
            ds->FieldByName(QStringLiteral("S"))->SetAsInteger(-id);
            // Shifting by 40 bits puts the value beyond 32 bits: row 1 holds 1099511627776.
            ds->FieldByName(QStringLiteral("BIG"))->SetAsLargeInt(qint64(id) << 40);
            ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Имя %1").arg(id));
            ds->FieldByName(QStringLiteral("WNAME"))->SetAsString(QStringLiteral("Ω %1").arg(id));
            // In rows 1 and 4 the quotient has no finite binary form, so any loss of precision on
            // the way would alter it.
            ds->FieldByName(QStringLiteral("QTY"))->SetAsFloat(id / 3.0);
            ds->FieldByName(QStringLiteral("OK"))->SetAsBoolean(id % 2);
            ds->FieldByName(QStringLiteral("D"))->SetAsDateTime(QDateTime(QDate(2024, 1, id), QTime(0, 0)));
            ds->FieldByName(QStringLiteral("T"))->SetValue(QTime(10, id, 5, 7));
            // Row 1 falls on 29 December 1899 and row 4 on the 26th, each one millisecond before
            // midnight.
            ds->FieldByName(QStringLiteral("DT"))->SetAsDateTime(QDateTime(QDate(1899, 12, 30 - id), QTime(23, 59, 59, 999)));
            // Zero bytes only, one to four of them within the declared size of 8, so the length
            // must be kept apart from the content.
            ds->FieldByName(QStringLiteral("RAW"))->SetAsBytes(QByteArray(id, '\0'));
            // Row 4 reaches 20000 characters, none of them ASCII, so a length in characters
            // differs from one in bytes.
            ds->FieldByName(QStringLiteral("NOTE"))->SetAsString(QString(5000 * id, QChar(0x3A9)));
            ds->FieldByName(QStringLiteral("IMG"))->SetAsBytes(QByteArray(3 * id, char(0xFF)));
        }
        ds->Post();
    }
    return ds;
}

// Every row with its change-log state and its values, in natural order,
// unfiltered (a data set's full content).
QStringList Content(DataSet &ds)
{
    QStringList rows;
    // Clearing the filter and the index changes the data set passed in and is not undone; the
    // cursor ends up behind the last row.
    ds.SetFiltered(false);
    ds.SetIndexFieldNames(QString());
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList row{QString::number(int(ds.RecordUpdateStatus()))};
        // Each value is followed by its original. After the edit of row 3 in the first test, QTY
        // reads "99.5/1". The mark for null keeps it distinct from an empty text.
        for (const auto &field : ds.Fields())
            row << (field->IsNull() ? QStringLiteral("<null>") : field->Value().toString()) + QLatin1Char('/') +
                       field->OldValue().toString();
        rows << row.join(QLatin1Char('|'));
    }
    // The count is added as a last line, so logs of different length compare unequal even where
    // the visible rows agree.
    rows << QString::number(ds.ChangeCount());
    return rows;
}

// The saved form with its header's payload length and checksum made to fit
// the payload again.
QByteArray WithFittedHeader(QByteArray bytes)
{
    // The payload starts after a 16-byte header. Its length goes big-endian into bytes 8 to 11 and
    // its CRC-32 into bytes 12 to 15; a payload of 100 bytes writes 00 00 00 64 at offset 8. Input
    // shorter than the header must not be passed, as both writes need those bytes.
    const QByteArray payload = bytes.mid(16);
    qToBigEndian(quint32(payload.size()), bytes.data() + 8);
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(payload.constData()), uInt(payload.size()))),
                 bytes.data() + 12);
    return bytes;
}

} // namespace

TEST(DataSetFormatTest, SavedAndLoadedBackIsEqual)
{
    auto ds = Sample();
    // Makes the four rows the original state. Otherwise they would still be pending inserts, and
    // CancelUpdates below would remove them too.
    ds->MergeChangeLog();
    // Leave a modified, an inserted and a deleted row in the change log.
    ds->Locate(QStringLiteral("ID"), 3);
    ds->Edit();
    ds->FieldByName(QStringLiteral("QTY"))->SetAsFloat(99.5);
    ds->Post();
    ds->Locate(QStringLiteral("ID"), 4);
    ds->Delete();
    ds->Append();
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(5);
    ds->Post();

    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    ds->SaveToStream(stream);
    // The save leaves the position at the end, so loading needs the stream rewound.
    stream.seek(0);
    DataSet loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(Content(loaded), Content(*ds));
    for (int i = 0; i < ds->FieldCount(); ++i) {
        EXPECT_EQ(loaded.Fields().At(i)->FieldName(), ds->Fields().At(i)->FieldName());
        EXPECT_EQ(loaded.Fields().At(i)->DataType(), ds->Fields().At(i)->DataType());
        EXPECT_EQ(loaded.Fields().At(i)->Size(), ds->Fields().At(i)->Size());
    }
    // The change log came along: cancelling it restores the same rows in both.
    loaded.CancelUpdates();
    // Cancelling brings back row 4 and the old QTY of row 3 and drops row 5, which leaves the four
    // rows with IDs 1 to 4.
    ds->CancelUpdates();
    EXPECT_EQ(Content(loaded), Content(*ds));
    EXPECT_EQ(loaded.RecordCount(), 4);
}

TEST(DataSetFormatTest, DamagedFormRaisesAndChangesNothing)
{
    auto source = Sample();
    const QByteArray good = source->SaveToBytes();
    DataSet target;
    target.LoadFromBytes(good);
    const QStringList before = Content(target);

    QByteArray flipped = good;
    // One bit changes in the middle while the header stays, so the stored checksum no longer fits
    // the payload.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x20);
    QByteArray futureVersion = good;
    // The checksum covers the payload only, so it still fits here and the refusal has to come from
    // the header's own bytes.
    futureVersion[5] = 2;
    QByteArray longer = good;
    longer.append('\0');
    // A fitting header over a damaged payload: the update table's length
    // claims more than is left, or the payload ends early.
    QByteArray longText = good;
    // The value is 2147483646, still positive as a signed 32-bit number, so a check for negative
    // lengths alone would let it through.
    qToBigEndian(quint32(0x7FFFFFFE), longText.data() + 16);
    const QByteArray cases[] = {
        QByteArray(), good.left(10), good.left(good.size() - 1), flipped, futureVersion, longer,
        QByteArray("BRDX") + good.mid(4), WithFittedHeader(longText), WithFittedHeader(good.left(good.size() - 1)),
    };
    // All cases run against the same target, so a partial load would show in the comparison right
    // after it.
    for (const QByteArray &bytes : cases) {
        EXPECT_THROW(target.LoadFromBytes(bytes), EDatabaseError);
        EXPECT_EQ(Content(target), before);
    }
}

// A day that is a valid date but lies outside the range of a date with time
// would load as an invalid stamp that no later save could write back.
TEST(DataSetFormatTest, DayOutsideTheStampRangeIsRefused)
{
    DataSet source;
    source.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    source.FieldDefs().Add(QStringLiteral("D"), FieldType::DateTime);
    source.CreateDataSet();
    source.Append();
    source.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    source.FieldByName(QStringLiteral("D"))->SetAsDateTime(QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
    source.Post();
    const QByteArray good = source.SaveToBytes();
    char day[8];
    qToBigEndian(qint64(QDate(2024, 1, 1).toJulianDay()), day);
    // The day is stored as a big-endian 64-bit Julian day number. 1 January 2024 is day 2460311,
    // which gives the bytes 00 00 00 00 00 25 8A 97 to search for.
    const qsizetype at = good.indexOf(QByteArray(day, 8));
    // The match must lie in the payload, behind the 16 header bytes. A failed search returns -1
    // and stops the test here too.
    ASSERT_GT(at, 16);

    DataSet target;
    target.LoadFromBytes(good);
    const QStringList before = Content(target);
    // A 64-bit count of milliseconds spans about 107 billion days either way from its start, so
    // 500 billion days overshoot it at both ends.
    for (const qint64 farDay : {qint64(500000000000), qint64(-500000000000)}) {
        // The date alone must be valid, or the refusal would not show that the range of the stamp
        // is checked.
        ASSERT_TRUE(QDate::fromJulianDay(farDay).isValid());
        QByteArray far = good;
        qToBigEndian(farDay, far.data() + at);
        try {
            // With the length and checksum fitted again, only the day itself is left as a reason
            // to refuse the form.
            target.LoadFromBytes(WithFittedHeader(far));
            ADD_FAILURE() << farDay << " loaded";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.RawMessage(), QStringLiteral("{Сохранённый набор данных повреждён}"));
        }
        EXPECT_EQ(Content(target), before);
    }

    // Such a value set in a field is refused by the save, which writes nothing.
    target.First();
    target.Edit();
    target.FieldByName(QStringLiteral("D"))->SetValue(QDate::fromJulianDay(500000000000));
    target.Post();
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    EXPECT_THROW(target.SaveToStream(stream), EDatabaseError);
    // An empty stream means that the save met the bad value before its first write, so no partial
    // form is left behind.
    EXPECT_EQ(stream.size(), 0);
}

// A null text or byte array reads back null, an empty one empty.
TEST(DataSetFormatTest, NullAndEmptyTextsAndBytesStayApart)
{
    FieldDefList defs;
    defs.Add(QStringLiteral("NULLTEXT"), FieldType::WideString);
    defs.Add(QStringLiteral("EMPTYTEXT"), FieldType::WideString);
    defs.Add(QStringLiteral("NULLBYTES"), FieldType::Blob);
    defs.Add(QStringLiteral("EMPTYBYTES"), FieldType::Blob);
    DataRow row;
    // QString() and QByteArray() are null, whereas the ones built from "" are empty but not null.
    // The four columns cover both states for text and for bytes.
    row.Values = PackedRow(std::vector<QVariant>{QVariant(QString()), QVariant(QString(QLatin1StringView(""))),
                                                 QVariant(QByteArray()), QVariant(QByteArray(""))});
    // Writer and reader are used directly, without a DataSet between them, so the result depends
    // on the stored form alone.
    StoredDataSetWriter writer(defs, QString(), 1);
    writer.AddRow(row, {0, 1, 2, 3});
    StoredDataSetReader reader(writer.Finish());
    std::vector<StoredRow> rows;
    reader.ReadRows({0, 1, 2, 3}, 4, [&rows](StoredRow &&row) { rows.push_back(std::move(row)); });
    ASSERT_EQ(rows.size(), 1u);
    const PackedRow &values = rows[0].Values;
    // The test asks the text inside the variant, because in Qt 6 a QVariant holding a null QString
    // does not itself count as null.
    EXPECT_TRUE(values[0].toString().isNull());
    EXPECT_FALSE(values[1].toString().isNull());
    EXPECT_TRUE(values[1].toString().isEmpty());
    EXPECT_TRUE(values[2].toByteArray().isNull());
    EXPECT_FALSE(values[3].toByteArray().isNull());
    EXPECT_TRUE(values[3].toByteArray().isEmpty());
}

// A data set loading a saved form again keeps no definition of its own that
// the form does not have: a size, a type or a count that differs after the
// first fields is taken from the form.
TEST(DataSetFormatTest, LoadingAgainTakesTheDefinitionsOfTheForm)
{
    struct Def {
        const char *name;
        FieldType type;
        int size;
    };
    // Each definition list must contain ID and NAME, since the row written here sets both.
    const auto saved = [](std::initializer_list<Def> defs) {
        DataSet ds;
        for (const Def &def : defs)
            ds.FieldDefs().Add(QLatin1String(def.name), def.type, def.size);
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
        ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("seven"));
        ds.Post();
        return ds.SaveToBytes();
    };
    const QByteArray first = saved({{"ID", FieldType::Integer, 0}, {"NAME", FieldType::String, 30}, {"QTY", FieldType::Float, 0}});
    // Against the first form, these change the size of NAME from 30 to 40, turn QTY into an
    // integer, leave QTY out, and add EXTRA at the end.
    const QByteArray others[] = {
        saved({{"ID", FieldType::Integer, 0}, {"NAME", FieldType::String, 40}, {"QTY", FieldType::Float, 0}}),
        saved({{"ID", FieldType::Integer, 0}, {"NAME", FieldType::String, 30}, {"QTY", FieldType::Integer, 0}}),
        saved({{"ID", FieldType::Integer, 0}, {"NAME", FieldType::String, 30}}),
        saved({{"ID", FieldType::Integer, 0}, {"NAME", FieldType::String, 30}, {"QTY", FieldType::Float, 0},
               {"EXTRA", FieldType::Boolean, 0}}),
    };
    for (const QByteArray &other : others) {
        // A fresh data set that loads only the second form is the reference. The target, which has
        // already loaded the first one, must end up the same.
        DataSet expected;
        expected.LoadFromBytes(other);
        DataSet target;
        target.LoadFromBytes(first);
        target.LoadFromBytes(other);
        ASSERT_EQ(target.FieldCount(), expected.FieldCount());
        for (int i = 0; i < target.FieldCount(); ++i) {
            EXPECT_EQ(target.Fields().At(i)->FieldName(), expected.Fields().At(i)->FieldName());
            EXPECT_EQ(target.Fields().At(i)->DataType(), expected.Fields().At(i)->DataType());
            EXPECT_EQ(target.Fields().At(i)->Size(), expected.Fields().At(i)->Size());
        }
        EXPECT_EQ(target.FieldDefs().Count(), expected.FieldDefs().Count());
        EXPECT_EQ(Content(target), Content(expected));
    }
}

// Persistent fields in an order of their own take each stored value by name;
// a stored field the data set has no field for is passed over, and the
// change log's original values are placed the same way.
TEST(DataSetFormatTest, PersistentFieldsTakeTheirValuesByName)
{
    auto source = Sample();
    // After merging, the edit below is the only entry in the log, which is why the target must
    // report a change count of 1.
    source->MergeChangeLog();
    ASSERT_TRUE(source->Locate(QStringLiteral("ID"), 3));
    source->Edit();
    source->FieldByName(QStringLiteral("WNAME"))->SetAsString(QStringLiteral("changed"));
    source->Post();
    const QByteArray bytes = source->SaveToBytes();

    DataSet target;
    // The order differs from the stored one, where ID comes first and IMG last, so placing values
    // by position would give IMG the value of ID.
    const char *const names[] = {"IMG", "WNAME", "ID", "QTY", "D"}; // NAME, NOTE and the rest left out
    for (const char *name : names) {
        const Field *field = source->FieldByName(QLatin1String(name));
        target.AddField(std::make_unique<Field>(field->FieldName(), field->DataType(), field->Size()));
    }
    // A calculated field has no stored value. The handler supplies it from ID, so the row with ID
    // 3 shows 6.
    target.AddField(std::make_unique<Field>(QStringLiteral("TWICE"), FieldType::Integer, 0, FieldKind::Calculated));
    target.Events().OnCalcFields = [](DataSet &ds) {
        ds.FieldByName(QStringLiteral("TWICE"))->SetAsInteger(2 * ds.FieldByName(QStringLiteral("ID"))->AsInteger());
    };
    target.LoadFromBytes(bytes);

    ASSERT_EQ(target.RecordCount(), source->RecordCount());
    EXPECT_EQ(target.ChangeCount(), 1);
    // Only the target's end is tested. That suffices because the record counts were asserted equal
    // above.
    for (target.First(), source->First(); !target.Eof(); target.Next(), source->Next()) {
        for (const char *name : names) {
            const QString field = QLatin1String(name);
            EXPECT_EQ(target.FieldByName(field)->Value(), source->FieldByName(field)->Value()) << name;
            // In row 3 WNAME is now "changed" while its original is still "Ω 3", so values and
            // originals must each land in the right field.
            EXPECT_EQ(target.FieldByName(field)->OldValue(), source->FieldByName(field)->OldValue()) << name;
        }
        EXPECT_EQ(target.FieldByName(QStringLiteral("TWICE"))->AsInteger(),
                  2 * source->FieldByName(QStringLiteral("ID"))->AsInteger());
    }
}
