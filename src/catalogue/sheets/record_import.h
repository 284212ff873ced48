#pragma once

#include "catalogue/sheets/sheet_import.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class CatalogueSheetReader;
class DataSet;
class TBRSRV;
class TDMC;

// The catalogue records read back from the sheets their exports write:
// fittings systems (FURNSYS), additions (KOMPL), glass units (PANETYPES) and
// lamination types (LAMTYPES). Records are only ever added: a record whose
// key the catalogue already holds is refused and listed, never changed.

enum class RecordSheetKind { Furn, Kompl, Panes, LamTypes };

// What one kind's import says: the kind B1 must hold, the refusal of a
// sheet of another kind and the two parts of the result message.
struct RecordImportTexts {
    QString Kind;
    QString WrongKind;
    QString CountText;
    QString RefusedHeading;
};
const RecordImportTexts &ImportTextsOf(RecordSheetKind Kind);

// A sheet's record rows converted whole before anything is written, so that
// a cell that does not convert stops the import with nothing written. The
// fixed columns of a row are kept as read, the object references as names
// until the records are written (after the sheet's own objects), and the
// by-name block in a record of an in-memory table of the catalogue table's
// data fields.
class SheetRecords {
public:
    // Raises EConvertError naming the first cell that does not convert.
    SheetRecords(RecordSheetKind Kind, const CatalogueSheetReader &Sheet, const DataSet &Target);
    ~SheetRecords();
    SheetRecords(const SheetRecords &) = delete;
    SheetRecords &operator=(const SheetRecords &) = delete;

    RecordSheetKind Kind() const { return FKind; }
    int Count() const { return int(FRows.size()); }
    // The empty row (0-based) that ends the record block; the object block
    // of the sheets that carry one starts three rows below it.
    int EndRow() const { return FEndRow; }

    struct Row {
        QString Key; // the name, or for lamination types the ID
        QVariantList Fixed;
        int ByName; // 0-based record of ByName()
    };
    const QList<Row> &Rows() const { return FRows; }
    const QList<ImportColumn> &Columns() const;
    DataSet &ByName() const { return *FByName; }

private:
    RecordSheetKind FKind;
    std::unique_ptr<DataSet> FByName;
    QList<Row> FRows;
    int FEndRow = 0;
};

struct RecordImportResult {
    int Imported = 0;
    // The stored names (lamination types: IDs) of the records refused.
    QStringList Refused;
};

// Appends the records to the kind's table in the module through the
// import's writes, every record of the table seen whatever its filter
// shows: a key found ignoring case is refused. A new record takes a new ID
// (lamination types keep the sheet's), an addition the category Category,
// then its fixed columns with the IDs of the objects named that exist, and
// its by-name block into the fields still empty, except the object
// references: an object that is not found leaves its reference empty.
RecordImportResult ImportSheetRecords(const SheetRecords &Records, TDMC &Module, TBRSRV &Access,
                                      ImportTransaction &Writes, const ObjectLookup &Objects, int Category = 0);

// The message of a finished import: the count, the refused records under
// their heading, then the object block's message when there is one.
QString RecordImportMessage(const RecordImportTexts &Texts, const RecordImportResult &Result,
                            const QString &ObjectsMessage = QString());
