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

// A text of the stock row that names what it fits; a stock list without
// such a field names nothing, so fits any.
QString NamingText(const DataSet &Stock, const QString &Name)
{
    const Field *field = Stock.FindField(Name);
    return field ? field->AsString() : QString();
}

bool NameFits(const DataSet &Stock, const QString &Name, const QString &Wanted)
{
    const QString text = NamingText(Stock, Name);
    return text.isEmpty() || text == Wanted;
}

// An empty count fits any.
bool CountFits(const DataSet &Stock, const char *Name, int Wanted)
{
    const Field *field = Stock.FieldByName(QString::fromLatin1(Name));
    return field->AsString().isEmpty() || field->AsInteger() == Wanted;
}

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
    const QString system = environment.profsys().FieldByName(QStringLiteral("PROFNAME"))->AsString();
    const QString fittings = environment.furn().FieldByName(QStringLiteral("FURN"))->AsString();
    const QString found = TranslateText(QStringLiteral("{На складе есть подходящая конструкция}: ID "));

    DataSet &stock = environment.OstConstructions();
    const KeepRecord keep(stock);
    for (stock.First(); !stock.Eof(); stock.Next()) {
        if (stock.FieldByName(QStringLiteral("Q"))->AsFloat() < 1)
            continue;
        if (NameFits(stock, QStringLiteral("ProfSysName"), system) &&
            NameFits(stock, QStringLiteral("FurnSysName"), fittings) &&
            NameFits(stock, QStringLiteral("MODELNAME"), ModelName) &&
            SizeFits(stock, "W", construction.W, widthDelta) && SizeFits(stock, "H", construction.H, heightDelta) &&
            CountFits(stock, "QP", construction.GlazingOpenings) && CountFits(stock, "QPO", construction.Sashes))
            AddCalcWarning(found + stock.FieldByName(QStringLiteral("ID"))->AsString());
    }
}
