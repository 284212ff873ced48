#pragma once

#include "platform/errors.h"

#include <QString>
#include <QVariant>

#include <memory>

class DataSet;
class FieldDefList;
class TECXMLParser;
class TXMLItem;

// A fixture file that a loader refuses: the message names the file, and the
// table and field where the fault lies.
BRELMOX_DECLARE_EXCEPTION(EFixtureError, Exception)

// One file of tests/fixtures/calc in the tree's text form. A table file has
// one element per table under its root, one child "R" + n per row and one
// child per field; Where() names a place in it for messages.
class FixtureFile {
public:
    // Reads tests/fixtures/calc/<RelativePath>; a missing or empty file raises.
    explicit FixtureFile(const QString &RelativePath);
    ~FixtureFile();

    const QString &Name() const { return FName; }
    TXMLItem &Root() const;
    // The table element of that name, nullptr when the file has none.
    TXMLItem *Table(const QString &Name) const;

private:
    QString FName;
    std::unique_ptr<TECXMLParser> FDocument;
};

// Where in a fixture file a fault lies: "file, table T, row R2, field F".
QString FixturePlace(const QString &File, const QString &Table, const QString &Row = QString(),
                     const QString &Field = QString());

// The value of one field element converted to the field's type. Numbers are
// written with a decimal point, flags as 0 or 1, dates as yyyy-MM-dd
// [hh:mm:ss], binary values in hexadecimal. A text that is not of the type
// raises EFixtureError naming the place.
QVariant FixtureValue(const TXMLItem &Field, const FieldDefList &Defs, int DefIndex, const QString &Place);

// Appends and posts one row of DS for every row of Table. A field the data
// set does not have, a value of the wrong type or a row element not named
// "R" + n raises EFixtureError naming the file, the table and the field;
// fields a row leaves out stay NULL.
void AppendFixtureRows(DataSet &DS, const TXMLItem &Table, const QString &File);
