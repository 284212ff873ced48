/*
 * Builds the catalogue cache from the open goods table and completes its elements on demand.
 * BuildCatalogueCache writes two sorted lists with little more than names and record numbers;
 * GetCalcItemByName searches the first and has LoadMatToXML fill an element that is not loaded
 * yet. Loading moves t_parts to the object's row, and the price, the field copy and the template
 * row are all taken from that current row, so nothing in between may move it. Links are resolved
 * through both lists, which must therefore be complete before the first load.
 */
#include "calc/datamodule/dmr.h"

#include "calc/matlist/param_list.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/utils/stored_values.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Upper case, because parameter names are upper-cased before they are compared with it.
const QString KVO = QStringLiteral("КВО");
const QString LineBreak = QStringLiteral("\r\n");

// The order of upper-cased keys that the cache's lookups search by.
int CompareUpper(const QString &a, const QString &b)
{
    // Callers pass keys already upper-cased. This order must stay the one IndexOfSortedRecord
    // searches by, or its lookups would miss elements that exist.
    return QString::localeAwareCompare(a, b);
}

// An integer key of an index order, NULL first as the data set sorts it.
qint64 SortedKey(const DataSet &DS, int Record, int FieldIndex)
{
    // The minimum value lies below any int ID, so NULL rows at the front keep the binary search
    // valid and never match a requested ID.
    const QVariant value = DS.ValueAt(Record, FieldIndex);
    return value.isNull() ? std::numeric_limits<qint64>::min() : value.toLongLong();
}

// The first record (0-based, in index order) whose integer key is not below
// Key, in a data set indexed on that field.
int LowerBound(const DataSet &DS, int FieldIndex, qint64 Key)
{
    // Records before low have keys below Key, and records from high on do not. With keys 3, 5, 5,
    // 9 and Key 5, high goes 4, 2, 1, then low becomes 1, the first 5. The result is RecordCount
    // when each key is smaller, so callers check it before reading.
    int low = 0;
    int high = DS.RecordCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (SortedKey(DS, middle, FieldIndex) < Key)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The element order of a cache list: by upper-cased key, the row read later
// first among equal keys.
std::vector<int> SortedOrder(const QStringList &UpperKeys)
{
    std::vector<int> order(size_t(UpperKeys.size()));
    std::iota(order.begin(), order.end(), 0);
    // Comparing the record numbers on a tie leaves no two entries equal, so the result is fully
    // determined. Keys B, A, A give the order 2, 1, 0.
    std::sort(order.begin(), order.end(), [&UpperKeys](int a, int b) {
        const int compared = CompareUpper(UpperKeys.at(a), UpperKeys.at(b));
        return compared < 0 || (compared == 0 && a > b);
    });
    return order;
}

// A link's Params when it is a plain quantity, with a decimal point.
bool PlainQuantity(const QString &Params, QString &Quantity)
{
    bool ok = false;
    const double value = QString(Params).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    Quantity = QString(Params).replace(QLatin1Char(','), QLatin1Char('.'));
    return true;
}

// The parameter text of a link: the child object's own parameters, then the
// link's (a plain quantity becoming Q and КВО, multiplied by the owner's КВО
// when it has one).
QString LinkParamText(const QString &ChildParams, const QString &LinkParams, bool OwnerHasKVO)
{
    // With child parameters "A=1", link parameters "2,5" and an owner that has КВО, the result is
    // "A=1,Q=[Q]*2.5,КВО=[КВО]*2.5". The decimal comma has to be gone by then, as a comma also
    // joins the parameters.
    QString text = ChildParams;
    if (!text.isEmpty() && !LinkParams.isEmpty())
        text += QLatin1Char(',');
    QString n;
    if (PlainQuantity(LinkParams, n)) {
        if (OwnerHasKVO)
            text += QStringLiteral("Q=[Q]*") + n + QStringLiteral(",КВО=[КВО]*") + n;
        else
            text += QStringLiteral("Q=") + n + QStringLiteral(",КВО=") + n;
    } else {
        text += LinkParams;
    }
    return text;
}

// The link's parameters as children: each item adds one; a later non-empty
// value also goes to the first child of its name, so that the link's values
// win over the object's own. With the owner's КВО an own КВО is counted per
// owner piece.
void AddLinkParams(TXMLItem &Params, const QString &Text, bool OwnerHasKVO)
{
    // "A=1,A=2" leaves two children A, both with the text 2; "A=1,A=" leaves the first at 1 and
    // adds an empty second one.
    for (const ParamItem &item : SplitParamList(Text)) {
        const QString name = item.Name.toUpper();
        const QString value = item.Value.toUpper();
        Params.New(name)->SetText(value);
        if (value.isEmpty())
            continue;
        // A КВО of 3 becomes "(3)*[КВО]" in the first child of that name. A value that already
        // mentions [КВО], such as the one LinkParamText writes, is not multiplied a second time.
        if (OwnerHasKVO && name == KVO && !value.contains(QStringLiteral("[КВО]")))
            Params.NamedItem(name)->SetText(QStringLiteral("(") + value + QStringLiteral(")*[КВО]"));
        else
            Params.NamedItem(name)->SetText(value);
    }
}

} // namespace

// Needs t_parts open, and leaves the elements of "1" unloaded. Rows are read by record number, and
// the four lists are filled in record order, so a position in them is also a 0-based record
// number.
void TDMr::BuildCatalogueCache()
{
    CatalogueCache.Clear();
    // Kept prices come from the previous contents of the tables, so they go together with the
    // cache.
    ClearInPrices();
    DefaultDevName.clear();
    DefaultDevPriority = 0;
    TXMLItem *byName = CatalogueCache.Root()->NamedItem(QStringLiteral("1"));
    TXMLItem *byID = CatalogueCache.Root()->NamedItem(QStringLiteral("2"));

    const int count = t_parts->RecordCount();
    const int idField = t_parts->FieldByName(QStringLiteral("ID"))->Index();
    const int nameField = t_parts->FieldByName(QStringLiteral("Mat_name"))->Index();
    const int paramsField = t_parts->FieldByName(QStringLiteral("Params"))->Index();
    const int devNameField = t_parts->FieldByName(QStringLiteral("DevName"))->Index();
    const int devPriorityField = t_parts->FieldByName(QStringLiteral("DevPriority"))->Index();
    QStringList ids;
    QStringList names;
    QStringList upperIds;
    QStringList upperNames;
    for (int record = 0; record < count; ++record) {
        ids << QString::number(t_parts->ValueAt(record, idField).toInt());
        names << t_parts->ValueAt(record, nameField).toString();
        upperIds << ids.constLast().toUpper();
        upperNames << names.constLast().toUpper();
        const QString devName = t_parts->ValueAt(record, devNameField).toString();
        const int devPriority = t_parts->ValueAt(record, devPriorityField).toInt();
        // The strict comparison keeps the earlier row when priorities are equal. Among named
        // devices with priorities 0, 5, 2 and 2, the third row wins; 0 never counts as a priority.
        if (!devName.isEmpty() && devPriority > 0 && (DefaultDevPriority == 0 || devPriority < DefaultDevPriority)) {
            DefaultDevName = devName;
            DefaultDevPriority = devPriority;
        }
    }
    // Elements are added in sorted order because IndexOfSortedRecord relies on it. The unsplit
    // Params are stored now so that LoadLinks can read a child's parameters without loading the
    // child.
    for (int record : SortedOrder(upperNames)) {
        TXMLItem *element = byName->New(ids.at(record));
        element->New(QStringLiteral("ID"))->SetText(ids.at(record));
        element->New(QStringLiteral("Name"))->SetText(names.at(record));
        element->New(QStringLiteral("Params"))->SetText(t_parts->ValueAt(record, paramsField).toString());
        // RecNo is 1-based, as SetRecNo expects, while record counts from 0.
        element->New(QStringLiteral("RecNo"))->SetAsInteger(record + 1);
    }
    // IDs are ordered as text, so "10" comes before "9"; lookups in this list must pass the ID as
    // text too.
    for (int record : SortedOrder(upperIds)) {
        TXMLItem *element = byID->New(ids.at(record));
        element->New(QStringLiteral("ID"))->SetText(ids.at(record));
        element->New(QStringLiteral("Name"))->SetText(names.at(record));
        element->New(QStringLiteral("Index"))->SetAsInteger(-1);
        element->New(QStringLiteral("RecNo"))->SetAsInteger(record + 1);
    }
}

// Searches the sorted list, then loads the element on its first use. An element whose row is no
// longer in t_parts is still returned, unloaded, and the load is tried again on the next call.
TXMLItem *TDMr::GetCalcItemByName(const QString &Name)
{
    TXMLItem *byName = CatalogueCache.Root()->NamedItem(QStringLiteral("1"));
    int at = -1;
    const int found = byName->IndexOfSortedRecord(QStringLiteral("Name"), Name, at);
    if (found < 0)
        return nullptr;
    TXMLItem *item = byName->SubItems(found);
    if (!item->NamedItem(QStringLiteral("Loaded"))->AsBoolean())
        LoadMatToXML(item->NamedItem(QStringLiteral("ID"))->AsInteger(), item,
                     item->NamedItem(QStringLiteral("RecNo"))->AsInteger());
    return item;
}

// RecNo is only a hint and is accepted when that row really holds id; a RecNo of 0, out of range
// or pointing at another object falls through to the binary search. When false is returned, the
// current row has not been moved.
bool TDMr::PositionGoods(int id, int RecNo)
{
    const int idField = t_parts->FieldByName(QStringLiteral("ID"))->Index();
    const int count = t_parts->RecordCount();
    if (RecNo > 0 && RecNo <= count && SortedKey(*t_parts, RecNo - 1, idField) == id) {
        t_parts->SetRecNo(RecNo);
        return true;
    }
    const int at = LowerBound(*t_parts, idField, id);
    if (at >= count || SortedKey(*t_parts, at, idField) != id)
        return false;
    t_parts->SetRecNo(at + 1);
    return true;
}

void TDMr::LoadMatToXML(int id, TXMLItem *Item, int RecNo)
{
    if (!PositionGoods(id, RecNo))
        return;
    // Taken while t_parts stands on the object's row, and handed on to the template row at the
    // end.
    const double inPrice = GetInPriceFromTparts();
    // The code below appends children with New, so a repeated load would double them without this.
    for (const char *name : {"Params", "Links", "DefParams"})
        Item->NamedItem(QLatin1String(name))->Clear();
    LoadRecordFromDataSet(*Item, *t_parts);

    // The object's parameters, upper-cased; the first child of a name
    // carries the last value given for it.
    TXMLItem *params = Item->NamedItem(QStringLiteral("Params"));
    // "w=1,h=,w=3" gives the children W, H and W, where the first W ends up as 3. Unlike in
    // AddLinkParams, a later empty value also replaces the first one.
    for (const ParamItem &item : SplitParamList(params->Text())) {
        const QString name = item.Name.toUpper();
        const QString value = item.Value.toUpper();
        params->New(name)->SetText(value);
        params->NamedItem(name)->SetText(value);
    }
    // A parameter named in Cyrillic is a result ("RES") with its default.
    TXMLItem *defParams = Item->NamedItem(QStringLiteral("DefParams"));
    // One line is added for each child, so line i of ParamsText belongs to child i of Params. The
    // children W and КВО give the lines W and RES.
    QStringList names;
    for (int i = 0; i < params->SubItemCount(); ++i) {
        const TXMLItem *param = params->SubItems(i);
        if (!HasCyrillicCapital(param->Name())) {
            names << param->Name();
            continue;
        }
        names << QStringLiteral("RES");
        if (!param->Text().isEmpty())
            defParams->NamedItem(param->Name())->SetText(param->Text());
    }
    Item->NamedItem(QStringLiteral("ParamsText"))->SetText(names.join(LineBreak));

    // The flag is taken from the whole parameter text and decides whether link quantities are
    // multiplied by this object's КВО.
    LoadLinks(id, *Item, ListHasParamName(params->Text(), KVO));
    Item->NamedItem(QStringLiteral("Loaded"))->SetAsBoolean(true);
    // The element gets the index that the new row takes just below: with Last at 4, both use 5.
    // Loading an object again appends another row and points the element to it.
    Item->NamedItem(QStringLiteral("Loaded_cache_index"))->SetAsInteger(TemplateRows.Last + 1);
    ++TemplateRows.Last;
    // The list must have grown before the row is addressed.
    SetSpisokLength(TemplateRows.Rows, TemplateRows.Last);
    FillTemplateRow(TemplateRows.Rows[size_t(TemplateRows.Last)], inPrice);
}

// Starts at the first link whose G_PID is id and stops at the first other key, relying on the
// index of Links. Children are looked up but not loaded, so loading one object does not run on
// through the tree below it.
void TDMr::LoadLinks(int id, TXMLItem &Item, bool OwnerHasKVO)
{
    TXMLItem *links = Item.NamedItem(QStringLiteral("Links"));
    TXMLItem *byName = CatalogueCache.Root()->NamedItem(QStringLiteral("1"));
    TXMLItem *byID = CatalogueCache.Root()->NamedItem(QStringLiteral("2"));
    const auto column = [this](const char *name) { return Links->FieldByName(QLatin1String(name))->Index(); };
    const int parentField = column("G_PID");
    const int count = Links->RecordCount();
    for (int record = LowerBound(*Links, parentField, id);
         record < count && SortedKey(*Links, record, parentField) == id; ++record) {
        const auto value = [this, record, &column](const char *name) { return Links->ValueAt(record, column(name)); };
        const QString childId = QString::number(value("G_ID").toInt());
        int at = -1;
        // A link to an object that is not in the catalogue is left out altogether.
        const int child = byID->IndexOfSortedRecord(QStringLiteral("ID"), childId, at);
        if (child < 0)
            continue;
        const QString linkId = QString::number(value("ID").toInt());
        TXMLItem *link = links->New(linkId);
        link->New(QStringLiteral("GID"))->SetText(childId);
        link->New(QStringLiteral("ID"))->SetText(linkId);
        link->New(QStringLiteral("CONFEXPR"))->SetText(value("ConfExpr").toString().toUpper());
        link->New(QStringLiteral("ZREM"))->SetText(value("ZREM").toString().toUpper());
        link->New(QStringLiteral("ZType"))->SetAsInteger(value("ZTYPE").toInt());
        // The position of the child's name in "1". If it is not found, the index is negative and
        // only the link's own parameters remain.
        const int index =
            byName->IndexOfSortedRecord(QStringLiteral("Name"), byID->SubItems(child)->NamedItem(QStringLiteral("Name"))->Text(), at);
        link->New(QStringLiteral("Index"))->SetAsInteger(index);
        const QString childParams =
            index < 0 ? QString() : byName->SubItems(index)->NamedItem(QStringLiteral("Params"))->Text();
        TXMLItem *params = link->New(QStringLiteral("Params"));
        // The joined text is stored first, then split into children: the object's own parameters
        // come first, so the link's later values can override them.
        params->SetText(LinkParamText(childParams, value("Params").toString(), OwnerHasKVO));
        AddLinkParams(*params, params->Text(), OwnerHasKVO);
        // Both texts get one line for each child, so line i of ParamsText1 names the value in line
        // i of ParamsText2; an empty value keeps its empty line.
        QStringList names;
        QStringList values;
        for (int i = 0; i < params->SubItemCount(); ++i) {
            names << params->SubItems(i)->Name();
            values << params->SubItems(i)->Text();
        }
        link->New(QStringLiteral("ParamsText1"))->SetText(names.join(LineBreak));
        link->New(QStringLiteral("ParamsText2"))->SetText(values.join(LineBreak));
    }
    // The records came in G_PID order, which does not settle their order by ID.
    links->Sort(QStringLiteral("ID:N"));
}

// Copies the current row of t_parts, so the caller must have positioned it. The purchase price is
// passed in because it may come from MatPrices instead of this row.
void TDMr::FillTemplateRow(matlist &Row, double InPrice) const
{
    const auto field = [this](const char *name) { return t_parts->FieldByName(QLatin1String(name)); };
    const auto text = [&field](const char *name) { return field(name)->AsString(); };
    const auto integer = [&field](const char *name) { return field(name)->AsInteger(); };
    const auto real = [&field](const char *name) { return field(name)->AsFloat(); };
    Row.id = integer("ID");
    Row.prof = text("Mat_name");
    Row.weight = real("Mat_weight");
    Row.recyclers = real("Mat_recyclers");
    Row.prize = real("GoodP_o5");
    Row.inprize = InPrice;
    Row.mat_type = real("Mat_type");
    Row.art = integer("ART");
    Row.edizm = text("EDIZM");
    Row.matgroup = text("matgroup");
    Row.matgroup1 = text("matgroup1");
    Row.articul = text("articul");
    Row.minrec = real("minrec");
    Row.offerrem = text("OfferRem");
    Row.nonstandart = text("NonStandart");
    Row.ocname = text("OCName");
    Row.ComplList = integer("ComplList");
    Row.FieldFF = integer("FieldFF");
    Row.devname = text("DevName");
    Row.devpriority = integer("DevPriority");
    Row.dtype = integer("DType");
    Row.dgroup = integer("DGroup");
    Row.dorder = integer("DOrder");
    Row.tn1 = integer("TN1");
    Row.optorder = integer("OptOrder");
    Row.OptL = integer("OptL");
    Row.OptCT = integer("OptCT");
    Row.OptCC = integer("OptCC");
    Row.OptLamAfter = integer("OptLamAfter");
    Row.OptCCOld = integer("OptCCOld");
    // Stored as integers; any value other than 0 counts as true.
    Row.npos = integer("NPOS") != 0;
    Row.nposf = integer("NPOSF") != 0;
    Row.rzn = real("Rzn");
    Row.lzn = real("Lzn");
    Row.KGlass = real("KGlass");
    Row.OptNPS = text("OptNPS");
    Row.indrec = text("OptIndRec");
    Row.color_rule = text("OptColorRule");
}

// A stored price that decodes to 10 is replaced by a listed 12, but stays 10 when the listed price
// is NULL or the object has no row in MatPrices. With neither price the result is -1.
double TDMr::GetInPriceFromTparts()
{
    const int id = t_parts->FieldByName(QStringLiteral("ID"))->AsInteger();
    if (const auto cached = FInPrices.constFind(id); cached != FInPrices.constEnd())
        return *cached;
    const Field *stored = t_parts->FieldByName(QStringLiteral("GoodP_IN"));
    double price = stored->IsNull() ? -1 : DecodeStoredValue(stored->AsFloat());
    // Active is checked first because MatPrices stays closed when it could not be opened.
    if (MatPrices->Active() && MatPrices->Locate(QStringLiteral("ID"), id)) {
        const Field *listed = MatPrices->FieldByName(QStringLiteral("P_IN"));
        if (!listed->IsNull())
            price = DecodeStoredValue(listed->AsFloat());
    }
    // A value that decodes to infinity or NaN becomes 0, which stays distinct from -1 for no
    // price.
    if (!std::isfinite(price))
        price = 0;
    // The results -1 and 0 are kept too, so a price entered later is seen only after
    // ClearInPrices.
    FInPrices.insert(id, price);
    return price;
}

// Affects later reads only: template rows already filled keep the price they were given.
void TDMr::ClearInPrices()
{
    FInPrices.clear();
}
