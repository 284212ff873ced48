/*
 * Gathers what the offers of a request contain into numbered groups of names, parameters and
 * counts. The collector turns a product, profile slot, accessory or material row into a display
 * name and a parameter, and the summary's add methods either raise the count of a matching line or
 * append a new one. Rules from a table, encoded as decimal digits, add suffixes to the names and
 * can double the pieces of a profile slot. Part of the data is read from the shared designer,
 * environment and panel, so these must still show the position being collected.
 */
#include "pricing/offer/request_summary.h"

#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/matlist.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_number_text.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/pricing_panel.h"

#include <cmath>

namespace {

QString Number(double Value)
{
    return XMLFloatToText(Value);
}

QString Whole(double Value)
{
    // Rounds by the current floating-point mode; by default halves go to the even number, so 2.5
    // becomes 2 and 3.5 becomes 4.
    return Number(std::nearbyint(Value));
}

// The values of a field over every record, read without moving the cursor;
// none for a table that is missing or closed.
QStringList Texts(const DataSet *Set, const char *Name)
{
    QStringList texts;
    // Chained so that a null set, a closed one and a missing field all end in an empty list.
    const Field *field = Set && Set->Active() ? Set->FindField(QString::fromLatin1(Name)) : nullptr;
    if (!field)
        return texts;
    for (int record = 0; record < Set->RecordCount(); ++record)
        texts << Set->ValueAt(record, field->Index()).toString();
    return texts;
}

QString Text(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QString::fromLatin1(Name))->AsString();
}

double Float(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QString::fromLatin1(Name))->AsFloat();
}

int Integer(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QString::fromLatin1(Name))->AsInteger();
}

QString ModelTypeName(int ModelTip)
{
    // The position in the array is the model type's number, so entries must keep their places, the
    // empty one too. Numbers outside the array give empty text.
    static const char *const names[] = {"Окно (дверь)", "", "Трапеция", "Окно (дверь)",
                                        "Арочное (арка)", "Перегородка", "Круг", "НГР"};
    return ModelTip >= 0 && ModelTip < int(std::size(names)) ? QString::fromUtf8(names[ModelTip]) : QString();
}

qsizetype IndexIgnoringCase(const QStringList &Names, const QString &Name)
{
    for (qsizetype i = 0; i < Names.size(); ++i)
        if (Names[i].compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A name and its parameter for the accessory lines: NAME plus the sizes.
QString SizedName(const QString &Name, const DataSet &Kompl)
{
    // The first size is written even when it is 0, the second only when it is not: 800 and 600
    // give "name 800x600", 800 and 0 give "name 800".
    QString name = Name + QLatin1Char(' ') + Number(Float(Kompl, "PAR2"));
    if (Float(Kompl, "PAR3") != 0)
        name += QLatin1Char('x') + Number(Float(Kompl, "PAR3"));
    return name;
}

} // namespace

// Matches by name alone, ignoring case, so a line keeps the parameter it was first added with.
// Count is added to a line that exists; NewCount starts a new one.
void RequestSummary::AddByName(int GroupNumber, const QString &Name, const QString &Param, int Count, int NewCount)
{
    Group &group = (*this)[GroupNumber];
    const qsizetype at = IndexIgnoringCase(group.Names, Name);
    if (at >= 0) {
        // Counts are kept as text and converted for each addition.
        group.Counts[at] = QString::number(group.Counts[at].toLongLong() + Count);
        return;
    }
    group.Names << Name;
    group.Params << Param;
    group.Counts << QString::number(NewCount);
}

// Both name and parameter must match exactly, case included, so the same profile in two lengths
// makes two lines.
void RequestSummary::AddByNameAndParam(int GroupNumber, const QString &Name, const QString &Param, int Count,
                                       int NewCount)
{
    Group &group = (*this)[GroupNumber];
    for (qsizetype i = 0; i < group.Names.size(); ++i)
        if (group.Names[i] == Name && group.Params[i] == Param) {
            group.Counts[i] = QString::number(group.Counts[i].toLongLong() + Count);
            return;
        }
    group.Names << Name;
    group.Params << Param;
    group.Counts << QString::number(NewCount);
}

// For amounts with fractions: the stored text is parsed back, added to and written again. Names
// match without regard to case, and the parameter stays empty.
void RequestSummary::AddAmount(int GroupNumber, const QString &Name, double Amount)
{
    Group &group = (*this)[GroupNumber];
    const qsizetype at = IndexIgnoringCase(group.Names, Name);
    if (at >= 0) {
        group.Counts[at] = Number(XMLTextToFloat(group.Counts[at]) + Amount);
        return;
    }
    group.Names << Name;
    group.Params << QString();
    group.Counts << Number(Amount);
}

RequestSummaryCollector::RequestSummaryCollector(RequestSummary &Summary, PricingPanel &Panel,
                                                 const RequestRuleTables &Tables)
    : FSummary(Summary)
    , FPanel(Panel)
    , FTables(Tables)
{
}

// Pairs two columns by record and stops at the shorter list. A value that is no number becomes 0,
// a rule without effect. The tables are read again at each call, so nothing here goes stale.
QList<std::pair<QString, int>> RequestSummaryCollector::Rules() const
{
    const QStringList names = Texts(FTables.totnakld2, "Name");
    const QStringList values = Texts(FTables.totnakld2, "ZVAlue");
    QList<std::pair<QString, int>> result;
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
        result.append({names[i], int(std::lround(values[i].toDouble()))});
    return result;
}

void RequestSummaryCollector::AddProduct(int ModelTip, const QString &SizeCaption, int Qty)
{
    const QString kind = ModelTypeName(ModelTip);
    if (ModelTip != 3) {
        FSummary.AddByName(1, SizeCaption, kind, Qty, Qty);
        return;
    }
    // A balcony block: the door and the windows beside it, by the shape dialog.
    const ModelDesigner &designer = Calc().Designer();
    // Both names are spin boxes of the shape dialog, read at the time of the call. Blocks of equal
    // size fall into one line, since AddByName merges by the size text.
    const auto add = [&](const char *Height, const char *Width) {
        const QString size = QString::number(designer.SpinValue(QString::fromLatin1(Height))) + QLatin1Char('x') +
                             QString::number(designer.SpinValue(QString::fromLatin1(Width)));
        FSummary.AddByName(1, size, kind, Qty, Qty);
    };
    const bool both = designer.Checked(QStringLiteral("RadioButton3"));
    // The 5/6 pair is counted whatever button is checked. RadioButton1 adds the 1/2 pair,
    // RadioButton2 the 3/4 pair and RadioButton3 both, which makes three entries per block.
    add("BSpinEdit5", "BSpinEdit6");
    if (both || designer.Checked(QStringLiteral("RadioButton1")))
        add("BSpinEdit1", "BSpinEdit2");
    if (both || designer.Checked(QStringLiteral("RadioButton2")))
        add("BSpinEdit3", "BSpinEdit4");
}

QString RequestSummaryCollector::LaminationText() const
{
    return FPanel.LamTypesCBX.Text() + QLatin1Char(' ') + FPanel.LamTypesType.Text();
}

// Reads the rule digit by digit. A tens digit of 1 appends the profile system's description, a
// units digit of 1 the lamination, and 2 or 3 the coloured mark for an outer or inner laminated
// trim. So 12 gives the description and, with outer trims laminated, the mark. The hundreds digit
// is left to RequestNameSuffix.
void RequestSummaryCollector::AppendRuleSuffix(int Value, QString &Suffix, bool WithTrims) const
{
    const CalcPanelState &state = FPanel.State();
    if (Value / 10 % 10 == 1)
        Suffix += QLatin1Char(' ') + Text(Calc().Environment().profsys(), "DSC");
    const int units = Value % 10;
    // Index 0 and no selection (-1) add no lamination text.
    if (units == 1 && FPanel.LamTypesCBX.ItemIndex() > 0)
        Suffix += QLatin1Char(' ') + LaminationText();
    if (WithTrims && ((units == 2 && state.TrimOuterLaminated) || (units == 3 && state.TrimInnerLaminated)))
        Suffix += QStringLiteral(" (цветн.)");
}

RequestSummaryCollector::NameSuffix RequestSummaryCollector::RequestNameSuffix(const QString &Name) const
{
    NameSuffix result;
    for (const auto &[rule, value] : Rules()) {
        // A rule applies when its text occurs anywhere in the name, case included. An empty rule
        // is skipped because every string contains it.
        if (rule.isEmpty() || !Name.contains(rule))
            continue;
        // Set, not multiplied, so several matching rules still only double. Their suffixes do add
        // up, in table order.
        if (value / 100 % 10 == 1)
            result.Multiplier = 2;
        AppendRuleSuffix(value, result.Suffix, true);
    }
    return result;
}

void RequestSummaryCollector::AddProfileSlot(const SegmentProfileSlot &Slot, bool Extender, int Qty)
{
    // The rules are matched against the article, not against the description shown in the request.
    const NameSuffix suffix = RequestNameSuffix(Slot.ARTICUL);
    QString name;
    // An extender without a description is named by its width; any other slot falls back to its
    // offer description.
    if (Extender)
        name = Slot.DSC.isEmpty() ? TranslateText(QStringLiteral("{расширитель} ")) + Number(Slot.W) + QStringLiteral("мм")
                                  : Slot.DSC;
    else
        name = Slot.DSC.isEmpty() ? Slot.OFFERDSC : Slot.DSC;
    // Every position counts its pieces with the rule's multiplier.
    const int pieces = Qty * suffix.Multiplier;
    // The rounded length is the parameter, so pieces of equal length share a line. With a
    // multiplier of 2, a Qty of 3 counts 6 pieces.
    FSummary.AddByNameAndParam(2, name + suffix.Suffix, Whole(Slot.L), pieces, pieces);
}

void RequestSummaryCollector::AddAccessory(const DataSet &Kompl, int Qty)
{
    const int tip = Integer(Kompl, "TIP");
    // Pieces per construction times the number of constructions.
    const int pieces = Integer(Kompl, "COL") * Qty;
    const QString par1 = Number(Float(Kompl, "PAR1"));
    // Rows with TNS set end in group 3 and return, so they get no rule suffix and no line in group
    // 5.
    if (Integer(Kompl, "TNS") != 0) {
        QString name;
        QString param;
        // Types 1 and 5 take their name from the panel's current choice, not from the row. Type 1
        // appends only the sizes that are not 0, and keeps PAR1 as the parameter.
        if (tip == 1) {
            name = FPanel.GetCurrTNName();
            if (Float(Kompl, "PAR2") != 0)
                name += QLatin1Char(' ') + Number(Float(Kompl, "PAR2"));
            if (Float(Kompl, "PAR3") != 0)
                name += QLatin1Char('x') + Number(Float(Kompl, "PAR3"));
            param = par1;
        } else if (tip == 5) {
            name = FPanel.GetCurrTNName();
            param = Text(Kompl, "p2");
        } else {
            name = Text(Kompl, "NAME");
            param = Text(Kompl, "p1");
        }
        FSummary.AddByNameAndParam(3, name, param, pieces, pieces);
        return;
    }
    // Without TNS only types 1 and 8 reach the request.
    if (tip != 1 && tip != 8)
        return;

    const QString accessory = Text(Kompl, "NAME");
    QString suffix;
    // Here a rule must equal the whole accessory name, unlike the profile slots, where containing
    // it is enough. The trim mark is off and the hundreds digit is not read, so pieces are never
    // doubled.
    for (const auto &[rule, value] : Rules())
        if (rule == accessory)
            AppendRuleSuffix(value, suffix, false);
    const QString described = Text(Kompl, "ZDESC") + suffix;
    // TN 1 carries its size in the p2 text; the others get the sizes in the name and PAR1 as the
    // parameter.
    if (Integer(Kompl, "TN") == 1)
        FSummary.AddByNameAndParam(3, described, Text(Kompl, "p2"), pieces, pieces);
    else
        FSummary.AddByNameAndParam(3, SizedName(described, Kompl), par1, pieces, pieces);

    // Only the accessory's name is raised to upper case, so a prefix has to be stored in upper
    // case to match.
    const QString upper = accessory.toUpper();
    for (const QString &prefix : Texts(FTables.totnakld1, "Name")) {
        if (!prefix.isEmpty() && upper.startsWith(prefix)) {
            // A second entry, besides the one in group 3. The break keeps it to one even if
            // several prefixes fit.
            FSummary.AddByNameAndParam(5, SizedName(described, Kompl), par1, pieces, pieces);
            break;
        }
    }
}

void RequestSummaryCollector::AddMaterialRows(const MaterialList &Rows, int)
{
    // For qty 4, znach 1500 and mat_type 1000 the amount is 6. A zero mat_type gives 0, which
    // avoids the division and lets the pass skip the row.
    const auto amount = [](const matlist &Row) { return Row.mat_type != 0 ? Row.qty * Row.znach / Row.mat_type : 0; };
    // Each row counts once per pass: by its own flag, then by the goods
    // names of othergoods; othergoods1 passes over every row again.
    std::vector<bool> counted(size_t(Rows.Last + 1), false);
    const auto pass = [&](const QStringList &Names, bool ByFlag) {
        // Last is the index of the last row, not a count, hence the inclusive bound and the + 1 in
        // the size of counted.
        for (int r = 0; r <= Rows.Last; ++r) {
            const matlist &row = Rows.Rows[size_t(r)];
            const double a = amount(row);
            // Written as a negation so that an amount that is not a number is skipped as well.
            if (counted[size_t(r)] || !(a > 0))
                continue;
            const QString prof = row.prof.toUpper();
            // With ByFlag the names are ignored; otherwise one name contained in the row's own,
            // without regard to case, is enough.
            const bool matches = ByFlag ? row.tn1 == 1 : std::any_of(Names.cbegin(), Names.cend(), [&](const QString &N) {
                return !N.isEmpty() && prof.contains(N.toUpper());
            });
            if (matches) {
                // Marked at the first match, so the next pass leaves the row out until the marks
                // are cleared.
                counted[size_t(r)] = true;
                FSummary.AddAmount(4, row.prof, a);
            }
        }
    };
    // The flag pass must run before the othergoods pass: a flagged row that is also named there is
    // then counted once.
    pass({}, true);
    pass(Texts(FTables.othergoods, "NAME"), false);
    // Clearing the marks lets a row count a second time: an amount of 6 that matched before and
    // also matches othergoods1 adds 12 to group 4.
    std::fill(counted.begin(), counted.end(), false);
    pass(Texts(FTables.othergoods1, "NAME"), false);

    // The profile rows of the product's own list, by the names of othergoods2.
    const QStringList profiles = Texts(FTables.othergoods2, "NAME");
    // Reads the calculation's product list, not the rows passed in.
    const MaterialList &own = Calc().ProductList;
    for (int r = 0; r <= own.Last; ++r) {
        const matlist &row = own.Rows[size_t(r)];
        const QString prof = row.prof.toUpper();
        if (std::none_of(profiles.cbegin(), profiles.cend(),
                         [&](const QString &N) { return !N.isEmpty() && prof.contains(N.toUpper()); }))
            continue;
        QString suffix;
        // The rule must equal the row's name exactly, although the filter above accepts a part of
        // it in any case.
        for (const auto &[rule, value] : Rules())
            if (rule == row.prof)
                AppendRuleSuffix(value, suffix, false);
        // Goes to group 2 with the rounded length as the parameter, so it merges with a profile
        // slot of the same name and length.
        FSummary.AddByNameAndParam(2, row.prof + suffix, Whole(row.znach), row.qty, row.qty);
    }
}
