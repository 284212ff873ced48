// What one offer run adds to the request the orders window builds.

#include "pricing_test_support.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/matlist.h"
#include "foundation/dataset/data_set_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/offer/request_summary.h"

namespace {

// Feeds a collector with products, accessories, profiles and material rows and compares the groups
// of its summary as text lines. The rule tables are small in-memory sets, and the accessory lines
// live in the fixture's curkompl.
class RequestSummaryTest : public PanelTest {
protected:
    // Gives the first profile system the text "SYS60", which the name suffixes expected below
    // contain.
    RequestSummaryTest()
    {
        DataSet &systems = Fixture.Set(QStringLiteral("profsys"));
        systems.First();
        systems.Edit();
        systems.FieldByName(QStringLiteral("DSC"))->SetAsString(QStringLiteral("SYS60"));
        systems.Post();
    }

    // Fills the rule tables with name parts in a letter case that differs from the tested names:
    // "ПОДОК" has to match "Подоконник", and "r60" has to match "R60". In totnakld2 the digits of
    // ZVAlue are switches: "10" only appends the system's text, while "111" also brings the
    // lamination texts and a multiplier of 2.
    RequestRuleTables MakeRules()
    {
        RequestRuleTables rules;
        rules.totnakld1 = Bind(MemoryTable(QStringLiteral("totnakld1"), {QStringLiteral("Name")}, {{QStringLiteral("ПОДОК")}}));
        rules.totnakld2 =
            Bind(MemoryTable(QStringLiteral("totnakld2"), {QStringLiteral("Name"), QStringLiteral("ZVAlue")},
                             {{QStringLiteral("РП"), QStringLiteral("111")}, {QStringLiteral("Подоконник"), QStringLiteral("10")}}));
        rules.othergoods = Bind(MemoryTable(QStringLiteral("othergoods"), {QStringLiteral("NAME")}, {{QStringLiteral("герметик")}}));
        rules.othergoods1 = Bind(MemoryTable(QStringLiteral("othergoods1"), {QStringLiteral("NAME")}, {{QStringLiteral("ГЕРМ")}}));
        rules.othergoods2 = Bind(MemoryTable(QStringLiteral("othergoods2"), {QStringLiteral("NAME")}, {{QStringLiteral("r60")}}));
        return rules;
    }

    // Sets owns the table and the rules get a bare pointer. The pointer stays valid when the
    // vector grows, because only the unique_ptr moves, not the data set.
    const DataSet *Bind(std::unique_ptr<DataSet> Set)
    {
        Sets.push_back(std::move(Set));
        return Sets.back().get();
    }
    // An accessory line of curkompl, left current.
    DataSet &Accessory(const QString &Name, int Tip, int Count, double Par1, double Par2)
    {
        DataSet &lines = Fixture.Set(QStringLiteral("curkompl"));
        AppendRecord(lines, [&] {
            lines.FieldByName(QStringLiteral("NAME"))->SetAsString(Name);
            lines.FieldByName(QStringLiteral("ZDESC"))->SetAsString(Name + QStringLiteral(" белый"));
            lines.FieldByName(QStringLiteral("TIP"))->SetAsInteger(Tip);
            lines.FieldByName(QStringLiteral("COL"))->SetAsInteger(Count);
            lines.FieldByName(QStringLiteral("PAR1"))->SetAsFloat(Par1);
            lines.FieldByName(QStringLiteral("PAR2"))->SetAsFloat(Par2);
            lines.FieldByName(QStringLiteral("PAR3"))->SetAsFloat(0);
            lines.FieldByName(QStringLiteral("TNS"))->SetAsInteger(0);
            lines.FieldByName(QStringLiteral("TN"))->SetAsInteger(0);
        });
        // AppendRecord has left the new line current, and that is the line AddAccessory reads.
        return lines;
    }
    QStringList Lines(int Group) const { return Lines(Summary, Group); }
    static QStringList Lines(const RequestSummary &Of, int Group)
    {
        // Joins the parallel lists of a group to "name|params|count", so one comparison covers all
        // three.
        QStringList lines;
        const RequestSummary::Group &group = Of[Group];
        for (qsizetype i = 0; i < group.Names.size(); ++i)
            lines << group.Names[i] + QLatin1Char('|') + group.Params[i] + QLatin1Char('|') + group.Counts[i];
        return lines;
    }

    // Must stay declared before Rules: members are initialised in this order, and MakeRules
    // already pushes into Sets.
    std::vector<std::unique_ptr<DataSet>> Sets;
    RequestRuleTables Rules = MakeRules();
    RequestSummary Summary;
    // Built from Summary and Rules, so it has to follow both.
    RequestSummaryCollector Collector{Summary, Panel, Rules};
};

TEST_F(RequestSummaryTest, ProductsOfOneSizeMeetInOneLine)
{
    Collector.AddProduct(7, QStringLiteral("1400x1200"), 2);
    // The capital X must not open a second line: 2 + 3 = 5 pieces under the spelling that came
    // first.
    Collector.AddProduct(7, QStringLiteral("1400X1200"), 3);
    Collector.AddProduct(4, QStringLiteral("2000x900"), 1);
    EXPECT_EQ(Lines(1), (QStringList{QStringLiteral("1400x1200|НГР|5"), QStringLiteral("2000x900|Арочное (арка)|1")}));
}

TEST_F(RequestSummaryTest, ABalconyBlockWithTwoWindowsGivesTheDoorAndBothWindows)
{
    // The spins work in pairs of height and width: 1 and 2 give the window 1400x600, 3 and 4 the
    // window 1400x700, 5 and 6 the door 2100x800.
    const std::pair<const char *, int> spins[] = {{"BSpinEdit1", 1400}, {"BSpinEdit2", 600}, {"BSpinEdit3", 1400},
                                                  {"BSpinEdit4", 700},  {"BSpinEdit5", 2100}, {"BSpinEdit6", 800}};
    for (const auto &[name, value] : spins)
        Designer.SetSpinValue(QString::fromLatin1(name), value);
    Designer.SetChecked(QStringLiteral("RadioButton3"), true);
    // For kind 3 the size passed in is not used; the sizes come from the spins.
    Collector.AddProduct(3, QStringLiteral("ignored"), 2);
    EXPECT_EQ(Lines(1), (QStringList{QStringLiteral("2100x800|Окно (дверь)|2"), QStringLiteral("1400x600|Окно (дверь)|2"),
                                     QStringLiteral("1400x700|Окно (дверь)|2")}));

    // A summary of its own, so the lines collected above do not mix in. With RadioButton2 checked
    // the 1400x600 window drops out.
    RequestSummary rightOnly;
    RequestSummaryCollector collector(rightOnly, Panel, Rules);
    Designer.SetChecked(QStringLiteral("RadioButton3"), false);
    Designer.SetChecked(QStringLiteral("RadioButton2"), true);
    collector.AddProduct(3, QString(), 1);
    EXPECT_EQ(rightOnly[1].Names, (QStringList{QStringLiteral("2100x800"), QStringLiteral("1400x700")}));
}

TEST_F(RequestSummaryTest, AccessoriesCountTheirPiecesAndNamedOnesAlsoGoToTheirOwnGroup)
{
    // The line's own count times the number of products: 4 * 3 here and 1 * 1 below make 13.
    Collector.AddAccessory(Accessory(QStringLiteral("Подоконник"), 8, 4, 1200, 250), 3);
    Collector.AddAccessory(Accessory(QStringLiteral("Подоконник"), 8, 1, 1200, 250), 1);
    Collector.AddAccessory(Accessory(QStringLiteral("Сетка"), 2, 1, 0, 0), 1); // not of kinds 1 and 8
    // The rule's tens digit appends the system's text.
    const QString name = QStringLiteral("Подоконник белый SYS60 250");
    EXPECT_EQ(Lines(3), QStringList{name + QStringLiteral("|1200|13")});
    // Counted in group 5 as well, because the name contains the "ПОДОК" of totnakld1.
    EXPECT_EQ(Lines(5), QStringList{name + QStringLiteral("|1200|13")});
}

TEST_F(RequestSummaryTest, EachKindOfAccessoryLineIsNamedAndSizedByItsOwnFields)
{
    // With Tns 0 the line is named by ZDESC, and Tip 4 is not counted; with Tns 1 it is named by
    // NAME, and Tip 4 counts too. A non-zero Par3 extends the name, as in "250x40". Where the size
    // comes from p1 or p2, PAR2 stays out of the name. The count is 4 * 3 = 12 throughout.
    const struct {
        int Tip, Tns, Tn;
        double Par3;
        const char *Line; // group 3, empty when the line is not counted
    } cases[] = {
        {8, 0, 0, 0, "Отлив белый 250|1200|12"},
        {1, 0, 0, 40, "Отлив белый 250x40|1200|12"},
        {1, 0, 1, 0, "Отлив белый|p2-text|12"},
        {4, 0, 0, 0, ""},
        {1, 1, 0, 40, "Отлив 250x40|1200|12"},
        {5, 1, 0, 0, "Отлив|p2-text|12"},
        {4, 1, 0, 0, "Отлив|p1-text|12"},
    };
    for (const auto &c : cases) {
        // A new summary for each case, or equal names and sizes would add up across the cases.
        RequestSummary summary;
        RequestSummaryCollector collector(summary, Panel, Rules);
        DataSet &lines = Accessory(QStringLiteral("Отлив"), c.Tip, 4, 1200, 250);
        // Accessory has already stored the line with TNS, TN and PAR3 at 0, so it is reopened to
        // set the case's values and posted before the collector reads it.
        lines.Edit();
        lines.FieldByName(QStringLiteral("TNS"))->SetAsInteger(c.Tns);
        lines.FieldByName(QStringLiteral("TN"))->SetAsInteger(c.Tn);
        lines.FieldByName(QStringLiteral("PAR3"))->SetAsFloat(c.Par3);
        lines.FieldByName(QStringLiteral("p1"))->SetAsString(QStringLiteral("p1-text"));
        lines.FieldByName(QStringLiteral("p2"))->SetAsString(QStringLiteral("p2-text"));
        lines.Post();
        collector.AddAccessory(lines, 3);
        const QString line = QString::fromUtf8(c.Line);
        EXPECT_EQ(Lines(summary, 3), line.isEmpty() ? QStringList() : QStringList{line}) << c.Line;
    }
}

TEST_F(RequestSummaryTest, TheRulesOfAProfileNameGiveItsSuffixAndMultiplier)
{
    Panel.LamTypesCBX.SetItems({QStringLiteral("Белый"), QStringLiteral("Дуб")});
    Panel.LamTypesCBX.SetItemIndex(1);
    Panel.LamTypesType.SetItems({QStringLiteral("Н")});
    Panel.LamTypesType.SetItemIndex(0);
    Panel.State().TrimOuterLaminated = true;
    // "РП-20" matches the rule "РП" with 111: system text, lamination colour and type are appended
    // in that order.
    const RequestSummaryCollector::NameSuffix suffix = Collector.RequestNameSuffix(QStringLiteral("РП-20"));
    EXPECT_EQ(suffix.Multiplier, 2);
    EXPECT_EQ(suffix.Suffix, QStringLiteral(" SYS60 Дуб Н"));

    SegmentProfileSlot slot;
    slot.ARTICUL = QStringLiteral("РП-20");
    slot.W = 20;
    slot.L = 1199.5;
    // The length 1199.5 is rounded to 1200, W goes into the name as "20мм", and the rule's
    // multiplier doubles the pieces: (3 + 1) * 2 = 8.
    Collector.AddProfileSlot(slot, true, 3);
    Collector.AddProfileSlot(slot, true, 1);
    slot.DSC = QStringLiteral("Соединитель");
    // With the flag false the name comes from DSC, but suffix and multiplier still follow ARTICUL:
    // 1 * 2 = 2.
    Collector.AddProfileSlot(slot, false, 1);
    EXPECT_EQ(Lines(2), (QStringList{QStringLiteral("расширитель 20мм SYS60 Дуб Н|1200|8"),
                                     QStringLiteral("Соединитель SYS60 Дуб Н|1200|2")}));
}

TEST_F(RequestSummaryTest, AGoodsRowCountedByItsFlagIsNotCountedAgainByName)
{
    MaterialList rows;
    rows.Rows.resize(3);
    const auto row = [&](int I, const char *Prof, double Znach, double MatType, int Tn1) {
        matlist &r = rows.Rows[size_t(I)];
        r.prof = QString::fromUtf8(Prof);
        r.qty = 1;
        r.znach = Znach;
        r.mat_type = MatType;
        r.tn1 = Tn1;
    };
    // The quantity is znach / mat_type: 1500 / 1000 = 1.5. This row has the flag tn1 set, the next
    // one does not.
    row(0, "Герметик белый", 1500, 1000, 1);
    row(1, "Герметик белый", 500, 1000, 0);
    // Matches no rule and has no flag, so it must leave no line.
    row(2, "Пена", 2, 1, 0);
    // Last is the index of the last row, not the number of rows.
    rows.Last = 2;
    Collector.AddMaterialRows(rows, 1);
    // 1.5 by the flag, 0.5 by othergoods; othergoods1 counts both again.
    EXPECT_EQ(Lines(4), QStringList{QStringLiteral("Герметик белый||4")});
}

TEST_F(RequestSummaryTest, TheProductsProfileRowsGoToTheProfilesByTheirLength)
{
    MaterialList &own = Calc().ProductList;
    own.Rows.resize(2);
    own.Rows[0].prof = QStringLiteral("R60");
    own.Rows[0].znach = 1216.4;
    own.Rows[0].qty = 2;
    own.Rows[1].prof = QStringLiteral("S70");
    own.Rows[1].qty = 2;
    own.Last = 1;
    // The list passed in is empty, so what is found comes from ProductList. R60 matches
    // othergoods2, and its length 1216.4 is rounded to 1216; S70 matches no rule and is left out.
    Collector.AddMaterialRows(MaterialList{}, 1);
    EXPECT_EQ(Lines(2), QStringList{QStringLiteral("R60|1216|2")});
}

} // namespace
