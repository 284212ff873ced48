/*
 * Loads typed settings from a fixture file and serves them to the calculation through its settings
 * interface. The constructor reads the table into a temporary data set, converts each text by the
 * kind given in its row and stores it in one hash. The typed getters share a single lookup, which
 * raises when nothing is stored, and then unpack the variant they get. Set writes to the same
 * hash, so a changed value is seen by the next read.
 */
#include "fixture_settings.h"

#include "fixture_tables.h"

#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

// The kind is part of the key, so Flag 7 and Integer 7 do not collide: they become "Flag:7" and
// "Integer:7".
QString Key(const QString &Kind, int ID)
{
    return Kind + QLatin1Char(':') + QString::number(ID);
}

// VALUE is declared as text for every row, because its real type is known only once KIND has been
// read.
FieldDefList SettingsFields()
{
    FieldDefList defs;
    defs.Add(QStringLiteral("ID"), FieldType::Integer);
    defs.Add(QStringLiteral("KIND"), FieldType::WideString, 20);
    defs.Add(QStringLiteral("VALUE"), FieldType::WideString, 255);
    return defs;
}

// The value of one row in the type of its kind.
QVariant TypedValue(const QString &Kind, const QString &Text, const QString &Place)
{
    FieldDefList defs;
    // Wraps the text in a temporary item with a one-field definition list, so settings obey the
    // same number and flag formats as table fields. The list is cleared first because one row may
    // convert several parts, and index 0 must be the current type.
    const auto convert = [&](FieldType type, const QString &value) {
        defs.Clear();
        defs.Add(QStringLiteral("VALUE"), type);
        TXMLItem item;
        item.SetText(value);
        return FixtureValue(item, defs, 0, Place);
    };
    if (Kind == QLatin1String("Flag"))
        return convert(FieldType::Boolean, Text);
    if (Kind == QLatin1String("Integer"))
        return convert(FieldType::Integer, Text);
    if (Kind == QLatin1String("Float") || Kind == QLatin1String("ModelCoefficient"))
        return convert(FieldType::Float, Text);
    // Text is taken as it stands and may be empty, whereas the converted kinds refuse an empty
    // value.
    if (Kind == QLatin1String("Text"))
        return Text;
    if (Kind == QLatin1String("TwoIntegers")) {
        // Split keeps empty parts, so "3," passes the count of two and is then refused by the
        // integer conversion.
        const QStringList parts = Text.split(QLatin1Char(','));
        if (parts.size() != 2)
            throw EFixtureError(Place + QStringLiteral(": two integers are written \"i1,i2\""));
        return QVariantList{convert(FieldType::Integer, parts[0]), convert(FieldType::Integer, parts[1])};
    }
    if (Kind == QLatin1String("Rates")) {
        const QStringList parts = Text.split(QLatin1Char(','));
        if (parts.size() != 3)
            throw EFixtureError(Place + QStringLiteral(": a switch and two rates are written \"i1,f1,f2\""));
        return QVariantList{convert(FieldType::Boolean, parts[0]), convert(FieldType::Float, parts[1]),
                            convert(FieldType::Float, parts[2])};
    }
    if (Kind == QLatin1String("ReportPosition")) {
        const QStringList parts = Text.split(QLatin1Char('|'));
        if (parts.size() != 3)
            throw EFixtureError(Place + QStringLiteral(": a report position is written \"s2|s3|s4\""));
        // The parts stay text and may be empty: "a||c" gives "a", an empty string and "c".
        return parts;
    }
    throw EFixtureError(Place + QStringLiteral(": unknown kind \"%1\"").arg(Kind));
}

} // namespace

FixtureSettings::FixtureSettings(const FixtureFile &File)
{
    const QString tableName = QStringLiteral("Settings");
    const TXMLItem *table = File.Table(tableName);
    if (!table)
        throw EFixtureError(FixturePlace(File.Name(), tableName) + QStringLiteral(": missing"));
    DataSet rows;
    rows.FieldDefs() = SettingsFields();
    rows.CreateDataSet();
    AppendFixtureRows(rows, *table, File.Name());
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString kind = rows.FieldByName(QStringLiteral("KIND"))->Value().toString();
        const int id = rows.FieldByName(QStringLiteral("ID"))->Value().toInt();
        // The data set does not keep the row's element name, so the place is rebuilt from the
        // record number.
        const QString place = FixturePlace(File.Name(), tableName, QStringLiteral("R") + QString::number(rows.RecNo()),
                                           QStringLiteral("VALUE"));
        // Insert overwrites, so when two rows have the same kind and number, the one read later
        // counts.
        FValues.insert(Key(kind, id),
                       TypedValue(kind, rows.FieldByName(QStringLiteral("VALUE"))->Value().toString(), place));
    }
}

QVariant FixtureSettings::Value(const QString &Kind, int ID) const
{
    const auto found = FValues.constFind(Key(Kind, ID));
    if (found == FValues.constEnd())
        throw ERangeError(QStringLiteral("the fixture has no %1 setting %2").arg(Kind).arg(ID));
    return *found;
}

bool FixtureSettings::Flag(int ID) const
{
    return Value(QStringLiteral("Flag"), ID).toBool();
}

int FixtureSettings::Integer(int ID) const
{
    return Value(QStringLiteral("Integer"), ID).toInt();
}

double FixtureSettings::Float(int ID) const
{
    return Value(QStringLiteral("Float"), ID).toDouble();
}

QString FixtureSettings::Text(int ID) const
{
    return Value(QStringLiteral("Text"), ID).toString();
}

std::pair<int, int> FixtureSettings::Integers(int ID) const
{
    // Loading has checked that there are two entries; at() needs both to exist.
    const QVariantList pair = Value(QStringLiteral("TwoIntegers"), ID).toList();
    return {pair.at(0).toInt(), pair.at(1).toInt()};
}

double FixtureSettings::ModelCoefficient(int Kind) const
{
    return Value(QStringLiteral("ModelCoefficient"), Kind).toDouble();
}

CalcSettings::SwitchedRates FixtureSettings::Rates(int ID) const
{
    const QVariantList rates = Value(QStringLiteral("Rates"), ID).toList();
    return {rates.at(0).toBool(), rates.at(1).toDouble(), rates.at(2).toDouble()};
}

CalcSettings::ReportPositionLists FixtureSettings::ReportPosition(int K) const
{
    // ReportPosition(3) reads the row whose ID is 503.
    const QStringList lists = Value(QStringLiteral("ReportPosition"), 500 + K).toStringList();
    return {lists.at(0), lists.at(1), lists.at(2)};
}

void FixtureSettings::Set(const QString &Kind, int ID, const QVariant &Value)
{
    // The value is stored unconverted, so it must already have the form the getter unpacks, such
    // as a list of two for TwoIntegers.
    FValues.insert(Key(Kind, ID), Value);
}
