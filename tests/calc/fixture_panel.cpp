/*
 * Fills a calculation panel's state from an XML fixture and stands in for the panel's own actions
 * during a test. LoadPanelState walks the root's children and hands each to a setter looked up by
 * name; the setters convert the text through one typed path and write straight into the
 * CalcPanelState passed to them. The FixturePanel methods then work on that state and on the data
 * sets and table cache of the bound calculation environment, so the environment must be bound
 * before they are called. Selections made later through SelectItem overwrite the same state
 * members that the loader filled. Actions without a result of their own leave a trace in counters
 * and in Calls.
 */
#include "fixture_panel.h"

#include <vector>

#include "fixture_tables.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/field_defs.h"

#include <QHash>

#include <functional>

namespace {

using Setter = std::function<void(CalcPanelState &, const TXMLItem &, const QString &)>;

// Wraps the element in a list with a single field definition, because FixtureValue converts
// against definitions. Panel values thus go through the same conversion as table values, and Place
// is the text that tells the reader of an error where the value stood.
QVariant Converted(const TXMLItem &Item, FieldType Type, const QString &Place)
{
    FieldDefList defs;
    defs.Add(Item.Name(), Type);
    return FixtureValue(Item, defs, 0, Place);
}

// The value of the element in the type of its member.
template <class T>
Setter ValueOf(T CalcPanelState::*member, FieldType type)
{
    // The lambda keeps the member pointer and the type by value and gets the state only when it
    // runs, so one setter can serve many panels. The type has to suit T: value<T>() yields a
    // default value, with no error, when the variant cannot be converted to T.
    return [member, type](CalcPanelState &state, const TXMLItem &item, const QString &place) {
        state.*member = Converted(item, type, place).value<T>();
    };
}

Setter TextOf(QString CalcPanelState::*member)
{
    return ValueOf(member, FieldType::WideString);
}

Setter IntegerOf(int CalcPanelState::*member)
{
    return ValueOf(member, FieldType::Integer);
}

Setter NumberOf(double CalcPanelState::*member)
{
    return ValueOf(member, FieldType::Float);
}

Setter FlagOf(bool CalcPanelState::*member)
{
    return ValueOf(member, FieldType::Boolean);
}

// Turns "1,11" into the list 1, 11. Parts are trimmed, so "1, 11" gives the same result, and each
// part is converted on its own with the Place of the whole element.
QList<int> IntegerList(const TXMLItem &Item, const QString &Place)
{
    QList<int> values;
    // Splitting an empty text gives one empty part, which would then go to the integer conversion;
    // returning here makes an empty element mean an empty list.
    if (Item.Text().isEmpty())
        return values;
    TXMLItem part;
    for (const QString &text : Item.Text().split(QLatin1Char(','))) {
        part.SetText(text.trimmed());
        values.append(Converted(part, FieldType::Integer, Place).toInt());
    }
    return values;
}

Setter ListOf(QList<int> CalcPanelState::*member)
{
    // The list is assigned whole, so loading replaces what the member held before and does not
    // append to it.
    return [member](CalcPanelState &state, const TXMLItem &item, const QString &place) {
        state.*member = IntegerList(item, place);
    };
}

// Builds the table from element name to setter, in the spelling of the members; LoadPanelState
// folds the keys to upper case. A new member of the state can be loaded from a fixture only after
// it has an entry here or in PanelOffsets.
QHash<QString, Setter> Setters()
{
    QHash<QString, Setter> setters = {
        {QStringLiteral("ProfSysName"), TextOf(&CalcPanelState::ProfSysName)},
        {QStringLiteral("FurnName"), TextOf(&CalcPanelState::FurnName)},
        {QStringLiteral("PaneTypeName"), TextOf(&CalcPanelState::PaneTypeName)},
        {QStringLiteral("PaneTypeIndex"), IntegerOf(&CalcPanelState::PaneTypeIndex)},
        {QStringLiteral("LamColorName"), TextOf(&CalcPanelState::LamColorName)},
        {QStringLiteral("LamColorIndex"), IntegerOf(&CalcPanelState::LamColorIndex)},
        {QStringLiteral("LamSideName"), TextOf(&CalcPanelState::LamSideName)},
        {QStringLiteral("ConstrTypeName"), TextOf(&CalcPanelState::ConstrTypeName)},
        {QStringLiteral("ConstrTypeIndex"), IntegerOf(&CalcPanelState::ConstrTypeIndex)},
        {QStringLiteral("SealName"), TextOf(&CalcPanelState::SealName)},
        {QStringLiteral("DecorName"), TextOf(&CalcPanelState::DecorName)},
        {QStringLiteral("OverlayColorName"), TextOf(&CalcPanelState::OverlayColorName)},
        {QStringLiteral("OverlayColorIndex"), IntegerOf(&CalcPanelState::OverlayColorIndex)},
        {QStringLiteral("Qty"), IntegerOf(&CalcPanelState::Qty)},
        {QStringLiteral("MountingBox"), FlagOf(&CalcPanelState::MountingBox)},
        {QStringLiteral("MountingOnlyBox"), FlagOf(&CalcPanelState::MountingOnlyBox)},
        {QStringLiteral("DemountingBox"), FlagOf(&CalcPanelState::DemountingBox)},
        {QStringLiteral("CheckBoxVirtual"), FlagOf(&CalcPanelState::CheckBoxVirtual)},
        {QStringLiteral("CheckBoxDistConstrTypes"), FlagOf(&CalcPanelState::CheckBoxDistConstrTypes)},
        {QStringLiteral("FBox1"), FlagOf(&CalcPanelState::FBox1)},
        {QStringLiteral("FBox2"), FlagOf(&CalcPanelState::FBox2)},
        {QStringLiteral("FBox3"), FlagOf(&CalcPanelState::FBox3)},
        {QStringLiteral("NonRectSashWarning"), TextOf(&CalcPanelState::NonRectSashWarning)},
        {QStringLiteral("ProductQty"), IntegerOf(&CalcPanelState::ProductQty)},
        {QStringLiteral("ProfileSystemPrefix"), TextOf(&CalcPanelState::ProfileSystemPrefix)},
        {QStringLiteral("FittingsPrefix"), TextOf(&CalcPanelState::FittingsPrefix)},
        {QStringLiteral("GlassUnitName"), TextOf(&CalcPanelState::GlassUnitName)},
        {QStringLiteral("AppliedColorName"), TextOf(&CalcPanelState::AppliedColorName)},
        {QStringLiteral("ShtulpLeftCodes"), ListOf(&CalcPanelState::ShtulpLeftCodes)},
        {QStringLiteral("ShtulpRightCodes"), ListOf(&CalcPanelState::ShtulpRightCodes)},
        {QStringLiteral("ramap"), TextOf(&CalcPanelState::ramap)},
        {QStringLiteral("impostp"), TextOf(&CalcPanelState::impostp)},
        {QStringLiteral("vnimpastp"), TextOf(&CalcPanelState::vnimpastp)},
        {QStringLiteral("stvorka"), TextOf(&CalcPanelState::stvorka)},
        {QStringLiteral("AssembledSashObjectName"), TextOf(&CalcPanelState::AssembledSashObjectName)},
        {QStringLiteral("ThresholdObjectName"), TextOf(&CalcPanelState::ThresholdObjectName)},
        {QStringLiteral("ShtulpObjectName"), TextOf(&CalcPanelState::ShtulpObjectName)},
        {QStringLiteral("FrameArticleID"), IntegerOf(&CalcPanelState::FrameArticleID)},
        {QStringLiteral("SashArticleID"), IntegerOf(&CalcPanelState::SashArticleID)},
        {QStringLiteral("ShtulpArticleID"), IntegerOf(&CalcPanelState::ShtulpArticleID)},
        {QStringLiteral("ShtulpWidth"), NumberOf(&CalcPanelState::ShtulpWidth)},
        {QStringLiteral("SandwichBeadArticleID"), IntegerOf(&CalcPanelState::SandwichBeadArticleID)},
        {QStringLiteral("SandwichThickness"), NumberOf(&CalcPanelState::SandwichThickness)},
        {QStringLiteral("LamSidesSwapped"), FlagOf(&CalcPanelState::LamSidesSwapped)},
        {QStringLiteral("ThresholdIndicator"), IntegerOf(&CalcPanelState::ThresholdIndicator)},
        {QStringLiteral("mehpar"), FlagOf(&CalcPanelState::mehpar)},
        {QStringLiteral("SelectedArticles"), ListOf(&CalcPanelState::SelectedArticles)},
        {QStringLiteral("ColorChoice"), IntegerOf(&CalcPanelState::ColorChoice)},
        {QStringLiteral("ColorSideA"), IntegerOf(&CalcPanelState::ColorSideA)},
        {QStringLiteral("ColorSideB"), IntegerOf(&CalcPanelState::ColorSideB)},
        {QStringLiteral("ColorMass"), IntegerOf(&CalcPanelState::ColorMass)},
        {QStringLiteral("FullColorName"), TextOf(&CalcPanelState::FullColorName)},
        {QStringLiteral("CV"), IntegerOf(&CalcPanelState::CV)},
        {QStringLiteral("CN"), IntegerOf(&CalcPanelState::CN)},
        {QStringLiteral("ColorCode"), IntegerOf(&CalcPanelState::ColorCode)},
        {QStringLiteral("DrawingColor"), IntegerOf(&CalcPanelState::DrawingColor)},
        {QStringLiteral("GlobalProfileParams"),
         [](CalcPanelState &state, const TXMLItem &item, const QString &place) {
             const QList<int> values = IntegerList(item, place);
             // The size is checked before the copy because the target is a fixed array: a longer
             // list would write past its end, and a shorter one would leave old values in the
             // tail. On a mismatch the state is still untouched.
             if (values.size() != int(state.GlobalProfileParams.size()))
                 throw EFixtureError(place + QStringLiteral(": five values are needed"));
             std::copy(values.begin(), values.end(), state.GlobalProfileParams.begin());
         }},
    };
    // The offsets come from the shared list, so a name added to PanelOffsets can be loaded without
    // a change here.
    for (const auto &[name, member] : PanelOffsets())
        setters.insert(QString::fromLatin1(name), NumberOf(member));
    // The loop number is captured by value, since the setters run long after the loop has ended.
    // RR0 writes RR[0] and RR9 writes RR[9].
    for (int i = 0; i < 10; ++i) {
        setters.insert(QStringLiteral("RR") + QString::number(i),
                       [i](CalcPanelState &state, const TXMLItem &item, const QString &place) {
                           state.RR[size_t(i)] = Converted(item, FieldType::WideString, place).toString();
                       });
    }
    // The names count from 1 and the array from 0: OrderOption1 writes OrderOptions[0],
    // OrderOption5 writes OrderOptions[4].
    for (int i = 0; i < 5; ++i) {
        setters.insert(QStringLiteral("OrderOption") + QString::number(i + 1),
                       [i](CalcPanelState &state, const TXMLItem &item, const QString &place) {
                           state.OrderOptions[size_t(i)] = Converted(item, FieldType::Boolean, place).toBool();
                       });
    }
    // The position of a name is also the index of its slot in BeadSlots, so the order here must
    // stay that of the bead kinds. SashBead, for example, is at 1 and fills BeadSlots[1].
    const char *beadKinds[BeadKindCount] = {"FrameBead",          "SashBead",           "FrameSandwichBead",
                                            "SashSandwichBead",   "FrameSandwich32Bead", "SashSandwich32Bead",
                                            "FrameSandwich40Bead", "SashSandwich40Bead"};
    for (int k = 0; k < BeadKindCount; ++k) {
        setters.insert(QString::fromLatin1(beadKinds[k]), [k](CalcPanelState &state, const TXMLItem &item,
                                                              const QString &place) {
            BeadSlot &slot = state.BeadSlots[size_t(k)];
            // Only the children that are present are written; a slot given just an Article keeps
            // its earlier Object. Any other child name stops the load.
            for (int i = 0; i < item.Count(); ++i) {
                const TXMLItem *part = item.SubItems(i);
                if (part->Name().compare(QLatin1String("Object"), Qt::CaseInsensitive) == 0)
                    slot.Object = part->Text();
                else if (part->Name().compare(QLatin1String("Article"), Qt::CaseInsensitive) == 0)
                    slot.Article = part->Text();
                else
                    throw EFixtureError(place + QStringLiteral(": a bead slot has Object and Article only"));
            }
        });
    }
    return setters;
}

} // namespace

// Writes to whatever row of curkompl is current and neither starts an edit nor posts, so
// positioning the row and its edit state are up to the caller.
void FixturePanel::UpdateCurKomplByCRec(const TXMLItem *Record)
{
    DataSet &item = Calc().Environment().curkompl();
    // Copies one child of the record into a field. A missing child clears the field, so that no
    // value from an earlier record stays in the row.
    const auto take = [&](const QString &Field, const QString &Item) {
        const int at = Record->IndexOfName(Item);
        if (at < 0)
            item.FieldByName(Field)->Clear();
        else
            item.FieldByName(Field)->SetAsString(Record->SubItems(at)->Text());
    };
    // These two are listed apart because the field and the record spell the name differently; the
    // names in the loop below are the same on both sides.
    take(QStringLiteral("OName"), QStringLiteral("ONAME"));
    take(QStringLiteral("DName"), QStringLiteral("DNAME"));
    for (const char *name : {"LType", "WR", "OR_ID", "RGROUP", "PP1", "PP2", "PP3", "PP4", "PP5"})
        take(QString::fromLatin1(name), QString::fromLatin1(name));
}

// Returns the layer names of a pane joined with hyphens, or an empty string when the pane type is
// unknown, has no template flag set, or no matching row exists. It moves the current row of
// curkompl and does not restore it.
QString FixturePanel::UpdatelabelPaneTypes(int PaneTypeID, int Pane, bool Update)
{
    CalcEnvironment &environment = Calc().Environment();
    // The caption is reset before the checks, so an early return leaves the bare caption and not
    // the layers of the previous pane.
    if (Update)
        LabelPaneTypes = TranslateText(QStringLiteral("{Стеклопакет}"));
    TXMLItem *templates = environment.TableCacheDoc().Root()->NamedItem(QStringLiteral("PTemplates"));
    // The children of PTemplates are named by pane type ID, and their value tells whether the type
    // has a template. The index is tested for being negative before SubItems uses it.
    const int flag = templates->IndexOfName(QString::number(PaneTypeID));
    if (environment.panetypes().Lookup(QStringLiteral("ID"), PaneTypeID, QStringLiteral("ID")).isNull() || flag < 0 ||
        !templates->SubItems(flag)->AsBoolean())
        return QString();
    DataSet &items = environment.curkompl();
    // A positive Pane first looks for its own row, TIP -1 with PAR1 equal to the pane; Pane 2
    // looks for -1 and 2.0. If there is none, or Pane is zero or negative, the row with TIP -2
    // serves instead. The order matters, as the layers are read from the row the last successful
    // Locate stopped on.
    if ((Pane <= 0 || !items.Locate(QStringLiteral("TIP;PAR1"), QVariantList{-1, double(Pane)})) &&
        !items.Locate(QStringLiteral("TIP"), -2))
        return QString();
    TECXMLParser layers;
    LoadFromBlob(layers, *items.FieldByName(QStringLiteral("KUParams")), 0, 0, 0);
    // Empty names are left out before joining, so layers "A", "" and "B" give "A-B" without a
    // doubled hyphen.
    QStringList names;
    for (int i = 0; i < layers.Root()->SubItemCount(); ++i) {
        const QString name = layers.Root()->SubItems(i)->NamedItem(QStringLiteral("ValueName"))->Text();
        if (!name.isEmpty())
            names << name;
    }
    const QString joined = names.join(QLatin1Char('-'));
    // With no names the label keeps just the caption, without a trailing space.
    if (Update && !joined.isEmpty())
        LabelPaneTypes += QLatin1Char(' ') + joined;
    return joined;
}

// Brings the catalogue sets to the rows that match the state's texts, so it has to run after the
// state was loaded or a selection changed. The results of Locate are not looked at, and callers
// learn nothing from here about a name that was not found.
void FixturePanel::MoveDSToIDS()
{
    CalcEnvironment &environment = Calc().Environment();
    const auto locate = [](DataSet &Set, const char *Field, const QString &Text, bool IgnoreCase) {
        Set.Locate(QString::fromLatin1(Field), Text, IgnoreCase ? LocateOptions(LocateOption::CaseInsensitive)
                                                                : LocateOptions());
    };
    locate(environment.profsys(), "PROFNAME", FState.ProfSysName, true);
    locate(environment.furn(), "FURN", FState.FurnName, true);
    locate(environment.LamTypes(), "NAME", FState.LamColorName, true);
    locate(environment.constrtypes(), "NAME", FState.ConstrTypeName, true);
    locate(environment.FDecors(), "NAME", FState.DecorName, true);
    // The last two lookups respect case, unlike the five above: a seal or pane type name must
    // match its row letter for letter.
    locate(environment.Utypes(), "NAME", FState.SealName, false);
    locate(environment.panetypes(), "name", FState.PaneTypeName, false);
}

// The result is the zero-based position among the children of LamNames. The comparison is exact,
// including case; the first of equal names wins, and -1 means no match.
int FixturePanel::GetSideIndex(const QString &SideName)
{
    const TXMLItem *names = Calc().Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("LamNames"));
    for (int i = 0; i < names->Count(); ++i) {
        if (names->SubItems(i)->Text() == SideName)
            return i;
    }
    return -1;
}

void FixturePanel::ComboBoxCTypesChange()
{
    // Counted before the callback runs, so a test's handler already sees the current call in the
    // count.
    ++ConstrTypeChangeCount;
    if (OnConstrTypeChange)
        OnConstrTypeChange();
}

// Pairs each name with a pointer to its member, which lets callers read or write the offsets of
// any state in a loop. The list is built on the first call and lives until the program ends, so
// the returned reference may be kept.
const std::vector<std::pair<const char *, double CalcPanelState::*>> &PanelOffsets()
{
    static const std::vector<std::pair<const char *, double CalcPanelState::*>> offsets = {
        {"otir", &CalcPanelState::otir}, {"otslrg", &CalcPanelState::otslrg}, {"otsvr", &CalcPanelState::otsvr},
        {"otshrg", &CalcPanelState::otshrg}, {"otpr", &CalcPanelState::otpr}, {"otip", &CalcPanelState::otip},
        {"otslpg", &CalcPanelState::otslpg}, {"otsvp", &CalcPanelState::otsvp}, {"otshpg", &CalcPanelState::otshpg},
        {"otrp", &CalcPanelState::otrp}, {"wimpost", &CalcPanelState::wimpost},
        {"wimpostv", &CalcPanelState::wimpostv}, {"otii", &CalcPanelState::otii},
        {"otslig", &CalcPanelState::otslig}, {"otsvi", &CalcPanelState::otsvi}, {"otshig", &CalcPanelState::otshig},
        {"otshtvni", &CalcPanelState::otshtvni}, {"otslio", &CalcPanelState::otslio},
        {"otslro", &CalcPanelState::otslro}, {"otslpo", &CalcPanelState::otslpo},
        {"otvnir", &CalcPanelState::otvnir}, {"otvnii", &CalcPanelState::otvnii},
        {"otrashst", &CalcPanelState::otrashst}, {"otshro", &CalcPanelState::otshro},
        {"otshio", &CalcPanelState::otshio}, {"otshpo", &CalcPanelState::otshpo}, {"DeltaZ", &CalcPanelState::DeltaZ},
        {"otsvsh", &CalcPanelState::otsvsh}, {"otslshtg", &CalcPanelState::otslshtg},
        {"otshshtg", &CalcPanelState::otshshtg}, {"otvnisht", &CalcPanelState::otvnisht},
        {"hshnakl", &CalcPanelState::hshnakl}, {"ClassicWidthDefault", &CalcPanelState::ClassicWidthDefault},
        {"ClassicWidthSpecial", &CalcPanelState::ClassicWidthSpecial},
        {"ClassicWidthLine", &CalcPanelState::ClassicWidthLine},
        {"ClassicWidthShtulp", &CalcPanelState::ClassicWidthShtulp},
    };
    return offsets;
}

void LoadPanelState(FixturePanel &Panel, const FixtureFile &File)
{
    CalcPanelState &State = Panel.State();
    // Built once, on the first load, and shared by later ones; this works because the setters hold
    // no panel or state. Keys are upper-cased here and the element names at the lookup, which
    // makes the match independent of case. Names in Setters must therefore differ by more than
    // case.
    static const QHash<QString, Setter> setters = [] {
        QHash<QString, Setter> upper;
        const QHash<QString, Setter> named = Setters();
        for (auto it = named.begin(); it != named.end(); ++it)
            upper.insert(it.key().toUpper(), it.value());
        return upper;
    }();
    const TXMLItem &root = File.Root();
    // Children are applied in document order, so a repeated name ends with its last value. When
    // one raises, the values before it have already been written to the panel.
    for (int i = 0; i < root.Count(); ++i) {
        const TXMLItem *item = root.SubItems(i);
        const QString place = QStringLiteral("fixture %1, panel value %2").arg(File.Name(), item->Name());
        // This value belongs to the selector's list and not to the state, hence the separate
        // branch before the lookup. SetItems also drops the current selection, but PaneTypeName
        // and PaneTypeIndex stay as they are. Empty parts are skipped and the others are not
        // trimmed.
        if (item->Name().compare(QLatin1String("PaneTypeItems"), Qt::CaseInsensitive) == 0) {
            Panel.SetItems(PanelSelector::PaneType, item->Text().split(QLatin1Char(','), Qt::SkipEmptyParts));
            continue;
        }
        // The names carry an ID, so they cannot be listed in the setter table. OC_12 with a true
        // value stores true under key 12.
        if (item->Name().startsWith(QLatin1String("OC_"), Qt::CaseInsensitive)) {
            // The ID is put into an element of its own so that it passes the same integer
            // conversion, with the same Place, as an ordinary value.
            TXMLItem id;
            id.SetText(item->Name().mid(3));
            State.OfferOptions.insert(Converted(id, FieldType::Integer, place).toInt(),
                                      Converted(*item, FieldType::Boolean, place).toBool());
            continue;
        }
        const auto setter = setters.constFind(item->Name().toUpper());
        if (setter == setters.constEnd())
            throw EFixtureError(place + QStringLiteral(": the panel has no such value"));
        (*setter)(State, *item, place);
    }
}

void FixturePanel::SetItems(PanelSelector Selector, const QStringList &Items)
{
    // A new list makes the old index meaningless, so the selection goes back to -1. The state's
    // text and index are not touched; only SelectItem writes those.
    FItems[int(Selector)] = Items;
    FIndex[int(Selector)] = -1;
}

// An Index outside the list counts as no selection: with three items, 3 gives an empty text and
// makes ItemIndex return -1. The state's own index members take Index as it was passed.
void FixturePanel::SelectItem(PanelSelector Selector, int Index)
{
    const QStringList &items = FItems[int(Selector)];
    FIndex[int(Selector)] = Index >= 0 && Index < items.size() ? Index : -1;
    const QString text = FIndex[int(Selector)] >= 0 ? items[Index] : QString();
    switch (Selector) {
    case PanelSelector::ProfSys: FState.ProfSysName = text; break;
    case PanelSelector::Furn: FState.FurnName = text; break;
    case PanelSelector::PaneType:
        FState.PaneTypeName = text;
        FState.PaneTypeIndex = Index;
        // Stands for the change handler: it counts each selection while attached, even one that
        // picks the same item again.
        if (PaneTypeChangeAttached)
            ++FilterPCount;
        break;
    case PanelSelector::LamColor:
        FState.LamColorName = text;
        FState.LamColorIndex = Index;
        break;
    case PanelSelector::LamSide: FState.LamSideName = text; break;
    // The state keeps only the index for this selector, so its text is not stored.
    case PanelSelector::DistLamTypes: FState.DistLamTypesIndex = Index; break;
    case PanelSelector::ConstrType:
        FState.ConstrTypeName = text;
        FState.ConstrTypeIndex = Index;
        break;
    case PanelSelector::Seal:
        FState.SealName = text;
        FState.SealIndex = Index;
        break;
    case PanelSelector::Decor:
        FState.DecorName = text;
        FState.DecorIndex = Index;
        break;
    // Count is the size of the two arrays and not a selector, so it must not be passed in.
    case PanelSelector::Count: break;
    }
}

void FixturePanel::Raspr()
{
    Calls << QStringLiteral("Raspr");
    // The flag is recorded at the moment of the call, as a recalculation may change it later.
    // Raspr and PricPr append to the same list, so its entries follow the order of these two calls
    // in Calls, leaving out other entries there.
    SilentProfileRuns << Recalc().ProfilesSilentRun;
}

void FixturePanel::PricPr()
{
    Calls << QStringLiteral("PricPr");
    SilentProfileRuns << Recalc().ProfilesSilentRun;
}
