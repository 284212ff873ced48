/*
 * Calculates the fittings of each sash in SashTable, which must have been filled beforehand. For
 * one sash it sets the product parameters, writes the STVORKI entry, refuses forbidden openings,
 * fills slot 0 with the root variables, spreads them over one slot per assembly object and walks
 * those roots into SashList. CalcRootNames, CalcRootVars and CurrentSlot are shared state reused
 * from sash to sash, so the order of these steps matters.
 */
#include "calc/stages/sash_fittings.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/state/global_variables.h"
#include "calc/product/calc_variables.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/form4.h"
#include "calc/matlist/group_margins.h"
#include "calc/product/product_variables.h"
#include "calc/stages/sash_assemblies.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <cmath>

namespace {

const QString AssemblyName = QStringLiteral("СтворкаВСборе");

QString GlobalValue(const QString &Name)
{
    const CalcState &state = Calc();
    const int at = FindGlobalExact(state, Name);
    // A variable that is not defined reads as empty text, which still takes up its place in a
    // positional list.
    return at < 0 ? QString() : state.GlobalVarValues.at(at);
}

// The STVORKI entry of sash s with the sash variables of a scratch slot.
void WriteSashEntry(int Sash)
{
    CalcState &state = Calc();
    const SashRecord &s = state.SashTable[Sash];
    TXMLItem *entry = state.CalcXML.Root()->NamedItem(QStringLiteral("STVORKI"))->New(QString::number(s.NOS));
    entry->NamedItem(QStringLiteral("NOR"))->SetAsInteger(s.NOR);
    entry->NamedItem(QStringLiteral("NOS"))->SetAsInteger(s.NOS);
    QString options;
    GetMatListSummary(QString(), s.NOR, s.NOS, options);
    entry->NamedItem(QStringLiteral("ФурнитурныеОпции"))->SetText(options);
    entry->NamedItem(QStringLiteral("X1"))->SetAsFloat(s.X1);
    entry->NamedItem(QStringLiteral("Y1"))->SetAsFloat(s.Y1);
    entry->NamedItem(QStringLiteral("X2"))->SetAsFloat(s.X2);
    entry->NamedItem(QStringLiteral("Y2"))->SetAsFloat(s.Y2);
    SumSashMaterialWeight(Sash);

    const int slot = state.CurrentSlot + 1;
    // The slot is only borrowed to collect the variables, and it must be empty or lines left from
    // earlier work would enter the entry.
    state.CalcRootVars[slot].clear();
    AddSashVariables(slot, Sash);
    for (const QString &line : state.CalcRootVars[slot]) {
        const int equals = line.indexOf(QLatin1Char('='));
        // Only starred assignments are taken over: "*H=1400" becomes child H with text 1400. The
        // first equals sign splits the line, so a value may contain further ones.
        if (!line.startsWith(QLatin1Char('*')) || equals < 0)
            continue;
        entry->NamedItem(line.mid(1, equals - 1))->SetText(line.mid(equals + 1));
    }
    // Leaves no root active; BuildAssemblyNames sets the names and the current slot anew.
    state.CurrentSlot = -1;
    state.CalcRootNames.clear();
}

void RefuseOpening()
{
    throw EMathError(TranslateText(QStringLiteral("{Данный тип открывания запрещен в конфигурации}!")));
}

void CheckOpeningType(int Code)
{
    CalcState &state = Calc();
    // Code 4 depends on settings flag 10000; codes 5, 6 and 11 to 14 need a portal configuration.
    // All other codes pass.
    if (!state.Environment().Settings().Flag(10000) && Code == 4)
        RefuseOpening();
    const bool portal =
        state.Environment().GlobalConfigDoc().Root()->NamedItem(QStringLiteral("IsPortal"))->AsBoolean();
    if (!portal && (Code == 5 || Code == 6 || (Code >= 11 && Code <= 14)))
        RefuseOpening();
}

// Slot 0: the positional values, then the sash variables.
void FillFirstSlot(int Sash)
{
    CalcState &state = Calc();
    const SashRecord &s = state.SashTable[Sash];
    QStringList &vars = state.CalcRootVars[0];
    // The order is the contract: these values are found by position. Nine come first, then six
    // fillers of -1, then CV, CN and PSID, so the named sash variables start at index 18. A value
    // inserted or dropped shifts all that follow.
    vars = {RoundedNumber(s.H),
            RoundedNumber(s.W),
            QString::number(s.OpeningType),
            QString::number(s.Shtulp),
            GlobalValue(QStringLiteral("C")),
            GlobalValue(QStringLiteral("F")),
            QString::number(state.ColorSideA),
            QString::number(s.SashCode),
            GlobalValue(QStringLiteral("S_ID"))};
    for (int k = 0; k < 6; ++k)
        vars << QStringLiteral("-1");
    vars << QString::number(state.CV) << QString::number(state.CN) << GlobalValue(QStringLiteral("PSID"));
    AddSashVariables(0, Sash);
    state.CalcRootQty[0] = state.ProductQty;
    // The root requirement ties the walk to this sash through nos and gives both ends a straight
    // 90 degree cut.
    ttipr req;
    req.vh = QStringLiteral("*");
    req.nos = s.NOS;
    req.a1 = 90;
    req.a2 = 90;
    state.CalcRootReq[0] = req;
}

QString ObjectName(int ID, const QString &Fallback)
{
    QString name;
    Form4().GetORName(ID, Fallback, name, QString());
    return name;
}

// The assembly objects, name k in slot k - 1, each slot starting from a
// copy of the one before.
void BuildAssemblyNames(const SashRecord &s)
{
    CalcState &state = Calc();
    const CalcEnvironment &environment = state.Environment();
    const CalcPanelState &panel = state.Panel().State();
    QStringList names{
        ObjectName(environment.furn().FieldByName(QStringLiteral("OR_ID"))->AsInteger(),
                   panel.FittingsPrefix + AssemblyName),
        ObjectName(environment.profsys().FieldByName(QStringLiteral("OR3_ID"))->AsInteger(),
                   panel.ProfileSystemPrefix + AssemblyName),
        AssemblyName};
    if (!s.AssemblyObject.isEmpty())
        names << s.AssemblyObject;
    state.CalcRootNames.clear();
    state.CurrentSlot = 0;
    for (const QString &name : names) {
        // The first name uses slot 0 as FillFirstSlot left it. Each further one moves on by a
        // slot, so names and slots stay parallel: four names fill slots 0 to 3 and CurrentSlot
        // ends at 3.
        if (!state.CalcRootNames.isEmpty()) {
            CopyCalcObjectVars(state.CurrentSlot, state.CurrentSlot + 1);
            ++state.CurrentSlot;
        }
        state.CalcRootNames << name;
    }
}

// An additional item of type 3 whose SKSSIZE ends in 1 marks sash NOS.
bool SashMarked(int NOS)
{
    DataSet &items = Calc().Environment().curkompl();
    for (items.First(); !items.Eof(); items.Next()) {
        if (items.FieldByName(QStringLiteral("TIP"))->AsInteger() != 3 ||
            items.FieldByName(QStringLiteral("PAR1"))->AsInteger() != NOS)
            continue;
        bool number = false;
        // Only the last digit counts: 1, 11 and 21 mark the sash, 10 and 12 do not. Text that is
        // no whole number marks nothing.
        const int size = items.FieldByName(QStringLiteral("SKSSIZE"))->AsString().trimmed().toInt(&number);
        if (number && size % 10 == 1)
            return true;
    }
    return false;
}

} // namespace

void CalcSashFittings()
{
    CalcState &state = Calc();
    for (int n = 1; n <= state.SashCount; ++n) {
        const SashRecord &s = state.SashTable[n];
        SetProductParams(s.NOR - 1);
        // Inner sashes have negative numbers. Their FT must be set after SetProductParams, so that
        // it is the value in force for the walk.
        if (s.NOS < 0)
            SetInnerSashFT();
        WriteSashEntry(n);
        CheckOpeningType(s.SashCode);
        FillFirstSlot(n);
        BuildAssemblyNames(s);
        // A marked sash is reduced to its own assembly object; the fittings, profile system and
        // general objects are left out. Without such an object nothing is walked, though its entry
        // is written and its opening checked by then.
        if (SashMarked(s.NOS)) {
            if (s.AssemblyObject.isEmpty())
                continue;
            // Back to slot 0, which still holds the values from FillFirstSlot, to match the single
            // remaining name.
            state.CurrentSlot = 0;
            state.CalcRootNames = QStringList{s.AssemblyObject};
        }
        WalkCalcRoots(state.SashList);
    }
}
