#pragma once

#include "catalogue/sheets/catalogue_sheet.h"
#include "data/joint_apply.h"
#include "foundation/office/uno_support.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class DataSet;

// A catalogue sheet opened for an import: the file loaded hidden, its first
// sheet read as the import asks for its cells, and the document closed
// unsaved when this ends, also after a failure.
class ImportDocument {
public:
    // Raises EFileError when the file is missing, does not open or is no
    // spreadsheet, and the office's errors when it cannot be reached.
    explicit ImportDocument(const QString &FileName);
    ~ImportDocument();
    ImportDocument(const ImportDocument &) = delete;
    ImportDocument &operator=(const ImportDocument &) = delete;

    const CatalogueSheetReader &Sheet() const { return *FSheet; }
    // Whether B1 holds the kind, letter case included.
    bool IsKind(const QString &Kind) const;
    // Raises EConfigError with Message (translated) unless B1 holds the kind.
    void RequireKind(const QString &Kind, const QString &Message) const;

private:
    css::uno::Reference<css::lang::XComponent> FDocument;
    // Declared after the document: the sheet goes before the document closes.
    std::unique_ptr<DocumentCloser> FCloser;
    std::unique_ptr<CatalogueSheetReader> FSheet;
};

// How an import reads a cell.
enum class CellRead {
    Text,            // the cell's text
    Number,          // its numeric value; a text or an empty cell gives 0
    Integer,         // the value rounded to the nearest integer, halves to even
    IntegerFromText, // the text as an integer: anything else stops the import
    NumberFromText,  // the text as a number: anything else stops the import
    Object,          // the text as the name of a calculation object, found later
};

// A fixed column of an import: the 0-based column, the field it fills and
// how its cells are read.
struct ImportColumn {
    int Column;
    const char *Field;
    CellRead Read;
};

// The cell's name as the spreadsheet shows it ("AW5") from 0-based indexes.
QString CellName(int Column, int Row);
// The cell read as Read says: a QString, a double or an int (the name for
// Object). A cell that does not convert raises EConvertError naming the
// cell and its text.
QVariant ReadCell(const CatalogueSheetReader &Sheet, int Column, int Row, CellRead Read);
// The row's cells of the columns, in their order.
QVariantList ReadRow(const CatalogueSheetReader &Sheet, int Row, const QList<ImportColumn> &Columns);

// The calculation objects by name, compared without regard to case, as the
// imports look them up: every object of goods whatever its filter, then
// the ones an import adds. The first object of a name is the one found.
class ObjectLookup {
public:
    explicit ObjectLookup(DataSet &Goods);
    // The object's ID; 0 when there is none.
    int Find(const QString &Name) const;
    void Add(const QString &Name, int ID);

private:
    QHash<QString, int> FIDs;
};

// Sets the current record's fields from a row read by ReadRow; an Object
// column stores the ID of the object of that name or leaves its field empty.
// A field the data set lacks is passed over, as the exports write it empty.
void WriteRow(DataSet &Data, const QList<ImportColumn> &Columns, const QVariantList &Values,
              const ObjectLookup &Objects);

// The writes of one import: nothing of it is stored unless all of it is.
class ImportTransaction : public JointApply {
public:
    // The data sets must be open.
    explicit ImportTransaction(const QList<DataSet *> &Data);
};

