/*
 * Walks the constructions of one or several orders and collects a work item for each, while
 * constructions with the same full name are merged into one combination with summed quantities.
 * SplitValueReader supplies the values behind that name from the current construction row and
 * caches catalogue names between rows. The walk moves the data module's own cursors, so the
 * constructions set is left at its end.
 */
#include "batch_contents.h"

#include "production/dataset_values.h"

#include "data/brsrv.h"
#include "data/colour_names.h"
#include "foundation/lang/translation.h"
#include "data/dm/dm_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>

QString Combination::Line() const
{
    // The arguments bind to the literal before Name is added, so a percent sign in the name is
    // left alone. With q 3 and qs 5 the tail reads " - 3 шт. (5 шт.)" when the unit is
    // untranslated.
    return Name + QStringLiteral(" - %1 %3 (%2 %3)").arg(q).arg(qs).arg(TranslateText(QStringLiteral("{шт.}")));
}

QString SplitValueReader::Name(const char *Table, const char *Field, int ID, bool Strict, const char *Missing,
                               const char *Tail)
{
    // Field is not part of the key, so a table must be read with the same field throughout.
    const QString key = QLatin1String(Table) + u':' + QString::number(ID);
    auto found = FNames.constFind(key);
    if (found == FNames.constEnd()) {
        // table and field are this file's own constants
        const QString sql = QStringLiteral("select %1 from %2 where id = ?").arg(QLatin1String(Field), QLatin1String(Table));
        FbStatement query(FDM.Module().Transaction(dbCatalogue), sql);
        query.SetParam(0, ID);
        query.Execute();
        // A missing row is cached as a null value: the query is not repeated, and a later strict
        // call still raises.
        found = FNames.insert(key, query.Fetch() ? QVariant(query.Value(0).toString()) : QVariant());
    }
    if (found->isNull() && Strict)
        throw Exception(QString::fromUtf8(Missing) + QString::number(ID) + QString::fromUtf8(Tail));
    return found->toString();
}

// Strict affects just the three names looked up by ID; the model kind, colour and prefix are
// derived from the row itself.
SplitValues SplitValueReader::Current(bool Strict)
{
    const DataSet &construction = *FDM.constructions;
    SplitValues values;
    values.PS = Name("profsys", "profname", IntOf(construction, "PSID"), Strict, "Профильная система ID ",
                     " не найдена в базе!");
    values.CT = Name("constrtypes", "name", IntOf(construction, "CTID"), Strict, "Тип конструкций ID ",
                     " не найден в базе!");
    values.UT = Name("utypes", "name", IntOf(construction, "UTypeID"), Strict, "Уплотнитель ID ", " не найден в базе!");
    values.MN = ModelKindName(ModelKind(IntOf(construction, "MT"), IntOf(construction, "U90"), IntOf(construction, "ARKA")));
    values.LT = GroupedColourName(TextOf(construction, "ColorName"));
    values.TN = SplitPrefix(TextOf(construction, "DevNameFull"));
    return values;
}

BatchContents CollectBatchContents(TDM &DM, bool All, bool OnBatchesPage)
{
    if (OnBatchesPage)
        DM.CheckUserRights(*DM.parts, QStringLiteral("opt"), -1);
    BatchContents contents;
    std::map<QString, Combination> combinations;
    SplitValueReader reader(DM);
    DataSet &orders = *DM.offers;
    DataSet &constructions = *DM.constructions;
    // Fills SelectedOffers, whose size is the loop count below.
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
            // Strict, so one missing catalogue name ends the whole collection with an exception
            // and no partial result.
            const SplitValues values = reader.Current(true);
            // A new name starts with zero sums; two constructions with QQ 2 and 3 under one name
            // give q 5.
            Combination &combination = combinations[FullName(values)];
            combination.Values = values;
            combination.Name = FullName(values);
            combination.q += IntOf(constructions, "QQ");
            combination.qs += IntOf(constructions, "QS");
        }
    }
    // The map iterates in key order, which is what sorts the combinations by name.
    for (auto &[name, combination] : combinations)
        contents.Combinations.push_back(std::move(combination));
    return contents;
}
