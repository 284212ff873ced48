// The cursor, bookmarks, locate and lookup, the filter and the index.

#include "platform/dataset/data_set.h"

#include "platform/dataset/field_value.h"
#include "platform/dataset/filter_expression.h"
#include "platform/errors.h"

namespace {

// Names are trimmed after the split, so a part of blanks turns empty only then and needs the
// second removal: "ID; ;NAME" gives ID and NAME.
QStringList SplitNames(const QString &names)
{
    QStringList list = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString &name : list)
        name = name.trimmed();
    list.removeAll(QString());
    return list;
}

} // namespace

// The compiled expression is asked first, and a row it refuses never reaches the handler. The
// temporary state lasts until the handler has returned.
bool DataSet::AcceptRow(DataRow &row)
{
    if (!FFiltered)
        return true;
    if (FFilterExpression && !FFilterExpression->Accept(row.Values))
        return false;
    if (!FOnFilterRecord)
        return true;
    const TemporaryState filtering(*this, &row.Values);
    return FOnFilterRecord(*this);
}

// Builds the view anew from FRows with the current filter and order. A keepId of 0 means no record
// is to be kept; if the record is no longer in the view, the cursor stays where Rebuild left it.
void DataSet::RebuildView(quint64 keepId)
{
    const bool filtering = FFiltered && (FFilterExpression || FOnFilterRecord);
    RecordCursor::Accept accept;
    if (filtering)
        accept = [this](DataRow &row) { return AcceptRow(row); };
    FCursor.Rebuild(FRows, accept, FOrder);
    const int at = keepId ? FCursor.IndexOfId(keepId) : -1;
    if (at >= 0)
        FCursor.MoveTo(at);
}

void DataSet::CompileFilter()
{
    if (!FFiltered || FFilterText.trimmed().isEmpty() || FFields.Count() == 0) {
        FFilterExpression.reset();
        return;
    }
    // If the constructor throws, the assignment does not happen and the old expression stays in
    // force. That is why the setters only have to restore their own text or flag.
    FFilterExpression = std::make_unique<FilterExpression>(FFilterText, FFields);
}

// The keys are collected in a local list and handed over at the end, so an exception on the way
// leaves the old order untouched.
void DataSet::CompileIndex()
{
    std::vector<RecordOrder::Key> keys;
    for (const QString &name : SplitNames(FIndexFieldNames)) {
        const Field *field = FFields.FieldByName(name);
        keys.push_back({field->Index(), field->DataType(), FSortCompares.value(field->FieldName().toUpper())});
    }
    FOrder.SetKeys(std::move(keys));
}

void DataSet::SetFilter(const QString &text)
{
    if (text == FFilterText)
        return;
    // The text is only stored for now; SetFiltered compiles it when the filter is switched on in
    // an active data set.
    if (!Active() || !FFiltered) {
        FFilterText = text;
        return;
    }
    CheckBrowseMode();
    const QString previous = FFilterText;
    FFilterText = text;
    try {
        CompileFilter();
    } catch (...) {
        FFilterText = previous;
        throw;
    }
    // The new view starts at its first record, with Bof set. The scroll events are not fired, only
    // the change notification.
    RebuildView(0);
    ScrollTo(0, true, false);
    NotifyDataSetChanged();
}

void DataSet::SetFiltered(bool filtered)
{
    if (filtered == FFiltered)
        return;
    if (!Active()) {
        FFiltered = filtered;
        return;
    }
    CheckBrowseMode();
    FFiltered = filtered;
    try {
        CompileFilter();
    } catch (...) {
        // The flag differed from the argument on entry, so its negation is the old value.
        FFiltered = !filtered;
        throw;
    }
    RebuildView(0);
    ScrollTo(0, true, false);
    NotifyDataSetChanged();
}

void DataSet::SetOnFilterRecord(FilterRecordEvent handler)
{
    FOnFilterRecord = std::move(handler);
    if (!Active() || !FFiltered)
        return;
    CheckBrowseMode();
    RebuildView(0);
    ScrollTo(0, true, false);
    NotifyDataSetChanged();
}

void DataSet::SetIndexFieldNames(const QString &names)
{
    if (names == FIndexFieldNames)
        return;
    if (!Active()) {
        FIndexFieldNames = names;
        return;
    }
    CheckBrowseMode();
    const QString previous = FIndexFieldNames;
    FIndexFieldNames = names;
    try {
        CompileIndex();
    } catch (...) {
        FIndexFieldNames = previous;
        throw;
    }
    // A new order moves the rows but drops none, so the current record is looked up by its id and
    // kept, unlike after a filter change.
    RebuildView(GetBookmark());
    NotifyDataSetChanged();
}

// Names are stored in upper case, as CompileIndex looks them up. The comparison is copied into the
// keys there, so a change here counts from the next CompileIndex on.
void DataSet::SetSortCompare(const QString &fieldName, RecordOrder::ValueCompare compare)
{
    if (compare)
        FSortCompares.insert(fieldName.toUpper(), std::move(compare));
    else
        FSortCompares.remove(fieldName.toUpper());
}

// Moves the cursor without events. An empty view is at its beginning and its end at once, whatever
// the arguments say.
void DataSet::ScrollTo(int index, bool bof, bool eof)
{
    FCursor.MoveTo(index);
    FCursor.SetBof(bof || FCursor.Count() == 0);
    FCursor.SetEof(eof || FCursor.Count() == 0);
}

void DataSet::Scroll(int index, bool bof, bool eof)
{
    Fire(FEvents.BeforeScroll);
    ScrollTo(index, bof, eof);
    Fire(FEvents.AfterScroll);
    NotifyScrolled();
}

void DataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    Scroll(0, true, false);
}

void DataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    Scroll(FCursor.Count() - 1, false, true);
}

// Returns how far the cursor really moved. Bof or Eof is set only when the move was cut short:
// landing exactly on the last record leaves Eof off, and the Next after it moves by 0 and sets it.
int DataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    if (distance == 0)
        return 0;
    Fire(FEvents.BeforeScroll);
    const int from = FCursor.Current();
    if (from < 0) {
        ScrollTo(0, true, true);
        return 0;
    }
    // The sum is made in 64 bits so that a huge distance cannot overflow. From position 3 of 5
    // records, a distance of 4 gives 7, cut to 4; the move is 1 and Eof is set.
    const int to = std::clamp(qint64(from) + distance, qint64(0), qint64(FCursor.Count() - 1));
    const int moved = to - from;
    ScrollTo(to, distance < 0 && moved != distance, distance > 0 && moved != distance);
    if (moved != 0) {
        Fire(FEvents.AfterScroll);
        NotifyScrolled();
    }
    return moved;
}

void DataSet::Next()
{
    MoveBy(1);
}

void DataSet::Prior()
{
    MoveBy(-1);
}

int DataSet::RecNo() const
{
    if (FState == DataSetState::Insert)
        return -1;
    // While calculated fields are computed, a positive FCalcRecNo takes the place of the cursor's
    // position.
    if (FState == DataSetState::CalcFields && FCalcRecNo > 0)
        return FCalcRecNo;
    return FCursor.Current() + 1;
}

void DataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    Scroll(recNo - 1, false, false);
}

// A bookmark is the row's id, not its position, so it survives sorting. 0 stands for no record, as
// during an insert.
Bookmark DataSet::GetBookmark() const
{
    if (FState == DataSetState::Insert)
        return 0;
    const DataRow *row = FCursor.CurrentRow();
    return row ? row->Id : 0;
}

// A row that the filter hides is not in the view, and its bookmark counts as invalid meanwhile.
bool DataSet::BookmarkValid(Bookmark bookmark) const
{
    return bookmark != 0 && FCursor.IndexOfId(bookmark) >= 0;
}

void DataSet::GotoBookmark(Bookmark bookmark)
{
    CheckActive();
    CheckBrowseMode();
    const int at = bookmark ? FCursor.IndexOfId(bookmark) : -1;
    if (at < 0)
        throw EDatabaseError(QStringLiteral("{Запись закладки не найдена в наборе данных %s}"), {Name()});
    Scroll(at, false, false);
}

// Scans the view from its first record and returns the position of the first match, or -1. It
// neither moves the cursor nor fires events, so Lookup can share it with Locate.
int DataSet::FindRecord(const QString &keyFields, const QVariant &keyValues, LocateOptions options) const
{
    const QStringList names = SplitNames(keyFields);
    if (names.isEmpty())
        throw EDatabaseError(QStringLiteral("{Не заданы поля поиска в наборе данных %s}"), {Name()});
    // A single field takes the value as it is. Several fields need a list of the same length; a
    // plain number there gives an empty list and raises below.
    const QVariantList values = names.size() == 1 ? QVariantList{keyValues} : keyValues.toList();
    if (values.size() != names.size())
        throw EDatabaseError(QStringLiteral("{Число значений поиска не равно числу полей %s}"), {keyFields});

    struct Key {
        size_t at;
        FieldType type;
        bool asText;
        QVariant value;
    };
    std::vector<Key> keys;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Field *field = FFields.FieldByName(names.at(i));
        Key key{size_t(field->Index()), field->DataType(), IsTextType(field->DataType()), values.at(i)};
        if (!IsNullValue(key.value)) {
            // Keys are converted once before the scan: to text for text fields, otherwise to the
            // field's own type, so that rows compare like with like.
            if (key.asText) {
                key.value = FieldValueToText(FieldType::WideString, key.value);
            } else {
                try {
                    key.value = ToFieldValue(key.type, key.value);
                } catch (const EConvertError &) {
                    return -1; // no value of the field can equal it
                }
            }
        }
        keys.push_back(std::move(key));
    }

    const Qt::CaseSensitivity sensitivity =
        options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options.testFlag(LocateOption::PartialKey);
    auto matches = [&](const DataRow &row) {
        for (const Key &key : keys) {
            const QVariant &value = row.Values[key.at];
            const bool nullValue = IsNullValue(value);
            const bool nullKey = IsNullValue(key.value);
            // Null matches only null; a null on one side alone rules the row out.
            if (nullValue || nullKey) {
                if (nullValue != nullKey)
                    return false;
                continue;
            }
            if (key.asText) {
                const QString text = value.toString();
                const QString wanted = key.value.toString();
                // PartialKey applies to text fields alone: "Iv" then finds "Ivan". Other types
                // must be equal even with the option set.
                if (partial ? !text.startsWith(wanted, sensitivity) : text.compare(wanted, sensitivity) != 0)
                    return false;
            } else if (CompareFieldValues(key.type, value, key.value) != 0) {
                return false;
            }
        }
        return true;
    };
    for (int i = 0; i < FCursor.Count(); ++i)
        if (matches(*FCursor.At(i)))
            return i;
    return -1;
}

bool DataSet::Locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    const int at = FindRecord(keyFields, keyValues, options);
    // A failed search leaves the cursor in place and fires no scroll events.
    if (at < 0)
        return false;
    Scroll(at, false, false);
    return true;
}

// Always matches whole values and case. One result field gives the bare value, several give a list
// in the order of the names, and no match gives an invalid QVariant.
QVariant DataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields) const
{
    if (!Active())
        return {};
    const int at = FindRecord(keyFields, keyValues, {});
    const QStringList names = SplitNames(resultFields);
    if (at < 0 || names.isEmpty())
        return {};
    const DataRow *row = FCursor.At(at);
    if (names.size() == 1)
        return row->Values[size_t(FFields.FieldByName(names.first())->Index())];
    QVariantList result;
    for (const QString &name : names)
        result << row->Values[size_t(FFields.FieldByName(name)->Index())];
    return result;
}

// Reads by position in the view without touching the cursor; a position out of range gives an
// invalid QVariant instead of an error.
QVariant DataSet::ValueAt(int record, int fieldIndex) const
{
    if (record < 0 || record >= FCursor.Count() || fieldIndex < 0 || fieldIndex >= FFields.Count())
        return {};
    return FCursor.At(record)->Values[size_t(fieldIndex)];
}

Bookmark DataSet::BookmarkAt(int record) const
{
    return record >= 0 && record < FCursor.Count() ? FCursor.At(record)->Id : 0;
}
