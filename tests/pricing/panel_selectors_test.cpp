// The panel's selectors, handlers and life cycle on the calculation fixture,
// without a window.

#include "pricing_test_support.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "data/dm/dm_hooks.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// Gives the tests one panel wired to the calculation state, plus helpers that alter the fixture's
// data sets and table cache before a selector reads them. GoogleTest builds the fixture anew for
// each test, and the constructor of World resets the calculation state, so flags set by one test
// do not reach the next.
class PanelSelectorsTest : public ::testing::Test {
protected:
    DataSet &Set(const char *Name) { return World.Fixture.Set(QString::fromLatin1(Name)); }
    // Changes the record the data set stands on, so the caller has to position it first, as the
    // StoreGPP test does with First and Next.
    void SetField(DataSet &DS, const char *Name, const QVariant &Value)
    {
        DS.Edit();
        DS.FieldByName(QString::fromLatin1(Name))->SetValue(Value);
        DS.Post();
    }
    // Descends from the root of TableCacheDoc one name at a time, so ConstrTypes/Окно/F takes
    // three steps. Values must be written here before the selector is refreshed, because the
    // refresh copies them into the calculation state.
    TXMLItem *Cache(const QString &Path)
    {
        TXMLItem *item = World.Fixture.Document(QStringLiteral("TableCacheDoc")).Root();
        for (const QString &name : Path.split(QLatin1Char('/')))
            item = item->NamedItem(name);
        return item;
    }

    // A further fittings system, listed last, so that a refilter keeps the list.
    void AddFittings(const QString &Name)
    {
        DataSet &fittings = Set("furn");
        // The count plus one serves as ID and as sort position: with one record present the new
        // one gets 2 for both. That stays unique as long as the existing IDs run from 1 without
        // gaps.
        const int id = fittings.RecordCount() + 1;
        AppendRecord(fittings, [&] {
            fittings.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            fittings.FieldByName(QStringLiteral("SortID"))->SetAsInteger(id);
            fittings.FieldByName(QStringLiteral("FURN"))->SetAsString(Name);
            fittings.FieldByName(QStringLiteral("SHTPO"))->SetAsInteger(0);
        });
    }

    // Declared before Panel and State: the reference below is bound to a member of World, and the
    // constructor of World has already reset and bound the state that Calc() returns.
    PanelWorld World;
    PricingPanel &Panel = World.Panel;
    CalcState &State = Calc();
};

// A selector of its own with a counted close-up.
struct CountedBox {
    // The handler captures this, so a CountedBox has to stay where it was built; a copy would go
    // on adding to the first object's list.
    CountedBox() { Box.OnCloseUp = [this](PanelControl *Sender) { Closed << Sender; }; }
    PanelControls Controls;
    // Follows Controls because its constructor takes that object, and members are built in the
    // order of declaration.
    PanelComboBox Box{Controls, QStringLiteral("Box")};
    QList<PanelControl *> Closed;
};

// Each case fills a box, shows one text and rebuilds the list from LamTypes, whose names are plain
// with ID 1 and oak with ID 2. It then checks the list, the entry shown and the record on which
// the data set is left.
TEST_F(PanelSelectorsTest, RebuildListKeepsTheShownTextOrFallsBackToTheFirstEntry)
{
    const QString white = QStringLiteral("Белый");
    const QString plain = QStringLiteral("Без цвета");
    const QString oak = QStringLiteral("Золотой дуб");
    struct Case {
        QStringList Before;
        QString Shown;
        // A text that is not empty goes in front of the names from the data set. With white the
        // list becomes white, plain, oak, so oak moves to index 2 although its record still has ID
        // 2; index and ID must not be taken for one another.
        QString FValue;
        QStringList After;
        int Index;
        // ID of the record matching the text shown after the rebuild. In the last case the extra
        // entry is shown in small letters and still leads to record 1.
        int LocatedID;
    } cases[] = {
        // Kept, also at a new position; the data set on its record.
        {{oak, plain}, plain, QString(), {plain, oak}, 0, 1},
        {{oak}, oak, QString(), {plain, oak}, 1, 2},
        {{oak}, oak, white, {white, plain, oak}, 2, 2},
        // Vanished (the list compares exactly): entry 0.
        {{QStringLiteral("Ясень"), oak}, QStringLiteral("Ясень"), QString(), {plain, oak}, 0, 1},
        {{QStringLiteral("золотой дуб")}, QStringLiteral("золотой дуб"), QString(), {plain, oak}, 0, 1},
        // The record is located ignoring case.
        {{}, QString(), QStringLiteral("без цвета"), {QStringLiteral("без цвета"), plain, oak}, 0, 1},
    };
    DataSet &colours = Set("LamTypes");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Shown.toStdString());
        CountedBox counted;
        counted.Box.SetItems(c.Before);
        counted.Box.SelectText(c.Shown);
        counted.Box.SetBold(true);
        // Puts the data set on the other record for the cases that expect ID 1, so a position left
        // over from before the call cannot satisfy them.
        colours.Last();

        PricingPanel::RebuildList(counted.Box, colours, QStringLiteral("NAME"), c.FValue);

        EXPECT_EQ(counted.Box.Items(), c.After);
        EXPECT_EQ(counted.Box.ItemIndex(), c.Index);
        // The bold type set before the call has to go: a rebuilt list starts without the mark.
        EXPECT_FALSE(counted.Box.Bold());
        // Exactly one close-up, sent by the box itself. Filling the box and selecting the text
        // beforehand must not have raised one, or the list would be longer.
        EXPECT_EQ(counted.Closed, QList<PanelControl *>{&counted.Box});
        EXPECT_EQ(colours.FieldByName(QStringLiteral("ID"))->AsInteger(), c.LocatedID);
        // The controls of the data set are switched off while it is read, and must be on again
        // once the call returns.
        EXPECT_FALSE(colours.ControlsDisabled());
    }
}

TEST_F(PanelSelectorsTest, RebuildListOverAnEmptySetShowsNothingAndAFailureEnablesTheControls)
{
    DataSet &decors = Set("FDecors");
    // With no records and an empty extra text there is nothing to list, so the former entry must
    // not survive and the index drops to -1.
    EmptyClientDataSet(decors);
    CountedBox counted;
    counted.Box.SetItems({QStringLiteral("Без декора")});
    counted.Box.SetItemIndex(0);
    PricingPanel::RebuildList(counted.Box, decors, QStringLiteral("NAME"), QString());
    EXPECT_TRUE(counted.Box.Items().isEmpty());
    EXPECT_EQ(counted.Box.ItemIndex(), -1);
    // The close-up handler runs even for an empty list, so code that depends on the selection
    // hears that it is gone.
    EXPECT_EQ(counted.Closed.size(), 1);

    DataSet &colours = Set("LamTypes");
    // The unknown field raises in the middle of the rebuild. Enabling the controls therefore has
    // to happen on the way out of the exception too, or the data set would stay silent for
    // whatever is attached to it.
    EXPECT_THROW(PricingPanel::RebuildList(counted.Box, colours, QStringLiteral("NOSUCHFIELD"), QString()),
                 EDatabaseError);
    EXPECT_FALSE(colours.ControlsDisabled());
}

// The argument true refills the list, and the answer then says whether the type shown before is
// still there. With false the answer is false on an empty list and also, further down, while a
// type is shown.
TEST_F(PanelSelectorsTest, RefreshConstrTypesAnswersFalseOnlyWhenTheShownTypeIsGone)
{
    // The cached F of 3 arrives in both ProductF and SelConstrTypeF, and the cached ID of 1 in
    // ConstrTypeID.
    Cache(QStringLiteral("ConstrTypes/Окно/F"))->SetAsInteger(3);
    Cache(QStringLiteral("ConstrTypes/Окно/ID"))->SetAsInteger(1);

    EXPECT_FALSE(Panel.RefreshConstrTypes(false)); // nothing listed yet
    EXPECT_EQ(State.ConstrTypeF, 0);
    EXPECT_FALSE(Panel.RefreshConstrTypes(true)); // nothing was shown
    EXPECT_EQ(Panel.ComboBoxCTypes.Text(), QStringLiteral("Окно"));
    EXPECT_EQ(Panel.State().ConstrTypeName, QStringLiteral("Окно"));
    EXPECT_EQ(State.ProductF, 3);
    EXPECT_EQ(State.SelConstrTypeF, 3);
    EXPECT_EQ(State.ConstrTypeID, 1);
    // The second refill finds Окно shown and still listed, which is the one call in this test that
    // answers true.
    EXPECT_TRUE(Panel.RefreshConstrTypes(true));
    EXPECT_FALSE(Panel.RefreshConstrTypes(false));

    // The shown type renamed away: the list falls back to its first entry,
    // which the table cache does not know.
    SetField(Set("constrtypes"), "NAME", QStringLiteral("Дверь"));
    EXPECT_FALSE(Panel.RefreshConstrTypes(true));
    EXPECT_EQ(Panel.ComboBoxCTypes.Text(), QStringLiteral("Дверь"));
    // Without a cache entry for the new name the values return to 0 and do not keep the 3 and 1 of
    // the former type.
    EXPECT_EQ(State.ProductF, 0);
    EXPECT_EQ(State.ConstrTypeID, 0);
}

TEST_F(PanelSelectorsTest, RefreshUTypesTakesTheGasketValuesOfTheShownGasket)
{
    // The cache entry for gaskets is found under 1, not under the name as for construction types.
    Cache(QStringLiteral("UTypes/1/UT"))->SetAsInteger(4);
    Panel.RefreshUTypes(true);
    EXPECT_EQ(Panel.ComboBoxUTypes.Text(), QStringLiteral("Уплотнитель черный"));
    EXPECT_EQ(State.UTypeUT, 4);
    EXPECT_EQ(State.UTypeID, 1);
    EXPECT_EQ(State.UTypeU, 1);

    // Clearing both the box and the table leaves no gasket to look up, so the values 4 and 1 taken
    // above have to be reset to 0.
    Panel.ComboBoxUTypes.SetItems({});
    EmptyClientDataSet(Set("Utypes"));
    Panel.RefreshUTypes(false);
    EXPECT_EQ(State.UTypeUT, 0);
    EXPECT_EQ(State.UTypeID, 0);
}

// StoreGPP adds the current article to totals that live on between calls, so the order of the two
// calls matters. A positive parameter fills a slot that holds 0; a slot already filled turns to
// -1, even if the values agree.
TEST_F(PanelSelectorsTest, StoreGPPMarksAParameterOfASecondArticleAsConflicting)
{
    DataSet &articles = Set("articuls");
    articles.First();
    SetField(articles, "PP1", 4);
    // A negative value is not stored: slot 2 stays 0 and remains free for a later article.
    SetField(articles, "PP2", -2);
    Panel.StoreGPP();
    EXPECT_EQ(Panel.State().GlobalProfileParams, (std::array<int, 5>{4, 0, 0, 0, 0}));

    articles.Next();
    SetField(articles, "PP1", 4); // equal, still a second article
    SetField(articles, "PP3", 2);
    Panel.StoreGPP();
    // PP1 was 4 and comes again as 4, which gives -1; PP3 meets an empty slot and is stored as 2.
    EXPECT_EQ(Panel.State().GlobalProfileParams, (std::array<int, 5>{-1, 0, 2, 0, 0}));
}

TEST_F(PanelSelectorsTest, NextAndBackStopAtTheEndsAndSkipHiddenPages)
{
    PanelPageControl &pages = Panel.PageControl;
    EXPECT_EQ(pages.ActivePage(), &Panel.TabSheetKompl);
    Panel.BitBtnNext.Click();
    EXPECT_EQ(pages.ActivePage(), &Panel.TabSheet7);
    // TabSheet7 is the last page to go to, so a further click leaves it active and does not wrap
    // round to the first.
    Panel.BitBtnNext.Click();
    EXPECT_EQ(pages.ActivePage(), &Panel.TabSheet7);

    // With these three hidden, Back from TabSheetKompl has to pass over them and land on
    // TabSheetModel.
    for (PanelPage *classic : {&Panel.TabSheet4, &Panel.TabSheet5, &Panel.TabSheet8})
        classic->SetVisible(false);
    pages.SetActivePage(Panel.TabSheetKompl);
    Panel.BitBtnBack.Click();
    EXPECT_EQ(pages.ActivePage(), &Panel.TabSheetModel);
    // At index 0 there is no page before, and Back must leave the index at 0 and not run to -1.
    pages.SetActivePageIndex(0);
    Panel.BitBtnBack.Click();
    EXPECT_EQ(pages.ActivePageIndex(), 0);
}

TEST_F(PanelSelectorsTest, F1AsksTheHelpTopicOfTheActivePage)
{
    QList<int> expected;
    for (PanelPage *page : Panel.PageControl.Pages()) {
        if (page->Caption() != QStringLiteral("{Итог}") && page->Caption() != QStringLiteral("{Доп.профили}"))
            continue;
        Panel.PageControl.SetActivePage(*page);
        // F2 goes first to show that a key other than F1 asks for no help. The topics are compared
        // in page order, so three entries stand for three matching pages although two captions are
        // searched for.
        Panel.FormKeyUp(Qt::Key_F2);
        Panel.FormKeyUp(Qt::Key_F1);
    }
    EXPECT_EQ(World.Prompt.HelpTopics, (QList<int>{3040400, 3040400, 3040800}));
}

TEST_F(PanelSelectorsTest, EscInTheQuantityClosesAndCtrlQFocusesItOnlyFromTheSummary)
{
    // Enter must leave the panel open; Esc merely raises the close request, which is why the panel
    // can still be used below.
    Panel.SpinEditQtyKeyPress(Qt::Key_Return);
    EXPECT_FALSE(Panel.CloseRequested());
    Panel.SpinEditQtyKeyPress(Qt::Key_Escape);
    EXPECT_TRUE(Panel.CloseRequested());

    // The panel opens on TabSheetKompl, where the action has no effect. Once TabSheet7 is active
    // it asks the prompt for the focus, and the prompt records the name of the control.
    Panel.Action(QStringLiteral("GotoQA")).Execute();
    EXPECT_TRUE(World.Prompt.Focused.isEmpty());
    Panel.PageControl.SetActivePage(Panel.TabSheet7);
    Panel.Action(QStringLiteral("GotoQA")).Execute();
    EXPECT_EQ(World.Prompt.Focused, QStringList{QStringLiteral("SpinEditQty")});
}

TEST_F(PanelSelectorsTest, OnlyTheEmbeddedEditorMarksSelectorsChangedFromTheirSetUp)
{
    // Choosing an entry refilters the list from the table, so FURN2 needs a record there; an entry
    // placed in the box alone would be lost.
    AddFittings(QStringLiteral("FURN2"));
    PanelComboBox &fittings = Panel.ComboBoxFS;
    fittings.SetItems({QStringLiteral("FURN1"), QStringLiteral("FURN2")});
    fittings.SetItemIndex(0);
    // The choice differs from the first entry, yet without a set-up index and text there is
    // nothing to compare with, so no mark appears.
    fittings.Choose(1);
    EXPECT_FALSE(fittings.Marked());

    // The bulk change's editor: Tag and Hint hold the set-up index and text.
    fittings.Choose(0);
    fittings.SetTag(0);
    fittings.SetHint(QStringLiteral("FURN1"));
    fittings.Choose(1);
    EXPECT_TRUE(fittings.Marked());
    fittings.Choose(0);
    EXPECT_FALSE(fittings.Marked());

    // A disabled box is left unmarked even when its choice departs from the set-up entry.
    fittings.SetEnabled(false);
    fittings.Choose(1);
    EXPECT_FALSE(fittings.Marked());
}

// The item widths and the two sizes are passed in, so the result does not hang on fonts or a
// screen. The 100 is the width of the box and the 17 that of the scroll bar: 21 rows of 50 need 50
// + 8 + 17 = 75, which fits in 100 and leaves 0.
TEST_F(PanelSelectorsTest, DropDownWidensOnlyForItemsThatDoNotFit)
{
    struct Case {
        int Items;
        int ItemWidth;
        int Expected;
    } cases[] = {
        {21, 300, 300 + 8 + 17}, // rows beyond 20 need a scroll bar
        {5, 300, 300 + 8},
        {21, 50, 0},             // fits: the box's own width
        {0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Items);
        CountedBox counted;
        counted.Box.SetItems(QStringList(c.Items, QStringLiteral("долгое название")));
        PricingPanel::ComboBoxPSDropDown(counted.Box, QList<int>(c.Items, c.ItemWidth), 100, 17);
        EXPECT_EQ(counted.Box.DropDownWidth(), c.Expected);
    }
}

TEST_F(PanelSelectorsTest, FormCreateNamesTheReservesAndLocksTheDiscountsByRight)
{
    // Setting 402 names label 2, and RED2 names the discount label of the same index. All of this
    // has to be in place before FormCreate, which reads it.
    World.Fixture.Settings().Set(QStringLiteral("Text"), 402, QStringLiteral("Склад"));
    TECXMLParser &global = World.Fixture.Document(QStringLiteral("GlobalConfigDoc"));
    global.Root()->NamedItem(QStringLiteral("RezNames"))->NamedItem(QStringLiteral("RED2"))->SetText(QStringLiteral("Замер"));
    Panel.LabelRes[0]->SetCaption(QStringLiteral("{Резерв} №0"));
    // The right locks the discount panels and the button that fills them.
    World.Fixture.Document(QStringLiteral("UserRightsDoc")).Root()->NamedItem(QStringLiteral("BlockRedicts"))->SetAsBoolean(true);

    Panel.FormCreate();

    EXPECT_EQ(Panel.LabelRes[2]->Caption(), QStringLiteral("Склад"));
    // Label 0 has no setting of its own here and keeps the caption given above.
    EXPECT_EQ(Panel.LabelRes[0]->Caption(), QStringLiteral("{Резерв} №0"));
    EXPECT_EQ(Panel.LabelResD[2]->Caption(), QStringLiteral("Замер"));
    EXPECT_TRUE(Panel.LabelResD[1]->Caption().isEmpty());
    EXPECT_FALSE(Panel.PanelR1.Enabled());
    EXPECT_FALSE(Panel.PanelR3.Enabled());
    EXPECT_FALSE(Panel.ButtonFillRedicts.Enabled());
    EXPECT_EQ(Panel.Images[4].size(), QSize(170, 170));
    // The last pixel of the 170 by 170 image is white, so the fill reaches the far corner and no
    // uninitialised memory shows.
    EXPECT_EQ(Panel.Images[4].pixel(169, 169), qRgb(255, 255, 255));
    // Both screens are 1280 wide, so the height decides: 1024 is enough for a normal window and
    // 600 is not.
    EXPECT_FALSE(PricingPanel::ShowMaximised(QSize(1280, 1024)));
    EXPECT_TRUE(PricingPanel::ShowMaximised(QSize(1280, 600)));
}

TEST_F(PanelSelectorsTest, FormShowKeepsThePagesOfTheModelKind)
{
    std::unique_ptr<TZkImage> model = World.Fixture.RaiseModel(QStringLiteral("base_window"));
    // The designer gets a plain pointer while the local variable owns the model, so the model has
    // to outlive the first FormShow.
    World.Designer.Model = model.get();
    // Both flags are raised first, so that finding them false afterwards proves that showing the
    // form discards earlier results.
    State.CalcValid = State.PriceValid = true;
    Panel.FormShow();
    EXPECT_FALSE(State.CalcValid);
    EXPECT_FALSE(State.PriceValid);
    EXPECT_EQ(State.ConstrCount, 1);
    for (PanelControl *classic : std::initializer_list<PanelControl *>{
             &Panel.TabSheet4, &Panel.TabSheet5, &Panel.TabSheet8, &Panel.Action(QStringLiteral("ChOpenTypes")),
             &Panel.NDIV})
        EXPECT_FALSE(classic->Visible()) << classic->Name().toStdString();
    EXPECT_TRUE(Panel.TabSheetModel.Visible());
    EXPECT_TRUE(Panel.CheckBoxDistConstrTypes.Visible());

    // Tip 0 with no model stands for the classic kind, and the visibility of the pages turns
    // round.
    World.Designer.Tip = 0;
    World.Designer.Model = nullptr;
    // Ticking the box disables the list of construction types. Hiding the box without clearing it
    // and running its handler would leave that list locked with no way to unlock it.
    Panel.CheckBoxDistConstrTypes.SetChecked(true);
    Panel.FormShow();
    EXPECT_TRUE(Panel.TabSheet4.Visible());
    EXPECT_FALSE(Panel.TabSheetModel.Visible());
    EXPECT_FALSE(Panel.CheckBoxDistConstrTypes.Visible());
    EXPECT_FALSE(Panel.CheckBoxDistConstrTypes.Checked());
    EXPECT_TRUE(Panel.ComboBoxCTypes.Enabled()); // its click handler ran
}

TEST_F(PanelSelectorsTest, RefreshSProfsShowsTheSpecialProfilePageOnlyWithSomethingToSet)
{
    Panel.RefreshSProfs();
    EXPECT_TRUE(Panel.TabSheetModel.Visible());
    // A graphic model with an empty t_pricl has nothing to offer on the page, so it is hidden.
    EmptyClientDataSet(Set("t_pricl"));
    Panel.RefreshSProfs();
    EXPECT_FALSE(Panel.TabSheetModel.Visible());
    // Classic models have no such page to show.
    World.Designer.Tip = 0;
    // Shown by hand while the table is still empty: for a classic model the refresh must leave the
    // page as it finds it, where the graphic branch would hide it.
    Panel.TabSheetModel.SetVisible(true);
    Panel.RefreshSProfs();
    EXPECT_TRUE(Panel.TabSheetModel.Visible());
}

TEST_F(PanelSelectorsTest, ControlsAndStateMirrorEachOther)
{
    // The record keeps FURN2 in the list when the choice below refilters it.
    AddFittings(QStringLiteral("FURN2"));
    Panel.ComboBoxFS.SetItems({QStringLiteral("FURN1"), QStringLiteral("FURN2")});
    Panel.ComboBoxFS.Choose(1);
    Panel.RR[3]->SetText(QStringLiteral("7.5"));
    Panel.FBox2.SetChecked(true);
    const CalcPanelState &state = Panel.State();
    EXPECT_EQ(state.FurnName, QStringLiteral("FURN2"));
    EXPECT_EQ(state.RR[3], QStringLiteral("7.5"));
    EXPECT_TRUE(state.FBox2);

    // The trim colour, the overlay colour the calculation warns about, the
    // quantity and the check boxes invalidate the results.
    State.CalcValid = State.PriceValid = true;
    Panel.ComboBoxFDecors.SetItems({QStringLiteral("Без декора"), QStringLiteral("Золото")});
    // One choice sets the trim index and also the overlay index and name, which must stay in step.
    Panel.ComboBoxFDecors.Choose(1);
    EXPECT_EQ(state.DecorIndex, 1);
    EXPECT_EQ(state.OverlayColorIndex, 1);
    EXPECT_EQ(state.OverlayColorName, QStringLiteral("Золото"));
    EXPECT_FALSE(State.PriceValid);
    State.CalcValid = State.PriceValid = true;
    Panel.SpinEditQty.SetValue(4);
    EXPECT_EQ(state.Qty, 4);
    EXPECT_FALSE(State.CalcValid);
    State.CalcValid = State.PriceValid = true;
    Panel.CheckBox1.SetChecked(true);
    EXPECT_TRUE(state.MountingBox);
    EXPECT_FALSE(State.PriceValid);

    // What the loader writes into the state reaches the controls quietly.
    State.CalcValid = State.PriceValid = true;
    Panel.State().Qty = 7;
    Panel.State().CheckBoxVirtual = true;
    Panel.State().FBox2 = false;
    // The check box of option 4 has to exist before PullState, which needs a control to carry the
    // value to.
    Panel.AddOfferOption(4, QStringLiteral("Москитная сетка"));
    Panel.State().OfferOptions[4] = true;
    Panel.PullState();
    EXPECT_EQ(Panel.SpinEditQty.Value(), 7);
    EXPECT_TRUE(Panel.CheckBoxVirtual.Checked());
    EXPECT_FALSE(Panel.FBox2.Checked());
    EXPECT_TRUE(Panel.OfferOption(4)->Checked());
    // Still true, so PullState changed the quantity and the boxes without the handlers that
    // cleared the flag above; loading a model must not discard its own results.
    EXPECT_TRUE(State.CalcValid);
}

TEST_F(PanelSelectorsTest, SafeSetCbxValueRestoresTheClickHandlerAlsoAfterAFailure)
{
    struct Refusing : ControlWatcher {
        // Raises while the box is being changed, which is the moment when its click handler is
        // detached.
        void ControlChanged(const PanelControl &) override { throw EListError(QStringLiteral("refused")); }
    } refusing;
    int clicks = 0;
    Panel.FBox3.OnClick = [&clicks](PanelControl *) { ++clicks; };
    PricingPanel::SafeSetCbxValue(Panel.FBox3, true);
    EXPECT_TRUE(Panel.FBox3.Checked());
    Panel.Controls().SetWatcher(&refusing);
    EXPECT_THROW(PricingPanel::SafeSetCbxValue(Panel.FBox3, false), EListError);
    // Taken off before the last change, which has to succeed; the watcher is also a local variable
    // and ends before the panel does.
    Panel.Controls().SetWatcher(nullptr);
    EXPECT_EQ(clicks, 0);
    Panel.FBox3.SetChecked(true);
    // One click in all: both calls stayed silent, and the handler is attached again although the
    // second one raised.
    EXPECT_EQ(clicks, 1);
}

TEST_F(PanelSelectorsTest, ResulAsksTheAccessCheckOnlyWithShiftHeld)
{
    int priced = 0;
    // Replaces the pricing action with a counter, so the test sees whether Resul got that far
    // without calculating anything.
    Panel.Action(QStringLiteral("PrizeCC")).OnExecute = [&priced](PanelControl *) { ++priced; };
    // The modifiers are overridden for the whole program, so the guard lifts the override however
    // the test ends.
    const auto keys = qScopeGuard([] { SetKeyboardModifiersForTests(std::nullopt); });
    SetKeyboardModifiersForTests(Qt::NoModifier);
    Panel.Action(QStringLiteral("Resul")).Execute();
    EXPECT_EQ(priced, 1);

    // No password prompt is installed: the check refuses.
    SetKeyboardModifiersForTests(Qt::ShiftModifier);
    try {
        Panel.Action(QStringLiteral("Resul")).Execute();
        ADD_FAILURE() << "the refusal did not raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.RawMessage(), QStringLiteral("{Доступ закрыт}!"));
    }
    // The count is still 1: the refusal comes before the pricing starts.
    EXPECT_EQ(priced, 1);
}

TEST_F(PanelSelectorsTest, DataModuleHooksAnswerFromThePanel)
{
    DMHooks hooks;
    InstallPanelHooks(hooks);
    Panel.RefreshConstrTypes(true);
    Panel.RefreshPaneTypes();
    // Set silently so that the click handler does not run and the hook alone is tested.
    Panel.CheckBoxDistConstrTypes.SetCheckedSilently(true);
    State.ArticleKindFilter = {0, 202};
    EXPECT_EQ(hooks.ConstrTypesIndex(), 0);
    EXPECT_EQ(hooks.GlassUnitText(), QStringLiteral("4-16-4"));
    EXPECT_EQ(hooks.LaminationIndex(), -1);
    EXPECT_TRUE(hooks.SeveralConstrTypes());
    EXPECT_TRUE(hooks.ElementTypeAdmitted(202));
    // The filter holds 0 and 202, so 202 passes and 3 does not.
    EXPECT_FALSE(hooks.ElementTypeAdmitted(3));
    hooks.ShowArticleCaption(QStringLiteral("рама"));
    EXPECT_EQ(Panel.PanelArticulsDSC.Caption(), QStringLiteral("рама"));

    // The hooks look up the panel through Ctrl at each call, so after this they must give neutral
    // answers: -1, an empty text and false. Clearing the calculated state needs no panel and still
    // works.
    Ctrl = nullptr;
    EXPECT_EQ(hooks.ConstrTypesIndex(), -1);
    EXPECT_EQ(hooks.GlassUnitText(), QString());
    EXPECT_FALSE(hooks.SeveralConstrTypes());
    State.CalcValid = State.PriceValid = true;
    hooks.ClearCalculatedState();
    EXPECT_FALSE(State.CalcValid);
    EXPECT_FALSE(State.PriceValid);
}

// A graphic window as the model writer leaves it.
const char *const BaseDocument = "\xEF\xBB\xBF" R"(<?xml version="1.0" encoding="UTF-8"?>
<BrelmoxModelFile>
  <BuildVer>34</BuildVer>
  <MinVer>3.5</MinVer>
  <MinBuildVer>30</MinBuildVer>
  <ImgParam><Scale>1</Scale><ModelTip>7</ModelTip><ModelName>Окно</ModelName></ImgParam>
  <ProfSys><ID>1</ID><Name>sys60</Name></ProfSys>
  <FurnSys><ID>1</ID><Name>FURN1</Name></FurnSys>
  <PaneType><ID>1</ID><NAME>4-16-4</NAME><Index>0</Index></PaneType>
  <ConstrType><ID>1</ID><NAME>Окно</NAME><Index>0</Index></ConstrType>
  <UType><ID>1</ID><NAME>Уплотнитель черный</NAME><Index>0</Index></UType>
  <DecorType><ID>1</ID><NAME>Без декора</NAME><Index>0</Index></DecorType>
  <DistinctConstrTypes>1</DistinctConstrTypes>
  <COUNT>3</COUNT>
  <PRICEPARAM><R3>7,5</R3><MV>1</MV><Virtual>1</Virtual></PRICEPARAM>
  <FR>1</FR>
</BrelmoxModelFile>
)";

TEST_F(PanelSelectorsTest, AModelReadIntoThePanelShowsItsSelectionsInTheControls)
{
    TZkImage image;
    World.Designer.Model = &image;
    World.Fixture.Settings().Set(QStringLiteral("Flag"), 7, true);
    // The load state and the file globals are shared by the whole program and must start fresh;
    // the guard below resets the load state again at the end.
    ModelLoad() = ModelLoadState();
    ModelFile() = ModelFileGlobals();
    const auto reset = qScopeGuard([] { ModelLoad() = ModelLoadState(); });
    QStringList warnings;
    State.Hooks.AddCalcWarning = [&warnings](const QString &Text) { warnings << Text; };
    TECXMLParser document;
    ReadModelDocument(QByteArray(BaseDocument), document);

    LoadModelFromXML(Panel, World.Designer, &document);
    // The reader fills the state of the panel, and the controls follow with this call.
    Panel.PullState();

    // The document says sys60 and the table SYS60: the name is matched ignoring case and the
    // spelling of the table is shown.
    EXPECT_EQ(Panel.ComboBoxPS.Text(), QStringLiteral("SYS60"));
    EXPECT_EQ(Panel.ComboBoxFS.Text(), QStringLiteral("FURN1"));
    EXPECT_EQ(Panel.ComboBoxPaneTypes.Text(), QStringLiteral("4-16-4"));
    EXPECT_EQ(Panel.ComboBoxCTypes.Text(), QStringLiteral("Окно"));
    EXPECT_EQ(Panel.ComboBoxUTypes.Text(), QStringLiteral("Уплотнитель черный"));
    EXPECT_EQ(Panel.ComboBoxFDecors.Text(), QStringLiteral("Без декора"));
    EXPECT_EQ(Panel.State().ProfSysName, QStringLiteral("SYS60"));
    // The several-types box came in before its click handler ran.
    EXPECT_TRUE(Panel.CheckBoxDistConstrTypes.Checked());
    EXPECT_FALSE(Panel.ComboBoxCTypes.Enabled());
    EXPECT_EQ(Panel.SpinEditQty.Value(), 3);
    // The decimal comma of the document has become a point.
    EXPECT_EQ(Panel.RR[3]->Text(), QStringLiteral("7.5"));
    EXPECT_TRUE(Panel.CheckBox1.Checked());
    EXPECT_TRUE(Panel.CheckBoxVirtual.Checked());
    EXPECT_TRUE(Panel.FBox1.Checked());
}

} // namespace
