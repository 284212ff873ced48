#pragma once

#include "catalogue/sheets/sheet_import.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CatalogueIdRun;
class CatalogueSheetReader;
class DataSet;
class TDMC;

// Where the object imports write: the objects, their categories and links,
// with IDs from the catalogue's generators.
struct ObjectImportTarget {
    DataSet &Goods;
    DataSet &Categories; // goodcat
    DataSet &Links;
    std::function<int(const QString &Table)> ReserveID;
};

// What one read of an object block leaves for its caller.
struct ObjectImportResult {
    // The stored names of the objects imported, new or updated, in sheet order.
    QStringList Names;
    // The names of existing objects left as they were, and of link members
    // not found: each a carriage return followed by the name.
    QString NFO;
    QString NFOL;

    // "Импорт завершен. Импортировано объектов: " with the count, then the
    // names left out and not found under their headings.
    QString Message() const;
    bool Warned() const { return !NFO.isEmpty() || !NFOL.isEmpty(); }
};

// The progress of a block: Start with its first row and the row that ends
// it, Step with the row reached.
struct ObjectImportProgress {
    std::function<void(int First, int End)> Start;
    std::function<void(int Row)> Step;
};

// One run of a catalogue sheet import over the catalogue data module: the
// writes of objects, categories, links (prices when they are open) and the
// records of the kind given go into one transaction per database, and the
// objects are found by name, those the run adds included.
class CatalogueImportRun {
public:
    // The data sets must be open.
    explicit CatalogueImportRun(TDMC &Module, const QList<DataSet *> &Records = {});
    ~CatalogueImportRun();
    CatalogueImportRun(const CatalogueImportRun &) = delete;
    CatalogueImportRun &operator=(const CatalogueImportRun &) = delete;

    ImportTransaction &Writes() { return *FWrites; }
    ObjectLookup &Objects() { return *FObjects; }
    const ObjectImportTarget &Target() const { return FTarget; }
    // Appends the run's top-level category "Импорт " + date + " " + time,
    // writes it and leaves it current; returns its ID.
    int CreateImportCategory(const QDateTime &At = QDateTime::currentDateTime());
    int ImportCategory() const { return FImportCategory; }
    void Commit() { FWrites->Commit(); }

private:
    // The run's IDs, before the target that reserves them.
    std::unique_ptr<CatalogueIdRun> FIds;
    ObjectImportTarget FTarget;
    std::unique_ptr<ImportTransaction> FWrites;
    std::unique_ptr<ObjectLookup> FObjects;
    int FImportCategory = 0;
};

// A link row of an object block: its member's name and columns C to G.
struct LinkRow {
    QString Member;
    QVariantList Values;
};

// An object row with the link rows under it (column A empty, B filled): its
// name cut to the width of MAT_NAME, its category (AL) and the fixed
// columns B to AV but AL, converted.
struct ObjectRow {
    int Row;
    QString Name;
    QString Category;
    QVariantList Values;
    QList<LinkRow> Links;
};

// The object rows from First while column A is filled, read and converted
// whole before anything is written: a cell that does not convert raises
// EConvertError naming it.
QList<ObjectRow> ReadObjectRows(const CatalogueSheetReader &Sheet, int First);

// Reads the object block whose first object row is First (0-based; its
// field names row two rows above) into the catalogue: every row is read
// before anything is written, then the objects (new ones under a category
// of the import category named after column AL, existing ones updated only
// when Update is set, else listed in NFO), then the links of the objects
// imported (members found among all objects, those further down the sheet
// included; an object's old links are replaced once one of its link rows
// names a member that exists, missing members are listed in NFOL).
ObjectImportResult ImportObjectsFromOO(const CatalogueSheetReader &Sheet, int First, bool Update,
                                       CatalogueImportRun &Run, const ObjectImportProgress &Progress = {});
