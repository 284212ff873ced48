/*
 * Checks how the panel turns the texts in its selectors and the rows of its data sets into current
 * records, names, positions and descriptions. A test prepares a selector or a set, calls one panel
 * method and reads the outcome. The sets are shared with the panel, so their current record is
 * both input and result: MoveDSToIDS answers only by moving it. Tests therefore place the cursor
 * themselves before the call.
 */
#include "pricing_test_support.h"

#include "calc/state/calc_state.h"

#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

class PanelLookups : public PanelTest {
protected:
    DataSet &Set(const char *Name) const { return Fixture.Set(QString::fromLatin1(Name)); }

    void AddNamed(const char *SetName, const char *Field, int ID, const QString &Name)
    {
        // Appending leaves the set on the new record, so a test that wants to see a later move has
        // to call First again.
        DataSet &set = Set(SetName);
        AppendRecord(set, [&] {
            set.FieldByName(QStringLiteral("ID"))->SetAsInteger(ID);
            set.FieldByName(QString::fromLatin1(Field))->SetAsString(Name);
        });
    }

    static void Show(PanelComboBox &Selector, const QString &Text)
    {
        // The text becomes the only item and is selected from code, which runs no change handler,
        // so nothing is looked up until the test asks.
        Selector.SetItems({Text});
        Selector.SetItemIndex(0);
    }

    static int CurrentID(const DataSet &Set) { return Set.FieldByName(QStringLiteral("ID"))->AsInteger(); }

    TXMLItem *SideNames()
    {
        return Fixture.Document(QStringLiteral("TableCacheDoc")).Root()->NamedItem(QStringLiteral("LamNames"));
    }
};

TEST_F(PanelLookups, CatalogueSetsFollowTheSelectorsInTheirLetterCase)
{
    AddNamed("profsys", "PROFNAME", 2, QStringLiteral("SYS70"));
    AddNamed("Utypes", "NAME", 2, QStringLiteral("Уплотнитель серый"));
    AddNamed("panetypes", "NAME", 2, QStringLiteral("4-10-4"));
    // Back to the first record, so that ending on ID 2 proves a move.
    Set("profsys").First();
    Set("Utypes").First();
    Set("panetypes").First();

    // Latin and Cyrillic names are both given in the wrong letter case here. The system and
    // lamination lookups still find them; the gasket lookup does not and stays on ID 1.
    Show(Panel.ComboBoxPS, QStringLiteral("sys70"));
    Show(Panel.LamTypesCBX, QStringLiteral("ЗОЛОТОЙ ДУБ"));
    Show(Panel.ComboBoxUTypes, QStringLiteral("уплотнитель серый"));
    Show(Panel.ComboBoxPaneTypes, QStringLiteral("4-10-4"));
    Panel.MoveDSToIDS();
    EXPECT_EQ(CurrentID(Set("profsys")), 2);
    EXPECT_EQ(CurrentID(Set("LamTypes")), 2);
    EXPECT_EQ(CurrentID(Set("Utypes")), 1) << "the gasket colour is looked up exactly";
    EXPECT_EQ(CurrentID(Set("panetypes")), 2);

    // A name not in a set leaves it where it was.
    Show(Panel.ComboBoxPS, QStringLiteral("SYS99"));
    // Now in the exact case, so this set moves to ID 2 in the same call in which the unknown
    // system name moves nothing.
    Show(Panel.ComboBoxUTypes, QStringLiteral("Уплотнитель серый"));
    Panel.MoveDSToIDS();
    EXPECT_EQ(CurrentID(Set("profsys")), 2);
    EXPECT_EQ(CurrentID(Set("Utypes")), 2);
}

// The four TN fields say which parts a name asks for; the choice and the two trim flags say what
// the construction offers. A part appears only when both agree.
struct NameCase {
    int TNPSD, TNLD, TNMLN, TNMLV;
    int Choice;
    bool Outer, Inner;
    const char *Expected;
};

TEST_F(PanelLookups, AccessoryNamesTakeThePartsTheirFlagsAskFor)
{
    DataSet &systems = Set("profsys");
    // The system's description is read from the current record of this set, so it is edited in
    // place.
    systems.Edit();
    systems.FieldByName(QStringLiteral("DSC"))->SetAsString(QStringLiteral("Система 60"));
    systems.Post();
    Show(Panel.LamTypesCBX, QStringLiteral("Золотой дуб"));
    Show(Panel.LamTypesType, QStringLiteral("Наружная"));

    // TNPSD adds the system, TNLD the colour with its side, and TNMLN and TNMLV a colour mark for
    // the outer and the inner trim. The fifth case asks for both marks but only the inner trim is
    // laminated, so one appears; the last asks for the outer mark alone and gets none. TNLD adds
    // nothing when the choice is 0.
    const NameCase cases[] = {
        {0, 0, 0, 0, 3, true, true, "Подоконник"},
        {1, 1, 1, 1, 3, true, true, "Подоконник Система 60 Золотой дуб Наружная (цветн.) (цветн.)"},
        // The colour is named for white too.
        {0, 1, 0, 0, 1, false, false, "Подоконник Золотой дуб Наружная"},
        {0, 1, 0, 0, 0, false, false, "Подоконник"},
        {0, 0, 1, 1, 3, false, true, "Подоконник (цветн.)"},
        {0, 0, 1, 0, 3, false, true, "Подоконник"},
    };
    DataSet &lines = Set("curkompl");
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.Expected);
        // Emptied for each case, so the line appended next is the only one and the current one.
        EmptyClientDataSet(lines);
        AppendRecord(lines, [&] {
            lines.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Подоконник"));
            lines.FieldByName(QStringLiteral("TNPSD"))->SetAsInteger(c.TNPSD);
            lines.FieldByName(QStringLiteral("TNLD"))->SetAsInteger(c.TNLD);
            lines.FieldByName(QStringLiteral("TNMLN"))->SetAsInteger(c.TNMLN);
            lines.FieldByName(QStringLiteral("TNMLV"))->SetAsInteger(c.TNMLV);
        });
        Panel.State().ColorChoice = c.Choice;
        Panel.State().TrimOuterLaminated = c.Outer;
        Panel.State().TrimInnerLaminated = c.Inner;
        EXPECT_EQ(Panel.GetCurrTNName(), QString::fromUtf8(c.Expected));
    }
}

TEST_F(PanelLookups, SideIndexIsTheLastPositionOfTheName)
{
    EXPECT_EQ(Panel.GetSideIndex(QStringLiteral("Наружная")), 0);
    EXPECT_EQ(Panel.GetSideIndex(QStringLiteral("в массе")), 3);
    // The comparison is exact: a small first letter is already another name, and -1 means not
    // found.
    EXPECT_EQ(Panel.GetSideIndex(QStringLiteral("наружная")), -1);
    EXPECT_EQ(Panel.GetSideIndex(QStringLiteral("-")), -1);
    // Entry 2 now repeats the name of entry 0, and the search answers 2, since a later match
    // replaces an earlier one.
    SideNames()->NamedItem(QStringLiteral("2"))->SetText(QStringLiteral("Наружная"));
    EXPECT_EQ(Panel.GetSideIndex(QStringLiteral("Наружная")), 2);
    SideNames()->Clear();
    EXPECT_EQ(Panel.GetSideIndex(QStringLiteral("Наружная")), -1);
}

TEST_F(PanelLookups, BeadDescriptionJoinsTheCalculatedBeads)
{
    DataSet &articles = Set("curarticuls");
    // Text left from an earlier call has to go even when no beads were calculated, or an old
    // description would stay in use.
    BeadDescription() = QStringLiteral("from before");
    Panel.GetShtapDscName();
    EXPECT_EQ(BeadDescription(), QString());

    TXMLItem *beads = Calc().UsedBeadsDoc.Root();
    beads->New()->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("B20F"));
    beads->New()->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("B20S"));
    // Starting at the first article shows that the position checked below comes from the call.
    articles.First();
    Panel.GetShtapDscName();
    EXPECT_EQ(BeadDescription(), QStringLiteral("B20F / B20S"));
    // The sash bead (kind 3) is the last kind the construction has.
    EXPECT_EQ(articles.FieldByName(QStringLiteral("PARENTTIP"))->AsInteger(), 3);
    // Disabling the set's controls during the walk must be undone before the method returns.
    EXPECT_FALSE(articles.ControlsDisabled());
}

TEST_F(PanelLookups, TheLaminationButtonFiltersFirst)
{
    int filters = 0;
    // Replaces the action's own handler with a counter, which shows that the button goes through
    // the FilterP action, and does so once per click.
    Panel.Action(QStringLiteral("FilterP")).OnExecute = [&](PanelControl *) { ++filters; };
    Panel.ButtonLamTypesClick(&Panel.ButtonLamTypes);
    EXPECT_EQ(filters, 1);
}

} // namespace
