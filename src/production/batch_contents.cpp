#include "batch_contents.h"

#include "data/dm/dm_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>

namespace {

int IntOf(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QLatin1String(Name))->AsInteger();
}

QString TextOf(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QLatin1String(Name))->AsString();
}

// The text of the catalogue record ID, or empty when it is missing (Strict
// raises Missing followed by the ID and Tail).
QString Lookup(DataSet &Set, int ID, const char *Field, bool Strict, const char *Missing, const char *Tail)
{
    if (Set.Locate(QStringLiteral("ID"), ID))
        return TextOf(Set, Field);
    if (Strict)
        throw Exception(QString::fromUtf8(Missing) + QString::number(ID) + QString::fromUtf8(Tail));
    return {};
}

} // namespace

QString Combination::Line() const
{
    return Name + QStringLiteral(" - %1 шт. (%2 шт.)").arg(q).arg(qs);
}

SplitValues CurrentSplitValues(TDM &DM, bool Strict)
{
    const DataSet &construction = *DM.constructions;
    SplitValues values;
    values.PS = Lookup(*DM.profsys, IntOf(construction, "PSID"), "PROFNAME", Strict, "Профильная система ID ",
                       " не найдена в базе!");
    values.CT = Lookup(*DM.constrtypes, IntOf(construction, "CTID"), "NAME", Strict, "Тип конструкций ID ",
                       " не найден в базе!");
    values.UT = Lookup(*DM.Utypes, IntOf(construction, "UTypeID"), "NAME", Strict, "Уплотнитель ID ",
                       " не найден в базе!");
    values.MN = ModelKindName(ModelKind(IntOf(construction, "MT"), IntOf(construction, "U90"), IntOf(construction, "ARKA")));
    values.LT = TextOf(construction, "ColorName");
    values.TN = SplitPrefix(TextOf(construction, "DevNameFull"));
    return values;
}

BatchContents CollectBatchContents(TDM &DM, bool All, bool OnBatchesPage)
{
    if (OnBatchesPage)
        DM.CheckUserRights(*DM.parts, QStringLiteral("opt"), -1);
    BatchContents contents;
    std::map<QString, Combination> combinations;
    DataSet &orders = *DM.offers;
    DataSet &constructions = *DM.constructions;
    if (All)
        DM.CollectSelectedOfferIds();
    const int count = All ? int(DM.SelectedOffers.size()) : 1;
    for (int n = 0; n < count; ++n) {
        if (All)
            DM.LocateSelectedOffer(n);
        QCoreApplication::processEvents();
        DM.CheckUserRights(orders, QStringLiteral("opt"), -1);
        const int orderID = IntOf(orders, "ID");
        for (constructions.First(); !constructions.Eof(); constructions.Next()) {
            contents.Constructions.push_back({orderID, IntOf(constructions, "ID"), IntOf(constructions, "Q"), 0});
            const SplitValues values = CurrentSplitValues(DM, true);
            Combination &combination = combinations[FullName(values)];
            combination.Values = values;
            combination.Name = FullName(values);
            combination.q += IntOf(constructions, "QQ");
            combination.qs += IntOf(constructions, "QS");
        }
    }
    for (auto &[name, combination] : combinations)
        contents.Combinations.push_back(std::move(combination));
    return contents;
}
