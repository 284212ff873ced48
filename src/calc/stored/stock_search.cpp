/*
 * Looks for stock constructions that match the one being calculated and reports each as a
 * calculation warning. The switch and the size tolerances come from the settings, the wanted
 * values from the construction record and the current rows of the system and fittings tables. One
 * pass over the stock list puts each row through the fit tests. The pass moves the data set's own
 * cursor, which a scope object puts back at the end.
 */
#include "calc/stored/stock_search.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_state.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <cmath>

namespace {

constexpr int WidthDeltaSetting = 64;
constexpr int HeightDeltaSetting = 65;
constexpr int SearchSetting = 66;

// An empty value of the stock row fits any: the row leaves that open.
bool IntegerFits(const DataSet &Stock, const char *Name, int Wanted)
{
    const Field *field = Stock.FieldByName(QString::fromLatin1(Name));
    return field->AsString().isEmpty() || field->AsInteger() == Wanted;
}

// An empty Wanted fits only rows whose text is empty too, so a row that names a model is not
// offered when there is none.
bool TextFits(const DataSet &Stock, const char *Name, const QString &Wanted)
{
    const QString text = Stock.FieldByName(QString::fromLatin1(Name))->AsString();
    return text.isEmpty() || text == Wanted;
}

// The tolerance counts both ways and includes its ends: with Wanted 1000 and Delta 20, sizes from
// 980 to 1020 fit.
bool SizeFits(const DataSet &Stock, const char *Name, double Wanted, int Delta)
{
    return std::fabs(Stock.FieldByName(QString::fromLatin1(Name))->AsFloat() - Wanted) <= Delta;
}

// The user's place in the stock list stays where it was.
class KeepRecord {
public:
    explicit KeepRecord(DataSet &Set)
        : FSet(Set)
        , FRecNo(Set.RecNo())
    {
    }
    ~KeepRecord()
    {
        // A record number of 0 or one past the end has no row to return to, so the cursor then
        // stays where it is.
        if (FRecNo > 0 && FRecNo <= FSet.RecordCount())
            FSet.SetRecNo(FRecNo);
    }
    KeepRecord(const KeepRecord &) = delete;
    KeepRecord &operator=(const KeepRecord &) = delete;

private:
    DataSet &FSet;
    int FRecNo;
};

} // namespace

void SearchStockConstructions(int Constr, const QString &ModelName)
{
    CalcState &state = Calc();
    const CalcEnvironment &environment = state.Environment();
    const CalcSettings &settings = environment.Settings();
    if (!settings.Flag(SearchSetting))
        return;
    const int widthDelta = settings.Integer(WidthDeltaSetting);
    const int heightDelta = settings.Integer(HeightDeltaSetting);
    const ConstrRecord &construction = state.ConstrTable[Constr];
    // The stock keeps the systems a row fits by their IDs (PID, FID).
    const int system = environment.profsys().FieldByName(QStringLiteral("ID"))->AsInteger();
    const int fittings = environment.furn().FieldByName(QStringLiteral("ID"))->AsInteger();
    const QString found = TranslateText(QStringLiteral("{На складе есть подходящая конструкция}: ID "));

    DataSet &stock = environment.OstConstructions();
    // Declared before the loop, so the cursor returns even when something in the loop raises.
    const KeepRecord keep(stock);
    for (stock.First(); !stock.Eof(); stock.Next()) {
        if (stock.FieldByName(QStringLiteral("Q"))->AsFloat() < 1)
            continue;
        if (IntegerFits(stock, "PID", system) && IntegerFits(stock, "FID", fittings) &&
            TextFits(stock, "MODELNAME", ModelName) && SizeFits(stock, "W", construction.W, widthDelta) &&
            SizeFits(stock, "H", construction.H, heightDelta) && IntegerFits(stock, "QP", construction.GlazingOpenings) &&
            IntegerFits(stock, "QPO", construction.Sashes))
            AddCalcWarning(found + stock.FieldByName(QStringLiteral("ID"))->AsString());
    }
}
