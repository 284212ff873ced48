/*
 * Turns a supplier's price list, opened in the office, into purchase prices, currencies and
 * margins of the catalogue. The sheets are first copied into memory as PriceSheet values, so the
 * import itself makes no further calls to the office. PriceImport indexes the goods records, walks
 * the rows of a sheet, matches the search cell of a row to one object, and writes that object's
 * goods and MatPrices records. While it lives it holds the after-apply handler of MatPrices;
 * Finish puts the handler back and runs it once if something was priced. Finish therefore belongs
 * after the last ImportSheet, and the lists of unpriced objects are meaningful from then on.
 */
#include "catalogue/price_import.h"

#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/office/sheet_reader.h"
#include "foundation/office/uno_support.h"
#include "foundation/utils/stored_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>

#include <QRegularExpression>

#include <algorithm>
#include <utility>

using namespace css;

namespace {

// Rows read from the office in one call.
constexpr int RowsPerRead = 1024;
// The margin columns AE, AF and AG of the price method through currency rates.
constexpr int MarginColumns[] = {30, 31, 32};

// The key field has this name in goods, MatPrices, Currency and Margins alike.
const QString IdField = QStringLiteral("ID");
// The order matters: index k here goes with PriceColumns[k] in the options and with written[k] in
// Update.
const QStringList Prices = {QStringLiteral("P_IN1"), QStringLiteral("P_IN2"), QStringLiteral("P_IN3")};
// The object's sale price in the base currency.
const QString SalePrice = QStringLiteral("GOODP_O5");

// Cuts blanks and control characters such as tabs and line ends, since they compare at or below
// the space. Leading blanks stay, because the result is looked up among names and articuls as
// stored.
QString TrimmedRight(const QString &Text)
{
    qsizetype end = Text.size();
    while (end > 0 && Text.at(end - 1) <= QLatin1Char(' '))
        --end;
    return Text.left(end);
}

// Removes plain spaces wherever they stand, so "AB 12" and "AB12" compare equal; tabs and no-break
// spaces stay.
QString BlankFree(const QString &Text)
{
    QString result = Text;
    result.remove(QLatin1Char(' '));
    return result;
}

// The operands of a formula that name absolute cells, in formula order.
QStringList AbsoluteOperands(const QRegularExpressionMatch &Match)
{
    QStringList operands;
    // Group 0 is the whole formula, so counting starts at 1. For "=H5*$C$1+I5*$D$1+J5*$E$1" the
    // result is $C$1, $D$1, $E$1; the relative operands change from row to row and are left out.
    for (int group = 1; group <= Match.lastCapturedIndex(); ++group)
        if (Match.captured(group).contains(QLatin1Char('$')))
            operands << Match.captured(group);
    return operands;
}

// A number as "0.###" writes it: at most three decimals, no trailing zeros.
QString ThreeDecimals(double Value)
{
    // The fixed three decimals guarantee a point, which stops the loop below before it eats zeros
    // of the whole part: 100 goes "100.000", "100.", "100", and 1.25 goes "1.250", "1.25".
    QString text = QString::number(Value, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A small negative such as -0.0001 rounds to "-0.000" and would otherwise give a key different
    // from that of zero.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace

// --- the sheet ------------------------------------------------------------------

const PriceSheet::Cell *PriceSheet::At(int Column, int Row) const
{
    // Rows without content have no entry, and a kept row ends at its last filled cell, so both
    // lookups can miss inside the used area too.
    const auto row = FCells.constFind(Row);
    if (row == FCells.constEnd() || Column < 0 || Column >= int(row->size()))
        return nullptr;
    return &(*row)[size_t(Column)];
}

double PriceSheet::Value(int Column, int Row) const
{
    const Cell *cell = At(Column, Row);
    return cell ? cell->Value : 0.0;
}

QString PriceSheet::Text(int Column, int Row) const
{
    const Cell *cell = At(Column, Row);
    return cell ? cell->Text : QString();
}

QString PriceSheet::Formula(int Column, int Row) const
{
    // Formulas are held by column first, then by row. A column that was not requested in Read
    // gives an empty text, the same as a cell without a formula.
    const auto column = FFormulas.constFind(Column);
    return column == FFormulas.constEnd() ? QString() : column->value(Row);
}

PriceSheet PriceSheet::Read(const SheetReader &Reader, const PriceImportOptions &Options, bool WithFormulas)
{
    const int columns = Reader.LastColumn() + 1;
    const int rows = Reader.LastRow() + 1;
    // The check stands before the first block is requested, so an oversized sheet costs neither
    // the transfer nor the memory.
    if (rows > MaxRows || columns > MaxColumns)
        throw EFileError(QStringLiteral("{Лист слишком велик: строк %s, столбцов %s; "
                                        "допускается не более %s строк и %s столбцов}"),
                         {QString::number(rows), QString::number(columns), QString::number(MaxRows),
                          QString::number(MaxColumns)});
    PriceSheet sheet;
    sheet.FRows = rows;
    const QList<int> textColumns = PriceTextColumns(Options);
    QList<int> formulaColumns;
    if (WithFormulas)
        for (const int column : PriceFormulaColumns(Options))
            if (column < columns)
                formulaColumns << column;
    for (int first = 0; first < rows; first += RowsPerRead) {
        // The last row is inclusive: 2500 rows are read as 0 to 1023, 1024 to 2047 and 2048 to
        // 2499.
        const int last = std::min(rows, first + RowsPerRead) - 1;
        const uno::Sequence<uno::Sequence<uno::Any>> block = Reader.Block(0, first, columns - 1, last);
        for (int i = 0; i < block.getLength(); ++i) {
            const int row = first + i;
            std::vector<Cell> cells;
            for (int column = 0; column < block[i].getLength(); ++column) {
                const uno::Any &cell = block[i][column];
                double number = 0;
                rtl::OUString text;
                Cell read;
                // Extraction into a double succeeds for numeric cells; others are then tried as
                // text. A text cell keeps the value 0, which the import takes as no price.
                if (cell >>= number) {
                    read.Value = number;
                    // Numbers are shown in their cell's format: asked of the
                    // office only where a text is compared.
                    if (textColumns.contains(column))
                        read.Text = Reader.Text(cell, column, row);
                } else if ((cell >>= text) && !text.isEmpty()) {
                    read.Text = ToQString(text);
                } else {
                    // Skipping empty cells before the resize below is what keeps trailing blanks
                    // out of the stored row.
                    continue;
                }
                // Growing to the current column fills the gap with empty cells: content in columns
                // 2 and 5 alone gives six entries, and the index stays equal to the sheet column.
                cells.resize(size_t(column) + 1);
                cells.back() = std::move(read);
            }
            if (!cells.empty())
                sheet.FCells.insert(row, std::move(cells));
        }
        for (const int column : formulaColumns) {
            const uno::Sequence<uno::Sequence<rtl::OUString>> formulas = Reader.Formulas(column, first, column, last);
            // The rows of the reply count from the start of the block, hence first + i; one column
            // was requested, hence index 0.
            for (int i = 0; i < formulas.getLength(); ++i)
                if (!formulas[i][0].isEmpty())
                    sheet.FFormulas[column].insert(first + i, ToQString(formulas[i][0]));
        }
    }
    return sheet;
}

void RequireSpreadsheet(const uno::Reference<lang::XComponent> &Document, const QString &FileName)
{
    // The query gives an empty reference, not an error, when the document lacks the interface, so
    // the caller gets a message with the file name.
    if (!uno::Reference<sheet::XSpreadsheetDocument>(Document, uno::UNO_QUERY).is())
        throw EFileError(QStringLiteral("{Файл %s не является электронной таблицей}"), {FileName});
}

std::vector<PriceSheet> ReadPriceSheets(const uno::Reference<lang::XComponent> &Document, const QString &FileName,
                                        const PriceImportOptions &Options, bool WithFormulas)
{
    RequireSpreadsheet(Document, FileName);
    const uno::Reference<sheet::XSpreadsheetDocument> spreadsheet(Document, uno::UNO_QUERY_THROW);
    return OfficeCall([&] {
        std::vector<uno::Reference<sheet::XSpreadsheet>> sheets;
        if (Options.WholeFile) {
            const uno::Reference<container::XIndexAccess> all(spreadsheet->getSheets(), uno::UNO_QUERY_THROW);
            for (sal_Int32 i = 0; i < all->getCount(); ++i)
                sheets.emplace_back(all->getByIndex(i), uno::UNO_QUERY_THROW);
        } else {
            const uno::Reference<frame::XModel> model(Document, uno::UNO_QUERY);
            // A document loaded without a window may have no controller. The view is then empty
            // and the first sheet stands in for the active one.
            const uno::Reference<sheet::XSpreadsheetView> view(model.is() ? model->getCurrentController() : nullptr,
                                                               uno::UNO_QUERY);
            sheets.push_back(view.is() ? view->getActiveSheet() : FirstSheet(Document));
        }
        std::vector<PriceSheet> read;
        for (const auto &sheet : sheets)
            read.push_back(PriceSheet::Read(SheetReader(sheet), Options, WithFormulas));
        return read;
    });
}

QList<int> PriceTextColumns(const PriceImportOptions &Options)
{
    // The options count columns from 1 and PriceSheet from 0. ImportSheet and Update compare or
    // store the texts of these columns, so a column newly read through Text must be added here, or
    // its numeric cells come back as empty texts.
    QList<int> columns{Options.SearchColumn - 1};
    if (Options.ArticulColumn > 0)
        columns << Options.ArticulColumn - 1;
    return columns;
}

QList<int> PriceFormulaColumns(const PriceImportOptions &Options)
{
    // The columns right after and two after the third price column.
    const int third = Options.PriceColumns[2];
    QList<int> columns{third, third + 1};
    for (const int column : MarginColumns)
        if (!columns.contains(column))
            columns << column;
    return columns;
}

// --- the run --------------------------------------------------------------------

PriceImport::PriceImport(TDMC &Module, const PriceImportOptions &Options, const PriceImportContext &Context)
    : FModule(Module)
    , FOptions(Options)
    , FContext(Context)
    , FFactor(1 + Options.ExtraMargin / 100.0)
{
    // This comes before the handler is taken away: a constructor that throws runs no destructor,
    // so a failure while reading must find the handler still in its place.
    ReadObjects();
    // Each price row is applied as it is posted; reading every price row
    // again after each one would make a run quadratic.
    FPricesApplied = std::exchange(FModule.MatPrices->Events().AfterApplyUpdates, {});
}

PriceImport::~PriceImport()
{
    // Without a call of Finish the handler is put back but not run.
    if (!FFinished)
        FModule.MatPrices->Events().AfterApplyUpdates = FPricesApplied;
}

void PriceImport::Finish()
{
    if (FFinished)
        return;
    // Set before the work below, so a second call does nothing even if the handler raised an error
    // in the first.
    FFinished = true;
    DataSet &prices = *FModule.MatPrices;
    prices.Events().AfterApplyUpdates = FPricesApplied;
    if (std::none_of(FObjects.begin(), FObjects.end(), [](const Object &Item) { return Item.Priced; }))
        return;
    if (FPricesApplied)
        FPricesApplied(prices);
    TXMLItem &cached = *FModule.PriceCache().Root()->NamedItem(QStringLiteral("1"));
    for (const Object &item : FObjects) {
        // The cache names its entries by object ID. Clearing Loaded is limited to priced objects
        // that have an entry; the others keep their state.
        const int at = item.Priced ? cached.IndexOfName(QString::number(item.ID)) : -1;
        if (at >= 0)
            cached.SubItems(at)->NamedItem(QStringLiteral("Loaded"))->SetAsBoolean(false);
    }
}

void PriceImport::ReadObjects()
{
    DataSet &goods = *FModule.goods;
    const int name = goods.FieldByName(QStringLiteral("MAT_NAME"))->Index();
    const int articul = goods.FieldByName(QStringLiteral("ARTICUL"))->Index();
    const int type = goods.FieldByName(QStringLiteral("Mat_type"))->Index();
    const int id = goods.FieldByName(IdField)->Index();
    // The position in FObjects is the record number at this moment, and FByArticul and FByName
    // store such positions, so the vector must not be reordered or shortened during the run.
    FObjects.resize(size_t(goods.RecordCount()));
    for (int record = 0; record < goods.RecordCount(); ++record) {
        Object &item = FObjects[size_t(record)];
        item.Name = goods.ValueAt(record, name).toString();
        item.Articul = goods.ValueAt(record, articul).toString();
        item.ID = goods.ValueAt(record, id).toInt();
        // The bookmark lets Update return to the record after the order of the list has changed,
        // where the record number would no longer fit.
        item.Mark = goods.BookmarkAt(record);
        item.Material = goods.ValueAt(record, type).toDouble() != 0;
        // Needs Name and Articul filled in above. The search keys are blank-free, while the two
        // hashes below are keyed by the stored texts.
        KeyObject(record);
        // The first object of a key wins, as a search from the top finds it.
        if (!goods.ValueAt(record, articul).isNull() && !FByArticul.contains(item.Articul))
            FByArticul.insert(item.Articul, record);
        if (!goods.ValueAt(record, name).isNull() && !FByName.contains(item.Name))
            FByName.insert(item.Name, record);
    }
    DataSet &prices = *FModule.MatPrices;
    const int priceId = prices.FieldByName(IdField)->Index();
    // If two price rows carry the same ID, the later one replaces the earlier in the hash.
    for (int record = 0; record < prices.RecordCount(); ++record)
        FPriceRows.insert(prices.ValueAt(record, priceId).toInt(), prices.BookmarkAt(record));
}

// Rebuilds the two search keys from the stored texts. A field that takes no part gets an empty
// key, which Matches passes over; Update calls this again after an articul changes.
void PriceImport::KeyObject(int Index)
{
    Object &item = FObjects[size_t(Index)];
    item.N = FOptions.MatchFields == PriceImportOptions::Fields::Articul ? QString() : BlankFree(item.Name);
    item.A = FOptions.MatchFields == PriceImportOptions::Fields::Name ? QString() : BlankFree(item.Articul);
}

// Unlike ImportSheet, this does not step over gaps: with FirstRow 2, texts in rows 2 to 4 and
// again in row 6, the count is 3. It ends at the sheet's edge at the latest, since cells beyond it
// read as empty.
int PriceImport::CountRows(const PriceSheet &Sheet) const
{
    const int column = FOptions.SearchColumn - 1;
    int row = FOptions.FirstRow - 1;
    while (!Sheet.Text(column, row).isEmpty())
        ++row;
    return row - (FOptions.FirstRow - 1);
}

bool PriceImport::Matches(const Object &Item, const QString &T) const
{
    // The emptiness tests are necessary because an empty string is contained in any text; without
    // them an object lacking a name or articul would match whichever row came first.
    const auto fieldInCell = [&] {
        return (!Item.N.isEmpty() && T.contains(Item.N)) || (!Item.A.isEmpty() && T.contains(Item.A));
    };
    // An empty search text is found in no field.
    const auto cellInField = [&] {
        return !T.isEmpty() && ((!Item.N.isEmpty() && Item.N.contains(T)) || (!Item.A.isEmpty() && Item.A.contains(T)));
    };
    switch (FOptions.MatchMode) {
    case PriceImportOptions::Mode::InFile:
        return fieldInCell();
    case PriceImportOptions::Mode::InBase:
        return cellInField();
    case PriceImportOptions::Mode::Anywhere:
        return fieldInCell() || cellInField();
    case PriceImportOptions::Mode::Exact:
        return (!Item.N.isEmpty() && T == Item.N) || (!Item.A.isEmpty() && T == Item.A);
    }
    return false;
}

// K is the cell cut on the right, used for the lookups by stored text; T is the same cell without
// spaces, used for the comparison in Matches.
int PriceImport::Match(const QString &K, const QString &T) const
{
    if (FObjects.empty())
        return -1;
    if (FOptions.MatchMode == PriceImportOptions::Mode::Exact) {
        // The search starts at the first object and moves only when the
        // stored articul or name equals the cell; the name wins.
        int at = 0;
        const Object &first = FObjects.front();
        if (!first.A.isEmpty())
            at = FByArticul.value(K, at);
        // The articul's hit is passed as the default, so it survives when the name is not found.
        if (!first.N.isEmpty())
            at = FByName.value(K, at);
        // The candidate is confirmed by its own keys. If neither lookup moved it, object 0 is
        // tested here, and -1 is returned unless it equals the cell.
        return Matches(FObjects[size_t(at)], T) ? at : -1;
    }
    // With the containment modes several objects can fit one cell; the first in list order is
    // taken.
    for (size_t i = 0; i < FObjects.size(); ++i)
        if (Matches(FObjects[i], T))
            return int(i);
    return -1;
}

void PriceImport::ImportSheet(const PriceSheet &Sheet, const std::function<void(int Row)> &Progress)
{
    const int column = FOptions.SearchColumn - 1;
    int row = FOptions.FirstRow - 1;
    // A blank search cell in the first row ends the import at once, because gaps are stepped over
    // only after a row with text.
    while (!Sheet.Text(column, row).isEmpty()) {
        const QString text = Sheet.Text(column, row);
        // A row that matches nothing is passed over silently; objects left without a price show up
        // later in NotImported.
        const int matched = Match(TrimmedRight(text), BlankFree(text));
        if (matched >= 0)
            Update(matched, Sheet, row);
        ++row;
        // After the increment, the 0-based index of the next row equals the 1-based number of the
        // row just finished.
        if (Progress)
            Progress(row);
        // The count starts at 0, so with EmptyRows 2 up to three blank rows are crossed before the
        // outer condition ends the sheet. The test against Rows keeps the search from running past
        // the used area.
        for (int look = 0; look <= FOptions.EmptyRows && Sheet.Text(column, row).isEmpty() && row < Sheet.Rows();
             ++look)
            ++row;
    }
}

void PriceImport::Update(int Index, const PriceSheet &Sheet, int Row)
{
    Object &item = FObjects[size_t(Index)];
    DataSet &goods = *FModule.goods;
    DataSet &prices = *FModule.MatPrices;
    // The bookmark is tried first and the ID is the fallback. If the record is gone from the list,
    // the row is dropped before anything is edited and the object stays unpriced.
    if (goods.BookmarkValid(item.Mark))
        goods.GotoBookmark(item.Mark);
    else if (!goods.Locate(IdField, item.ID))
        return;
    goods.Edit();
    // The price row is sought by its remembered bookmark, then by ID, and is appended if both
    // fail, so a repeated object in the sheet updates one row.
    const quint64 priceRow = FPriceRows.value(item.ID, 0);
    if (prices.BookmarkValid(priceRow)) {
        prices.GotoBookmark(priceRow);
        prices.Edit();
    } else if (prices.Locate(IdField, item.ID)) {
        prices.Edit();
    } else {
        prices.Append();
        prices.FieldByName(IdField)->SetAsInteger(item.ID);
        // The older cost stays as stored: it is encoded already.
        const Field *older = goods.FieldByName(QStringLiteral("GoodP_IN"));
        if (!older->IsNull())
            prices.FieldByName(Prices.at(0))->SetAsFloat(older->AsFloat());
    }
    // The prices this row gives in plain values; only they are encoded
    // below, so a price kept from before is never encoded twice.
    bool written[3] = {false, false, false};
    const int *columns = FOptions.PriceColumns;
    // With a price column in use, the old amounts are wiped first, so a blank or zero cell leaves
    // its price null instead of mixing old and new. With no such column, the stored prices remain.
    if (std::any_of(columns, columns + 3, [](int column) { return column >= 1; }))
        for (const QString &price : Prices)
            prices.FieldByName(price)->Clear();
    for (int k = 0; k < 3; ++k) {
        if (columns[k] <= 0)
            continue;
        // With an extra margin of 15 the factor is 1.15, so a cell of 200 becomes 230.
        const double value = Sheet.Value(columns[k] - 1, Row) * FFactor;
        if (value != 0) {
            prices.FieldByName(Prices.at(k))->SetAsFloat(value);
            written[k] = true;
        }
    }
    if (FOptions.ArticulColumn > 0) {
        const QString articul = Sheet.Text(FOptions.ArticulColumn - 1, Row);
        if (!articul.isEmpty())
            goods.FieldByName(QStringLiteral("ARTICUL"))->SetAsString(articul);
    }
    // Blank, text and zero cells leave the stored value as it is. The extra margin is not applied,
    // as these are not prices.
    const auto setNonZero = [&](int Column, const char *FieldName) {
        if (Column <= 0)
            return;
        const double value = Sheet.Value(Column - 1, Row);
        if (value != 0)
            goods.FieldByName(QString::fromLatin1(FieldName))->SetAsFloat(value);
    };
    setNonZero(FOptions.WeightColumn, "MAT_WEIGHT");
    setNonZero(FOptions.RecyclersColumn, "MAT_Recyclers");

    // 0-based: the columns right after and two after the third price column.
    const int after = columns[2];
    if (FContext.ClientID == 0) {
        // The fallback applies when the price columns gave nothing and no older price remained.
        // With the default columns, P_IN3 is then taken from K, and the sale price below comes
        // from L in either case.
        if (std::all_of(Prices.begin(), Prices.end(),
                        [&prices](const QString &price) { return prices.FieldByName(price)->IsNull(); })) {
            prices.FieldByName(Prices.at(2))->SetAsFloat(Sheet.Value(after, Row) * FFactor);
            written[2] = true;
        }
        goods.FieldByName(SalePrice)->SetAsFloat(Sheet.Value(after + 1, Row) * FFactor);
    }
    if (FContext.RatesAndMargins) {
        // Runs before the encoding below, because it may put a plain amount into P_IN1 and reports
        // this through written.
        ReadCurrency(Sheet, Row, prices, written);
        ReadMargin(Sheet, Row, prices);
    }

    // The base cost is derived from the amounts, so the value stored for the former amounts is
    // dropped.
    prices.FieldByName(QStringLiteral("P_IN"))->Clear();
    for (int k = 0; k < 3; ++k) {
        Field *price = prices.FieldByName(Prices.at(k));
        // The null test is needed beside the flag: ReadCurrency can clear P_IN2 and P_IN3 after
        // they were marked as written.
        if (written[k] && !price->IsNull())
            price->SetAsFloat(EncodeStoredValue(price->AsFloat()));
    }
    // Set ahead of the posts, so Finish still does its closing work for a run that stopped in one
    // of them.
    item.Priced = true;
    prices.Post();
    // A row just appended has a usable place only after its post; a later sheet row for the same
    // object finds it through this entry.
    FPriceRows.insert(item.ID, prices.GetBookmark());
    goods.Post();
    for (DataSet *edited : {&prices, &goods})
        if (edited->State() == DataSetState::Edit || edited->State() == DataSetState::Insert)
            edited->Cancel();
    // A new articul takes part in the rows that follow, the old one no more.
    const QString articul = goods.FieldByName(QStringLiteral("ARTICUL"))->AsString();
    if (articul == item.Articul)
        return;
    // The old text is kept for the index repair below, while KeyObject needs the new one already
    // in place.
    const QString previous = std::exchange(item.Articul, articul);
    KeyObject(Index);
    // The entry is touched only if it points to this object. If objects 3 and 7 both had "X1" and
    // 3 is renamed, "X1" passes to 7; the search can start after Index because the entry held the
    // first bearer.
    if (FByArticul.value(previous, -1) == Index) {
        FByArticul.remove(previous);
        for (size_t i = size_t(Index) + 1; i < FObjects.size(); ++i)
            if (FObjects[i].Articul == previous) {
                FByArticul.insert(previous, int(i));
                break;
            }
    }
    // Keeps the rule that the first object of an articul wins: a missing entry defaults to Index
    // and is added, a later holder is replaced, an earlier one stays.
    if (FByArticul.value(articul, Index) >= Index)
        FByArticul.insert(articul, Index);
}

std::optional<double> PriceImport::OperandValue(const PriceSheet &Sheet, const QString &Operand) const
{
    static const QRegularExpression cell(QStringLiteral("^([A-Z]{1,3})([0-9]+)$"));
    const QRegularExpressionMatch match = cell.match(QString(Operand).remove(QLatin1Char('$')).trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    int column = 0;
    // Column letters are digits in base 26 with A as 1: "$AE$12" becomes AE12, 1 * 26 + 5 = 31, so
    // the cell read is column 30, row 11. Lower-case letters or a sheet name before the address do
    // not fit the pattern and give no value.
    for (const QChar letter : match.captured(1))
        column = column * 26 + (letter.unicode() - 'A' + 1);
    return Sheet.Value(column - 1, match.captured(2).toInt() - 1);
}

void PriceImport::ReadCurrency(const PriceSheet &Sheet, int Row, DataSet &PriceRow, bool Written[3])
{
    const int column = FOptions.PriceColumns[2];
    const QString formula = Sheet.Formula(column, Row);
    // Without a formula, as when formulas were not read, the currency and prices of the row stay
    // untouched.
    if (formula.isEmpty())
        return;
    static const QRegularExpression sum(QStringLiteral("^=(.*?)\\*(.*?)\\+(.*?)\\*(.*?)\\+(.*?)\\*(.*?)$"));
    const QRegularExpressionMatch match = sum.match(formula);
    if (!match.hasMatch()) {
        // A formula cell that is not a sum of three products counts as one plain amount. It
        // replaces the three prices, and the flag makes Update encode it.
        const double value = Sheet.Value(column, Row);
        if (value != 0) {
            PriceRow.FieldByName(Prices.at(0))->SetAsFloat(value);
            PriceRow.FieldByName(Prices.at(1))->Clear();
            PriceRow.FieldByName(Prices.at(2))->Clear();
            Written[0] = true;
        }
        return;
    }
    try {
        const QStringList operands = AbsoluteOperands(match);
        const QString key = operands.join(QLatin1Char('/'));
        // The cell addresses joined by slashes identify a currency within the run, so rows whose
        // formulas point to the same rate cells share one record; 0 means not created yet.
        int id = FCurrencies.value(key, 0);
        if (id == 0) {
            QList<double> rates;
            for (const QString &operand : operands) {
                const std::optional<double> rate = OperandValue(Sheet, operand);
                if (!rate)
                    throw EConvertError(QStringLiteral("{Неверная ссылка на ячейку %s}"), {operand});
                rates << *rate;
            }
            id = NewCurrency(key, rates);
        }
        PriceRow.FieldByName(QStringLiteral("C_ID"))->SetAsInteger(id);
    } catch (const Exception &) {
        // A failure here costs the row its currency but not its prices. The half-filled record
        // must be cancelled first, or the next Append would meet a data set still in insert state.
        if (FModule.Currency->State() == DataSetState::Insert)
            FModule.Currency->Cancel();
        PriceRow.FieldByName(QStringLiteral("C_ID"))->Clear();
    }
}

void PriceImport::ReadMargin(const PriceSheet &Sheet, int Row, DataSet &PriceRow)
{
    const int after = FOptions.PriceColumns[2];
    try {
        int column = after + 1;
        // In this method the margin stands in one of the three margin columns. None filled leaves
        // M_ID alone; several are ambiguous and end in the handler below, which clears it.
        if (FContext.PriceMethod == 1) {
            QList<int> held;
            for (const int margin : MarginColumns)
                if (Sheet.Value(margin, Row) != 0)
                    held << margin;
            if (held.isEmpty())
                return;
            if (held.size() > 1)
                throw EConvertError(QStringLiteral("{В строке %s несколько наценок}"), {QString::number(Row + 1)});
            column = held.first();
        }
        const QString formula = Sheet.Formula(column, Row);
        if (formula.isEmpty())
            return;
        // The first group ends at the first asterisk and the second takes the rest. In
        // "=K5*$M$1*2" the second operand is "$M$1*2", which is no cell address, so M_ID ends up
        // cleared.
        static const QRegularExpression product(QStringLiteral("^=(.*?)\\*(.*?)$"));
        const QRegularExpressionMatch match = product.match(formula);
        if (!match.hasMatch()) {
            PriceRow.FieldByName(QStringLiteral("M_ID"))->Clear();
            return;
        }
        const QStringList operands = AbsoluteOperands(match);
        QString key = operands.join(QLatin1Char('/'));
        if (operands.isEmpty()) {
            const double divisor = Sheet.Value(after, Row);
            if (divisor == 0)
                throw EMathError(QStringLiteral("{Деление на ноль в строке %s}"), {QString::number(Row + 1)});
            // Without an absolute operand the margin is the ratio of the two columns: 150 over 120
            // gives "1.25". Rounding to three decimals lets rows with nearly equal ratios share
            // one margin.
            key = ThreeDecimals(Sheet.Value(after + 1, Row) / divisor);
        }
        int id = FMargins.value(key, 0);
        if (id == 0) {
            // The key is itself the number when it came from the ratio. Otherwise the last
            // absolute operand supplies the value: "=K5*$M$1" takes the content of M1.
            double value = key.toDouble();
            if (!operands.isEmpty()) {
                const std::optional<double> cell = OperandValue(Sheet, operands.last());
                if (!cell)
                    throw EConvertError(QStringLiteral("{Неверная ссылка на ячейку %s}"), {operands.last()});
                value = *cell;
            }
            id = NewMargin(key, value);
        }
        PriceRow.FieldByName(QStringLiteral("M_ID"))->SetAsInteger(id);
    } catch (const Exception &) {
        // As with currencies, an unfinished record is withdrawn and the row goes on without a
        // margin.
        if (FModule.Margins->State() == DataSetState::Insert)
            FModule.Margins->Cancel();
        PriceRow.FieldByName(QStringLiteral("M_ID"))->Clear();
    }
}

int PriceImport::NewCurrency(const QString &Key, const QList<double> &Rates)
{
    DataSet &currency = *FModule.Currency;
    // The ID is reserved beforehand because the caller stores it in the price row as the reference
    // to this record.
    const int id = FModule.Module().ReservePId(QStringLiteral("currency"));
    currency.Append();
    currency.FieldByName(IdField)->SetAsInteger(id);
    currency.FieldByName(QStringLiteral("NAME"))->SetAsString(Key);
    // Rates follow the order of the formula's operands: the first goes to C1, the second to C2.
    for (int k = 0; k < Rates.size(); ++k)
        currency.FieldByName(QStringLiteral("C") + QString::number(k + 1))->SetAsFloat(Rates.at(k));
    currency.Post();
    // Remembered after the post, so a record that failed to post is not handed to later rows.
    FCurrencies.insert(Key, id);
    return id;
}

int PriceImport::NewMargin(const QString &Key, double Value)
{
    DataSet &margins = *FModule.Margins;
    const int id = FModule.Module().ReservePId(QStringLiteral("Margins"));
    margins.Append();
    margins.FieldByName(IdField)->SetAsInteger(id);
    margins.FieldByName(QStringLiteral("NAME"))->SetAsString(Key);
    margins.FieldByName(QStringLiteral("ZVALUE"))->SetAsFloat(Value);
    margins.Post();
    // As in NewCurrency, the key enters the hash after a successful post; ReadMargin then finds
    // the ID by it.
    FMargins.insert(Key, id);
    return id;
}

QStringList PriceImport::NotImported() const
{
    QStringList names;
    for (const Object &item : FObjects)
        if (item.Material && !item.Priced)
            names << item.Name;
    return names;
}

QString PriceImport::EndMessage() const
{
    QString text = TranslateText(QStringLiteral("{Импорт успешно завершен!}"));
    const QStringList names = NotImported();
    // Object names are joined on outside TranslateText, so they appear as stored, one to a line.
    if (!names.isEmpty())
        text += QStringLiteral("\n\n") +
                TranslateText(QStringLiteral("{Внимание! Не были импортированы цены на следующие объекты:}")) +
                QLatin1Char('\n') + names.join(QLatin1Char('\n'));
    return text;
}
