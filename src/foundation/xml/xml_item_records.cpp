// Record-list operations: the children of an element are records, the
// grandchildren their fields.

#include "foundation/xml/xml_item.h"

#include "platform/errors.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <variant>

namespace {

// Skipping empty parts makes "A;;B;" name just A and B, and an empty list name no field. Names are
// not trimmed, so a blank beside a ";" belongs to the name.
QStringList FieldNames(const QString &list)
{
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// This is the order Sort gives a plain text key, so the binary search in IndexOfSortedRecord
// agrees with a list sorted that way.
int CompareUpper(const QString &a, const QString &b)
{
    return QString::localeAwareCompare(a.toUpper(), b.toUpper());
}

QDateTime TextToDateTime(const QString &text)
{
    static const QStringList formats{
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd")};
    const QString trimmed = text.trimmed();
    // The first format that fits the whole trimmed text wins, and a date alone means midnight. An
    // empty text fits none and raises EConvertError.
    for (const QString &format : formats) {
        const QDateTime value = QDateTime::fromString(trimmed, format);
        if (value.isValid())
            return value;
    }
    throw EConvertError(QStringLiteral("{'%s' не является допустимой датой и временем}"), {text});
}

// One sort key of one record, read once before any record moves, so a
// conversion error leaves the list untouched.
using SortValue = std::variant<double, qint64, QString>;

enum class KeyKind { Text, Number, Date };

struct SortKey {
    QString field;
    KeyKind kind = KeyKind::Text;
    bool reversed = false;
};

// Splits entries of the form "FIELD:MODIFIERS", where the letters may come in any order and case.
// "SUM:nr" sorts SUM as a number, descending; D is tested first and so wins over N.
QList<SortKey> ParseSortKeys(const QString &FNS)
{
    QList<SortKey> keys;
    for (const QString &entry : FieldNames(FNS)) {
        SortKey key;
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        key.field = colon < 0 ? entry : entry.left(colon);
        const QString modifiers = colon < 0 ? QString() : entry.mid(colon + 1).toUpper();
        if (modifiers.contains(QLatin1Char('D')))
            key.kind = KeyKind::Date;
        else if (modifiers.contains(QLatin1Char('N')))
            key.kind = KeyKind::Number;
        key.reversed = modifiers.contains(QLatin1Char('R'));
        // An entry such as ":N" names no field and is dropped; NamedItem would otherwise be asked
        // for an empty name.
        if (!key.field.isEmpty())
            keys.append(key);
    }
    return keys;
}

// NamedItem adds the field to a record that lacks it. Such a field sorts as empty text or as 0,
// but under a date key it raises EConvertError.
SortValue ReadSortValue(TXMLItem *record, const SortKey &key)
{
    TXMLItem *field = record->NamedItem(key.field);
    switch (key.kind) {
    case KeyKind::Number: return field->AsFloat();
    case KeyKind::Date: return TextToDateTime(field->Text()).toMSecsSinceEpoch();
    case KeyKind::Text: break;
    }
    return field->Text().toUpper();
}

// Both values must come from the same key and so hold the same alternative; std::get throws on a
// mismatch.
int CompareValues(const SortValue &a, const SortValue &b)
{
    if (const auto *text = std::get_if<QString>(&a))
        return QString::localeAwareCompare(*text, std::get<QString>(b));
    if (const auto *number = std::get_if<double>(&a)) {
        const double other = std::get<double>(b);
        return *number < other ? -1 : (*number > other ? 1 : 0);
    }
    const qint64 date = std::get<qint64>(a);
    const qint64 other = std::get<qint64>(b);
    return date < other ? -1 : (date > other ? 1 : 0);
}

// The distinct values of a SD-separated list with one more value added, in
// order of first appearance, compared ignoring case.
QString DistinctValues(const QString &list, const QString &added, const QString &SD)
{
    // With list "a;B", added "b" and SD ";" the result stays "a;B", since the first spelling is
    // the one kept. SD must not be empty, which Group checks before calling.
    QStringList values = list.split(SD, Qt::SkipEmptyParts);
    if (!added.isEmpty())
        values.append(added);
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &value : values) {
        if (!seen.contains(value.toUpper())) {
            seen.insert(value.toUpper());
            distinct.append(value);
        }
    }
    return distinct.join(SD);
}

// Positions 0..count-1 in stable sorted order.
template <class Less>
std::vector<int> StableOrder(int count, Less less)
{
    // Positions are sorted instead of records, so less can look up values read beforehand. A
    // result of 2, 0, 1 puts the present third child first.
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

} // namespace

// An empty Name collects the records' own texts. Otherwise each record's field is read through
// NamedItem, which creates it where missing; empty texts are left out, so no doubled separators
// arise from them.
QString TXMLItem::GetValues(const QString &Name, const QString &Separator)
{
    QStringList values;
    for (int i = 0; i < FCount; ++i) {
        TXMLItem *record = FSubItems[i];
        const QString &text = Name.isEmpty() ? record->Text() : record->NamedItem(Name)->Text();
        if (!text.isEmpty())
            values.append(text);
    }
    return values.join(Separator);
}

void TXMLItem::Explode(const QString &S, const QString &Delimiter, const QString &Name)
{
    // An empty delimiter would be found at start itself and the loop would never advance.
    if (Delimiter.isEmpty() || S.isEmpty())
        return;
    qsizetype start = 0;
    while (start < S.size()) {
        qsizetype end = S.indexOf(Delimiter, start);
        if (end < 0)
            end = S.size();
        const QString part = S.mid(start, end - start);
        TXMLItem *record = New();
        if (Name.isEmpty())
            record->SetText(part);
        else
            record->NamedItem(Name)->SetText(part);
        // Steps past the delimiter, or past the end when none was left. "a,,b," therefore gives
        // the records "a", "" and "b": a doubled delimiter makes an empty record, a final one does
        // not.
        start = end + Delimiter.size();
    }
}

void TXMLItem::Sort(const QString &FNS)
{
    const QList<SortKey> keys = ParseSortKeys(FNS);
    const int count = SubItemCount();
    if (keys.isEmpty() || count < 2)
        return;

    std::vector<std::vector<SortValue>> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        for (const SortKey &key : keys)
            values[std::size_t(i)].push_back(ReadSortValue(FSubItems[i], key));
    }
    // The first key that differs decides. The order vector is a temporary that lives until
    // ReorderSubItems returns, so passing its data is valid.
    ReorderSubItems(StableOrder(count, [&](int left, int right) {
        for (qsizetype k = 0; k < keys.size(); ++k) {
            int c = CompareValues(values[std::size_t(left)][std::size_t(k)],
                                  values[std::size_t(right)][std::size_t(k)]);
            // Negating the comparison, not reversing the finished order, leaves equal records in
            // their present sequence.
            if (keys[k].reversed)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        return false;
    }).data());
}

// Sorts by numeric fields alone, compared left to right: (1, 5) comes before (1, 7). R turns the
// order round for all fields together by swapping the operands, which still keeps equal records in
// sequence.
void TXMLItem::SortI(const QString &FNS, bool R)
{
    const QStringList fields = FieldNames(FNS);
    const int count = SubItemCount();
    if (fields.isEmpty() || count < 2)
        return;

    std::vector<std::vector<double>> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        for (const QString &field : fields)
            values[std::size_t(i)].push_back(FSubItems[i]->NamedItem(field)->AsFloat());
    }
    ReorderSubItems(StableOrder(count, [&](int left, int right) {
        const auto &a = values[std::size_t(left)];
        const auto &b = values[std::size_t(right)];
        return R ? std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end())
                 : std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    }).data());
}

// Folds each record into the first one with the same key fields: A=x, S=1 and A=X, S=2 become A=x,
// S=3 when S is summed. With no key fields every key is empty and all records fold into the first.
void TXMLItem::Group(const QString &FNS, const QString &SI, const QString &SR, const QString &SS,
                     const QString &SD)
{
    const QStringList keyFields = FieldNames(FNS);
    const QStringList sumFields = FieldNames(SI) + FieldNames(SR);
    const QStringList listFields = FieldNames(SS);
    // Position of the first record of each key, matched ignoring case.
    QHash<QString, int> firstOfKey;

    int i = 0;
    while (i < SubItemCount()) {
        TXMLItem *record = FSubItems[i];
        QString key;
        // The separator keeps "a", "bc" apart from "ab", "c": the keys are ";a;bc" and ";ab;c".
        for (const QString &field : keyFields)
            key += QLatin1Char(';') + record->NamedItem(field)->Text();
        key = key.toUpper();

        const auto seen = firstOfKey.constFind(key);
        if (seen == firstOfKey.cend()) {
            // The stored position stays valid because later deletions only hit records behind it.
            firstOfKey.insert(key, i);
            ++i;
            continue;
        }
        TXMLItem *first = FSubItems[*seen];
        for (const QString &field : sumFields) {
            TXMLItem *target = first->NamedItem(field);
            target->SetAsFloat(target->AsFloat() + record->NamedItem(field)->AsFloat());
        }
        if (!SD.isEmpty()) {
            for (const QString &field : listFields) {
                TXMLItem *target = first->NamedItem(field);
                target->SetText(DistinctValues(target->Text(), record->NamedItem(field)->Text(), SD));
            }
        }
        // i stays put, as the next record has moved into this position. The deletion comes last
        // because the sums and lists above still read the record.
        Delete(i);
    }
}

// Binary search that needs the records in ascending CompareUpper order of RName. Returns the first
// match or -1, and sets index to where the search ended, or to -1 for an empty list.
int TXMLItem::IndexOfSortedRecord(const QString &RName, const QString &RValue, int &index)
{
    const int count = SubItemCount();
    if (count == 0) {
        index = -1;
        return -1;
    }
    int low = 0;
    int high = count - 1;
    while (low != high) {
        const int middle = low + (high - low) / 2;
        // Moving high to middle on equality keeps a match in range and leads to the first of
        // several. Among A, C, E a search for D ends at index 2, and so does one for F, which is
        // greater than every record.
        if (CompareUpper(RValue, FSubItems[middle]->NamedItem(RName)->Text()) <= 0)
            high = middle;
        else
            low = middle + 1;
    }
    index = low;
    return CompareUpper(RValue, FSubItems[low]->NamedItem(RName)->Text()) == 0 ? low : -1;
}

TXMLItem *TXMLItem::GetSortedRecord(const QString &RName, const QString &RValue)
{
    int index = -1;
    const int found = IndexOfSortedRecord(RName, RValue, index);
    if (found >= 0)
        return FSubItems[found];
    // Taken before New, which makes the list non-empty.
    const bool empty = SubItemCount() == 0;
    TXMLItem *record = New();
    record->NamedItem(RName)->SetText(RValue);
    int position = 0;
    if (!empty) {
        position = index;
        // The search stops at the last record even when RValue is greater still, so only this
        // comparison tells "before" from "after". In A, C the value B goes to position 1 and D to
        // 2. The new record is expected at the end of the list, leaving index pointing at the same
        // record as before.
        if (CompareUpper(RValue, FSubItems[index]->NamedItem(RName)->Text()) > 0)
            ++position;
    }
    Move(record, position);
    return record;
}
