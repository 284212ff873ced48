#include "production/cut_input_loader.h"

#include "data/dm/dm_f.h"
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
    RowReader(DataSet &set, const QString &setName, int row) : FSet(set), FSetName(setName), FRow(row) {}

    QString Text(const char *name) const
    {
        const Field *field = FSet.FindField(QString::fromLatin1(name));
        return field ? field->AsString() : QString();
    }
    double Real(const char *name) const
    {
        const Field *field = FSet.FindField(QString::fromLatin1(name));
        const double value = field && !field->IsNull() ? field->AsFloat() : 0.0;
        if (!std::isfinite(value) || std::ceil(value) > std::numeric_limits<int>::max()
            || std::floor(value) < std::numeric_limits<int>::min())
            throw ERangeError(QStringLiteral("{Набор %s, строка %d: значение %s вне допустимого диапазона}"),
                              {FSetName, QString::number(FRow), QString::fromLatin1(name)});
        return value;
    }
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
    if (set->RecordCount() > TGenModel::MaxParts)
        throw ERangeError(QStringLiteral("{Набор %s, строка %d: строк больше, чем %d}"),
                          {setName, QString::number(TGenModel::MaxParts + 1), QString::number(TGenModel::MaxParts)});
    int row = 0;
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
    ForEachRow(curpanes, QStringLiteral("curpanes"), [&](const RowReader &r, int) {
        input.Sheets.push_back({r.Whole("ID"), r.Whole("X"), r.Whole("Y"), r.Whole("ZQTY"), r.Whole("Rec"), r.Text("Name")});
    });
    ForEachRow(cuttings, QStringLiteral("cuttings"), [&](const RowReader &r, int row) {
        CutPartRow part;
        part.DrawNo = row;
        part.ID = r.Whole("ID");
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
    if (CurRParams && CurRParams->Active()) {
        input.Params.Open = true;
        if (const Field *material = CurRParams->FindField(QStringLiteral("MAT")))
            input.Params.MAT = material->AsString();
        if (const Field *noOst = CurRParams->FindField(QStringLiteral("NoOst")))
            input.Params.NoOst = noOst->AsInteger();
        if (const Field *offer = CurRParams->FindField(QStringLiteral("Offer")))
            input.Params.Offer = offer->AsString();
        if (const Field *date = CurRParams->FindField(QStringLiteral("OfferDate")))
            input.Params.OfferDate = date->Value().toDate();
    }
    return input;
}
