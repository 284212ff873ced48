#pragma once

#include "catalogue/record_objects.h"
#include "catalogue/sheets/object_sheet.h"
#include "platform/dataset/data_set.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CatalogueSheet;
class CatalogueSheetReader;
class TDMC;

// The catalogue sheets of the catalogue's tables, written from the
// catalogue data module. Records are visited in the order of the bookmarks
// given (the grid's selection); a bookmark no longer valid is passed over.
// The sheets with an object block collect the objects behind their records
// into Names (emptied first), then write the block below the records.

struct RecordSheetHooks {
    // The object names the kind's editor generates for the data set's
    // current record, which is in edit state while asked; none: only the
    // record's own references are collected.
    std::function<QStringList(RecordKind Kind, DataSet &Data)> GeneratedNames;
    ObjectBlockHooks Block;
};

// LAMTYPES: labels in row 3, field names in row 4, one record a row from
// row 5, every field by the generic writer.
void WriteLamTypesSheet(CatalogueSheet &Sheet, DataSet &LamTypes, const QList<Bookmark> &Rows);
// REGIONS: the visible fields and the coefficients (II_ and PS_) of every
// region, labels and names above.
void WriteRegionsSheet(CatalogueSheet &Sheet, DataSet &Regions);
// FURNSYS, PANETYPES and KOMPL: their fixed columns (and generic block),
// then the object block.
void WriteFurnSheet(CatalogueSheet &Sheet, TDMC &Module, const QList<Bookmark> &Rows, QStringList &Names,
                    const RecordSheetHooks &Hooks);
void WritePanesSheet(CatalogueSheet &Sheet, TDMC &Module, const QList<Bookmark> &Rows, QStringList &Names,
                     const RecordSheetHooks &Hooks);
void WriteKomplSheet(CatalogueSheet &Sheet, TDMC &Module, const QList<Bookmark> &Rows, QStringList &Names,
                     const RecordSheetHooks &Hooks);
// PROFSYS: the systems, the main profiles, special profiles and expanders
// of those systems (their filters are left off), then the object block.
void WriteProfSysSheet(CatalogueSheet &Sheet, TDMC &Module, const QList<Bookmark> &Rows, QStringList &Names,
                       bool WithSubstitutions, const RecordSheetHooks &Hooks);
// OBJECT: the objects of Names (the caller fills it) and all they contain.
void WriteObjectSheet(CatalogueSheet &Sheet, TDMC &Module, QStringList &Names, const ObjectBlockHooks &Hooks);

// The prices sheet of the objects of the rows whose type is not 0, with the
// purchase prices decoded; Step after each row given.
void WritePricesSheet(CatalogueSheet &Sheet, TDMC &Module, const QList<Bookmark> &Rows,
                      const std::function<void()> &Step = {});
// The rates sheet of every currency; a rate of 0 stays an empty cell.
void WriteRatesSheet(CatalogueSheet &Sheet, DataSet &Currency, const std::function<void()> &Step = {});

// LINK: the links of an object in their present order, member name,
// parameters, condition and remark.
void WriteLinkSheet(CatalogueSheet &Sheet, DataSet &Links);

// A link row of a LINK sheet.
struct SheetLink {
    QString Object;
    QString Params;
    QString ConfExpr;
    QString Remark;
};
// The rows of a LINK sheet down to the first whose A is empty. A sheet of
// another kind raises with "Файл не является файлом экспорта линков!".
QList<SheetLink> ReadLinkSheet(const CatalogueSheetReader &Sheet);
