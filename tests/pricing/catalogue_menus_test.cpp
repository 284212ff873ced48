/*
 * Runs the pricing panel's catalogue menus and description picker over small in-memory tables.
 * Group paths in the records become nested menus, and a click on a leaf selects that record's name
 * in a combo box and moves the data set to it. The menus must be loaded before an item is clicked,
 * and again after a choice has emptied them. The picker tests script the prompt's answer, then
 * compare the selector, the current record and what the prompt was told.
 */
#include "calc_fixture.h"
#include "pricing_test_support.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "pricing/catalogue_menus.h"
#include "pricing/panel_prompt.h"
#include "pricing/pricing_panel.h"

#include <gtest/gtest.h>

namespace {

// The tree as text: caption, [Tag] and the items below in braces.
QString Dump(const CatalogueMenuItem &Item)
{
    // Recurses into children, so a folder A holding P1 with Tag 1 reads "A[0]{P1[1]}". Separators
    // show up as "-[0]", and an item without children gets no braces.
    QStringList items;
    for (int index = 0; index < Item.Count(); ++index) {
        const CatalogueMenuItem &item = Item.Item(index);
        QString text = item.Caption + QStringLiteral("[%1]").arg(item.Tag);
        if (item.Count() > 0)
            text += QLatin1Char('{') + Dump(item) + QLatin1Char('}');
        items << text;
    }
    return items.join(QStringLiteral(", "));
}

// Tells where the data set stands, which is how the tests see whether a call moved it or put it
// back.
int CurrentID(const DataSet &DS)
{
    return DS.FieldByName(QStringLiteral("ID"))->AsInteger();
}

// Answers the description picker: it may move the data set (as browsing the
// list does), then chooses an ID, cancels (-1) or fails.
class FakePrompt : public PanelPrompt {
public:
    int PickDescription(DataSet &Items, TECXMLParser &Params) override
    {
        Asked << QStringLiteral("pick ") + Items.Name();
        TXMLItem *root = Params.Root();
        const TXMLItem *filter = root->NamedItem(QStringLiteral("MainFilter"));
        // The parameters are copied out as text because the tests look at them after the call. The
        // filter's first child is read only when there is one.
        Shown = QStringList{
            QString::number(filter->Count()), filter->Count() > 0 ? filter->SubItems(0)->Text() : QString(),
            root->NamedItem(QStringLiteral("DSC_IMG"))->Text(), root->NamedItem(QStringLiteral("DSC_TEXT"))->Text()};
        // Browsing comes before the failure and the answer, so both a cancel and an exception
        // leave the panel with a moved record to restore. Zero means no browsing.
        if (BrowseTo > 0)
            Items.Locate(QStringLiteral("ID"), BrowseTo);
        if (Fail)
            throw EDatabaseError(QStringLiteral("{Ошибка}"));
        return Answer;
    }
    void ShowHelp(int) override {}

    int BrowseTo = 0;
    int Answer = -1;
    bool Fail = false;
    QStringList Asked;
    QStringList Shown; // MainFilter's count and first child, DSC_IMG, DSC_TEXT
};

class CatalogueMenusTest : public ::testing::Test {
protected:
    CatalogueMenusTest()
    {
        const QStringList foldered{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("ZGROUP"),
                                   QStringLiteral("W"), QStringLiteral("EX_ID")};
        // The rows cover the path rules. A dash separates levels, so "A B-D" is D inside A B.
        // "A_B-D" lands in that same folder and "a-c" joins "A-C", so underscores count as spaces
        // and case is ignored. An empty ZGROUP puts the record at the top level. A nonzero W
        // becomes a two-digit prefix, 4 giving "(04 мм.)", and zero gives none.
        Panes = MemoryTable(QStringLiteral("panetypes"), foldered,
                      {{1, "P1", "A-B", 0, ""},
                       {2, "P2", "", 24, ""},
                       {3, "P3", "A B-D", 4, ""},
                       {4, "P4", "A-C", 0, ""},
                       {5, "P5", "A-B", 0, ""},
                       {6, "P6", "", 4, ""},
                       {7, "P7", "A_B-D", 0, ""},
                       {8, "P8", "a-c", 0, ""}});
        // With the flags and colours a lamination's choice reads.
        Laminations = MemoryTable(QStringLiteral("LamTypes"),
                            {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("ZGROUP"), QStringLiteral("CN"),
                             QStringLiteral("CV"), QStringLiteral("CD"), QStringLiteral("ZVALUE"),
                             QStringLiteral("CODE"), QStringLiteral("BColor")},
                            {{1, "Oak", "Wood", 1, 0, 0, 0, 5, 0}, {2, "Grey", "", 1, 0, 0, 0, 6, 0}});
        Systems = MemoryTable(QStringLiteral("profsys"), {QStringLiteral("ID"), QStringLiteral("PROFNAME")},
                        {{1, "S1"}, {2, "S2"}});
        Fittings =
            MemoryTable(QStringLiteral("furn"), {QStringLiteral("ID"), QStringLiteral("FURN")}, {{1, "F1"}, {2, "F2"}});
        // The tables are bound under the names the panel's code looks up, before the panel is
        // created over the state.
        Environment.BindDataSet(QStringLiteral("panetypes"), Panes.get());
        Environment.BindDataSet(QStringLiteral("LamTypes"), Laminations.get());
        Environment.BindDataSet(QStringLiteral("profsys"), Systems.get());
        Environment.BindDataSet(QStringLiteral("furn"), Fittings.get());
        State.BindEnvironment(&Environment);
        State.BindDesigner(&Designer);
        Panel = std::make_unique<PricingPanel>(State, Prompt);
        // Each selector starts with a chosen name, so a test can tell whether loading keeps it.
        // The pane selector knows only P2; the other names must come from the load.
        Panel->ComboBoxPaneTypes.SetItems({QStringLiteral("P2")});
        Panel->ComboBoxPaneTypes.SetItemIndex(0);
        Panel->LamTypesCBX.SetItems({QStringLiteral("White"), QStringLiteral("Grey")});
        Panel->LamTypesCBX.SetItemIndex(1);
    }

    // Stands for opening the pane menu. The handler goes through Panel when an item is clicked, so
    // the panel must outlive the loaded menu's use.
    void LoadPanes()
    {
        Panel->LoadFolderedListInPopupMenu(*Panes, Panel->ComboBoxPaneTypes, Panel->PopupMenuPanes,
                                           [this](const CatalogueMenuItem &item) { Panel->MenuItemPanesClick(item); });
    }
    void LoadLaminations()
    {
        Panel->LoadFolderedListInPopupMenu(
            *Laminations, Panel->LamTypesCBX, Panel->PopupMenuLamTypes,
            [this](const CatalogueMenuItem &item) { Panel->MenuItenLamtypesClick(item); });
    }

    // These own the tables that the environment holds by plain pointer. Declared first, they are
    // destroyed last, after the panel, the state and the fixture.
    std::unique_ptr<DataSet> Panes, Laminations, Systems, Fittings;
    // The rest of the catalogue, for the refilter a menu's choice runs.
    CalcFixture Fixture;
    // A reference into Fixture, so it has to be declared after it.
    CalcEnvironment &Environment = Fixture.Environment();
    FixtureDesigner Designer;
    CalcState State;
    FakePrompt Prompt;
    // Created in the constructor body once the state is bound, and destroyed first because it is
    // given State and Prompt.
    std::unique_ptr<PricingPanel> Panel;
};

TEST_F(CatalogueMenusTest, FolderMenuNestsThePathsAndListsTheRecordsInOrder)
{
    // Record 4 is neither the first nor the last, so a load that failed to return to its starting
    // record would show.
    Panes->Locate(QStringLiteral("ID"), 4);
    LoadPanes();
    // Records without a group come first in table order, then a separator, then the folders in
    // order of first appearance. That puts the separator at index 2, A at 3 and A B at 4,
    // positions the click tests rely on.
    EXPECT_EQ(Dump(Panel->PopupMenuPanes),
              QStringLiteral("(24 мм.) P2[2], (04 мм.) P6[6], -[0], "
                             "A[0]{B[0]{P1[1], P5[5]}, C[0]{P4[4], P8[8]}}, "
                             "A B[0]{D[0]{(04 мм.) P3[3], P7[7]}}"));
    // Every name is listed, the shown one kept; the data set stays where it was.
    EXPECT_EQ(Panel->ComboBoxPaneTypes.Items().join(QLatin1Char(',')), QStringLiteral("P2,P1,P3,P4,P5,P6,P7,P8"));
    EXPECT_EQ(Panel->ComboBoxPaneTypes.Text(), QStringLiteral("P2"));
    EXPECT_EQ(CurrentID(*Panes), 4);
    // The load must enable the controls again if it disabled them while walking the records.
    EXPECT_FALSE(Panes->ControlsDisabled());

    // Opening again adds nothing, even after the catalogue changed.
    AppendRecord(*Panes, [&] {
        Panes->FieldByName(QStringLiteral("ID"))->SetValue(9);
        Panes->FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("P9"));
    });
    // Taken after P9 was appended but before the second load. A menu that already has items is
    // left alone, so P9 reaches neither the menu nor the selector, which stays at 8 names.
    const QString first = Dump(Panel->PopupMenuPanes);
    LoadPanes();
    EXPECT_EQ(Dump(Panel->PopupMenuPanes), first);
    EXPECT_EQ(Panel->ComboBoxPaneTypes.Count(), 8);
}

TEST_F(CatalogueMenusTest, AFolderNamedLikeARecordStaysApart)
{
    // This table has no W or EX_ID column, so the load also has to work without them.
    auto panes =
        MemoryTable(QStringLiteral("panetypes"), {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("ZGROUP")},
              {{1, "Triple", ""}, {2, "T1", "Triple"}});
    CatalogueMenuItem menu;
    Panel->LoadFolderedListInPopupMenu(*panes, Panel->ComboBoxPaneTypes, menu, [](const CatalogueMenuItem &) {});
    // The captions are equal and only the tags differ: the record carries its ID 1, the folder 0.
    // Matching folders by caption alone would hang T1 below the record.
    EXPECT_EQ(Dump(menu), QStringLiteral("Triple[1], -[0], Triple[0]{T1[2]}"));
}

TEST_F(CatalogueMenusTest, TheLaminationMenuStartsWithWhiteAndShowsNamesAlone)
{
    LoadLaminations();
    // White is no record of the table; it is put in front with Tag -1. Wood is at index 3, after
    // White, Grey and the separator.
    EXPECT_EQ(Dump(Panel->PopupMenuLamTypes), QStringLiteral("White[-1], Grey[2], -[0], Wood[0]{Oak[1]}"));
    Panel->PopupMenuLamTypes.Item(0).Click();
    EXPECT_EQ(Panel->LamTypesCBX.ItemIndex(), 0);
    // The choice refilters, which empties the menu until it opens again.
    EXPECT_EQ(Panel->PopupMenuLamTypes.Count(), 0);
    // The menu is empty after the first choice, so the item at index 3 exists only once it is
    // loaded again.
    LoadLaminations();
    Panel->PopupMenuLamTypes.Item(3).Item(0).Click();
    EXPECT_EQ(Panel->LamTypesCBX.Text(), QStringLiteral("Oak"));
    EXPECT_EQ(CurrentID(*Laminations), 1);
}

TEST_F(CatalogueMenusTest, TheMenuSelectsANameItAddedAndNothingForAVanishedRecord)
{
    LoadPanes();
    // Index 3 is A, 0 is its folder B and 1 is the second record there, P5. The selector did not
    // hold P5 until the load added it.
    const CatalogueMenuItem &p5 = Panel->PopupMenuPanes.Item(3).Item(0).Item(1);
    ASSERT_EQ(p5.Tag, 5);
    p5.Click();
    EXPECT_EQ(Panel->ComboBoxPaneTypes.Text(), QStringLiteral("P5"));
    EXPECT_EQ(CurrentID(*Panes), 5);

    LoadPanes();
    Panes->Locate(QStringLiteral("ID"), 1);
    // The menu was loaded before the deletion, so its entry for P1 stays and still carries Tag 1.
    Panes->Delete();
    // Record 6 differs from both the deleted record and the selected P5, so any move made by the
    // click would be noticed.
    Panes->Locate(QStringLiteral("ID"), 6);
    Panel->PopupMenuPanes.Item(3).Item(0).Item(0).Click(); // P1, deleted
    EXPECT_EQ(Panel->ComboBoxPaneTypes.Text(), QStringLiteral("P5"));
    EXPECT_EQ(CurrentID(*Panes), 6);
}

TEST(CatalogueMenus, AParentLinkedTreeBuildsEachFolderOnceWhateverItsLinks)
{
    const QStringList fields{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("PID")};
    // 1 > 2 > a second 1 (an ID listed twice); 3 and 4 each other's parent.
    auto folders = MemoryTable(QStringLiteral("goodcat"), fields,
                         {{1, "Root", 0}, {2, "Sub", 1}, {1, "Again", 2}, {3, "X", 4}, {4, "Y", 3}});
    // PID names the folder an item belongs to. The item "top" has PID 0, which is no folder's ID,
    // and it does not appear in the menu.
    auto items = MemoryTable(QStringLiteral("kompl"), fields, {{10, "i1", 1}, {11, "i2", 2}, {12, "i4", 4}, {13, "top", 0}});
    int clicks = 0;
    const MenuClick click = [&](const CatalogueMenuItem &) { ++clicks; };

    CatalogueMenuItem menu;
    // Without a parent item the build starts at the folders whose PID is 0. Root leads to Sub, and
    // Sub leads to ID 1 again, which is already built and is skipped; otherwise the recursion
    // would not end. Subfolders come before items, so Sub precedes i1. X and Y are not reachable
    // from 0.
    StoreDataSetToPopupMenu(*folders, *items, QStringLiteral("PID"), QStringLiteral("NAME"), menu, nullptr, click);
    EXPECT_EQ(Dump(menu), QStringLiteral("Root[1]{Sub[2]{i2[11]}, i1[10]}"));

    // With a parent item its Tag is the starting ID. From 3 the build reaches Y, whose child X is
    // ID 3 again and is left out, so only i4 remains below Y.
    CatalogueMenuItem &x = menu.Add(QStringLiteral("X"), 3);
    StoreDataSetToPopupMenu(*folders, *items, QStringLiteral("PID"), QStringLiteral("NAME"), menu, &x, click);
    EXPECT_EQ(Dump(x), QStringLiteral("Y[4]{i4[12]}"));

    x.Item(0).Item(0).Click();
    menu.Item(0).Click(); // a folder has no handler
    EXPECT_EQ(clicks, 1);
}

TEST_F(CatalogueMenusTest, ShowListSelectsTheChoiceAndRunsTheChangeHandlerWithoutASender)
{
    QList<PanelControl *> senders;
    Panel->ComboBoxPS.SetItems({QStringLiteral("S1"), QStringLiteral("S2")});
    Panel->ComboBoxPS.SetItemIndex(0);
    Panel->ComboBoxPS.OnChange = [&](PanelControl *sender) { senders << sender; };
    // The prompt browses to record 1 but answers 2, so the final record must come from the answer
    // and not from where browsing stopped.
    Prompt.BrowseTo = 1;
    Prompt.Answer = 2;
    Panel->ShowList(Panel->ComboBoxPS, *Systems, QStringLiteral("PROFNAME"), QStringLiteral("PIC"),
                    QStringLiteral("TXT"));
    EXPECT_EQ(Panel->ComboBoxPS.Text(), QStringLiteral("S2"));
    EXPECT_EQ(senders, QList<PanelControl *>{nullptr});
    EXPECT_EQ(CurrentID(*Systems), 2);
    EXPECT_EQ(Prompt.Shown, (QStringList{"1", "PROFNAME", "PIC", "TXT"}));

    // Each picker is told afresh what to show.
    Prompt.Answer = 1;
    Panel->ShowList(Panel->ComboBoxPS, *Systems, QStringLiteral("PROFNAME"), QString(), QString());
    // The filter count is still 1, so the field name of the previous call was replaced and not
    // added to, and the two empty names overwrote PIC and TXT.
    EXPECT_EQ(Prompt.Shown, (QStringList{"1", "PROFNAME", "", ""}));
    EXPECT_EQ(Panel->ComboBoxPS.Text(), QStringLiteral("S1"));
}

TEST_F(CatalogueMenusTest, ShowListWithoutAChoiceOrFailingLeavesSelectorAndRecordAsTheyWere)
{
    int changes = 0;
    Panel->ComboBoxFS.SetItems({QStringLiteral("F1"), QStringLiteral("F2")});
    Panel->ComboBoxFS.SetItemIndex(0);
    Panel->ComboBoxFS.OnChange = [&](PanelControl *) { ++changes; };
    // The answer is still the default -1, so the prompt moves to record 2 and then cancels; the
    // panel has to go back to record 1.
    Prompt.BrowseTo = 2;
    Panel->ShowList(Panel->ComboBoxFS, *Fittings, QStringLiteral("FURN"), QString(), QString());
    EXPECT_EQ(CurrentID(*Fittings), 1);

    Prompt.Fail = true;
    // The error must reach the caller, yet the record is restored on the way out.
    EXPECT_THROW(Panel->ShowList(Panel->ComboBoxFS, *Fittings, QStringLiteral("FURN"), QString(), QString()),
                 EDatabaseError);
    EXPECT_EQ(CurrentID(*Fittings), 1);
    EXPECT_EQ(Panel->ComboBoxFS.Text(), QStringLiteral("F1"));
    // Counted over both calls: neither a cancel nor a failure may run the change handler.
    EXPECT_EQ(changes, 0);
}

TEST_F(CatalogueMenusTest, TheDescriptionButtonsFilterFirstWhereTheyShould)
{
    // The filter action writes into the same list as the picker, so the list shows which of the
    // two ran first.
    Panel->Action(QStringLiteral("FilterP")).OnExecute = [&](PanelControl *) {
        Prompt.Asked << QStringLiteral("filter");
    };
    struct Case {
        void (PricingPanel::*Click)(PanelControl *);
        QStringList Asked;
        QString Field;
    };
    // Only the system button goes straight to its picker; fittings and panes run the filter before
    // their list is shown.
    const Case cases[] = {
        {&PricingPanel::LabelPSClick, {"pick profsys"}, "PROFNAME"},
        {&PricingPanel::LabelFSClick, {"filter", "pick furn"}, "FURN"},
        {&PricingPanel::LabelPaneTypesClick, {"filter", "pick panetypes"}, "NAME"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Field.toStdString());
        Prompt.Asked.clear();
        (Panel.get()->*c.Click)(nullptr);
        EXPECT_EQ(Prompt.Asked, c.Asked);
        EXPECT_EQ(Prompt.Shown, (QStringList{"1", c.Field, "DSC_IMG", "DSC_TEXT"}));
    }
}

} // namespace
