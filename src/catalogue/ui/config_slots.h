#pragma once

#include <QHash>
#include <QString>

#include <functional>

class DataSet;
class TConfigF;
class TvDBGrid;

// The parts of the catalogue editor that their own editors and commands
// fill in: an action or a kind whose entry is empty stays disabled.
struct ConfigSlots {
    // Record editors by kind (the table's name in the catalogue: "kompl",
    // "PaneTypes", "Profsys", "articuls", "pricl", "Rassh", "Furn",
    // "Inners"), on the current record of the data set, already in edit or
    // insert state; each posts and applies when the user saves.
    QHash<QString, std::function<void(TConfigF &Window, DataSet &Data)>> RecordEditors;
    // Sets the empty object references of the current record of a kind's
    // table as its editor does when created on it unseen (additions and
    // glass-unit types also through their confirm); the record is in edit
    // state and is posted, not applied.
    QHash<QString, std::function<void(TConfigF &Window, DataSet &Data)>> RecordReferences;
    // Creates the kind's editor unseen on the current record (in edit
    // state) and frees it: the editor publishes the record's generated
    // object names in the name table as it is created.
    QHash<QString, std::function<void(TConfigF &Window, DataSet &Data)>> RecordNames;
    // Saves the current main profile (in edit state) through its editor's
    // confirm, which posts and applies it.
    std::function<void(TConfigF &Window, DataSet &Articuls)> SaveMainProfile;
    // The object editor on object ID (0: a new object).
    std::function<void(TConfigF &Window, int ID)> EditObject;
    // The object editor on the record the caller has just appended to goods.
    std::function<void(TConfigF &Window)> EditNewObject;
    // Commands of the window by action name (exports, imports, price
    // import, service commands, copies of objects).
    QHash<QString, std::function<void(TConfigF &Window)>> Commands;
    // The universal-parameter buffer of the record editors: the grid's
    // selected rows into it, its rows appended to a parameter table.
    std::function<void(TConfigF &Window, DataSet &Params, TvDBGrid &Grid)> CopyKUParamsToBuf;
    std::function<void(TConfigF &Window, DataSet &Params)> PasteKUParamsFromBuf;
};

ConfigSlots &CatalogueSlots();

// Fills the object editor's slots: editing objects, new objects from the
// current one and the content tree of the selected objects.
void RegisterObjectEditor();
// Fills the record editors of profile systems, additions, main profiles,
// glass units, fittings, special profiles, expanders and glazing bars, and
// the lamination and price-import option commands.
void RegisterRecordEditors();
// Fills the price import of the objects page.
void RegisterPriceImport();
// Fills the sheet exports of the catalogue's pages.
void RegisterCatalogueSheets();
// Fills the import of objects from OBJECT sheets.
void RegisterObjectImport();
// Fills the imports of fittings systems, additions, glass units,
// lamination types and regions.
void RegisterRecordImports();
// Fills the import of profile systems from PROFSYS sheets.
void RegisterProfSysImport();
