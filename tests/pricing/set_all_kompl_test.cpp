// The accessory installation dialog, offscreen, by keys and clicks.

#include "set_all_kompl_support.h"

#include "calc/state/calc_state.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Adds the user's gestures to the fixture: typing into a spin box, ticking openings and reading
// which ones are offered. The static helpers work on the form that Install hands to Play, so they
// are called only while that form exists; UseOpenings changes the model and has to run before
// Install.
class SetAllKomplDialog : public AccessoryDialogTest {
protected:
    // Types Text into the spin box and leaves it by Enter.
    static void Type(QDoubleSpinBox *Spin, const QString &Text)
    {
        // Selecting the old text first makes the typed keys replace it, and Enter makes the spin
        // box take the value.
        Spin->setFocus();
        Spin->selectAll();
        QTest::keyClicks(Spin, Text);
        QTest::keyClick(Spin, Qt::Key_Return);
    }
    // Ticks exactly the openings of those numbers.
    static void Tick(TSetAllKomplF &Form, const QStringList &Numbers)
    {
        // Each item is set either way, so an opening the dialog ticked by itself is cleared, and
        // an empty Numbers clears the whole list. A number that is not offered is passed over
        // silently.
        auto *list = Find<QListWidget>(Form, QStringLiteral("ListBoxP3"));
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Numbers.contains(list->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    }
    static QStringList Openings(TSetAllKomplF &Form)
    {
        QStringList numbers;
        auto *list = Find<QListWidget>(Form, QStringLiteral("ListBoxP3"));
        for (int i = 0; i < list->count(); ++i)
            numbers << list->item(i)->text();
        return numbers;
    }
    // The designer's window with its opening contour copied until it has Count.
    void UseOpenings(int Count)
    {
        // UseModel raises a fresh model, so earlier changes to the window are lost. The copies lie
        // on top of the first contour and differ only in their position in the list, which is
        // enough for tests that choose by number.
        TXMLItem *conturs = FindItem(UseModel(QStringLiteral("base_window")).LevelItem(2), mn::Conturs);
        while (conturs->Count() < Count)
            AppendCopy(conturs, conturs->SubItems(0));
    }
};

TEST(AccessoryRules, WidthSizesListNumbersAndRangesAndSkipTheRest)
{
    // A range includes its upper end: 700-750*25 gives 700, 725 and 750. A part that cannot be
    // used is dropped alone, so the 1000 after a bad range is still listed, and the order of the
    // text is kept.
    const struct {
        const char *Text;
        QList<int> Widths;
    } cases[] = {
        {"600-900*100, 1000", {600, 700, 800, 900, 1000}},
        {" 500 ,x, 700-750*25", {500, 700, 725, 750}},
        {"600-900*0, 1000", {1000}},    // a step of 0 would never end
        {"600-900*-100, 1000", {1000}}, // nor would a negative one
        {"1-20000*1, 5", {5}},          // more than 10,000 widths
        {"900-600*100", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseWidthSizes(QString::fromUtf8(c.Text)), c.Widths) << c.Text;
}

TEST(AccessoryRules, TheOpeningFilterPassesSashCodesByItsValue)
{
    // Sash codes: 16 fixed (also 0), 1 and 2 turn, 8 tilt, 9 and 10 tilt and turn, -1 none.
    const int codes[] = {0, 16, 1, 2, 8, 9, 10, -1};
    // Filter 5, for example, reads "--yy-yy-": codes 1, 2, 9 and 10 pass, while 8, which only
    // tilts, does not. Filter 7 stops just the fixed codes 0 and 16 and lets -1 through; 8 and -1
    // pass all eight.
    const struct {
        int Filter;
        const char *Passing; // one letter a code above
    } cases[] = {
        {0, "yy------"}, {1, "--yy----"}, {2, "----y---"}, {3, "-----yy-"}, {4, "--yyy---"},
        {5, "--yy-yy-"}, {6, "----yyy-"}, {7, "--yyyyyy"}, {8, "yyyyyyyy"}, {-1, "yyyyyyyy"},
    };
    for (const auto &c : cases) {
        // The bound 8 has to match both the length of codes and that of each Passing string.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(OpeningFilterPasses(c.Filter, codes[i]), c.Passing[i] == 'y')
                << "filter " << c.Filter << ", code " << codes[i];
    }
}

TEST(AccessoryRules, SashCodesNeedTheCodeAndTheNegatedShtulp)
{
    // The second argument is the sash code, the third its shtulp role. With "1,-2" the code must
    // be 1 and the role 2; role 0 fails, and -2 does not admit code 2. The last case shows that
    // whole numbers are compared, as 11 does not stand for 1.
    EXPECT_TRUE(SashCodesPass(QStringLiteral("1,-2"), 1, 2));
    EXPECT_FALSE(SashCodesPass(QStringLiteral("1,-2"), 1, 0));
    EXPECT_FALSE(SashCodesPass(QStringLiteral("1,-2"), 2, 2));
    EXPECT_FALSE(SashCodesPass(QStringLiteral("11,-2"), 1, 2));
}

TEST(AccessoryRules, OnlyWebAddressesOpen)
{
    // Blanks around an address are tolerated. Refused are local paths, other schemes and an http
    // address without a host.
    EXPECT_TRUE(OpenableUrl(QStringLiteral("https://example.com/sill")));
    EXPECT_TRUE(OpenableUrl(QStringLiteral(" http://example.com ")));
    for (const char *url : {"file:///etc/passwd", "/usr/bin/xterm", "C:\\Windows\\calc.exe", "calc.exe",
                            "javascript:alert(1)", "ftp://example.com", "http://", ""})
        EXPECT_FALSE(OpenableUrl(QString::fromLatin1(url))) << url;
}

TEST(AccessoryRules, ALimitClampsAndAPositiveOneRounds)
{
    // The second argument is the limit. A positive one caps and rounds, so 1200.4 becomes 1200,
    // and it raises -5 to 0; a negative one keeps the fraction of 1200.5; 0 switches the rule off,
    // so even -5 stays.
    EXPECT_EQ(ClampDimension(3000.7, 2500), 2500);
    EXPECT_EQ(ClampDimension(1200.5, -2500), 1200.5);
    EXPECT_EQ(ClampDimension(1200.4, 2500), 1200);
    EXPECT_EQ(ClampDimension(-5, 2500), 0);
    EXPECT_EQ(ClampDimension(-5, 0), -5);
}

TEST_F(SetAllKomplDialog, TheWidthListOffersItsRangeAndValue)
{
    // With WSIZES filled, the width is chosen from a list and its spin box is hidden.
    SetAccessory(1, {{"WSIZES", QStringLiteral("600-900*100, 1000")}});
    QStringList offered;
    EXPECT_TRUE(Install(1, [&](TSetAllKomplF &Form) {
        auto *widths = Find<QComboBox>(Form, QStringLiteral("PopupBoxP2"));
        for (int i = 0; i < widths->count(); ++i)
            offered << widths->itemText(i);
        EXPECT_FALSE(Find<QDoubleSpinBox>(Form, QStringLiteral("SpinBoxP2"))->isVisible());
        // Index 3 is the fourth entry, 900, which is the width expected in PAR2 below.
        widths->setCurrentIndex(3);
        ClickOk(Form);
    }));
    EXPECT_EQ(offered, QStringList({"600", "700", "800", "900", "1000"}));
    EXPECT_EQ(Lines("PAR2"), QVariantList({900.0}));
}

TEST_F(SetAllKomplDialog, ALengthIsClampedToItsLimitWhenLeft)
{
    const struct {
        double Limit;
        const char *Typed;
        double Stored;
    } cases[] = {{2500, "3000.7", 2500}, {-2500, "1200.5", 1200.5}};
    for (const auto &c : cases) {
        SetAccessory(1, {{"MAXL", c.Limit}});
        double shown = 0;
        Install(1, [&](TSetAllKomplF &Form) {
            auto *length = Find<QDoubleSpinBox>(Form, QStringLiteral("SpinBoxP1"));
            // The value is read back after Enter but before OK, which shows that the limit acts on
            // leaving the field and not just on storing. 3000.7 has become 2500 by then.
            Type(length, QString::fromLatin1(c.Typed));
            shown = length->value();
            ClickOk(Form);
        });
        EXPECT_EQ(shown, c.Stored) << c.Limit;
        // Each round adds a line and leaves it current, so this reads the line of this round
        // rather than the first one.
        EXPECT_EQ(Items.FieldByName(QStringLiteral("PAR1"))->AsFloat(), c.Stored) << c.Limit;
    }
}

TEST_F(SetAllKomplDialog, DefaultValuesAddToTheConstructionWidthOnANewLine)
{
    TXMLItem *params = Item(Model->LevelItem(0), mn::Params);
    // The width of the construction is set relative to XMIN, so it is exactly 1500 wherever the
    // model starts; the expected length of 1550 is this width plus 50.
    SetNum(params, mn::XMAX, Num(params, mn::XMIN) + 1500);
    EXPECT_TRUE(Install(1, [](TSetAllKomplF &Form) { ClickOk(Form); }));
    ASSERT_EQ(Items.RecordCount(), 1);
    EXPECT_EQ(Items.FieldByName(QStringLiteral("PAR1"))->AsFloat(), 1550);
    EXPECT_EQ(Items.FieldByName(QStringLiteral("PAR2"))->AsFloat(), 0);
    EXPECT_EQ(Items.FieldByName(QStringLiteral("PAR3"))->AsFloat(), 20);
    EXPECT_EQ(Items.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Подоконник"));
    EXPECT_EQ(Items.FieldByName(QStringLiteral("KID"))->AsInteger(), 1);
    // UQTY and UDSC are texts made for the line: here they repeat the length and the 20 of PAR3.
    EXPECT_EQ(Items.FieldByName(QStringLiteral("UQTY"))->AsString(), QStringLiteral("1550"));
    EXPECT_EQ(Items.FieldByName(QStringLiteral("UDSC"))->AsString(), QStringLiteral("20"));
    EXPECT_EQ(Items.FieldByName(QStringLiteral("AlTypeValue"))->AsFloat(), 50);
}

TEST_F(SetAllKomplDialog, TickedOpeningsMakeALineEachAndAreRefusedWhileEditing)
{
    UseOpenings(5);
    EXPECT_TRUE(Install(3, [](TSetAllKomplF &Form) {
        Tick(Form, {"2", "3", "5"});
        ClickOk(Form);
    }));
    // PAR1 holds the number of the opening, one line for each tick and in list order, and every
    // line has its own quantity of 1.
    EXPECT_EQ(Lines("PAR1"), QVariantList({2.0, 3.0, 5.0}));
    EXPECT_EQ(Lines("UQTY"), QVariantList({"2", "3", "5"}));
    EXPECT_EQ(Lines("COL"), QVariantList({1, 1, 1}));

    // Lines has moved the cursor to the end, so the line to edit is made current again.
    Items.First();
    // An edited line can take only one opening. The refusal leaves the form open and, once Install
    // is back, the three lines unchanged and the set out of its edit state.
    EXPECT_FALSE(Install(
        3,
        [](TSetAllKomplF &Form) {
            Tick(Form, {"3", "4"});
            ClickOk(Form);
        },
        false));
    EXPECT_TRUE(StillOpen);
    EXPECT_EQ(Shown, QStringList({"Выбирать несколько проемов при редактировании запрещено!"}));
    EXPECT_EQ(Lines("PAR1"), QVariantList({2.0, 3.0, 5.0}));
    EXPECT_EQ(Items.State(), DataSetState::Browse);
}

TEST_F(SetAllKomplDialog, AnEditedLineShowsItsOpeningAndTakesTheNewOne)
{
    UseOpenings(3);
    Install(3, [](TSetAllKomplF &Form) {
        Tick(Form, {"2"});
        ClickOk(Form);
    });
    QString selected;
    EXPECT_TRUE(Install(
        3,
        [&](TSetAllKomplF &Form) {
            // Read before Tick, so this is the item the dialog itself made current from the stored
            // PAR1.
            selected = Find<QListWidget>(Form, QStringLiteral("ListBoxP3"))->currentItem()->text();
            // Tick also clears opening 2; otherwise two would be chosen and the edit refused.
            Tick(Form, {"3"});
            ClickOk(Form);
        },
        false));
    EXPECT_EQ(selected, QStringLiteral("2"));
    EXPECT_EQ(Lines("PAR1"), QVariantList({3.0}));
}

TEST_F(SetAllKomplDialog, NoOpeningAndNoPositionAreRefusedWithTheirMessages)
{
    // Clearing the list matters, since an opening ticked beforehand would let OK through.
    EXPECT_FALSE(Install(3, [](TSetAllKomplF &Form) {
        Tick(Form, {});
        ClickOk(Form);
    }));
    EXPECT_TRUE(StillOpen);
    EXPECT_FALSE(Install(4, [](TSetAllKomplF &Form) { ClickOk(Form); }));
    EXPECT_TRUE(StillOpen);
    // Shown is not emptied between the two dialogs, so both messages are there in the order of the
    // refusals.
    EXPECT_EQ(Shown, QStringList({"Не выбран номер проема!", "Не выбраны позиции!"}));
    EXPECT_EQ(Items.RecordCount(), 0);
}

TEST_F(SetAllKomplDialog, ANegativeQuantityIsRefusedOnEveryPageAndStoresNothing)
{
    PickedGoods = {3};
    // The accessories 1, 4 and 5 open different pages, and each page has its own quantity editor
    // that must refuse the value.
    const struct {
        int Accessory;
        const char *Quantity; // the quantity editor of its page
    } cases[] = {{1, "SpinBoxQTY1"}, {4, "SpinBoxQTY2"}, {5, "SpinBoxQTY"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Accessory);
        Shown.clear();
        EXPECT_FALSE(Install(c.Accessory, [&](TSetAllKomplF &Form) {
            // Accessories 4 and 5 first get what their page demands, a position or both sizes.
            // Without it another message would come up and the check of the quantity would not be
            // reached.
            if (c.Accessory == 4)
                QTest::mouseDClick(Find<QListWidget>(Form, QStringLiteral("ListBox7"))->viewport(), Qt::LeftButton);
            if (c.Accessory == 5) {
                Find<QTabWidget>(Form, QStringLiteral("TabControlPRMan"))->setCurrentIndex(1);
                Type(Find<QDoubleSpinBox>(Form, QStringLiteral("SpinBoxW")), QStringLiteral("700"));
                Type(Find<QDoubleSpinBox>(Form, QStringLiteral("SpinBoxH")), QStringLiteral("1300"));
            }
            Type(Find<QDoubleSpinBox>(Form, QString::fromLatin1(c.Quantity)), QStringLiteral("-5"));
            ClickOk(Form);
        }));
        EXPECT_TRUE(StillOpen);
        EXPECT_EQ(Shown, QStringList({"Количество не может быть отрицательным!"}));
        EXPECT_EQ(Items.RecordCount(), 0);
    }

    EXPECT_TRUE(Install(1, [](TSetAllKomplF &Form) {
        Type(Find<QDoubleSpinBox>(Form, QStringLiteral("SpinBoxQTY1")), QStringLiteral("2"));
        ClickOk(Form);
    }));
    // The line with quantity 2 added just before is still current, so this edits it; the refused
    // -5 must leave the 2 in place.
    EXPECT_FALSE(Install(
        1,
        [](TSetAllKomplF &Form) {
            Type(Find<QDoubleSpinBox>(Form, QStringLiteral("SpinBoxQTY1")), QStringLiteral("-5"));
            ClickOk(Form);
        },
        false));
    EXPECT_EQ(Lines("COL"), QVariantList({2})) << "an edited line keeps its quantity";
}

TEST_F(SetAllKomplDialog, ManualSizesNeedBothSizes)
{
    bool manualShown = false;
    QString caption;
    EXPECT_FALSE(Install(5, [&](TSetAllKomplF &Form) {
        auto *tabs = Find<QTabWidget>(Form, QStringLiteral("TabControlPRMan"));
        // Visibility and caption are taken while the form exists; it is destroyed when the
        // callback returns.
        manualShown = tabs->isTabVisible(1);
        caption = tabs->tabText(1);
        tabs->setCurrentIndex(1);
        Type(Find<QDoubleSpinBox>(Form, QStringLiteral("SpinBoxW")), QStringLiteral("700"));
        // Only the width is given, and the dialog answers with the same message as for a missing
        // opening.
        ClickOk(Form);
    }));
    EXPECT_TRUE(manualShown);
    EXPECT_EQ(caption, QStringLiteral("Размеры проема (вручную)"));
    EXPECT_EQ(Shown, QStringList({"Не выбран номер проема!"}));
    // Install builds a new form, so the page is chosen and both sizes are typed again.
    EXPECT_TRUE(Install(5, [&](TSetAllKomplF &Form) {
        Find<QTabWidget>(Form, QStringLiteral("TabControlPRMan"))->setCurrentIndex(1);
        Type(Find<QDoubleSpinBox>(Form, QStringLiteral("SpinBoxW")), QStringLiteral("700"));
        Type(Find<QDoubleSpinBox>(Form, QStringLiteral("SpinBoxH")), QStringLiteral("1300"));
        ClickOk(Form);
    }));
    // Sizes typed by hand belong to no numbered opening, so PAR1 stays null and the sizes appear
    // only in the description.
    EXPECT_TRUE(Items.FieldByName(QStringLiteral("PAR1"))->IsNull());
    EXPECT_EQ(Items.FieldByName(QStringLiteral("UDSC"))->AsString(), QStringLiteral("700*1300"));
}

TEST_F(SetAllKomplDialog, AnEditedGoodsLineKeepsTheFirstOfTheChosenPositions)
{
    PickedGoods = {1};
    EXPECT_TRUE(Install(4, [](TSetAllKomplF &Form) {
        // The double click makes the form call PickGoods, which returns whatever PickedGoods holds
        // at that moment; the member is therefore set before each Install.
        QTest::mouseDClick(Find<QListWidget>(Form, QStringLiteral("ListBox7"))->viewport(), Qt::LeftButton);
        ClickOk(Form);
    }));
    PickedGoods = {3, 2, 9};
    QStringList listed;
    EXPECT_TRUE(Install(
        4,
        [&](TSetAllKomplF &Form) {
            auto *positions = Find<QListWidget>(Form, QStringLiteral("ListBox7"));
            QTest::mouseDClick(positions->viewport(), Qt::LeftButton);
            for (int i = 0; i < positions->count(); ++i)
                listed << positions->item(i)->text();
            ClickOk(Form);
        },
        false));
    // Of 3, 2 and 9 only the first is kept, because an edit has a single line to fill: position 3,
    // whose name is S70 and whose number goes into PAR3.
    EXPECT_EQ(listed, QStringList({"S70"}));
    EXPECT_EQ(Lines("NAME"), QVariantList({"S70"}));
    EXPECT_EQ(Lines("PAR3"), QVariantList({3.0}));
    EXPECT_EQ(Lines("PAR1"), QVariantList({1.0}));
}

TEST_F(SetAllKomplDialog, ANewGoodsLineTakesEveryPositionAsALine)
{
    PickedGoods = {3, 2, 9};
    EXPECT_TRUE(Install(4, [](TSetAllKomplF &Form) {
        auto *positions = Find<QListWidget>(Form, QStringLiteral("ListBox7"));
        QTest::mouseDClick(positions->viewport(), Qt::LeftButton);
        // Row 1 is the second position, 2. Deleting it leaves 3 and 9, which become the lines S70
        // and SP30 in the order they were picked.
        positions->setCurrentRow(1);
        QTest::keyClick(positions, Qt::Key_Delete);
        ClickOk(Form);
    }));
    EXPECT_EQ(Lines("NAME"), QVariantList({"S70", "SP30"}));
    EXPECT_EQ(Lines("PAR2"), QVariantList({1000.0, 1000.0}));
    EXPECT_EQ(Lines("KID"), QVariantList({4, 4}));
}

TEST_F(SetAllKomplDialog, TheOpeningFilterOffersTheOpeningsOfItsSashCodes)
{
    UseModel(QStringLiteral("impost_window")); // a fixed field and a turn sash
    // Openings keep the numbers of their contours when others are filtered out: filter 1 passes
    // only the turn sash and still offers it as "2", not as "1".
    const struct {
        int Filter;
        QStringList Offered;
    } cases[] = {{0, {"1"}}, {1, {"2"}}, {2, {}}, {7, {"2"}}, {8, {"1", "2"}}};
    for (const auto &c : cases) {
        // For this accessory MAXL carries the opening filter, whereas for accessory 1 it is the
        // limit of the length.
        SetAccessory(3, {{"MAXL", c.Filter}});
        QStringList offered;
        // Play only reads the list and does not press OK, so the form goes unaccepted and the
        // result of Install is of no interest.
        Install(3, [&](TSetAllKomplF &Form) { offered = Openings(Form); });
        EXPECT_EQ(offered, c.Offered) << c.Filter;
    }
}

TEST_F(SetAllKomplDialog, SashCodesWithAShtulpOfferOnlyTheSashOfThatRole)
{
    TZkImage &model = UseModel(QStringLiteral("shtulp_window"));
    const TXMLItem *roles = FindItem(model.LevelItem(2), QStringLiteral("Shtulp"));
    ASSERT_NE(roles, nullptr);
    // A sash without an entry under Shtulp counts as role 0. The two roles must differ, or the
    // cases below could not tell the sashes apart.
    const int left = FindItem(roles, SKey(0)) ? FindItem(roles, SKey(0))->AsInteger() : 0;
    const int right = FindItem(roles, SKey(1)) ? FindItem(roles, SKey(1))->AsInteger() : 0;
    ASSERT_NE(left, right);
    // Code and role have to fit the same sash. "1" with the left role offers the first and "2"
    // with the right role the second, while "2" with the left role fits neither.
    const struct {
        QString Codes;
        QStringList Offered;
    } cases[] = {
        {QStringLiteral("1,-%1").arg(left), {"1"}},
        {QStringLiteral("2,-%1").arg(right), {"2"}},
        {QStringLiteral("1,2,-%1,-%2").arg(left).arg(right), {"1", "2"}},
        {QStringLiteral("2,-%1").arg(left), {}},
    };
    for (const auto &c : cases) {
        SetAccessory(3, {{"SCodes", c.Codes}});
        QStringList offered;
        Install(3, [&](TSetAllKomplF &Form) { offered = Openings(Form); });
        EXPECT_EQ(offered, c.Offered) << c.Codes.toStdString();
    }
}

TEST_F(SetAllKomplDialog, TheCatalogueNamesAndOrdersTheDimensionsAndEnterMovesOn)
{
    // SNAME1 replaces the caption of the length, and CLW 1 puts the width ahead of it in the order
    // of entry.
    SetAccessory(1, {{"SNAME1", QStringLiteral("Вылет")}, {"CLW", 1}});
    QString lengthCaption;
    bool lengthFocused = false;
    Install(1, [&](TSetAllKomplF &Form) {
        lengthCaption = Find<QLabel>(Form, QStringLiteral("LabelP1"))->text();
        auto *width = Find<QDoubleSpinBox>(Form, QStringLiteral("SpinBoxP2"));
        width->setFocus();
        QTest::keyClick(width, Qt::Key_Return);
        // The form's own focus widget is asked because it does not depend on the window being
        // active.
        lengthFocused = Form.focusWidget() == Find<QDoubleSpinBox>(Form, QStringLiteral("SpinBoxP1"));
    });
    EXPECT_EQ(lengthCaption, QStringLiteral("Вылет"));
    EXPECT_TRUE(lengthFocused) << "the width comes first, then the length";
    EXPECT_EQ(Items.RecordCount(), 0) << "Enter does not close the dialog";

    SetAccessory(2, {{"HIQ", 1}});
    // Starts as true so that the test fails if Play never runs; lengthFocused above starts as
    // false for the same reason.
    bool quantityShown = true;
    Install(2, [&](TSetAllKomplF &Form) {
        quantityShown = Find<QDoubleSpinBox>(Form, QStringLiteral("SpinBoxQTY1"))->isVisible();
    });
    EXPECT_FALSE(quantityShown);
}

TEST_F(SetAllKomplDialog, ACancelledDialogLeavesNoLine)
{
    // Install has already appended a line when the form opens, so rejecting must take that line
    // back and end the insert state.
    EXPECT_FALSE(Install(1, [](TSetAllKomplF &Form) { Form.reject(); }));
    EXPECT_EQ(Items.RecordCount(), 0);
    EXPECT_EQ(Items.State(), DataSetState::Browse);
}

TEST_F(SetAllKomplDialog, ARemarkIsKeptInItsLine)
{
    EXPECT_TRUE(Install(2, [](TSetAllKomplF &Form) {
        // The text is inserted at the cursor without replacing anything, and it is expected both
        // in MAT and in the description UDSC.
        Find<QLineEdit>(Form, QStringLiteral("EditRem"))->insert(QStringLiteral("Без откосов"));
        ClickOk(Form);
    }));
    EXPECT_EQ(Lines("MAT"), QVariantList({"Без откосов"}));
    EXPECT_EQ(Lines("UDSC"), QVariantList({"Без откосов"}));
}

TEST_F(SetAllKomplDialog, TheQuantityMenuSetsTheQuantity)
{
    EXPECT_TRUE(Install(1, [](TSetAllKomplF &Form) {
        // Entries are taken by position, and the one at index 3 sets the quantity 4; an entry put
        // in front of it would shift the choice.
        Find<QMenu>(Form, QStringLiteral("PopupMenuQty"))->actions().at(3)->trigger();
        ClickOk(Form);
    }));
    EXPECT_EQ(Lines("COL"), QVariantList({4}));
}

} // namespace

namespace {

TEST_F(SetAllKomplDialog, ADoubleClickOnThePicturePicksTheOpeningUnderIt)
{
    UseModel(QStringLiteral("impost_window")); // the fixed field left of X 600, the sash right
    QStringList checked;
    EXPECT_TRUE(Install(3, [&](TSetAllKomplF &Form) {
        auto *picture = Find<QLabel>(Form, QStringLiteral("ImageStv"));
        const QSize bitmap = picture->pixmap().size();
        // Offset of the bitmap's top left corner in the label, which shows it centred: a label 400
        // wide with a bitmap of 300 gives 50.
        const QPointF centre((picture->width() - bitmap.width()) / 2.0, (picture->height() - bitmap.height()) / 2.0);
        // Turns the model point X 900, Y 700 into bitmap pixels with the scale and offsets that
        // GetModelDraw left in the model. X 900 lies right of 600, hence in the sash. The values
        // fit only the picture drawn last.
        const QPointF right(Model->DeltaX + 900 * Model->CurrMST, Model->DeltaY - 700 * Model->CurrMST);
        QTest::mouseDClick(picture, Qt::LeftButton, {}, (centre + right).toPoint());
        auto *list = Find<QListWidget>(Form, QStringLiteral("ListBoxP3"));
        // All ticked items are gathered, so the test also fails if the click ticks a second
        // opening.
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked)
                checked << list->item(i)->text();
        }
        ClickOk(Form);
    }));
    EXPECT_EQ(checked, QStringList({"2"}));
    EXPECT_EQ(Lines("PAR1"), QVariantList({2.0}));
    // value gives 0 when nothing was drawn, so the check fails instead of reading past the list.
    EXPECT_EQ(View.DrawnLevels.value(0), 2);
}

TEST_F(SetAllKomplDialog, ASashInASashIsStoredNegated)
{
    // Level 4 holds the contours of the inner sashes. The pointer stays good because the test
    // raises no other model.
    const TXMLItem *inner = FindItem(Model->LevelItem(4), mn::Conturs);
    ASSERT_TRUE(inner && inner->Count() > 0);
    EXPECT_TRUE(Install(3, [&](TSetAllKomplF &Form) {
        // Switching to the inner sash refills the list from level 4 and draws that level, so Tick
        // has to follow the click.
        Find<QRadioButton>(Form, QStringLiteral("RadioButtonInSTV"))->click();
        EXPECT_EQ(Openings(Form).size(), inner->Count());
        Tick(Form, {"1"});
        ClickOk(Form);
    }));
    EXPECT_EQ(View.DrawnLevels.last(), 4);
    // The sign tells the two kinds apart: inner opening 1 is stored as -1, an ordinary one as 1.
    EXPECT_EQ(Lines("PAR1"), QVariantList({-1.0}));
    // Editing it shows the inner sash chosen and its opening.
    bool innerChosen = false;
    Install(
        3,
        [&](TSetAllKomplF &Form) {
            innerChosen = Find<QRadioButton>(Form, QStringLiteral("RadioButtonInSTV"))->isChecked();
            // OK is pressed without ticking anything, so the -1 expected afterwards shows that the
            // opening was restored along with the radio button.
            ClickOk(Form);
        },
        false);
    EXPECT_TRUE(innerChosen);
    EXPECT_EQ(Lines("PAR1"), QVariantList({-1.0}));
}

// Adds nothing to its base; the separate class gives the screenshots a suite name of their own, by
// which a test filter can select or skip them.
class SetAllKomplScreenshots : public SetAllKomplDialog {};

// The dialog for a net on the fixture's window with two parameters, as a user sees it.
TEST_F(SetAllKomplScreenshots, TheNetOnTheImpostWindow)
{
    UseModel(QStringLiteral("impost_window"));
    // Each inner list becomes one P item of the KUParams document. The second parameter holds
    // several choices, one to a line, each as a text and a number joined by an equals sign.
    SetParams(3, {{{"Name", "W"}, {"DSC", "Ширина полотна"}, {"ZType", "1"}, {"Values", "650"}},
                  {{"Name", "C"},
                   {"DSC", "Цвет рамки"},
                   {"ZType", "2"},
                   {"Values", "Белый=1\nКоричневый=2\nАнтрацит=3"}}});
    // The form is only pictured, not confirmed, so no result is checked; the size is, which fails
    // the test when the layout makes the form grow beyond 800 by 600.
    Install(3, [](TSetAllKomplF &Form) {
        EXPECT_EQ(SaveScreenshot(Form, QStringLiteral("setallkompl.png")).size(), QSize(800, 600));
    });
}

} // namespace
