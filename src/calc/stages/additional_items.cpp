/*
 * Turns the records of curkompl into material rows, display texts and prices, one record at a
 * time. CalcAdditionalItems opens each record for editing, and an ItemCalculation takes it from
 * sizes through texts, variables and element names to the walk and the prices. The records are
 * tied together by state in Calc(): a net or pane item leaves its size for later fittings items,
 * and ColMS carries the number of nets onward, so the order of the records matters.
 * AssignPositionElementIDs works apart from this, on the rows of CalcSpisok.
 */
#include "calc/stages/additional_items.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/product/calc_variables.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/form4.h"
#include "calc/matlist/param_list.h"
#include "calc/product/product_constrs.h"
#include "foundation/lang/translation.h"
#include "foundation/formula/expression_evaluator.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <cmath>
#include <optional>
#include <set>

namespace {

std::optional<int> ReadInteger(const QString &Text)
{
    bool ok = false;
    const int value = Text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

double ParamValue(const QString &Name)
{
    return Calc()
        .CalcXML.Root()
        ->NamedItem(QStringLiteral("Params"))
        ->NamedItem(Name)
        ->NamedItem(QStringLiteral("Value"))
        ->AsFloat();
}

// The item numbers whose rows are numbered positions.
std::set<int> NumberedItems(bool Loose)
{
    std::set<int> numbers;
    DataSet &items = Calc().Environment().curkompl();
    // The scan moves the cursor of curkompl, so the record number is kept here and set again at
    // the end, unless it is 0 or less.
    const int at = items.RecNo();
    for (items.First(); !items.Eof(); items.Next())
        if (items.FieldByName(QStringLiteral("NPOS"))->AsInteger() != 0 ||
            (Loose && items.FieldByName(QStringLiteral("NPOSF"))->AsInteger() != 0))
            numbers.insert(items.FieldByName(QStringLiteral("NO"))->AsInteger());
    if (at > 0)
        items.SetRecNo(at);
    return numbers;
}

// The last sash of the table numbered NOS; 0 when none.
int SashWithNOS(int NOS)
{
    const CalcState &state = Calc();
    int found = 0;
    // Sash indexes start at 1, which leaves 0 free to mean none. A NOS of 0 ends the loop at once,
    // even if a sash carries 0.
    for (int s = 1; NOS != 0 && s <= state.SashCount; ++s)
        if (state.SashTable[s].NOS == NOS)
            found = s;
    return found;
}

QString ItemName(DataSet &Item)
{
    return Item.FieldByName(QStringLiteral("NAME"))->AsString();
}

[[noreturn]] void RefuseItem(DataSet &Item, const char *Text)
{
    throw Exception(QString::fromUtf8(Text) + QStringLiteral("\r\r%s"), {ItemName(Item)});
}

// An addition formula of the item; the profile system's ID stands for [PSID].
int AdditionFormula(DataSet &Item, const char *Field)
{
    const QString formula = Item.FieldByName(QString::fromLatin1(Field))->AsString();
    if (formula.isEmpty())
        return 0;
    const QString system = Calc().Environment().profsys().FieldByName(QStringLiteral("ID"))->AsString();
    try {
        // Upper-casing comes before the replacement, so [psid] in small letters is found too and
        // the ID goes in as stored. The result is rounded to a whole number: 2.6 adds 3.
        return int(std::lrint(EvaluateExpression(formula.toUpper().replace(QStringLiteral("[PSID]"), system))));
    } catch (const Exception &e) {
        // The evaluator sees just the formula text, so the item's name is added to its message
        // here.
        throw Exception(QStringLiteral("%s\r\r%s"), {e.Message(), ItemName(Item)});
    }
}

} // namespace

SizeAdditions ReadSizeAdditions(const QString &Text)
{
    SizeAdditions sizes;
    // The whole text is tried as one number first: 1525 gives 15 and 25, 525 gives 5 and 25, and a
    // lone 20 gives width 0 and height 20.
    if (const auto whole = ReadInteger(Text)) {
        sizes.Width = *whole / 100;
        sizes.Height = *whole % 100;
        return sizes;
    }
    // The star is sought before the minus so that a negative part stays whole: 15*-5 splits into
    // 15 and -5.
    int split = Text.indexOf(QLatin1Char('*'));
    if (split < 0)
        split = Text.indexOf(QLatin1Char('-'));
    // Without a separator split is -1, and left(-1) would return the whole text. Raising it to 0
    // gives an empty part, which does not read as a number, so both additions stay 0.
    const auto width = ReadInteger(Text.left(std::max(split, 0)));
    if (!width)
        return sizes;
    sizes.Width = *width;
    sizes.Height = ReadInteger(Text.mid(split + 1)).value_or(0);
    return sizes;
}

PaneItemSizes ReadPaneItemSizes(DataSet &Item)
{
    const auto number = [&](const char *Name) { return Item.FieldByName(QString::fromLatin1(Name))->AsFloat(); };
    const auto integer = [&](const char *Name) { return int(std::lrint(number(Name))); };
    CalcState &state = Calc();
    PaneItemSizes sizes;
    SizeAdditions add;
    // A given size is taken bare: add stays 0, so the first two plain values equal the next two,
    // and NOR and Sash keep 0.
    if (integer("PAR2") > 0 && integer("PAR3") > 0) {
        sizes.NetW = integer("PAR2");
        sizes.NetH = integer("PAR3");
    } else {
        const int n = integer("PAR1");
        if (n > state.PaneCount)
            throw Exception(QStringLiteral(
                                "{Ошибка расчета коплектующих}. {Проверьте правильность установки комплектующих}!\r\r%s"),
                            {Item.FieldByName(QStringLiteral("NAME"))->AsString()});
        // For a pane of w 500 and h 800, SKSSIZE 1020 makes the size 510 wide and 820 high before
        // the UP fields are applied.
        add = ReadSizeAdditions(Item.FieldByName(QStringLiteral("SKSSIZE"))->AsString());
        const TPaneSize &pane = state.CalcPanes[n];
        sizes.NetH = add.Height + pane.h;
        sizes.NetW = add.Width + pane.w;
        sizes.NOR = pane.nor;
        sizes.Sash = SashWithNOS(pane.nos);
        // The UP fields change the height alone. A pane with InS set takes UP2; another takes UP3
        // when R2 is clear and UP4 when R4 is clear, so it may get both.
        if (pane.InS) {
            sizes.NetH += number("UP2");
        } else {
            if (!pane.R2)
                sizes.NetH += number("UP3");
            if (!pane.R4)
                sizes.NetH += number("UP4");
        }
    }
    sizes.p1 = FormatFloat(QStringLiteral("0.###"), sizes.NetW * sizes.NetH / 1000 / 1000);
    const auto rounded = [](double Value) { return QString::number(std::lrint(Value)); };
    sizes.SizeText = rounded(sizes.NetW) + QLatin1Char('x') + rounded(sizes.NetH);
    // Height stands before width, first without the SKSSIZE additions and then with them: 800,
    // 500, 820, 510 and 0 for the pane above if no UP field applies. An applied UP value is part
    // of both heights, as only add is taken off.
    sizes.Plain = {rounded(sizes.NetH - add.Height), rounded(sizes.NetW - add.Width), rounded(sizes.NetH),
                   rounded(sizes.NetW), QStringLiteral("0")};
    // A later fittings item starts from these two values, just as it does after a net.
    state.ItemNetHeight = sizes.NetH;
    state.ItemNetWidth = sizes.NetW;
    return sizes;
}

SashItemSizes ReadSashItemSizes(DataSet &Item)
{
    const auto integer = [&](const char *Name) {
        return int(std::lrint(Item.FieldByName(QString::fromLatin1(Name))->AsFloat()));
    };
    CalcState &state = Calc();
    SashItemSizes sizes;
    // A fittings item has no size of its own: it takes the last net's.
    sizes.NetH = state.ItemNetHeight;
    sizes.NetW = state.ItemNetWidth;
    const int type = integer("TIP");
    const int par1 = integer("PAR1");
    int partner = 0;
    // The loop does not stop at the first match: of several sashes with this NOS the last gives
    // the size, while the refusal is tested on each of them.
    for (int s = 1; s <= state.SashCount; ++s) {
        const SashRecord &sash = state.SashTable[s];
        if (sash.NOS != par1)
            continue;
        sizes.Sash = s;
        partner = sash.Partner;
        if (type == 5 && integer("UN90") == 0 && sash.OpeningType > 10)
            RefuseItem(Item, "{Невозможно рассчитать непрямоугольную москитную сетку}! "
                             "{Проверьте правильность установки комплектующих}!");
    }
    // The sources add up: SKSSIZE 1020 with a CSH of 5 gives 10 on the width and 25 on the height.
    SizeAdditions add = ReadSizeAdditions(Item.FieldByName(QStringLiteral("SKSSIZE"))->AsString());
    add.Height += AdditionFormula(Item, "CSH");
    add.Width += AdditionFormula(Item, "CSW");
    const bool given = integer("PAR2") > 0 && integer("PAR3") > 0;
    // Given sizes replace those worked out from the sash, and the additions count just when UP1 is
    // nonzero. With PAR2 700 and a width addition of 10 that is 710, otherwise 700.
    const auto takeGiven = [&] {
        const bool withAdditions = integer("UP1") != 0;
        sizes.NetW = integer("PAR2") + (withAdditions ? add.Width : 0);
        sizes.NetH = integer("PAR3") + (withAdditions ? add.Height : 0);
    };
    // An item without a sash reads its fields from this default record, so SashTable is not read
    // at index 0. It must outlive the reference below.
    const SashRecord none;
    const SashRecord &sash = sizes.Sash ? state.SashTable[sizes.Sash] : none;
    // The absolute value makes the sign of VCUTOFF irrelevant: 20 and -20 both take 40 off a
    // dimension, 20 for each side.
    const double cutoff = 2 * std::abs(state.Environment().profsys().FieldByName(QStringLiteral("VCUTOFF"))->AsFloat());
    const bool shtulpNet = sizes.Sash && sash.Shtulp == 1 && type == 5 && par1 >= 0;
    if (shtulpNet) {
        const double partnerW = partner > 0 ? state.SashTable[partner].W : 0;
        sizes.NetH = sash.H - cutoff + add.Height;
        // With sashes 600 and 600 wide, otsvsh 5, a cutoff of 40 and no addition, the net is 600 +
        // 600 + 10 - 40 = 1170 wide. Without a partner its width counts as 0. The height comes
        // from this sash alone.
        sizes.NetW = sash.W + partnerW + 2 * state.Panel().State().otsvsh - cutoff + add.Width;
    } else {
        // Given sizes let an item without a sash pass. For a net the sums below then run on the
        // default record, and takeGiven overwrites them.
        if (!sizes.Sash && !given)
            RefuseItem(Item, "{Ошибка расчета коплектующих}! {Проверьте правильность установки комплектующих}!");
        if (type == 5) {
            sizes.NetH = sash.H - cutoff + add.Height;
            sizes.NetW = sash.W - cutoff + add.Width;
        }
    }
    // Type 3 is left out here, so a fittings item keeps the last stored size even when PAR2 and
    // PAR3 are set.
    if (given && (shtulpNet || type == 5))
        takeGiven();
    // A net at a shtulp with given sizes keeps NOR 0, though it still takes Sash and the other
    // values of its sash.
    if (sizes.Sash && !(shtulpNet && given))
        sizes.NOR = sash.NOR;
    const auto rounded = [](double Value) { return QString::number(std::lrint(Value)); };
    sizes.Plain = {rounded(sash.H), rounded(sash.W), rounded(sizes.NetH), rounded(sizes.NetW),
                   QLatin1String(shtulpNet ? "1" : "0")};
    if (type == 5) {
        sizes.SizeText = rounded(sizes.NetW) + QLatin1Char('x') + rounded(sizes.NetH);
        // Each side is rounded before multiplying, so the area agrees with SizeText: 1170 by 975
        // is 1.14075, shown as 1.141.
        sizes.p1 = FormatFloat(QStringLiteral("0.###"),
                               double(std::lrint(sizes.NetH)) * double(std::lrint(sizes.NetW)) / 1000 / 1000);
        state.ItemNetHeight = sizes.NetH;
        state.ItemNetWidth = sizes.NetW;
    }
    return sizes;
}

ItemNumbering NumberItemElements(int Type, int Col, double Par1)
{
    CalcState &state = Calc();
    ItemNumbering result;
    if (Type != 1 && Type != 5 && Type != 12)
        return result;
    const QString separator = QStringLiteral(", ");
    // Cells continue after those of earlier nets, counted over all product copies. With ColMS 2,
    // ProductQty 3 and Col 1, counting starts from 6 and gives (M7), (M8), (M9), while pid holds
    // the one new name three times. ColMS must therefore not yet include this item.
    int cell = state.ColMS * state.ProductQty;
    for (int c = 1; c <= Col; ++c) {
        const QString name = state.NextElementName();
        if (Type == 12)
            RegisterCalcElement(name, 0, 0, 0, 0, 0, 0, 0, 0, double(std::lrint(Par1)), {}, {}, 0, 0, false);
        for (int k = 1; k <= state.ProductQty; ++k) {
            result.pid = AddStrValue(result.pid, name, separator);
            if (Type == 5) {
                ++cell;
                result.cells = AddStrValue(result.cells, QStringLiteral("(M%1)").arg(cell), separator);
                state.SetCountItem(QStringLiteral("M"), cell, k);
            }
        }
    }
    return result;
}

void AssignPositionElementIDs()
{
    CalcState &state = Calc();
    const bool loose = ParamValue(QStringLiteral("ФР")) == 1 || ParamValue(QStringLiteral("Площадь")) <= 0.000001;
    MaterialList &list = state.CalcSpisok;
    const std::set<int> numbered = NumberedItems(loose);
    for (int i = 0; i <= list.Last; ++i) {
        matlist &row = list.Rows[size_t(i)];
        // Rows of mat_type 1 are not flagged here; they are named below just when npos, or nposf
        // in the loose case, was already set.
        if (row.mat_type != 1 && row.nok > 0 && numbered.count(row.nok))
            row.npos = true;
    }
    const QString separator = QStringLiteral(", ");
    for (int i = 0; i <= list.Last; ++i) {
        matlist &row = list.Rows[size_t(i)];
        if (!(row.npos || (row.nposf && loose)) || !row.pid.isEmpty())
            continue;
        const double amount = row.qty * row.znach;
        int pieces = state.ProductQty;
        // A whole amount covers all product copies, so it is divided among them. An amount of 6
        // for 2 copies gives 3 pieces, hence three names, each written twice, with numconstrs 1,
        // 2, 1, 2, 1, 2.
        if (row.mat_type == 1 && amount == std::floor(amount))
            pieces = int(std::lrint(amount)) / state.ProductQty;
        // The cap counts names, not entries: the texts can still hold 100 times ProductQty
        // entries.
        for (int c = 1; c <= std::min(pieces, 100); ++c) {
            const QString name = state.NextElementName();
            for (int k = 1; k <= state.ProductQty; ++k) {
                row.pid = AddStrValue(row.pid, name, separator);
                row.numconstrs = AddStrValue(row.numconstrs, QString::number(k), separator);
            }
        }
    }
}

namespace {

TDMr &Module()
{
    // DMr is a global pointer that can be null, so the walks reach the module through this check.
    if (!DMr)
        throw EDatabaseError(QStringLiteral("{Модуль расчета не создан}"));
    return *DMr;
}

// A text that must read as an integer, as a conversion raises otherwise.
int StrictInteger(const QString &Text)
{
    // Surrounding blanks are accepted, but an empty or fractional text such as 1.5 raises.
    if (const auto value = ReadInteger(Text.trimmed()))
        return *value;
    throw EConvertError(QStringLiteral("{'%s' не является допустимым целым числом}"), {Text});
}

// Only the always-calculated links of a walk, with refusals and their
// messages off, while it lives; the three flags come back however the walk
// ends.
class AlwaysCalculatedScope {
public:
    // The initialiser list saves the flags before the body overwrites them.
    explicit AlwaysCalculatedScope(TDMr &Dmr)
        : FObjects(Dmr.Objects)
        , FState(Calc())
        , FAlwaysCalcOnly(FObjects.AlwaysCalcOnly)
        , FReportRefusals(FState.ReportRefusals)
        , FShowCalcWarnings(FState.ShowCalcWarnings)
    {
        FObjects.AlwaysCalcOnly = true;
        FState.ReportRefusals = false;
        FState.ShowCalcWarnings = false;
    }
    ~AlwaysCalculatedScope()
    {
        FObjects.AlwaysCalcOnly = FAlwaysCalcOnly;
        FState.ReportRefusals = FReportRefusals;
        FState.ShowCalcWarnings = FShowCalcWarnings;
    }
    // A copy would put the flags back a second time, possibly while the first scope still needs
    // them.
    AlwaysCalculatedScope(const AlwaysCalculatedScope &) = delete;
    AlwaysCalculatedScope &operator=(const AlwaysCalculatedScope &) = delete;

private:
    // Members are initialised in the order declared here, so both references must stay ahead of
    // the flags, which are read through them.
    CalcObjectTable &FObjects;
    CalcState &FState;
    bool FAlwaysCalcOnly;
    bool FReportRefusals;
    bool FShowCalcWarnings;
};

bool IsCalculatedType(int Type)
{
    // Types 4 and 6 and those outside 1 to 12 are passed over. Type 8 is let in, and Run then ends
    // it with an exception.
    return Type == 1 || Type == 2 || Type == 3 || Type == 5 || (Type >= 7 && Type <= 12);
}

// One record of curkompl, the current one, through the stage.
class ItemCalculation {
public:
    // FType is read through FItem, so FItem must stay declared before it.
    ItemCalculation(DataSet &Item, int Number)
        : FItem(Item)
        , FState(Calc())
        , FNumber(Number)
        , FType(Integer("TIP"))
    {
    }
    void Run();

private:
    double Real(const char *Name) const { return FItem.FieldByName(QString::fromLatin1(Name))->AsFloat(); }
    int Integer(const char *Name) const { return FItem.FieldByName(QString::fromLatin1(Name))->AsInteger(); }
    QString Text(const char *Name) const { return FItem.FieldByName(QString::fromLatin1(Name))->AsString(); }
    // "*" Value appended for a count other than 1 (with AboveOne, above 1).
    QString Times(int Value, bool AboveOne) const
    {
        // A count of 0 shows the difference: it gives "*0" without AboveOne and an empty text with
        // it.
        return (AboveOne ? Value > 1 : Value != 1) ? QLatin1Char('*') + QString::number(Value) : QString();
    }

    void ReadSizes();
    void DisplayTexts();
    void FillVariables();
    void Walk();
    void WalkAlwaysCalculated();
    void WalkObject(MaterialList &List, const QString &Object, int Qty, double Angle, const QString &vh,
                    bool Rules, const QString &Cells);
    void MarkNetRows(int From) const;
    void WritePrices(int SashFrom, int AdditionsFrom);

    DataSet &FItem;
    CalcState &FState;
    const int FNumber;
    const int FType;
    QStringList FPlain; // the plain values of the sizes
    QString FSizeText;
    QString FP1;
    QString FP2;
    double FNetW = 0;
    double FNetH = 0;
    int FNOR = 0;
    int FSash = 0; // SashTable index whose values the item takes; 0 none
    // PAR1 of a type 3 or 5 item that found its sash, otherwise 0; the walk receives it.
    int FNos = 0;
    QStringList FVars;
    ItemNumbering FNumbering;
    int FRedID = 0;
};

// The steps depend on their order: the sizes give NOR, the texts and the variables, and the walk
// needs both the variables and the element names. Prices come last because they are summed from
// the rows the walk added.
void ItemCalculation::Run()
{
    // The warning does not stop the item, which is still calculated from what its record holds.
    if (FType != 7 && FType != 12 && Integer("Updates") == 0)
        AddCalcWarning(TranslateText(QStringLiteral(
                           "{Внимание}! {Дополнение больше не существует в базе и будет рассчитано неверно}: ")) +
                       Text("NAME") + QStringLiteral(" !"));
    ReadSizes();
    SetProductParams(FNOR - 1);
    DisplayTexts();
    FillVariables();
    FNumbering = NumberItemElements(FType, Integer("COL"), Real("PAR1"));
    // Rows get a redid other than 0 from here just when SKP is not 1 and ZDESC has text.
    FRedID = Integer("SKP") == 1 || Text("ZDESC").isEmpty()
                 ? 0
                 : TForm4::GetRedIDByDemont(Integer("DEMONT"), FType);
    // The last row of each list is noted before the walk, so that marking and pricing touch this
    // item's rows and not those of earlier items.
    const int sashFrom = FState.SashList.Last;
    const int additionsFrom = FState.AdditionsList.Last;
    Walk();
    if (FType == 8)
        throw EMathError(QStringLiteral("{Дополнение \"стеклопакет\" больше не поддерживается}!"));
    TDMr::SetSpisokLength(FState.AdditionsList.Rows, FState.AdditionsList.Last);
    if (FType == 5)
        MarkNetRows(additionsFrom);
    WritePrices(sashFrom, additionsFrom);
    // Raised just after the net's own cells are numbered, so the next net continues behind them.
    if (FType == 5)
        FState.ColMS += Integer("COL");
    // Written last because the variables of type 10 and the walk of type 7 still change FP1 or
    // FP2. Each text is cut to 255 characters.
    FItem.FieldByName(QStringLiteral("p1"))->SetAsString(FP1.left(255));
    FItem.FieldByName(QStringLiteral("p2"))->SetAsString(FP2.left(255));
}

void ItemCalculation::ReadSizes()
{
    switch (FType) {
    case 1:
    case 8:
    case 12: {
        // A zero dimension becomes an empty text, so it does not show as 0 in the size.
        const auto given = [this](const char *Name) {
            return Real(Name) != 0 ? VariableNumber(Real(Name)) : QString();
        };
        FPlain = {VariableNumber(Real("PAR1")), VariableNumber(Real("PAR2")), VariableNumber(Real("PAR3"))};
        FP1 = VariableNumber(Real("PAR1"));
        FSizeText = AddStrValue(given("PAR2"), given("PAR3"), QStringLiteral("*"));
        break;
    }
    case 3:
    case 5: {
        const SashItemSizes sizes = ReadSashItemSizes(FItem);
        FPlain = sizes.Plain;
        FNetW = sizes.NetW;
        FNetH = sizes.NetH;
        FNOR = sizes.NOR;
        FSash = sizes.Sash;
        FNos = sizes.Sash ? Integer("PAR1") : 0;
        FSizeText = sizes.SizeText;
        FP1 = sizes.p1;
        break;
    }
    case 9: {
        const PaneItemSizes sizes = ReadPaneItemSizes(FItem);
        FPlain = sizes.Plain;
        FNetW = sizes.NetW;
        FNetH = sizes.NetH;
        FNOR = sizes.NOR;
        FSash = sizes.Sash;
        FSizeText = sizes.SizeText;
        FP1 = sizes.p1;
        break;
    }
    default:
        break;
    }
}

void ItemCalculation::DisplayTexts()
{
    switch (FType) {
    case 2:
    case 3:
    case 11:
        FP2 = Text("MAT");
        break;
    case 7:
        FP2 = Text("NAME");
        break;
    case 12:
        FP2 = Text("ZDESC").isEmpty() ? Text("NAME") : Text("ZDESC");
        break;
    case 1:
    case 5:
    case 8:
    case 9:
        FP2 = FSizeText;
        break;
    default:
        break;
    }
    const int count = Integer("COL");
    // The counts are joined as factors. For type 2 with COL 3 and two product copies, q starts
    // empty, becomes "*3*2" and loses its first star, leaving "3*2". With COL 1 it starts as "1"
    // and becomes "1*2".
    QString q = FP1;
    if (FType == 3) {
        q = QStringLiteral("№") + QString::number(Integer("PAR1"));
    } else if ((FType == 2 || FType == 11) && count == 1) {
        q = QStringLiteral("1");
    } else if (FType == 12) {
        q = FormatFloat(QStringLiteral("0"), Real("PAR1"));
        const char *globals[] = {"PP1", "PP2", "PP3", "PP4", "PP5"};
        // Besides making texts, type 12 sets these global parameters, and does so before its
        // variables are built and its object is walked.
        for (const char *name : globals)
            SetGlobalParamChecked(QString::fromLatin1(name), true, Integer(name));
    }
    q += Times(count, false) + Times(FState.ProductQty, false);
    if (q.isEmpty())
        q = QString::number(count);
    else if (q.startsWith(QLatin1Char('*')))
        q.remove(0, 1);
    FP1 = AddStrValue(q, Text("UPRMSQTY"), QStringLiteral("*"));
    // A PAR2 of -1 suppresses the quantity text. Types 7 and 10 set FP1 again in a later step, so
    // for them this does not last.
    if (Integer("PAR2") == -1 && FType != 12) {
        FP1.clear();
        if (FP2.isEmpty())
            FP2 = QStringLiteral("-");
    }
}

void ItemCalculation::FillVariables()
{
    const CalcEnvironment &environment = FState.Environment();
    const QString system = QString::number(environment.profsys().FieldByName(QStringLiteral("ID"))->AsInteger());
    const QString fittings = QString::number(environment.furn().FieldByName(QStringLiteral("ID"))->AsInteger());
    const QString color = QString::number(FState.ColorChoice);
    const QString side = QString::number(FState.ColorSideA);
    const QString cv = QString::number(FState.CV);
    const QString cn = QString::number(FState.CN);
    const QString qty = QString::number(FState.ProductQty);
    const SashRecord none;
    const SashRecord &s = FSash ? FState.SashTable[FSash] : none;
    FVars = FPlain;
    // These entries carry no names, just a place in the list, so adding or moving one shifts the
    // meaning of those after it. Without a sash they come from the default record.
    FVars << QString::number(s.OpeningType) << QString::number(s.Shtulp) << QString::number(FState.ProductF)
          << QString::number(s.SashCode) << color << side << system << QString::number(s.NOS) << fittings << cv << cn
          << VariableNumber(s.VMax) << VariableNumber(s.VMin) << VariableNumber(s.HMax) << VariableNumber(s.HMin)
          << VariableNumber(s.SMax) << VariableNumber(s.SMin) << qty << VariableNumber(s.Radius)
          << VariableNumber(s.VMinDir) << VariableNumber(s.VMaxDir);
    const auto line = [this](const char *Name, const QString &Value) {
        FVars << VariableLine(QString::fromUtf8(Name), Value);
    };
    switch (FType) {
    case 2:
        // Type 2 replaces the list built above with this shorter one, in its own order.
        FVars = QStringList{color, side, system, fittings, cv, cn, qty};
        break;
    case 1:
    case 12:
        line("ДЛИНА", VariableNumber(Real("PAR1")));
        line("ШИРИНА", VariableNumber(Real("PAR2")));
        line("ГЛУБИНА", VariableNumber(Real("PAR3")));
        line("ПРОФИЛЬАРКА", QStringLiteral("0"));
        break;
    case 8:
        line("ШИРИНА", QString::number(Integer("PAR1")));
        line("ВЫСОТА", QString::number(Integer("PAR2")));
        break;
    case 3:
    case 5:
        // CalcRootVars[1] is shared state, so what it held is cleared before the sash variables
        // are taken from it.
        FState.CalcRootVars[1].clear();
        AddSashVariables(1, FSash);
        FVars << FState.CalcRootVars[1];
        [[fallthrough]];
    case 9:
        line("ШИРИНА", RoundedNumber(FNetW));
        line("ВЫСОТА", RoundedNumber(FNetH));
        break;
    case 10:
        // Type 10 takes its texts from the record and drops what DisplayTexts made. Its list keeps
        // just the lines added after the switch.
        FP1 = Text("UQTY") + Times(Integer("COL"), false) + Times(FState.ProductQty, false);
        FP2 = Text("UDSC");
        FVars.clear();
        break;
    default:
        break;
    }
    line("CUP1", QString::number(Integer("CUP1")));
    line("CUP2", QString::number(Integer("CUP2")));
    line("CUP3", QString::number(Integer("CUP3")));
    line("КВОДОПОЛНЕНИЙ", QString::number(Integer("COL")));
    AddLocalParamVariables(FVars);
}

void ItemCalculation::WalkObject(MaterialList &List, const QString &Object, int Qty, double Angle, const QString &vh,
                                 bool Rules, const QString &Cells)
{
    // Pane items pass their pane number here and 0 as FNos; for other types nop is 0.
    const int nop = FType == 9 ? Integer("PAR1") : 0;
    Module().GetMatList(List.Rows, List.Last, Object, FVars, Qty, Angle, Angle, QStringLiteral("0"), vh, Rules,
                        FNumbering.pid, Cells, 0, FNos, nop, FNumber, false, QString(), FRedID);
}

void ItemCalculation::Walk()
{
    if (FType == 7) {
        WalkAlwaysCalculated();
        return;
    }
    QString object;
    Form4().GetORName(Integer("OR_ID"), Text("NAME") + QStringLiteral("_Объект"), object, QString());
    const int qty = Integer("COL") * FState.ProductQty;
    // Type 3 rows go into SashList at angle 0. Nets, though sized from a sash, go into
    // AdditionsList at angle 90, where MarkNetRows looks for them.
    if (FType == 3)
        WalkObject(FState.SashList, object, qty, 0, Text("UPRMS"), true, FNumbering.cells);
    else
        WalkObject(FState.AdditionsList, object, qty, 90, Text("UPRMS"), true, FNumbering.cells);
}

void ItemCalculation::WalkAlwaysCalculated()
{
    const int count = Integer("COL");
    int qtyMul = count;
    // FVars from FillVariables is replaced in both branches. With PAR2 at 0 the count becomes the
    // first value and qtyMul starts at 1; otherwise the first value is PAR1 times PAR2 and the
    // count goes into qtyMul.
    if (Real("PAR2") == 0) {
        qtyMul = 1;
        FVars = {QString::number(count), QStringLiteral("1"), QStringLiteral("1")};
    } else {
        FVars = {VariableNumber(Real("PAR1") * Real("PAR2")), QStringLiteral("1"), QStringLiteral("1")};
        FP1 = VariableNumber(Real("PAR1")) + Times(count, true) + Times(FState.ProductQty, true);
    }
    TDMr &module = Module();
    const QString name = Text("NAME");
    QString object;
    Form4().GetORName(Integer("PAR3"), name, object, QString());
    if (TXMLItem *goods = module.GetCalcItemByName(object)) {
        // The names as the object spells them.
        const QList<ParamItem> params = SplitParamList(goods->NamedItem(QStringLiteral("Params"))->Text());
        for (int k = 0; k < std::min<qsizetype>(3, params.size()); ++k) {
            const QString &param = params[k].Name;
            // With COL 4, PAR2 0 and "Кво" as the first parameter, qtyMul becomes 4, and two
            // product copies walk 8. The number is read before the next statement turns the value
            // into a named line, and a fractional one raises.
            if (SameTextUpper(param, QStringLiteral("Кво")))
                qtyMul *= StrictInteger(FVars[k]);
            FVars[k] = VariableLine(param, FVars[k]);
        }
    }
    FVars << VariableLine(QStringLiteral("MAT_TYPE"), VariableNumber(Real("PAR2")))
          << VariableLine(QStringLiteral("СКЛЕЕН"), QStringLiteral("0"))
          << VariableLine(QStringLiteral("ОСТАТОК"), QLatin1String(Integer("KID") == -1 ? "1" : "0"));
    const int qty = FState.ProductQty * qtyMul;
    {
        // The inner block ends the scope before the second walk, which therefore runs under the
        // caller's flags again.
        const AlwaysCalculatedScope scope(module);
        WalkObject(FState.AdditionsList, object, qty, 0, QStringLiteral(" "), false, QString());
    }
    // The object in OR_ID is walked in addition to the first one, with the same variables but with
    // Rules on.
    if (Integer("OR_ID") > 0) {
        Form4().GetORName(Integer("OR_ID"), name, object, QString());
        WalkObject(FState.AdditionsList, object, qty, 0, QStringLiteral(" "), true, QString());
    }
}

void ItemCalculation::MarkNetRows(int From) const
{
    MaterialList &list = FState.AdditionsList;
    for (int r = From + 1; r <= list.Last; ++r) {
        matlist &row = list.Rows[size_t(r)];
        if (row.mat_type != 1000)
            continue;
        const QString params = row.params_first.toUpper();
        const bool width = params.contains(QStringLiteral("[ШИРИНА]"));
        const bool height = params.contains(QStringLiteral("[ВЫСОТА]"));
        // A row whose parameters name the width alone is marked "-", one with the height alone
        // "|". With both or neither, vh stays as the walk left it.
        if (width && !height)
            row.vh = QStringLiteral("-");
        else if (height && !width)
            row.vh = QStringLiteral("|");
    }
}

void ItemCalculation::WritePrices(int SashFrom, int AdditionsFrom)
{
    double price = 0;
    double inPrice = 0;
    const auto add = [&](const MaterialList &List, int From) {
        // Starting one past the noted row leaves out earlier items. Both lists are summed, though
        // one item adds to just one of them; the other loop then finds nothing.
        for (int r = From + 1; r <= List.Last; ++r) {
            const matlist &row = List.Rows[size_t(r)];
            // Rows with redid 2 or 6 stay in the list but count towards neither price.
            if (row.redid == 2 || row.redid == 6)
                continue;
            // Dividing by mat_type turns the row's value into priced units: znach 1500, qty 2,
            // mat_type 1000 and recyclers 0 give 3, which at a prize of 100 is 300.
            const double amount = (1 + row.recyclers / 100) * row.znach * row.qty / row.mat_type;
            price += amount * row.prize;
            // A row with a negative amount lowers PPrice but leaves PInPrice alone.
            if (row.qty * row.znach / row.mat_type > 0)
                inPrice += amount * row.inprize;
        }
    };
    add(FState.SashList, SashFrom);
    add(FState.AdditionsList, AdditionsFrom);
    FItem.FieldByName(QStringLiteral("PPrice"))->SetAsFloat(price);
    FItem.FieldByName(QStringLiteral("PInPrice"))->SetAsFloat(inPrice);
}

} // namespace

void CalcAdditionalItems()
{
    CalcState &state = Calc();
    // Starting from 0 makes the first net's cells begin at (M1) on every run.
    state.ColMS = 0;
    state.ResetAt(CalcResetPoint::Additions);
    DataSet &items = state.Environment().curkompl();
    int number = 0;
    for (items.First(); !items.Eof(); items.Next()) {
        // Records of types that are not calculated are counted too, so the number matches the
        // record's place in the walk through the set.
        ++number;
        items.Edit();
        try {
            for (const char *text : {"p1", "p2", "p3", "p4", "p5"})
                items.FieldByName(QString::fromLatin1(text))->SetAsString(QString());
            if (IsCalculatedType(items.FieldByName(QStringLiteral("TIP"))->AsInteger()))
                ItemCalculation(items, number).Run();
        } catch (...) {
            // The record keeps what it had before this calculation.
            items.Cancel();
            // Records posted earlier keep their new values; the exception ends the stage, so later
            // records are not reached.
            throw;
        }
        items.Post();
    }
}
