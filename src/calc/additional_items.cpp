/*
 * Turns additional items into net sizes, display texts and element identifiers for the
 * calculation. The two size readers take one item record and combine its size additions with a
 * pane or sash from the shared calculation state, or use sizes entered on the item itself. The two
 * numbering functions draw names from one running element counter in that state, so their
 * identifiers continue each other across calls. Position numbering fills only material rows that
 * still have no identifier, so names given earlier stay. An item that cannot be calculated ends in
 * an exception carrying its name.
 */
#include "calc/additional_items.h"

#include "calc/calc_environment.h"
#include "calc/calc_state.h"
#include "calc/form4.h"
#include "calc/product_constrs.h"
#include "calc/calc_panel.h"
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
    const int at = items.RecNo();
    for (items.First(); !items.Eof(); items.Next())
        if (items.FieldByName(QStringLiteral("NPOS"))->AsInteger() != 0 ||
            (Loose && items.FieldByName(QStringLiteral("NPOSF"))->AsInteger() != 0))
            numbers.insert(items.FieldByName(QStringLiteral("NO"))->AsInteger());
    // The scan moves the cursor of a dataset shared through the environment, so the row that was
    // current before it is selected again.
    if (at > 0)
        items.SetRecNo(at);
    return numbers;
}

QString ItemName(DataSet &Item)
{
    return Item.FieldByName(QStringLiteral("NAME"))->AsString();
}

[[noreturn]] void RefuseItem(DataSet &Item, const char *Text)
{
    // The item name fills the %s, two line breaks below the message text.
    throw Exception(QString::fromUtf8(Text) + QStringLiteral("\r\r%s"), {ItemName(Item)});
}

// An addition formula of the item; the profile system's ID stands for [PSID].
int AdditionFormula(DataSet &Item, const char *Field)
{
    // The formula is upper-cased before the replacement, so "[psid]" in any letter case is found.
    // An empty formula adds 0, and a result with a fraction is rounded to a whole number.
    const QString formula = Item.FieldByName(QString::fromLatin1(Field))->AsString();
    if (formula.isEmpty())
        return 0;
    const QString system = Calc().Environment().profsys().FieldByName(QStringLiteral("ID"))->AsString();
    try {
        return int(std::lrint(EvaluateExpression(formula.toUpper().replace(QStringLiteral("[PSID]"), system))));
    } catch (const Exception &e) {
        // The evaluator's message alone would not tell which item holds the bad formula, so it is
        // thrown again with the item's name.
        throw Exception(QStringLiteral("%s\r\r%s"), {e.Message(), ItemName(Item)});
    }
}

} // namespace

SizeAdditions ReadSizeAdditions(const QString &Text)
{
    SizeAdditions sizes;
    // The whole text is tried as one number before any splitting, so 1525 gives 15 and 25, and 25
    // gives width 0 and height 25. A leading minus also belongs to the number here: -1525 gives
    // -15 and -25.
    if (const auto whole = ReadInteger(Text)) {
        sizes.Width = *whole / 100;
        sizes.Height = *whole % 100;
        return sizes;
    }
    int split = Text.indexOf(QLatin1Char('*'));
    if (split < 0)
        split = Text.indexOf(QLatin1Char('-'));
    // With no separator the left part is empty, which does not read as an integer, so both
    // additions stay 0. "15*" still gives width 15 with height 0.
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
    // Both entered sizes must be positive to count. They are then used as they stand, and the
    // additions remain 0.
    if (integer("PAR2") > 0 && integer("PAR3") > 0) {
        sizes.NetW = integer("PAR2");
        sizes.NetH = integer("PAR3");
    } else {
        const int n = integer("PAR1");
        if (n > state.PaneCount)
            throw Exception(QStringLiteral(
                                "{Ошибка расчета коплектующих}. {Проверьте правильность установки комплектующих}!\r\r%s"),
                            {Item.FieldByName(QStringLiteral("NAME"))->AsString()});
        add = ReadSizeAdditions(Item.FieldByName(QStringLiteral("SKSSIZE"))->AsString());
        const TPaneSize &pane = state.CalcPanes[n];
        sizes.NetH = add.Height + pane.h;
        sizes.NetW = add.Width + pane.w;
        sizes.NOR = pane.nor;
        sizes.Sash = pane.nos;
        // The extra height depends on the pane: UP2 alone when InS is set, otherwise UP3 and UP4,
        // each only where R2 or R4 is not set.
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
    // Heights come before widths here, unlike in SizeText. The first pair takes the SKSSIZE
    // additions off again but keeps the UP ones: a 500 x 1000 pane with additions 15 and 25 and
    // UP2 of 10 gives 1010, 500, 1035, 515.
    sizes.Plain = {rounded(sizes.NetH - add.Height), rounded(sizes.NetW - add.Width), rounded(sizes.NetH),
                   rounded(sizes.NetW), QStringLiteral("0")};
    return sizes;
}

SashItemSizes ReadSashItemSizes(DataSet &Item)
{
    const auto integer = [&](const char *Name) {
        return int(std::lrint(Item.FieldByName(QString::fromLatin1(Name))->AsFloat()));
    };
    CalcState &state = Calc();
    SashItemSizes sizes;
    const int type = integer("TIP");
    const int par1 = integer("PAR1");
    int partner = 0;
    // The table is read from index 1, which leaves 0 in Sash to mean that none was found. The loop
    // runs to the end, so the last sash with a matching NOS wins.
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
    SizeAdditions add = ReadSizeAdditions(Item.FieldByName(QStringLiteral("SKSSIZE"))->AsString());
    // The formulas are evaluated even when sizes are entered on the item, so a faulty one stops
    // the item in either case.
    add.Height += AdditionFormula(Item, "CSH");
    add.Width += AdditionFormula(Item, "CSW");
    const bool given = integer("PAR2") > 0 && integer("PAR3") > 0;
    const auto takeGiven = [&] {
        const bool withAdditions = integer("UP1") != 0;
        sizes.NetW = integer("PAR2") + (withAdditions ? add.Width : 0);
        sizes.NetH = integer("PAR3") + (withAdditions ? add.Height : 0);
    };
    // An empty record takes the place of a sash that was not found, so the reads below need no
    // check of their own.
    const SashRecord none;
    const SashRecord &sash = sizes.Sash ? state.SashTable[sizes.Sash] : none;
    const double cutoff = 2 * std::abs(state.Environment().profsys().FieldByName(QStringLiteral("VCUTOFF"))->AsFloat());
    // Such a net spans the sash and its partner. With widths 600 and 600, otsvsh 20, a cutoff of
    // 20 and no additions it is 600 + 600 + 40 - 20 = 1220 wide.
    const bool shtulpNet = sizes.Sash && sash.Shtulp == 1 && type == 5 && par1 >= 0;
    if (shtulpNet) {
        const double partnerW = partner > 0 ? state.SashTable[partner].W : 0;
        sizes.NetH = sash.H - cutoff + add.Height;
        sizes.NetW = sash.W + partnerW + 2 * state.Panel().State().otsvsh - cutoff + add.Width;
    } else {
        if (!sizes.Sash && !given)
            RefuseItem(Item, "{Ошибка расчета коплектующих}! {Проверьте правильность установки комплектующих}!");
        if (type == 5) {
            sizes.NetH = sash.H - cutoff + add.Height;
            sizes.NetW = sash.W - cutoff + add.Width;
        }
    }
    // Entered sizes replace the computed ones, and must come after them: for a net without a sash
    // the computed values rest on the empty record.
    if (given && (shtulpNet || type == 5))
        takeGiven();
    if (sizes.Sash && !(shtulpNet && given))
        sizes.NOR = sash.NOR;
    const auto rounded = [](double Value) { return QString::number(std::lrint(Value)); };
    sizes.Plain = {rounded(sash.H), rounded(sash.W), rounded(sizes.NetH), rounded(sizes.NetW),
                   QLatin1String(shtulpNet ? "1" : "0")};
    if (type == 5) {
        sizes.SizeText = rounded(sizes.NetW) + QLatin1Char('x') + rounded(sizes.NetH);
        // The area is taken from the rounded sizes, so it agrees with SizeText: 1200.4 x 800.4
        // shows as 1200x800 and gives 0.96.
        sizes.p1 = FormatFloat(QStringLiteral("0.###"),
                               double(std::lrint(sizes.NetH)) * double(std::lrint(sizes.NetW)) / 1000 / 1000);
        // Only type 5 writes these shared values; after an item of another type they still hold
        // those of the last net.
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
    // Each earlier net took one cell per product copy. With ColMS 2 and three copies the first net
    // here gets M7 to M9 and the next M10 to M12. ColMS itself is only read here.
    int cell = state.ColMS * state.ProductQty;
    for (int c = 1; c <= Col; ++c) {
        QString counter;
        IntToBase36(1, counter, ++state.ElementCounter);
        const QString name = state.ElementNamePrefix + counter;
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
    const QString &prefix = state.ElementNamePrefix;
    // This flag widens the numbering to NPOSF items and nposf rows, so it must be known before the
    // items are scanned.
    const bool loose = ParamValue(QStringLiteral("ФР")) == 1 || ParamValue(QStringLiteral("Площадь")) <= 0.000001;
    MaterialList &list = state.CalcSpisok;
    const std::set<int> numbered = NumberedItems(loose);
    // Last is the index of the last row, not a count. This pass has to finish marking rows before
    // identifiers are handed out below.
    for (int i = 0; i <= list.Last; ++i) {
        matlist &row = list.Rows[size_t(i)];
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
        // A whole amount of a type-1 row covers all product copies, so it is divided by them: 12
        // in 3 copies makes 4 pieces, hence 4 names, each written 3 times beside copy numbers 1,
        // 2, 3. Other rows take the product quantity as their pieces.
        if (row.mat_type == 1 && amount == std::floor(amount))
            pieces = int(std::lrint(amount)) / state.ProductQty;
        for (int c = 1; c <= std::min(pieces, 100); ++c) {
            QString name;
            IntToBase36(1, name, ++state.ElementCounter);
            for (int k = 1; k <= state.ProductQty; ++k) {
                row.pid = AddStrValue(row.pid, prefix + name, separator);
                row.numconstrs = AddStrValue(row.numconstrs, QString::number(k), separator);
            }
        }
    }
}
