/*
 * Moves a data set's records to and from a Calc sheet, where a row of field names ties the columns
 * to the fields. Export walks the data set into a CatalogueSheet first, then starts Calc and
 * writes the result out. Import works in two phases: ReadRecords turns the cells into pending
 * values, and only then is the data set emptied and refilled from them.
 */
#include "shell/user_kompl_sheet.h"

#include "catalogue/sheets/catalogue_sheet.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/field_value.h"

#include <algorithm>
#include <vector>

using namespace css;

namespace {

const QString Mark = QStringLiteral("USER_KOMPL");
// Rows count from 0 here: 2, 3 and 4 are the sheet's rows 3, 4 and 5.
constexpr int LabelRow = 2;
constexpr int NameRow = 3;
constexpr int FirstRecordRow = 4;

// A field and the value one row gives it.
struct PendingValue {
    // Belongs to the data set, so a pending row must not outlive the fields it points to.
    Field *Target;
    QVariant Value;
};
using PendingRow = std::vector<PendingValue>;

std::vector<PendingRow> ReadRecords(const CatalogueSheetReader &Sheet, DataSet &DS)
{
    std::vector<std::pair<int, Field *>> columns;
    for (int column = 0;; ++column) {
        const QString name = Sheet.Text(column, NameRow);
        if (name.isEmpty())
            break;
        // A column that matches no data field is passed over but keeps its number: if only column
        // 1 is unknown among three, the list holds 0 and 2, and later cells still reach their own
        // fields.
        if (Field *field = DS.FindField(name); field && field->Kind() == FieldKind::Data)
            columns.emplace_back(column, field);
    }
    std::vector<PendingRow> rows;
    for (int row = FirstRecordRow; !Sheet.Text(0, row).isEmpty(); ++row) {
        PendingRow values;
        for (const auto &[column, field] : columns) {
            double number = 0;
            // A numeric field whose cell holds no number, such as digits typed as text, takes the
            // text conversion below.
            if (IsNumberType(field->DataType()) && (Sheet.Value(column, row) >>= number))
                values.push_back({field, ToFieldValue(field->DataType(), number)});
            else
                values.push_back({field, TextToFieldValue(field->DataType(), Sheet.Text(column, row))});
        }
        rows.push_back(std::move(values));
    }
    return rows;
}

} // namespace

uno::Reference<lang::XComponent> ExportUserKomplSheet(DataSet &DS)
{
    CatalogueSheet sheet;
    sheet.SetKind(Mark);
    ExportDSFieldNames(sheet, 0, LabelRow, DS, true);
    ExportDSFieldNames(sheet, 0, NameRow, DS, false);
    {
        // The block ends the guard before Calc starts, so the controls are on again by then, and
        // the old position is restored while they are still off.
        DS.DisableControls();
        EnableControlsOnExit enable(DS);
        const Bookmark current = DS.IsEmpty() ? 0 : DS.GetBookmark();
        // Starts one row above the records because the loop increments first: the first record
        // lands in row 4.
        int row = NameRow;
        for (DS.First(); !DS.Eof(); DS.Next()) {
            ++row;
            for (const auto &field : DS.Fields()) {
                if (!field->IsNull() && IsNumberType(field->DataType()))
                    sheet.SetNumber(field->Index(), row, field->AsFloat());
                else
                    sheet.SetText(field->Index(), row, field->IsNull() ? QString() : field->AsString());
            }
            sheet.Borders(0, row, std::max(1, DS.FieldCount() - 1));
        }
        if (current != 0 && DS.BookmarkValid(current))
            DS.GotoBookmark(current);
    }

    OfficeParams params;
    params.Hidden = false;
    OO_RunCalc(params);
    sheet.WriteTo(params.Calc, FirstSheet(params.Calc));
    return params.Calc;
}

bool ImportUserKomplSheet(DataSet &DS, const QString &FileName)
{
    OfficeParams params;
    params.FileName = FileName;
    params.Hidden = true;
    OO_RunCalc(params);
    // Declared before the reader, so the reader is destroyed first; the document is closed on the
    // refusal and on an exception as well.
    const DocumentCloser closer(params.Calc);
    bool marked = false;
    std::vector<PendingRow> rows;
    const CatalogueSheetReader sheet(params.Calc);
    marked = sheet.Kind() == Mark;
    if (marked)
        rows = OfficeCall([&] { return ReadRecords(sheet, DS); });
    if (!marked)
        return false;
    DS.DisableControls();
    EnableControlsOnExit enable(DS);
    // Drops an edit or insert still in progress before the records are replaced.
    if (DS.State() != DataSetState::Browse)
        DS.Cancel();
    EmptyClientDataSet(DS);
    for (const PendingRow &row : rows)
        AppendRecord(DS, [&row] {
            for (const PendingValue &value : row)
                value.Target->SetValue(value.Value);
        });
    return true;
}
