/*
 * Carries the cutting data between the data module's sets and a plain CutInput, in both
 * directions. For reading, ForEachRow walks an open set and hands each row to a callback through a
 * RowReader, which checks numbers as they are fetched; the parameters come from a single row.
 * WriteCutInput recreates the lists, appends the rows through RowWriter and rewinds them. Both
 * directions move the cursors of the sets they work on.
 */
#include "production/cut_input_loader.h"

#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "production/gen_model.h"

#include <cmath>
#include <limits>

namespace {

// The fields of the current row of one set, checked as they are read.
class RowReader {
public:
    // The set name and row number serve the error message; the values come from wherever the set's
    // cursor stands.
    RowReader(DataSet &set, const QString &setName, int row) : FSet(set), FSetName(setName), FRow(row) {}

    QString Text(const char *name) const
    {
        // A field the set does not have reads as empty text, and Real likewise gives 0 for a
        // missing or null one.
        const Field *field = FSet.FindField(QString::fromLatin1(name));
        return field ? field->AsString() : QString();
    }
    double Real(const char *name) const
    {
        const Field *field = FSet.FindField(QString::fromLatin1(name));
        const double value = field && !field->IsNull() ? field->AsFloat() : 0.0;
        // Testing the rounded value keeps the conversion in Whole within int: 2147483646.5 rounds
        // up to 2147483647 and passes, 2147483647.2 would become 2147483648 and raises. NaN and
        // infinity are refused too.
        if (!std::isfinite(value) || std::ceil(value) > std::numeric_limits<int>::max()
            || std::floor(value) < std::numeric_limits<int>::min())
            throw ERangeError(QStringLiteral("{Набор %s, строка %d: значение %s вне допустимого диапазона}"),
                              {FSetName, QString::number(FRow), QString::fromLatin1(name)});
        return value;
    }
    // Rounds up, so a size of 1200.1 becomes 1201 and never a smaller whole number.
    int Whole(const char *name) const { return int(std::ceil(Real(name))); }

private:
    DataSet &FSet;
    QString FSetName;
    int FRow;
};

// Calls read for every row of an open set, the row number counted from 1.
template <typename Read>
void ForEachRow(DataSet *set, const QString &setName, Read read)
{
    if (!set || !set->Active())
        return;
    // Checked before the first row is read, so an oversized set yields no partial input. The row
    // named in the message is the first one beyond the limit.
    if (set->RecordCount() > TGenModel::MaxParts)
        throw ERangeError(QStringLiteral("{Набор %s, строка %d: строк больше, чем %d}"),
                          {setName, QString::number(TGenModel::MaxParts + 1), QString::number(TGenModel::MaxParts)});
    int row = 0;
    // The callback must not move the set, because this loop steps the same cursor; the set ends at
    // Eof.
    for (set->First(); !set->Eof(); set->Next()) {
        ++row;
        read(RowReader(*set, setName, row), row);
    }
}

} // namespace

CutInput ReadCutInput(const TDM &dm)
{
    return ReadCutInput(dm.curpanes, dm.cuttings, dm.store, dm.CurRParams);
}

CutInput ReadCutInput(DataSet *curpanes, DataSet *cuttings, DataSet *store, DataSet *CurRParams)
{
    CutInput input;
    // The values are matched to CutSheetRow by position, so this list must follow the order of its
    // members. The stock rows below depend on CutStockRow in the same way.
    ForEachRow(curpanes, QStringLiteral("curpanes"), [&](const RowReader &r, int) {
        input.Sheets.push_back({r.Whole("ID"), r.Whole("X"), r.Whole("Y"), r.Whole("ZQTY"), r.Whole("Rec"), r.Text("Name")});
    });
    ForEachRow(cuttings, QStringLiteral("cuttings"), [&](const RowReader &r, int row) {
        CutPartRow part;
        // Counted from the row order and not read from a field, so the order of the set decides
        // the numbering.
        part.DrawNo = row;
        part.ID = r.Whole("ID");
        // Part sizes keep their fractions, unlike sheet and stock sizes, which Whole rounds up.
        part.X = r.Real("X");
        part.Y = r.Real("Y");
        part.ZQTY = r.Whole("ZQTY");
        part.ZOR = r.Whole("ZOR");
        part.ZPR = r.Whole("ZPR");
        part.ZFIG = r.Whole("ZFIG");
        part.ZQTYI = r.Whole("ZQTYI");
        part.ZNO = r.Text("ZNO");
        part.ZPOS = r.Text("ZPOS");
        part.ZCT = r.Text("ZCT");
        part.ZCC = r.Text("ZCC");
        part.ZREM = r.Text("ZREM");
        part.ZREM1 = r.Text("ZREM1");
        part.ZREM2 = r.Text("ZREM2");
        part.ZREM3 = r.Text("ZREM3");
        part.ZREM4 = r.Text("ZREM4");
        part.ZREM5 = r.Text("ZREM5");
        part.Name = r.Text("Name");
        input.Parts.push_back(part);
    });
    ForEachRow(store, QStringLiteral("store"), [&](const RowReader &r, int) {
        input.Stock.push_back({r.Text("NAME"), r.Whole("X"), r.Whole("Y"), r.Whole("ZQTY"), r.Text("ZREM"),
                               r.Text("CEL"), r.Text("Defect")});
    });
    // Takes the row the set stands on, without a loop or the checks of RowReader. A missing field
    // leaves the default in place, and a closed set leaves Open false.
    if (CurRParams && CurRParams->Active()) {
        input.Params.Open = true;
        if (const Field *material = CurRParams->FindField(QStringLiteral("MAT")))
            input.Params.MAT = material->AsString();
        if (const Field *noOst = CurRParams->FindField(QStringLiteral("NoOst")))
            input.Params.NoOst = noOst->AsInteger();
        if (const Field *offer = CurRParams->FindField(QStringLiteral("Offer")))
            input.Params.Offer = offer->AsString();
        // A value that does not convert gives an invalid QDate.
        if (const Field *date = CurRParams->FindField(QStringLiteral("OfferDate")))
            input.Params.OfferDate = date->Value().toDate();
    }
    return input;
}

namespace {

// Sets the fields of the row being appended by name.
class RowWriter {
public:
    explicit RowWriter(DataSet &set) : FSet(set) {}
    // Returns itself so that the fields of one row can be chained in a single expression.
    const RowWriter &operator()(const char *name, const QVariant &value) const
    {
        FSet.FieldByName(QString::fromLatin1(name))->SetValue(value);
        return *this;
    }

private:
    DataSet &FSet;
};

} // namespace

void WriteCutInput(const CutInput &input, TDM &dm)
{
    // Comes first, because the rows below are appended to the lists it creates.
    dm.CreateCutLists();
    int id = 0;
    for (const CutSheetRow &sheet : input.Sheets) {
        AppendRecord(*dm.curpanes, [&] {
            RowWriter(*dm.curpanes)("ID", sheet.ID)("X", sheet.X)("Y", sheet.Y)("ZQTY", sheet.ZQTY)("Rec", sheet.Rec)(
                "Name", sheet.Name);
        });
    }
    for (const CutPartRow &part : input.Parts) {
        AppendRecord(*dm.cuttings, [&] {
            RowWriter(*dm.cuttings)("ID", part.ID)("X", part.X)("Y", part.Y)("ZQTY", part.ZQTY)("ZOR", part.ZOR)(
                "ZPR", part.ZPR)("ZFIG", part.ZFIG)("ZQTYI", part.ZQTYI)("ZNO", part.ZNO)("ZPOS", part.ZPOS)(
                "ZCT", part.ZCT)("ZCC", part.ZCC)("ZREM", part.ZREM)("ZREM1", part.ZREM1)("ZREM2", part.ZREM2)(
                "ZREM3", part.ZREM3)("ZREM4", part.ZREM4)("ZREM5", part.ZREM5)("Name", part.Name);
        });
    }
    for (const CutStockRow &stock : input.Stock) {
        AppendRecord(*dm.store, [&] {
            // CutStockRow carries no ID, so the rows are numbered 1, 2, 3 in input order.
            RowWriter(*dm.store)("ID", ++id)("NAME", stock.NAME)("X", stock.X)("Y", stock.Y)("ZQTY", stock.ZQTY)(
                "ZREM", stock.ZREM)("CEL", stock.CEL)("Defect", stock.Defect);
        });
    }
    if (input.Params.Open) {
        AppendRecord(*dm.CurRParams, [&] {
            RowWriter(*dm.CurRParams)("ID", 1)("MAT", input.Params.MAT)("NoOst", input.Params.NoOst)(
                "Offer", input.Params.Offer)("OfferDate", input.Params.OfferDate);
        });
    } else {
        // ReadCutInput takes Open from whether this set is active, so closing it is what carries a
        // false Open across.
        dm.CurRParams->Close();
    }
    dm.cuttings->RecalculateRows(); // DrawNo numbers the rows
    // Appending leaves the cursors away from the start. CurRParams is not rewound, as it may be
    // closed at this point.
    for (DataSet *list : {dm.curpanes, dm.cuttings, dm.store})
        list->First();
}
