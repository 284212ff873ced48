/*
 * Compares and updates parameter trees by walking one table of selector groups in order.
 * CompareXMLParams either tells whether two models have the same selectors, which
 * DistinctModelsDoc uses to assign a model to a set, or brings P1 in line with P3 as long as P1
 * still matches P2. An update handles the selectors first and reaches the price parameters only
 * when all of them matched. Reads go through Child, which copes with null parents, so a missing
 * branch reads as empty text.
 */
#include "offers/model_params.h"

#include "foundation/xml/xml_item.h"

#include <iterator>

namespace {

// A child by name (any case); nullptr when there is none, so a lookup never
// adds to a tree that is only read.
const TXMLItem *Child(const TXMLItem *Item, const QString &Name)
{
    if (!Item)
        return nullptr;
    const int index = Item->IndexOfName(Name);
    return index < 0 ? nullptr : Item->SubItems(index);
}

QString ChildText(const TXMLItem *Item, const QString &Name)
{
    const TXMLItem *child = Child(Item, Name);
    return child ? child->Text() : QString();
}

// How much of a group a table row copies: the whole node, four named children of LamType, or just
// the compared child. LamType is split over three rows because a whole copy at its first row would
// replace SideIndex and ColorIOIndex in P1 before they are compared with P2, and the update would
// then stop at a difference it had made itself.
enum class CopyKind { Whole, LamType, Compared };

struct SelectorGroup {
    const char *Group;
    const char *Compared;
    CopyKind Copy;
};

// In the order they are compared.
const SelectorGroup Groups[] = {
    {"ProfSys", "Name", CopyKind::Whole},
    {"FurnSys", "Name", CopyKind::Whole},
    {"PaneType", "NAME", CopyKind::Whole},
    {"ConstrType", "NAME", CopyKind::Whole},
    {"UType", "NAME", CopyKind::Whole},
    {"LamType", "NAME", CopyKind::LamType},
    {"LamType", "SideIndex", CopyKind::Compared},
    {"LamType", "ColorIOIndex", CopyKind::Compared},
    {"DecorType", "NAME", CopyKind::Whole},
};
// The position of "PaneType" in Groups, counted from 0; it has to change along with any row moved
// or inserted before it.
constexpr int PaneTypeGroup = 2;
constexpr int GlassTemplateTip = -2;

// A missing group or child gives an empty text, so missing and empty count as equal.
QString Compared(const TXMLItem *Root, const SelectorGroup &Group)
{
    return ChildText(Child(Root, QLatin1String(Group.Group)), QLatin1String(Group.Compared));
}

void CopyGroup(TXMLItem *Target, const TXMLItem *Source, const SelectorGroup &Group)
{
    const QString name = QLatin1String(Group.Group);
    const TXMLItem *from = Child(Source, name);
    TXMLItem *to = Target->NamedItem(name);
    switch (Group.Copy) {
    case CopyKind::Whole:
        // A group the source lacks is cleared in the target, not left with its old content.
        if (from)
            to->CopyFrom(from);
        else
            to->Clear();
        break;
    case CopyKind::LamType:
        // Parts missing in the source become empty texts. Child names ignore case, so "Name" here
        // is the "NAME" that the table row compares.
        for (const char *part : {"Index", "ID", "Value", "Name"})
            to->NamedItem(QLatin1String(part))->SetText(ChildText(from, QLatin1String(part)));
        break;
    case CopyKind::Compared:
        to->NamedItem(QLatin1String(Group.Compared))->SetText(ChildText(from, QLatin1String(Group.Compared)));
        break;
    }
}

bool IsGlassTemplate(const TXMLItem *Entry)
{
    const TXMLItem *tip = Child(Entry, QStringLiteral("TIP"));
    return tip && tip->AsInteger() == GlassTemplateTip;
}

// The glass-unit template entry of the additions follows a copied glass
// unit that names a template: the last source entry wins.
void CopyGlassTemplate(TXMLItem *Target, const TXMLItem *Source)
{
    if (ChildText(Child(Source, QStringLiteral("PaneType")), QStringLiteral("Template")).isEmpty())
        return;
    const TXMLItem *from = Child(Source, QStringLiteral("KOMPL"));
    if (!from)
        return;
    TXMLItem *kompl = Target->NamedItem(QStringLiteral("KOMPL"));
    TXMLItem *entry = nullptr;
    // Searching from the end picks the last template entry the target already has; its other
    // additions stay untouched.
    for (int i = kompl->Count() - 1; i >= 0 && !entry; --i) {
        if (IsGlassTemplate(kompl->SubItems(i)))
            entry = kompl->SubItems(i);
    }
    for (int i = 0; i < from->Count(); ++i) {
        const TXMLItem *source = from->SubItems(i);
        if (!IsGlassTemplate(source))
            continue;
        // At most one entry is created: further templates in the source overwrite the same one.
        if (!entry)
            entry = kompl->New(source->Name());
        // Saved and put back, so that the entry keeps its own name whatever CopyFrom brings along.
        const QString name = entry->Name();
        entry->CopyFrom(source);
        entry->SetName(name);
    }
}

// The price parameters copied after the selectors, in this order; the order
// options follow them.
const char *const PriceParams[] = {"R1",  "R2",  "R3",  "R4",  "R5",  "R6",  "R7",  "R8", "R9", "MPRG",
                                   "MV0", "MD0", "MV1", "MD1", "MV2", "MD2", "MV3", "MD3", "MDV", "MV", "DV"};

} // namespace

void CopyTextIfDifferent(TXMLItem *Target, const QString &Source, bool &Changed)
{
    if (Target->Text() == Source)
        return;
    Target->SetText(Source);
    Changed = true;
}

ModelParams::ModelParams(QStringList OfferOptionIDs)
    : FOfferOptionIDs(std::move(OfferOptionIDs))
{
}

bool ModelParams::CompareXMLParams(TXMLItem *P1, const TXMLItem *P2, const TXMLItem *P3, bool Update) const
{
    bool result = false;
    for (int i = 0; i < int(std::size(Groups)); ++i) {
        const SelectorGroup &group = Groups[i];
        // Each group is checked just before it is copied. With P1 and P2 at "A" and P3 at "B", P1
        // becomes "B"; with P1 at "C" the update ends here, leaving later groups and all price
        // parameters alone.
        if (Compared(P1, group) != Compared(P2, group))
            return false;
        // P3 is not touched without Update, which is why IndexOf may pass nullptr for it.
        if (!Update) {
            result = true;
        } else if (Compared(P1, group) != Compared(P3, group)) {
            CopyGroup(P1, P3, group);
            if (i == PaneTypeGroup)
                CopyGlassTemplate(P1, P3);
            result = true;
        }
    }
    if (Update && CopyPriceParams(P1, P3))
        result = true;
    return result;
}

bool ModelParams::CopyPriceParams(TXMLItem *P1, const TXMLItem *P3) const
{
    const TXMLItem *source = Child(P3, QStringLiteral("PRICEPARAM"));
    bool changed = false;
    const auto copy = [&](const QString &Name) {
        const QString text = ChildText(source, Name);
        const TXMLItem *existing = Child(Child(P1, QStringLiteral("PRICEPARAM")), Name);
        // A parameter P1 lacks is created only for a non-empty source text, so no empty nodes
        // appear; one that exists also takes over an empty text.
        if (existing ? existing->Text() != text : !text.isEmpty())
            CopyTextIfDifferent(P1->NamedItem(QStringLiteral("PRICEPARAM"))->NamedItem(Name), text, changed);
    };
    for (const char *name : PriceParams)
        copy(QLatin1String(name));
    // An option is copied only when its node in P3 has a true "Change" child: for ID 12 that is
    // PRICEPARAM/OC_12/Change.
    for (const QString &id : FOfferOptionIDs) {
        const QString name = QStringLiteral("OC_") + id;
        const TXMLItem *mark = Child(Child(source, name), QStringLiteral("Change"));
        if (!mark || !mark->AsBoolean())
            continue;
        copy(name);
        // the position then shows the option as set by the change
        TXMLItem *option = P1->NamedItem(QStringLiteral("PRICEPARAM"))->NamedItem(name);
        CopyTextIfDifferent(option->NamedItem(QStringLiteral("Change")), mark->Text(), changed);
    }
    return changed;
}

int DistinctModelsDoc::IndexOf(const ModelParams &Params, const TXMLItem *Model) const
{
    // The first matching set wins, and comparing without Update leaves the stored sets as they
    // are.
    for (int i = 0; i < FDocument.Root()->Count(); ++i) {
        if (Params.CompareXMLParams(FDocument.Root()->SubItems(i), Model, nullptr, false))
            return i;
    }
    return -1;
}

int DistinctModelsDoc::Add(const TXMLItem *Model)
{
    TXMLItem *set = FDocument.Root()->New();
    set->CopyFrom(Model);
    // New sets go to the end, so indices handed out earlier stay valid until Clear.
    return FDocument.Root()->Count() - 1;
}

int DistinctModelsDoc::Count() const
{
    return FDocument.Root()->Count();
}

TXMLItem *DistinctModelsDoc::Set(int Index) const
{
    return FDocument.Root()->SubItems(Index);
}

void DistinctModelsDoc::Clear()
{
    FDocument.Root()->Clear();
}
