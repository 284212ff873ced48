/*
 * Holds the slots of a walk and turns loaded goods elements into CalcGoods records. The slots are
 * allocated once and reached through checked indexing, while Clear resets them between uses. Goods
 * reads an element through ReadGoods on first request and leaves the record's position in the
 * element's tag, so later requests find it without reading the XML again. Parameter names and
 * values are kept as parallel lists, matched by position alone.
 */
#include "calc/matlist/object_table.h"

#include "calc/state/bounded_table.h"
#include "foundation/xml/xml_item.h"

#include <algorithm>

int ObjectSlot::ParamIndex(const QString &Name) const
{
    // Case is folded character by character, so names of other lengths differ.
    for (int i = 0; i < ParamNames.size(); ++i) {
        const QString &name = ParamNames.at(i);
        if (name.size() == Name.size() && name.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// There is one slot more than MaxSlot because 0 counts too. The vector does not grow afterwards,
// so a reference to a slot stays valid while others are filled.
CalcObjectTable::CalcObjectTable()
    : FSlots(size_t(MaxSlot + 1))
{
    FSlots[0].Name = QStringLiteral("-");
}

ObjectSlot &CalcObjectTable::operator[](int Slot)
{
    if (Slot < 0 || Slot > MaxSlot)
        RaiseTableIndexError("ObjectTable", Slot);
    return FSlots[size_t(Slot)];
}

const ObjectSlot &CalcObjectTable::operator[](int Slot) const
{
    if (Slot < 0 || Slot > MaxSlot)
        RaiseTableIndexError("ObjectTable", Slot);
    return FSlots[size_t(Slot)];
}

// References returned by Goods become invalid here, since the records are destroyed. RootIndex,
// RootDone, PieceCounter, Running and the values set by the engine keep what they hold.
void CalcObjectTable::Clear()
{
    for (ObjectSlot &slot : FSlots)
        slot = ObjectSlot();
    FSlots[0].Name = QStringLiteral("-");
    ObjCount = 0;
    ObjCursor = 1;
    FEvaluating.clear();
    CycleAt = {-1, -1};
    FGoods.clear();
}

bool CalcObjectTable::IsEvaluating(int Slot, int Param) const
{
    return std::find(FEvaluating.begin(), FEvaluating.end(), std::make_pair(Slot, Param)) != FEvaluating.end();
}

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// The lines of a text kept as lines joined by CR LF; a closing line break
// ends the last line and starts none.
QStringList TextLines(const QString &Text)
{
    // Splitting an empty text would give one empty line, which would count as a parameter without
    // a name.
    if (Text.isEmpty())
        return {};
    QStringList lines = Text.split(LineBreak);
    // Only one line is taken off: "a", a blank line and a closing break stay two lines, so names
    // and values still match by position.
    if (Text.endsWith(LineBreak))
        lines.removeLast();
    return lines;
}

QString Child(TXMLItem *Item, const char *Name)
{
    return Item->NamedItem(QLatin1String(Name))->Text();
}

void ReadGoods(CalcGoods &Goods, TXMLItem *Element)
{
    Goods.Element = Element;
    Goods.ID = Element->NamedItem(QStringLiteral("ID"))->AsInteger();
    Goods.Name = Child(Element, "Mat_name");
    const auto number = [Element](const char *Name) { return Element->NamedItem(QLatin1String(Name))->AsFloat(); };
    Goods.MatType = number("Mat_type");
    Goods.Typed = Goods.MatType != 0;
    Goods.TemplateIndex = Element->NamedItem(QStringLiteral("Loaded_cache_index"))->AsInteger();
    Goods.ZGroup = Element->NamedItem(QStringLiteral("ZGroup"))->AsInteger();
    Goods.PriceGroup = Element->NamedItem(QStringLiteral("price_group"))->AsInteger();
    Goods.Price1 = number("price_1");
    Goods.Price2 = number("price_2");
    Goods.Price3 = number("price_3");
    Goods.GoodPO5 = number("GoodP_o5");
    Goods.MatGroup1 = Child(Element, "MatGroup1");
    const QString expression = Child(Element, "Mat_expr");
    // The part behind the first "//" is the price measure: "w*h//w" gives "W*H" and "W". Without
    // "//" the price measure stays empty.
    const qsizetype split = expression.indexOf(QLatin1String("//"));
    Goods.MeasureExpr = (split < 0 ? expression : expression.left(split)).toUpper();
    Goods.PriceMeasureExpr = split < 0 ? QString() : expression.mid(split + 2).toUpper();
    Goods.Rule = Child(Element, "Mat_rule").toUpper();
    Goods.Msg = Child(Element, "msg");
    Goods.Rule1 = Child(Element, "mat_rule1").toUpper();
    Goods.Msg1 = Child(Element, "msg1");
    Goods.RuleAfter = number("mat_rule_after") != 0;
    Goods.Rule1After = number("mat_rule1_after") != 0;
    Goods.ParamNames = TextLines(Child(Element, "ParamsText"));
    TXMLItem *defaults = Element->NamedItem(QStringLiteral("DefParams"));
    for (int i = 0; i < defaults->SubItemCount(); ++i) {
        // Name and value are added together, so both lists have the same length and order.
        Goods.DefNames << defaults->SubItems(i)->Name();
        Goods.DefValues << defaults->SubItems(i)->Text();
    }
    TXMLItem *links = Element->NamedItem(QStringLiteral("Links"));
    for (int l = 0; l < links->SubItemCount(); ++l) {
        TXMLItem *item = links->SubItems(l);
        CalcLink link;
        link.Index = item->NamedItem(QStringLiteral("Index"))->AsInteger();
        link.GID = item->NamedItem(QStringLiteral("GID"))->AsInteger();
        link.ID = item->NamedItem(QStringLiteral("ID"))->AsInteger();
        link.ZType = item->NamedItem(QStringLiteral("ZType"))->AsInteger();
        // The child is a sibling of this element, found by its position in the cache. A negative
        // Index names no child and leaves ChildName empty.
        if (link.Index >= 0)
            link.ChildName = Child(Element->Parent()->SubItems(link.Index), "Name");
        link.Condition = Child(item, "CONFEXPR");
        link.Remark = Child(item, "ZREM");
        link.ParamNames = TextLines(Child(item, "ParamsText1"));
        link.ParamValues = TextLines(Child(item, "ParamsText2"));
        Goods.Links.push_back(std::move(link));
    }
}

} // namespace

const CalcGoods &CalcObjectTable::Goods(TXMLItem *Element)
{
    const std::intptr_t tag = Element->Tag();
    // The tag is the record's position plus one, so 0 stands for no record. Tags outlive Clear,
    // and a leftover one may point past the end or at another element's record; the size and
    // Element checks catch both.
    if (tag > 0 && size_t(tag) <= FGoods.size() && FGoods[size_t(tag - 1)]->Element == Element)
        return *FGoods[size_t(tag - 1)];
    // Each record has its own allocation, so references handed out earlier survive the growth of
    // the vector.
    FGoods.push_back(std::make_unique<CalcGoods>());
    ReadGoods(*FGoods.back(), Element);
    // The size after the push is the new record's position plus one: the first record, at position
    // 0, gets tag 1.
    Element->SetTag(std::intptr_t(FGoods.size()));
    return *FGoods.back();
}
