/*
 * Ties the panel's combo boxes to the calculation's tables: lookup tables are moved to the records
 * the boxes name, and texts are read back from whichever rows are current. The table cursors are
 * shared state, so order matters: GetCurrTNName takes the system description from wherever profsys
 * stands, which is where LocateSelections put it unless other code has moved it since.
 */
#include "pricing/pricing_panel.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

bool FlagSet(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QString::fromLatin1(Name))->AsInteger() != 0;
}

} // namespace

QString &BeadDescription()
{
    // One string for the whole process; callers get a reference, so a write through it is seen by
    // later readers.
    static QString description;
    return description;
}

void PricingPanel::MoveDSToIDS()
{
    LocateSelections();
}

QList<const PanelComboBox *> PricingPanel::LocateSelections()
{
    struct Position {
        DataSet &Set;
        const char *Field;
        const PanelComboBox &Selector;
        LocateOptions Options;
    };
    const CalcEnvironment &environment = FCalc.Environment();
    const LocateOptions anyCase = LocateOption::CaseInsensitive;
    const Position positions[] = {
        {environment.profsys(), "ProfName", ComboBoxPS, anyCase},
        {environment.furn(), "Furn", ComboBoxFS, anyCase},
        {environment.LamTypes(), "NAME", LamTypesCBX, anyCase},
        {environment.constrtypes(), "NAME", ComboBoxCTypes, anyCase},
        {environment.FDecors(), "NAME", ComboBoxFDecors, anyCase},
        {environment.Utypes(), "NAME", ComboBoxUTypes, {}},
        {environment.panetypes(), "name", ComboBoxPaneTypes, {}},
    };
    QList<const PanelComboBox *> missing;
    for (const Position &position : positions) {
        // A failed search does not end the loop: the remaining tables are still placed and the box
        // is reported. The pointers stay valid only as long as the panel that owns the boxes.
        if (!position.Set.Locate(QString::fromLatin1(position.Field), position.Selector.Text(), position.Options))
            missing << &position.Selector;
    }
    return missing;
}

QString PricingPanel::GetCurrTNName() const
{
    const CalcEnvironment &environment = FCalc.Environment();
    const DataSet &line = environment.curkompl();
    QString name = line.FieldByName(QStringLiteral("NAME"))->AsString();
    // Each flag on the line adds its own suffix: NAME "A" with TNPSD 1 and DSC "B" gives "A B",
    // while TNLD adds nothing as long as ColorChoice is 0.
    if (FlagSet(line, "TNPSD"))
        name += QLatin1Char(' ') + environment.profsys().FieldByName(QStringLiteral("DSC"))->AsString();
    if (FlagSet(line, "TNLD") && FState.ColorChoice > 0)
        name += QLatin1Char(' ') + LamTypesCBX.Text() + QLatin1Char(' ') + LamTypesType.Text();
    if (FlagSet(line, "TNMLN") && FState.TrimOuterLaminated)
        name += QStringLiteral(" (цветн.)");
    if (FlagSet(line, "TNMLV") && FState.TrimInnerLaminated)
        name += QStringLiteral(" (цветн.)");
    return name;
}

void PricingPanel::GetShtapDscName()
{
    DataSet &articles = FCalc.Environment().curarticuls();
    articles.DisableControls();
    const EnableControlsOnExit enable(articles);
    // The offer reads the bead row this leaves current: the last kind found.
    for (const int kind : {4, 3, 11, 8, 12, 12, 13, 13, 15})
        articles.Locate(QStringLiteral("PARENTTIP"), kind);
    BeadDescription() = FCalc.UsedBeadsDoc.Root()->GetValues(QStringLiteral("Name"), QStringLiteral(" / "));
}

int PricingPanel::GetSideIndex(const QString &s)
{
    const TXMLItem *root = FCalc.Environment().TableCacheDoc().Root();
    const int at = root->IndexOfName(QStringLiteral("LamNames"));
    if (at < 0)
        return -1;
    const TXMLItem *names = root->SubItems(at);
    // Runs from the end, so a name listed twice gives its last index: in x, y, x the search for x
    // returns 2.
    for (int i = names->Count() - 1; i >= 0; --i) {
        if (names->SubItems(i)->Text() == s)
            return i;
    }
    return -1;
}

void PricingPanel::ButtonLamTypesClick(PanelControl *)
{
    Action(QStringLiteral("FilterP")).Execute();
    ShowList(LamTypesCBX, FCalc.Environment().LamTypes(), QStringLiteral("NAME"), QString(), QString());
}
