// The report rows of a calculated material list and the renumbering of its
// rows by sash and frame.

#include "data/dm/dm_f.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/line_model/line_model.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>

namespace {

// When the ModelTip hook returns this value, RecalRSPK takes its numbers from the calculation's
// XML document; otherwise it asks the current line model.
constexpr int GraphicEditorMode = 7;

// The number a result item keeps for one key; 0 when it has none (the
// calculation's document is only read).
int ResultNumber(TXMLItem *Results, const char *Group, int Key)
{
    // IndexOfName is asked before NamedItem at both levels, so a null document, a missing group
    // and a missing key each give 0, and NamedItem is called just for items that exist.
    if (!Results || Results->IndexOfName(QLatin1String(Group)) < 0)
        return 0;
    TXMLItem *group = Results->NamedItem(QLatin1String(Group));
    const QString name = QString::number(Key);
    return group->IndexOfName(name) < 0 ? 0 : group->NamedItem(name)->AsInteger();
}

} // namespace

// Works out nos and nor from nop and writes them into the caller's rows, up to and including
// LastIndex. One source serves the whole call, XML or line model; without a source the rows stay
// as they are.
void TDM::RecalRSPK(arrayofmatlist &List, int LastIndex)
{
    const int mode = Hooks().ModelTip ? Hooks().ModelTip() : 0;
    TXMLItem *results = mode == GraphicEditorMode && Hooks().CalcXML ? Hooks().CalcXML() : nullptr;
    const TLineModel *model =
        mode != GraphicEditorMode && Hooks().CurrentLineModel ? Hooks().CurrentLineModel() : nullptr;
    if (!results && !model)
        return;
    // The size is cast to int before 1 is taken off, so an empty list gives -1 and the loop does
    // not run, instead of wrapping round to a huge unsigned number.
    const int last = std::min(LastIndex, int(List.size()) - 1);
    for (int i = 0; i <= last; ++i) {
        matlist &row = List[size_t(i)];
        if (results) {
            // nos is sought first; nor comes straight from nop only when no nos is found, and then
            // replaces the nor the row had. For nop 5, a NOPS entry "5" with value 2 makes nos 2;
            // without one, nor becomes the NOPR number of 5.
            if (row.nop > 0 && row.nos == 0) {
                row.nos = ResultNumber(results, "NOPS", row.nop);
                if (row.nos == 0)
                    row.nor = ResultNumber(results, "NOPR", row.nop);
            }
            // Must follow the step above, because it uses the nos just found there. A negative nos
            // is looked up in NOGR under its signed text, such as "-3".
            if (row.nos > 0 && row.nor == 0)
                row.nor = ResultNumber(results, "NOSR", row.nos);
            else if (row.nos < 0 && row.nor == 0)
                row.nor = ResultNumber(results, "NOGR", row.nos);
        } else {
            if (row.nop > 0 && row.nos == 0) {
                row.nos = model->FindEnclosingOpening(row.nop);
                // The model's region number becomes nor as 1 minus that number: region 1 gives 0
                // and region 3 gives -2. The XML numbers above are taken unchanged.
                if (row.nos == 0)
                    row.nor = 1 - model->FindEnclosingRegion(row.nop);
            }
            if (row.nos > 0 && row.nor == 0)
                row.nor = 1 - model->FindEnclosingRegion(row.nos);
        }
    }
}

// Appends rows 0 to LastIndex of List to Target, one posted record each, after RecalRSPK has
// renumbered them in List itself. LastIndex is an index, not a count.
void TDM::LoadSpisokInCUDataSet(int LastIndex, arrayofmatlist &List, bool Summed, DataSet &Target)
{
    // Checked before RecalRSPK, which would quietly shorten an index that is too large, so a bad
    // call throws with no row changed. With an empty list 0 throws, while -1 passes and returns
    // below without adding anything.
    if (LastIndex >= int(List.size()))
        throw ERangeError(QStringLiteral("{Индекс списка вне границ (%d)}"), {QString::number(LastIndex)});
    RecalRSPK(List, LastIndex);
    if (LastIndex < 0)
        return;

    // The fields of the "CU" layout, looked up once per call.
    const auto f = [&Target](const char *Name) { return Target.FieldByName(QLatin1String(Name)); };
    Field *const no = f("NO"), *const oid = f("OID"), *const cid = f("CID"), *const id = f("ID");
    Field *const name = f("NAME"), *const matName = f("MAT_NAME"), *const value = f("VALUE");
    Field *const inPrice = f("InPrice"), *const price = f("Price"), *const zsumi = f("ZSUMI"), *const zsum = f("ZSUM");
    Field *const qty = f("QTY"), *const rvalue = f("RVALUE"), *const a1 = f("A1"), *const a2 = f("A2");
    Field *const nor = f("NOR"), *const nos = f("NOS"), *const nop = f("NOP"), *const nok = f("NOK");
    Field *const ids = f("IDS"), *const cells = f("CELLS"), *const opid = f("OPID"), *const vh = f("VH");
    Field *const ptypes = f("PTypes"), *const numConstrs = f("NumConstrs");
    Field *const matType = f("Mat_type"), *const recyclers = f("Mat_recyclers");
    Field *const matgroup = f("matgroup"), *const matgroup1 = f("matgroup1"), *const edizm = f("EDIZM");
    Field *const articul = f("articul"), *const weight = f("MAT_WEIGHT");
    Field *const dgroup = f("DGroup"), *const dtype = f("DType"), *const dorder = f("DOrder"), *const calcRem = f("CalcRem");
    Field *const colorName = f("ColorName"), *const colorSide = f("ColorSide");
    // The object cache's texts and numbers, each into its field.
    const char *const cacheTexts[] = {"ComplList", "DrawingRemark", "Offer", "Labels", "Demands", "Sp1", "SP2",
                                      "SP3", "SP4", "SP5", "SP6", "SP7", "SP8", "SP9", "SP10", "OptCode",
                                      "OptSP1", "OptSP2", "OptSP3", "OptSP4", "OptSP5"};
    const char *const cacheIntegers[] = {"ComplListF", "ComplListC", "OptNoF", "OptP1", "OptP2", "OptP3", "OptP4", "OptP5"};
    const char *const cacheFloats[] = {"Rzn", "Lzn"};
    // Position n in each vector pairs with position n in the matching list of ObjectValues; the
    // row loop relies on that shared order.
    std::vector<std::pair<Field *, QString>> texts, integers, floats;
    for (const char *item : cacheTexts)
        texts.push_back({f(item), QLatin1String(item)});
    for (const char *item : cacheIntegers)
        integers.push_back({f(item), QLatin1String(item)});
    for (const char *item : cacheFloats)
        floats.push_back({f(item), QLatin1String(item)});

    const int orderID = offers->Active() && !offers->IsEmpty() ? offers->FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
    const int constructionID =
        constructions->Active() && !constructions->IsEmpty() ? constructions->FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
    double discounts[11] = {};
    if (Hooks().DiscountPercent)
        for (int code = 0; code <= 10; ++code)
            discounts[code] = Hooks().DiscountPercent(code);
    // Without the calculation's cache every object reads as empty. Objects
    // repeat along a list: each is read from the cache once per call.
    TECXMLParser noObject;
    struct ObjectValues {
        QStringList Texts;
        std::vector<int> Integers;
        std::vector<double> Floats;
    };
    QHash<int, ObjectValues> objects;
    // The result refers into the hash, where a later insertion may move entries, so it holds only
    // until the next call; the loop fetches it anew for each row. An absent object is remembered
    // too, with the values of the empty document.
    const auto objectValues = [&](int CacheIndex) -> const ObjectValues & {
        auto found = objects.find(CacheIndex);
        if (found != objects.end())
            return *found;
        TXMLItem *object = Hooks().CalcObjectCacheItem ? Hooks().CalcObjectCacheItem(CacheIndex) : nullptr;
        if (!object)
            object = noObject.Root();
        ObjectValues values;
        for (const auto &item : texts)
            values.Texts << object->NamedItem(item.second)->Text();
        for (const auto &item : integers)
            values.Integers.push_back(object->NamedItem(item.second)->AsInteger());
        for (const auto &item : floats)
            values.Floats.push_back(object->NamedItem(item.second)->AsFloat());
        return *objects.insert(CacheIndex, std::move(values));
    };

    // Views show the rows once, at the end.
    Target.DisableControls();
    const auto enable = qScopeGuard([&Target] { Target.EnableControls(); });
    // Numbering goes on from the records already in Target: with 3 there, the first new row gets
    // NO 4.
    int number = Target.RecordCount();
    for (int i = 0; i <= LastIndex; ++i) {
        const matlist &entry = List[size_t(i)];
        const ObjectValues &object = objectValues(entry.cache_index);
        Target.Append();
        try {
            no->SetAsInteger(++number);
            oid->SetAsInteger(orderID);
            cid->SetAsInteger(constructionID);
            id->SetAsInteger(entry.id);
            name->SetAsString(entry.prof);
            matName->SetAsString(entry.prof);
            value->SetAsFloat(entry.znach);
            inPrice->SetAsFloat(entry.inprize);
            // kurs picks the discount percentage and is clamped to the array, so 12 uses code 10.
            // A prize of 200 with a discount of 15 gives 170; without the discount hook the prize
            // stays whole.
            price->SetAsFloat(entry.prize * (1 - discounts[std::clamp(entry.kurs, 0, 10)] / 100));
            // A row in no unit has no amount to price.
            const double amount =
                entry.mat_type == 0 ? 0 : entry.znach * entry.qty / entry.mat_type * (entry.recyclers / 100 + 1);
            // Both sums read the prices back from their fields, so those must be set first; only
            // ZSUM carries the discount. With znach 3, qty 2, mat_type 6 and recyclers 100, amount
            // is 3 * 2 / 6 * 2 = 2.
            zsumi->SetAsFloat(inPrice->AsFloat() * amount);
            zsum->SetAsFloat(price->AsFloat() * amount);
            if (Summed) {
                qty->SetAsInteger(1);
                // Replaces the VALUE set above with the row's total, since QTY is now 1: qty 4,
                // znach 2.5 and recyclers 100 give 20. The numbers from RecalRSPK are not written
                // in this mode.
                value->SetAsFloat(entry.qty * entry.znach * (entry.recyclers / 100 + 1));
            } else {
                qty->SetAsInteger(entry.qty);
                rvalue->SetAsString(entry.rznach);
                a1->SetAsFloat(entry.a1);
                a2->SetAsFloat(entry.a2);
                nor->SetAsInteger(entry.nor);
                nos->SetAsInteger(entry.nos);
                nop->SetAsInteger(entry.nop);
                nok->SetAsInteger(entry.nok);
                ids->SetAsString(entry.pid);
                cells->SetAsString(entry.cid);
                opid->SetAsInteger(entry.opid);
                vh->SetAsString(entry.vh);
                ptypes->SetAsString(entry.ptypes);
                numConstrs->SetAsString(entry.numconstrs);
            }
            matType->SetAsFloat(entry.mat_type);
            recyclers->SetAsFloat(entry.recyclers);
            matgroup->SetAsString(entry.matgroup);
            matgroup1->SetAsString(entry.matgroup1);
            edizm->SetAsString(entry.edizm);
            articul->SetAsString(entry.articul);
            weight->SetAsFloat(entry.weight);
            dgroup->SetAsInteger(entry.dgroup);
            dtype->SetAsInteger(entry.dtype);
            dorder->SetAsInteger(entry.dorder);
            calcRem->SetAsString(entry.calcrem);
            for (size_t n = 0; n < texts.size(); ++n)
                texts[n].first->SetAsString(object.Texts.at(qsizetype(n)));
            for (size_t n = 0; n < integers.size(); ++n)
                integers[n].first->SetAsInteger(object.Integers[n]);
            for (size_t n = 0; n < floats.size(); ++n)
                floats[n].first->SetAsFloat(object.Floats[n]);
            colorName->SetAsString(entry.color_name);
            colorSide->SetAsString(entry.color_side);
            Target.Post();
        } catch (...) {
            // Drops the half-filled record before the error goes on to the caller; rows posted
            // earlier stay in Target.
            Target.Cancel();
            throw;
        }
    }
}
