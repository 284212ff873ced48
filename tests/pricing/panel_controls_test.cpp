/*
 * Drives the panel's controls directly and checks their values, the handlers they run and the
 * changes they report. Each control is built with a PanelControls and a name; Find looks it up
 * there, and the one watcher set on it hears of changes. Setting a selection from code reaches the
 * watcher but not the control's own handlers, while Choose reaches both. The check box differs:
 * SetChecked does run OnClick, and SetCheckedSilently is the quiet way.
 */
#include "pricing/panel_controls.h"

#include <gtest/gtest.h>

namespace {

class Recorder : public ControlWatcher {
public:
    void ControlChanged(const PanelControl &Control) override { Changed << Control.Name(); }
    QStringList Changed;
};

} // namespace

TEST(PanelControls, CodeSelectsSilentlyAndAUsersChoiceRunsBothHandlers)
{
    PanelControls controls;
    Recorder watcher;
    controls.SetWatcher(&watcher);
    PanelComboBox box(controls, QStringLiteral("ComboBoxPS"));
    QStringList events;
    box.OnChange = [&](PanelControl *sender) { events << QStringLiteral("change ") + sender->Name(); };
    box.OnCloseUp = [&](PanelControl *) { events << QStringLiteral("close-up"); };

    EXPECT_EQ(box.Tag(), -1);
    box.SetItems({QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(box.ItemIndex(), -1);
    box.SelectText(QStringLiteral("B"));
    EXPECT_EQ(box.Text(), QStringLiteral("B"));
    // A text that is not among the items clears the selection to -1 instead of keeping "B".
    box.SelectText(QStringLiteral("C"));
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_TRUE(events.isEmpty());
    box.Choose(0);
    EXPECT_EQ(events, QStringList({QStringLiteral("change ComboBoxPS"), QStringLiteral("close-up")}));
    EXPECT_EQ(controls.Find(QStringLiteral("ComboBoxPS")), &box);
    // The tag, the items and three selections.
    EXPECT_EQ(watcher.Changed, QStringList(5, QStringLiteral("ComboBoxPS")));
}

TEST(PanelControls, CheckBoxesSpinEditsAndPages)
{
    PanelControls controls;
    PanelCheckBox box(controls, QStringLiteral("FBox1"));
    int clicks = 0;
    box.OnClick = [&](PanelControl *) { ++clicks; };
    box.SetChecked(true);
    // Setting the value it already has is no click, and the silent reset is none either, so the
    // count stays at 1.
    box.SetChecked(true);
    box.SetCheckedSilently(false);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(box.Checked());

    PanelSpinEdit qty(controls, QStringLiteral("SpinEditQty"), 1, 10000, 1);
    // Values are pulled to the nearer bound of 1 to 10000: 0 becomes 1 and 20000 becomes 10000.
    qty.SetValue(0);
    EXPECT_EQ(qty.Value(), 1);
    qty.SetValue(20000);
    EXPECT_EQ(qty.Value(), 10000);

    PanelPageControl pages(controls, QStringLiteral("PageControl"));
    PanelPage first(controls, QStringLiteral("TabSheet3"));
    PanelPage hidden(controls, QStringLiteral("TabSheet4"));
    PanelPage last(controls, QStringLiteral("TabSheet7"));
    for (PanelPage *page : {&first, &hidden, &last})
        pages.AddPage(*page);
    // Stepping skips a hidden page, so forward from the first lands on the last. At either end a
    // further step stays put and does not wrap round.
    hidden.SetVisible(false);
    pages.SetActivePage(first);
    pages.SelectNextPage(true);
    EXPECT_EQ(pages.ActivePage(), &last);
    pages.SelectNextPage(true);
    EXPECT_EQ(pages.ActivePage(), &last);
    pages.SelectNextPage(false);
    EXPECT_EQ(pages.ActivePage(), &first);
    pages.SelectNextPage(false);
    EXPECT_EQ(pages.ActivePage(), &first);
}

TEST(PanelControls, RadioGroupsChooseByIndexAndSpinButtonsClickBothWays)
{
    PanelControls controls;
    Recorder watcher;
    controls.SetWatcher(&watcher);
    PanelRadioGroup group(controls, QStringLiteral("MPRG"), {QStringLiteral("a"), QStringLiteral("b")});
    QStringList events;
    group.OnClick = [&](PanelControl *sender) { events << QStringLiteral("click ") + sender->Name(); };
    EXPECT_EQ(group.ItemIndex(), -1);
    group.SetItemIndex(1);
    group.SetItemIndex(1);
    // Index 2 is past the two items, so the selection falls back to -1. The repeated 1 before it
    // changes nothing, which is why four calls leave three reports.
    group.SetItemIndex(2);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_TRUE(events.isEmpty());
    group.Choose(0);
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_EQ(events, QStringList{QStringLiteral("click MPRG")});
    EXPECT_EQ(watcher.Changed, QStringList(3, QStringLiteral("MPRG")));

    PanelSpinButton spin(controls, QStringLiteral("SB4"));
    // Both handlers read the tag from the sender, so the button must pass itself: up adds 10 * 4,
    // down takes 4, leaving 36.
    spin.SetTag(4);
    int steps = 0;
    spin.OnDownClick = [&](PanelControl *sender) { steps -= sender->Tag(); };
    spin.OnUpClick = [&](PanelControl *sender) { steps += 10 * sender->Tag(); };
    spin.UpClick();
    spin.DownClick();
    EXPECT_EQ(steps, 36);
}
