#pragma once

#include <com/sun/star/lang/XComponent.hpp>

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class DataSet;
class SheetReader;
class TDMC;

// The options of a supplier price import. Columns and rows count from 1; a
// column of 0 is not used.
struct PriceImportOptions {
    // Which object fields take part in matching.
    enum class Fields { Name, Articul, NameAndArticul };
    // How a search cell and a field compare: the field inside the cell, the
    // cell inside the field, either, or equal.
    enum class Mode { InFile, InBase, Anywhere, Exact };

    Fields MatchFields = Fields::Name;
    Mode MatchMode = Mode::Exact;
    int FirstRow = 2;
    int SearchColumn = 3;
    int PriceColumns[3] = {8, 9, 10};
    int ArticulColumn = 0;
    // Empty rows that may follow a row before the sheet ends.
    int EmptyRows = 10;
    // Percent added to every imported price.
    int ExtraMargin = 0;
    bool WholeFile = false;
    int WeightColumn = 14;
    int RecyclersColumn = 7;
};

// What a run reads besides its options: the installation's client number
// and the price calculation method (1: through currency rates).
struct PriceImportContext {
    int ClientID = 0;
    int PriceMethod = 0;
    // Creates currencies and margins from the sheet's formulas.
    bool RatesAndMargins = false;
};

// One sheet of a price list, read once: the values of its used area, the
// shown texts of the columns compared as texts and, when asked, the
// formulas of the columns the rates-and-margins mode reads. Cells are
// addressed by 0-based column and row; cells outside the area are empty.
// Only rows holding something are kept, each up to its last cell that does,
// so a sheet takes the memory of its content, not of its used area.
class PriceSheet {
public:
    // The largest used area read, far above a supplier's price list; a
    // larger one (a stray cell far off, say) is refused before anything is
    // read, with a message saying so.
    static constexpr int MaxRows = 200'000;
    static constexpr int MaxColumns = 256;

    // Reads the sheet in blocks of rows; raises EFileError for a used area
    // past the bounds.
    static PriceSheet Read(const SheetReader &Reader, const PriceImportOptions &Options, bool WithFormulas);

    int Rows() const { return FRows; }
    // A number, or 0 for a text or an empty cell.
    double Value(int Column, int Row) const;
    QString Text(int Column, int Row) const;
    QString Formula(int Column, int Row) const;

private:
    struct Cell {
        double Value = 0;
        QString Text;
    };
    const Cell *At(int Column, int Row) const;

    int FRows = 0;
    QHash<int, std::vector<Cell>> FCells;
    QHash<int, QHash<int, QString>> FFormulas;
};

// Raises EFileError naming FileName when the loaded document is no spreadsheet.
void RequireSpreadsheet(const css::uno::Reference<css::lang::XComponent> &Document, const QString &FileName);
// The sheets of a loaded spreadsheet a run reads: its active sheet, or every
// sheet in index order. A failure of the office raises EOfficeError.
std::vector<PriceSheet> ReadPriceSheets(const css::uno::Reference<css::lang::XComponent> &Document,
                                        const QString &FileName, const PriceImportOptions &Options, bool WithFormulas);

// The columns of the sheet a run reads as texts and as formulas (0-based).
QList<int> PriceTextColumns(const PriceImportOptions &Options);
QList<int> PriceFormulaColumns(const PriceImportOptions &Options);

// The import of one run over the catalogue data module: each row's search
// cell is matched to an object of the objects list as it is filtered, whose
// purchase prices, and optionally articul, weight and waste, take the row's
// values. The names and articuls of the objects are made blank-free once
// for the run.
class PriceImport {
public:
    PriceImport(TDMC &Module, const PriceImportOptions &Options, const PriceImportContext &Context);
    ~PriceImport();
    PriceImport(const PriceImport &) = delete;
    PriceImport &operator=(const PriceImport &) = delete;

    // Rows from the first one down to the first empty search cell.
    int CountRows(const PriceSheet &Sheet) const;
    // Imports the rows of a sheet; Progress gets the number of the row
    // reached. A failure of a row stops the run.
    void ImportSheet(const PriceSheet &Sheet, const std::function<void(int Row)> &Progress = {});
    // Ends the run, also a stopped one: the price rows' after-apply work,
    // held back while rows are written, runs once, and the priced objects
    // show their new prices.
    void Finish();
    // Names of the objects (not links) that no row priced, in list order.
    QStringList NotImported() const;
    // "Импорт успешно завершен!" and the objects no row priced.
    QString EndMessage() const;

private:
    struct Object {
        QString Name;    // MAT_NAME as stored
        QString Articul; // ARTICUL as stored
        QString N;       // blank-free name, empty when names take no part
        QString A;       // blank-free articul, empty when articuls take no part
        int ID = 0;
        quint64 Mark = 0; // the record's bookmark
        bool Material = false; // Mat_type not 0
        bool Priced = false;
    };

    void ReadObjects();
    void KeyObject(int Index);
    // The object a row updates, or -1.
    int Match(const QString &K, const QString &T) const;
    bool Matches(const Object &Item, const QString &T) const;
    void Update(int Index, const PriceSheet &Sheet, int Row);
    std::optional<double> OperandValue(const PriceSheet &Sheet, const QString &Operand) const;
    void ReadCurrency(const PriceSheet &Sheet, int Row, DataSet &PriceRow, bool Written[3]);
    void ReadMargin(const PriceSheet &Sheet, int Row, DataSet &PriceRow);
    int NewCurrency(const QString &Key, const QList<double> &Rates);
    int NewMargin(const QString &Key, double Value);

    TDMC &FModule;
    PriceImportOptions FOptions;
    PriceImportContext FContext;
    double FFactor = 1;
    std::vector<Object> FObjects;
    // Exact mode: the first object by stored articul and by stored name.
    QHash<QString, int> FByArticul;
    QHash<QString, int> FByName;
    // The bookmarks of the price rows by object ID.
    QHash<int, quint64> FPriceRows;
    // Currencies and margins this run created, by key.
    QHash<QString, int> FCurrencies;
    QHash<QString, int> FMargins;
    // The price rows' after-apply handler, held back until Finish.
    std::function<void(DataSet &)> FPricesApplied;
    bool FFinished = false;
};
