// Feeds arbitrary filter texts to a data set with a field of every kind. A
// text is either refused with the data set's error or filters the rows, and
// its negation keeps exactly the rows it drops.

#include "platform/dataset/data_set.h"
#include "platform/errors.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// The data set is built on the first call and shared by every later input, so the filter one input
// leaves set is still there when the next one starts; Kept replaces it each time.
DataSet &Sample()
{
    static DataSet *ds = [] {
        auto *made = new DataSet;
        FieldDefList &defs = made->FieldDefs();
        defs.Add(QStringLiteral("PID"), FieldType::Integer);
        defs.Add(QStringLiteral("S"), FieldType::SmallInt);
        defs.Add(QStringLiteral("BIG"), FieldType::LargeInt);
        defs.Add(QStringLiteral("NAME"), FieldType::String, 20);
        defs.Add(QStringLiteral("WNAME"), FieldType::WideString, 20);
        defs.Add(QStringLiteral("QTY"), FieldType::Float);
        defs.Add(QStringLiteral("OK"), FieldType::Boolean);
        defs.Add(QStringLiteral("D"), FieldType::Date);
        defs.Add(QStringLiteral("T"), FieldType::Time);
        defs.Add(QStringLiteral("DT"), FieldType::DateTime);
        defs.Add(QStringLiteral("RAW"), FieldType::Bytes, 4);
        defs.Add(QStringLiteral("NOTE"), FieldType::WideMemo);
        defs.Add(QStringLiteral("IMG"), FieldType::Blob);
        defs.Add(QStringLiteral("FULL NAME"), FieldType::WideString, 20);
        made->CreateDataSet();
        const double quantities[] = {0, -2.5, 1e300, std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN()};
        for (int id = 0; id < 6; ++id) {
            made->Append();
            // Runs from -2 to 3, so comparisons meet negative, zero and positive values. It is set
            // in the last row too.
            made->FieldByName(QStringLiteral("PID"))->SetAsInteger(id - 2);
            // The check also keeps the index into quantities in range: it has five entries, for
            // ids 0 to 4.
            if (id != 5) { // the last row is NULL everywhere else
                made->FieldByName(QStringLiteral("S"))->SetAsInteger(-id);
                // Widened before the shift, since the result needs more than 32 bits: id 1 gives
                // 1099511627776.
                made->FieldByName(QStringLiteral("BIG"))->SetAsLargeInt(qint64(id) << 40);
                made->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("O'Neil %1").arg(id));
                made->FieldByName(QStringLiteral("WNAME"))->SetAsString(QStringLiteral("Ω %1").arg(id));
                made->FieldByName(QStringLiteral("QTY"))->SetAsFloat(quantities[id]);
                made->FieldByName(QStringLiteral("OK"))->SetAsBoolean(id % 2);
                made->FieldByName(QStringLiteral("D"))->SetAsDateTime(QDateTime(QDate(2024, 5, 17 + id), QTime(0, 0)));
                made->FieldByName(QStringLiteral("T"))->SetValue(QTime(10, id, 5));
                made->FieldByName(QStringLiteral("DT"))->SetAsDateTime(QDateTime(QDate(1899, 12, 30), QTime(id, 0)));
                // The length grows with id, from no bytes at all to 4, the field's full size.
                made->FieldByName(QStringLiteral("RAW"))->SetAsBytes(QByteArray(id, '\x7f'));
                made->FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("заметка %1").arg(id));
                made->FieldByName(QStringLiteral("IMG"))->SetAsBytes(QByteArray(id, '\0'));
                made->FieldByName(QStringLiteral("FULL NAME"))->SetAsString(QStringLiteral("x y"));
            }
            made->Post();
        }
        return made;
    }();
    return *ds;
}

// The number of rows the filter keeps, or -1 when the text is refused.
int Kept(DataSet &ds, const QString &filter)
{
    try {
        // The previous call may have left its filter on, so it is switched off before the text
        // changes.
        ds.SetFiltered(false);
        ds.SetFilter(filter);
        ds.SetFiltered(true);
    } catch (const EDatabaseError &) {
        return -1;
    }
    // The walk is outside the try: an error raised while rows are visited is no refusal and ends
    // the run.
    int rows = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        ++rows;
    if (rows != ds.RecordCount())
        std::abort();
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    DataSet &ds = Sample();
    // Invalid UTF-8 becomes replacement characters, so any bytes give a text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const int kept = Kept(ds, text);
    if (kept < 0 || text.trimmed().isEmpty()) // a blank text filters nothing
        return 0;
    const int all = Kept(ds, QString());
    // The parentheses make NOT cover the whole text, even one with an OR in it.
    const int dropped = Kept(ds, QStringLiteral("NOT (") + text + QLatin1Char(')'));
    // A text that was accepted must also be accepted negated, and each row must fall on one side.
    // PID > 0 keeps 3 rows and drops 3 of the 6; S = 0 keeps 1, so its negation must keep 5, the
    // row with a NULL S among them.
    if (dropped < 0 || kept + dropped != all)
        std::abort();
    return 0;
}
