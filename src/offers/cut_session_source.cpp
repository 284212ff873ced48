/*
 * Feeds the profile cutting from the working session. The constructor copies the order, the
 * position and the panel's choices into one CutConstruction, while the other methods look up
 * parts, components, sashes, cells and elements at the moment they are asked. Those lookups read
 * shared data sets and the current calculation, and Goods and ComponentExcluded move the cursor of
 * the set they search. ExtractProfiles at the end builds a fresh source for each run and hands it
 * to the cutting workspace.
 */
#include "offers/cut_session_source.h"

#include "calc/datamodule/dmr.h"
#include "calc/matlist/form4.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

// A missing, closed or empty set and an unknown field all give a null QVariant, which callers turn
// into 0 or an empty string, so the constructor also works with no order or position open.
QVariant Value(const DataSet *Set, const char *Name)
{
    if (!Set || !Set->Active() || Set->IsEmpty())
        return QVariant();
    const Field *field = Set->FindField(QLatin1String(Name));
    return field ? field->Value() : QVariant();
}

} // namespace

SessionCutSource::SessionCutSource()
{
    CutConstruction &c = FConstruction;
    c.OrderID = Value(DM->offers, "ID").toInt();
    c.OrderNo = Value(DM->offers, "No").toString();
    c.ClientName = Value(DM->offers, "ClientName").toString();
    // Kept apart from the value, because a null ConstructName alone cannot tell a missing field
    // from an empty one.
    c.HasConstructName = DM->offers->FindField(QStringLiteral("CONSTRUCTNAME")) != nullptr;
    c.ConstructName = Value(DM->offers, "CONSTRUCTNAME");
    c.ReadyDate = Value(DM->offers, "ZREADYD");
    c.PositionID = Value(DM->constructions, "ID").toInt();
    c.Position = Value(DM->constructions, "POS").toString();
    CalcState &state = Calc();
    c.Copies = state.ProductQty;
    const CalcPanelState &panel = state.Panel().State();
    c.LamColorName = panel.LamColorName;
    c.LamColor = panel.ColorChoice;
    c.LamSide = panel.ColorSideA;
    c.LamSideSecond = panel.ColorSideB;
    c.ColorMode = panel.LamSideCount;
    c.Description = panel.OfferDSC;
    c.Summary = panel.InfoText;
    c.ProfileSystem = panel.ProfSysName;
    c.Fittings = panel.FurnName;
    c.PaneTypeName = panel.PaneTypeName;
    c.SealName = panel.SealName;
    if (OffersHooks().PaneDescription)
        c.GlassDescription = OffersHooks().PaneDescription();
}

bool SessionCutSource::Goods(int ID, CutGoods &Goods)
{
    DataSet *parts = DMr ? DMr->t_parts : nullptr;
    if (!parts || !parts->Active() || !parts->Locate(QStringLiteral("ID"), ID))
        return false;
    const auto value = [parts](const char *Name) { return Value(parts, Name); };
    Goods.OptL = value("OptL").toInt();
    Goods.OptNPS = value("OptNPS").toString();
    // Slot c of Goods.Header takes the field named at index c, so the order here is part of the
    // result and the list must be at least as long as Header.
    const char *header[] = {"OptL", "OptRS", "OptCW", "OptX", "OptUR", "OptCRS", "OptCRL"};
    for (std::size_t c = 0; c < Goods.Header.size(); ++c)
        Goods.Header[c] = value(header[c]);
    Goods.OptUG = value("OptUG");
    Goods.OptUC = value("OptUC");
    Goods.OptCode = value("OptCode");
    return true;
}

bool SessionCutSource::ComponentExcluded(int Nok)
{
    DataSet &kompl = *DM->curkompl;
    if (!kompl.Active() || Nok > kompl.RecordCount())
        return false;
    kompl.SetRecNo(Nok);
    // The row at position Nok counts only if its own NO is also Nok; in a set whose numbering has
    // gaps the answer is false.
    return kompl.FieldByName(QStringLiteral("NO"))->AsInteger() == Nok
           && kompl.FieldByName(QStringLiteral("KID"))->AsInteger() == -1;
}

CutSash SessionCutSource::Sash(int Nos)
{
    CutSash sash;
    TXMLItem *sashes = Calc().CalcXML.Root()->NamedItem(QStringLiteral("STVORKI"));
    // The loop does not stop at a match, so with two sashes of the same number the later one wins;
    // with none the default CutSash is returned.
    for (int i = 0; i < sashes->Count(); ++i) {
        TXMLItem *item = sashes->SubItems(i);
        if (item->NamedItem(QStringLiteral("NOS"))->AsInteger() != Nos)
            continue;
        sash.OpeningCode = item->NamedItem(QStringLiteral("КодОткрывания"))->AsInteger();
        sash.Shtulp = item->NamedItem(QStringLiteral("ШТУЛЬП"))->AsInteger();
    }
    return sash;
}

QString SessionCutSource::RackCell(int Nor)
{
    // The calculation files a frame's rack cell under minus its number.
    if (Nor < 0 || Nor > CalcState::MaxCell)
        return QString();
    return Calc().RCells[-Nor];
}

bool SessionCutSource::Element(const QString &ID, CutElement &Element)
{
    const ElementRegistry &registry = Calc().CalcElements;
    const qsizetype index = registry.Names.indexOf(ID);
    if (index < 0)
        return false;
    // NOR and Further run parallel to Names but may be shorter; a known element beyond their end
    // still returns true, with empty texts.
    Element.ConstructionNumber =
        std::size_t(index) < registry.NOR.size() ? QString::number(registry.NOR[std::size_t(index)]) : QString();
    Element.Name = index < registry.Further.size() ? registry.Further.at(index) : QString();
    return true;
}

QString SessionCutSource::GroupSummary(const QString &Group, int Nor, int Nos)
{
    QString summary;
    GetMatListSummary(Group, Nor, Nos, summary);
    return summary;
}

bool ExtractProfiles(int MaxIndex, arrayofmatlist &List, int OptProfile, int GroupNo)
{
    SessionCutSource source;
    return CutWorkspace().ExtractProfiles(MaxIndex, List, OptProfile, GroupNo, source, *DM->profiles,
                                          QDate::currentDate());
}
