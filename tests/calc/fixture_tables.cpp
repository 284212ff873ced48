/*
 * Reads fixture files and turns their text into typed data set rows, refusing values that do not
 * fit the field's type. A file is parsed when its object is built; a caller then picks a table
 * element and has it appended row by row, each field converted by its definition. Faults in rows
 * and values carry a place text, so a failing test points to the spot in the file.
 */
#include "fixture_tables.h"

#include "common/test_support.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

FixtureFile::FixtureFile(const QString &RelativePath)
    : FName(RelativePath)
    , FDocument(std::make_unique<TECXMLParser>())
{
    QFile file(FixturePath(QStringLiteral("calc/") + RelativePath));
    if (!file.open(QIODevice::ReadOnly))
        throw EFixtureError(QStringLiteral("fixture %1: cannot be read").arg(RelativePath));
    FDocument->LoadFromBytes(file.readAll());
    if (FDocument->Root()->Count() == 0)
        throw EFixtureError(QStringLiteral("fixture %1: no content").arg(RelativePath));
}

// Defined here because the header only forward-declares the parser, and unique_ptr needs the
// complete type to delete it.
FixtureFile::~FixtureFile() = default;

// The reference leads into the document this object owns, so the FixtureFile must outlive its use.
TXMLItem &FixtureFile::Root() const
{
    return *FDocument->Root();
}

TXMLItem *FixtureFile::Table(const QString &Name) const
{
    const int index = Root().IndexOfName(Name);
    return index >= 0 ? Root().SubItems(index) : nullptr;
}

QString FixturePlace(const QString &File, const QString &Table, const QString &Row, const QString &Field)
{
    QString place = QStringLiteral("fixture %1, table %2").arg(File, Table);
    if (!Row.isEmpty())
        place += QStringLiteral(", row ") + Row;
    if (!Field.isEmpty())
        place += QStringLiteral(", field ") + Field;
    return place;
}

namespace {

// Marked noreturn so that the converters below may end in a call to it without returning a value.
[[noreturn]] void Refuse(const QString &Place, const QString &What)
{
    throw EFixtureError(Place + QStringLiteral(": ") + What);
}

QVariant Integer(const QString &Text, FieldType Type, const QString &Place)
{
    // The pattern comes first because toLongLong alone would also accept spaces around the number.
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
    if (!integer.match(Text).hasMatch())
        Refuse(Place, QStringLiteral("\"%1\" is not an integer").arg(Text));
    bool ok = false;
    const qlonglong value = Text.toLongLong(&ok);
    // A number too long for 64 bits leaves ok false and falls through to the refusal below, for
    // LargeInt too.
    if (Type == FieldType::LargeInt && ok)
        return value;
    // The lower bound lies one further from zero than the upper one: SmallInt takes -32768 to
    // 32767 and refuses 32768.
    const qlonglong limit = Type == FieldType::SmallInt ? 32767 : 2147483647;
    if (!ok || value > limit || value < -limit - 1)
        Refuse(Place, QStringLiteral("%1 is out of the field's range").arg(Text));
    return int(value);
}

QVariant Float(const QString &Text, const QString &Place)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(Text).hasMatch())
        Refuse(Place, QStringLiteral("\"%1\" is not a number").arg(Text));
    return Text.toDouble();
}

QVariant Flag(const QString &Text, const QString &Place)
{
    if (Text == QLatin1String("1"))
        return true;
    if (Text == QLatin1String("0"))
        return false;
    Refuse(Place, QStringLiteral("\"%1\" is not a flag (0 or 1)").arg(Text));
}

QVariant Moment(const QString &Text, const QString &Place)
{
    // A format must match the whole text, so a date alone fails the first one and is read by the
    // second, with midnight as its time.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd hh:mm:ss"), QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime moment = QDateTime::fromString(Text, format);
        if (moment.isValid())
            return moment;
    }
    Refuse(Place, QStringLiteral("\"%1\" is not a date").arg(Text));
}

QVariant Binary(const QString &Text, const QString &Place)
{
    // Digits must come in pairs, so "0AF" is refused. The check is needed because fromHex skips
    // characters it does not know instead of failing.
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    if (!hex.match(Text).hasMatch())
        Refuse(Place, QStringLiteral("the value is not hexadecimal"));
    return QByteArray::fromHex(Text.toLatin1());
}

} // namespace

QVariant FixtureValue(const TXMLItem &Field, const FieldDefList &Defs, int DefIndex, const QString &Place)
{
    const FieldType type = Defs.Items(DefIndex).DataType;
    const QString &text = Field.Text();
    if (Field.Count() > 0)
        Refuse(Place, QStringLiteral("a field holds a value, not elements"));
    // Text fields return before the check for emptiness, so an element without text gives an empty
    // string, not a fault.
    if (IsTextType(type))
        return text;
    if (text.isEmpty())
        Refuse(Place, QStringLiteral("no value (leave the field out for NULL)"));
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return Integer(text, type, Place);
    case FieldType::Float:
        return Float(text, Place);
    case FieldType::Boolean:
        return Flag(text, Place);
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return Moment(text, Place);
    case FieldType::Bytes:
    case FieldType::Blob:
    case FieldType::Graphic:
        return Binary(text, Place);
    default:
        Refuse(Place, QStringLiteral("a field of this type cannot be given"));
    }
}

void AppendFixtureRows(DataSet &DS, const TXMLItem &Table, const QString &File)
{
    // Only the form of the name is checked: rows are appended in file order, whatever their
    // numbers are.
    static const QRegularExpression rowName(QStringLiteral("^R\\d+$"));
    const FieldDefList &defs = DS.FieldDefs();
    for (int r = 0; r < Table.Count(); ++r) {
        const TXMLItem *row = Table.SubItems(r);
        if (!rowName.match(row->Name()).hasMatch())
            Refuse(FixturePlace(File, Table.Name()),
                   QStringLiteral("\"%1\" is not a row (rows are R1, R2, ...)").arg(row->Name()));
        DS.Append();
        try {
            for (int f = 0; f < row->Count(); ++f) {
                const TXMLItem *field = row->SubItems(f);
                const QString place = FixturePlace(File, Table.Name(), row->Name(), field->Name());
                const int def = defs.IndexOf(field->Name());
                if (def < 0)
                    Refuse(place, QStringLiteral("the table has no such field"));
                DS.FieldByName(defs.Items(def).Name)->SetValue(FixtureValue(*field, defs, def, place));
            }
            DS.Post();
        } catch (...) {
            // The append is still open when a value is refused, so it is cancelled before the
            // exception goes on. Rows posted earlier stay in the data set.
            DS.Cancel();
            throw;
        }
    }
}
