// The panel's window, offscreen, by keys and clicks.

#include "calc_fixture.h"
#include "classic_test_support.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "calc/stored/new_calc_setup.h"
#include "data/colour_names.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "pricing/classic/edge_profile_runs.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ch_params_to_ctrl.h"
#include "pricing/ui/ctrl_f.h"
#include "platform/dataset/data_set.h"
#include "platform/ui/db_controls.h"

#include "platform/dataset/field.h"
#include "platform/ui/db_grid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QScopeGuard>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The background expected behind a selector whose choice differs from its starting one.
const QColor MoneyGreen(192, 220, 192);

class CtrlForm : public ::testing::Test {
protected:
    CtrlForm()
    {
        Calc().BindEnvironment(&Fixture.Environment());
        Calc().BindDesigner(&Designer);
        Model = Fixture.RaiseModel(QStringLiteral("base_window"));
        Designer.Model = Model.get();
        // With this Tip and model the classic pages are hidden, as
        // AGraphicModelHidesTheClassicPages checks; the classic page's picture sets Tip to 3.
        Designer.Tip = 7;
        Form = std::make_unique<TCtrl>(Calc());
        // Help requests are collected as topic numbers instead of being shown.
        Form->HelpHook = [this](int Topic) { Topics << Topic; };
        Ctrl = &Form->Panel();
        Calc().BindPanel(Ctrl);
    }
    ~CtrlForm() override
    {
        // The window goes first, while the calculation state, the model and the data sets it uses
        // still exist. The shared state is reset after that, so that the next test does not meet a
        // binding to this fixture.
        Form.reset();
        ReturnCalcStateToFresh();
    }

    // Looks a widget up by its object name, at any depth of the window. A missing one is reported
    // by name, but the test goes on with a null pointer, so the failure message comes before
    // whatever the caller does with it.
    template <class Widget>
    Widget *Find(TCtrl &Window, const char *Name)
    {
        auto *widget = Window.findChild<Widget *>(QString::fromLatin1(Name));
        EXPECT_NE(widget, nullptr) << Name;
        return widget;
    }
    // The same lookup in the test's own window; tests with a second window pass that one
    // explicitly.
    template <class Widget>
    Widget *Find(const char *Name)
    {
        return Find<Widget>(*Form, Name);
    }
    PricingPanel &Panel() { return Form->Panel(); }
    QTabWidget &Pages() { return *Find<QTabWidget>("PageControl"); }
    // Asks the tab and not the page widget, because a page that is not the current one is hidden
    // whether or not its tab can be seen.
    bool TabShown(const char *Page)
    {
        return Pages().isTabVisible(Pages().indexOf(Find<QWidget>(Page)));
    }
    // The mark is drawn by the container around the selector, so the colour is read from the
    // parent and not from the combo box.
    static QColor PanelColour(QComboBox *Box) { return Box->parentWidget()->palette().color(QPalette::Window); }

    CalcFixture Fixture;
    FixtureDesigner Designer;
    std::unique_ptr<TZkImage> Model;
    std::unique_ptr<TCtrl> Form;
    QList<int> Topics;
};

// The field's value of every record, in order; the current record stays.
QStringList FieldValues(DataSet &Set, const char *Name)
{
    // Walking the set moves its current record, and the widgets bound to the set move with it; the
    // bookmark undoes that, so the check does not disturb what the test looks at next.
    const Bookmark current = Set.GetBookmark();
    QStringList values;
    for (Set.First(); !Set.Eof(); Set.Next())
        values << Set.FieldByName(QString::fromLatin1(Name))->AsString();
    Set.GotoBookmark(current);
    return values;
}

} // namespace

TEST_F(CtrlForm, SelectorsShowThePanelsListsAndAChoiceRunsTheHandlers)
{
    Panel().RefreshProfSys();
    Panel().RefreshFurnSys();
    Panel().RefreshLamTypes(true);
    auto *systems = Find<QComboBox>("ComboBoxPS");
    EXPECT_EQ(systems->currentText(), QStringLiteral("SYS60"));
    EXPECT_EQ(Find<QComboBox>("ComboBoxFS")->currentText(), QStringLiteral("FURN1"));
    auto *laminations = Find<QComboBox>("LamTypesCBX");
    // Besides white there has to be a real colour, otherwise the list would not show that the
    // catalogue was read.
    ASSERT_GT(laminations->count(), 1);
    EXPECT_EQ(laminations->itemText(0), TranslateText(QStringLiteral("{Белый}")));

    // A user's choice goes to the control, which runs its handlers.
    QStringList events;
    PanelComboBox &decors = Panel().ComboBoxFDecors;
    // Replaces whatever handler the panel had, so that events holds only what this test provokes.
    decors.OnChange = [&](PanelControl *Sender) { events << QStringLiteral("change ") + Sender->Name(); };
    decors.SetItems({QStringLiteral("A"), QStringLiteral("B")});
    // Set from code, so nothing is logged: after the key press below events has a single entry.
    decors.SetItemIndex(0);
    auto *box = Find<QComboBox>("ComboBoxFDecors");
    EXPECT_EQ(box->count(), 2);
    // The key is sent straight to the widget, which works without showing the window. Down moves
    // from A to B.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(decors.Text(), QStringLiteral("B"));
    EXPECT_EQ(events, QStringList{QStringLiteral("change ComboBoxFDecors")});
    // A change from code shows without running them again.
    decors.SetItemIndex(0);
    EXPECT_EQ(box->currentText(), QStringLiteral("A"));
    EXPECT_EQ(events.size(), 1);
}

// A German session shows white as "Weiß" and stores the one untranslated
// name; white stored in any language groups as that name.
TEST_F(CtrlForm, WhiteShowsTranslatedAndIsStoredUnderItsOneName)
{
    // A guard, because a failing ASSERT returns from the test at once and would otherwise leave
    // the session in German for the tests that follow.
    const auto russian = qScopeGuard([] { SetCurrentLanguage(QStringLiteral("ru")); });
    LoadLanguageResource(QStringLiteral("LNG"));
    SetCurrentLanguage(QStringLiteral("de"));
    Panel().RefreshLamTypes(true);
    auto *laminations = Find<QComboBox>("LamTypesCBX");
    ASSERT_GT(laminations->count(), 1);
    EXPECT_EQ(laminations->itemText(0), QStringLiteral("Weiß"));
    ASSERT_EQ(laminations->currentIndex(), 0);
    // White is already chosen, so the test first moves to another colour; only then is going back
    // to white a choice that writes LamColorName.
    QTest::keyClick(laminations, Qt::Key_Down);
    EXPECT_EQ(Panel().State().LamColorName, laminations->itemText(1));
    QTest::keyClick(laminations, Qt::Key_Up);
    EXPECT_EQ(laminations->currentText(), QStringLiteral("Weiß"));
    EXPECT_EQ(Panel().State().LamColorName, QStringLiteral("Белый"));
    // Filling the list again has to recognise the stored Russian name as the entry shown as "Weiß"
    // and must not replace it with the shown text.
    Panel().RefreshLamTypes(true);
    EXPECT_EQ(Panel().State().LamColorName, QStringLiteral("Белый"));

    // The language of the session must not matter: four spellings of white give the same name in
    // both, while another colour and an empty name come back unchanged.
    for (const char *language : {"de", "ru"}) {
        SetCurrentLanguage(QString::fromLatin1(language));
        for (const char *stored : {"Белый", "Weiß", "White", "Білий"})
            EXPECT_EQ(GroupedColourName(QString::fromUtf8(stored)), QStringLiteral("Белый")) << language << stored;
        EXPECT_EQ(GroupedColourName(laminations->itemText(1)), laminations->itemText(1));
        EXPECT_EQ(GroupedColourName(QString()), QString());
    }
}

TEST_F(CtrlForm, ControlsAndWidgetsFollowEachOther)
{
    auto *quantity = Find<QSpinBox>("SpinEditQty");
    EXPECT_EQ(quantity->maximum(), 10000);
    // Setting the widget's value stands for the user; the next assignment goes the other way, from
    // the panel to the widget.
    quantity->setValue(4);
    EXPECT_EQ(Panel().SpinEditQty.Value(), 4);
    Panel().SpinEditQty.SetValue(7);
    EXPECT_EQ(quantity->value(), 7);

    auto *virtualBox = Find<QCheckBox>("CheckBoxVirtual");
    int clicks = 0;
    Panel().CheckBoxVirtual.OnClick = [&](PanelControl *) { ++clicks; };
    virtualBox->click();
    EXPECT_TRUE(Panel().CheckBoxVirtual.Checked());
    EXPECT_EQ(clicks, 1);
    // Even the silent setter has to reach the box on the screen.
    Panel().CheckBoxVirtual.SetCheckedSilently(false);
    EXPECT_FALSE(virtualBox->isChecked());

    Panel().RR[3]->SetText(QStringLiteral("5"));
    EXPECT_EQ(Find<QLineEdit>("RR3")->text(), QStringLiteral("5"));
    // The cursor stands behind the 5 set from code, so typing 0 makes 50, and the panel's register
    // has to follow each key.
    QTest::keyClicks(Find<QLineEdit>("RR3"), QStringLiteral("0"));
    EXPECT_EQ(Panel().RR[3]->Text(), QStringLiteral("50"));

    // Captions come translated; a design caption stands until the panel sets one.
    Panel().LabelN90S.SetCaption(QStringLiteral("{Итог}"));
    EXPECT_EQ(Find<QLabel>("LabelN90S")->text(), TranslateText(QStringLiteral("{Итог}")));
    // An empty caption counts as one that was set: it clears the label and does not bring the
    // design caption back.
    Panel().LabelN90S.SetCaption(QString());
    EXPECT_TRUE(Find<QLabel>("LabelN90S")->text().isEmpty());
    // Braces mark a phrase for translation, so a brace left in a label means that its text was
    // shown without being translated.
    for (const QLabel *label : Form->findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QLatin1Char('{'))) << label->objectName().toStdString();

    Panel().GroupBoxRed.SetVisible(false);
    // isVisibleTo is used because the window itself is not shown in this test; isVisible would be
    // false for each widget and prove nothing.
    EXPECT_FALSE(Find<QWidget>("GroupBoxRed")->isVisibleTo(Form.get()));
    Panel().TabSheet5.SetVisible(false);
    EXPECT_FALSE(TabShown("TabSheet5"));
}

TEST_F(CtrlForm, OnAScreenSmallerThanThePanelItIsMaximised)
{
    const QSize screen = Form->screen()->availableSize();
    // On a screen with room for 1200 by 650 the maximised state would not be expected, so the test
    // stops here instead of reporting a wrong failure later.
    ASSERT_TRUE(screen.width() < 1200 || screen.height() < 650);
    // The window has not been shown yet: the state is already set when it is constructed.
    EXPECT_TRUE(Form->windowState() & Qt::WindowMaximized);
}

TEST_F(CtrlForm, ActionsMenusAndOfferOptions)
{
    QAction *add = Form->Action(QStringLiteral("AddToOfferA"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
    EXPECT_EQ(Form->Action(QStringLiteral("GotoQA"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(Form->Action(QStringLiteral("CP"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    // Each action of the panel has to have its counterpart on the window, otherwise its shortcut
    // would not work there.
    EXPECT_EQ(Form->actions().size(), int(Panel().Actions().size()));
    int runs = 0;
    Panel().Action(QStringLiteral("AddToOfferA")).OnExecute = [&](PanelControl *) { ++runs; };
    add->trigger();
    EXPECT_EQ(runs, 1);
    // Disabled on the panel's side; the window's action has to follow.
    Panel().Action(QStringLiteral("AddToOfferA")).SetEnabled(false);
    EXPECT_FALSE(add->isEnabled());

    const QList<QAction *> menus = Form->findChild<QMenuBar *>()->actions();
    ASSERT_EQ(menus.size(), 2);
    // The menus carry their first letter as the Alt key.
    EXPECT_EQ(menus[0]->text(), QLatin1Char('&') + TranslateText(QStringLiteral("{Файл}")));
    EXPECT_EQ(menus[1]->text(), QLatin1Char('&') + TranslateText(QStringLiteral("{Сервис}")));
    const QList<QAction *> file = menus[0]->menu()->actions();
    ASSERT_EQ(file.size(), 3);
    EXPECT_EQ(file[0]->objectName(), QStringLiteral("SaveToBmpA"));
    EXPECT_TRUE(file[1]->isSeparator());
    EXPECT_EQ(file[2]->objectName(), QStringLiteral("SaveToFileA"));
    // The string is the action's text, not its object name, which stays empty. That is why the
    // list below ends with an empty string and the action is then identified by its address.
    QAction currency(QStringLiteral("ChCurrA"));
    Form->SetCurrencyAction(&currency);
    QStringList service;
    for (const QAction *action : Form->ServiceMenu()->actions())
        service << (action->isSeparator() ? action->objectName() + QStringLiteral("|") : action->objectName());
    EXPECT_EQ(service, QStringList({QStringLiteral("ChOpenTypes"), QStringLiteral("NDIV|"), QString()}));
    EXPECT_EQ(Form->ServiceMenu()->actions().last(), &currency);
    Panel().NDIV.SetVisible(false);
    EXPECT_FALSE(Form->ServiceMenu()->actions()[1]->isVisible());

    PanelCheckBox &option = Panel().AddOfferOption(12, QStringLiteral("Опция 1"));
    // The box is named after the option's id: 12 gives OC_12. Other tests find the boxes made from
    // the catalogue in the same way.
    auto *box = Find<QCheckBox>("OC_12");
    EXPECT_EQ(box->text(), QStringLiteral("Опция 1"));
    EXPECT_TRUE(Find<QWidget>("PageControlOpt")->isAncestorOf(box));
    box->click();
    EXPECT_TRUE(option.Checked());
}

namespace {

// One catalogue option. Group is the caption of the page it belongs to and may be empty; with HIA
// at 1 the box is made but stays hidden.
struct OfferOptionRow {
    int ID;
    const char *Name;
    const char *Group;
    int HIA;
};

// The catalogue's offer options in the table cache, in their order, and
// their groups as the data module groups them, while it lives.
class CachedOfferOptions {
public:
    // Fills two lists: the options with all their fields, and a second one with only the group
    // name of each, which is then grouped by it. Both lists are expected to be empty beforehand,
    // since nothing is cleared here.
    CachedOfferOptions(TXMLItem &Cache, std::initializer_list<OfferOptionRow> Rows)
        : FCache(Cache)
    {
        TXMLItem *options = Cache.NamedItem(QStringLiteral("OfferOptions"));
        TXMLItem *groups = Cache.NamedItem(QStringLiteral("OfferOptionsGroups"));
        for (const OfferOptionRow &row : Rows) {
            TXMLItem *option = options->New(QStringLiteral("O%1").arg(row.ID));
            option->NamedItem(QStringLiteral("ID"))->SetAsInteger(row.ID);
            option->NamedItem(QStringLiteral("NAME"))->SetText(QString::fromUtf8(row.Name));
            option->NamedItem(QStringLiteral("MAT"))->SetText(QString::fromUtf8(row.Group));
            option->NamedItem(QStringLiteral("HIA"))->SetAsInteger(row.HIA);
            groups->New(QStringLiteral("O%1").arg(row.ID))->NamedItem(QStringLiteral("MAT"))->SetText(QString::fromUtf8(row.Group));
        }
        // Grouping comes after the loop because it needs the group names of all rows.
        groups->Group(QStringLiteral("MAT"), {}, {}, {}, {});
    }
    // Empties both lists so that no later preparation in the same cache makes boxes from these
    // rows. The cache is held by reference and has to outlive this object.
    ~CachedOfferOptions()
    {
        FCache.NamedItem(QStringLiteral("OfferOptions"))->Clear();
        FCache.NamedItem(QStringLiteral("OfferOptionsGroups"))->Clear();
    }
    // A copy would empty the shared cache when it is destroyed, while the original is still in
    // use.
    CachedOfferOptions(const CachedOfferOptions &) = delete;
    CachedOfferOptions &operator=(const CachedOfferOptions &) = delete;

private:
    TXMLItem &FCache;
};

} // namespace

// The catalogue's offer options become boxes on the page of their group when
// a new calculation is prepared (the group's name matched whatever its
// letter case); a hidden option keeps its box out of sight, and a page
// whose every option is hidden keeps its tab out of sight.
TEST_F(CtrlForm, NewCalculationMakesTheOfferOptionBoxesOnceOnThePagesOfTheirGroups)
{
    const CachedOfferOptions options(*Fixture.Environment().TableCacheDoc().Root(),
                                     {{21, "Москитная сетка", "Сетки", 0},
                                      {22, "Отлив", "Отливы", 1},
                                      {23, "Рамка сетки", "СЕТКИ", 0},
                                      {24, "Подоконник", "Подоконники", 0}});
    Fixture.Settings().Set(QStringLiteral("Flag"), 7, false);
    // Prepared twice on purpose: the second calculation must take over the existing pages and
    // boxes. The checks for three pages and a single OC_21 below would fail if it added its own.
    for (int pass = 0; pass < 2; ++pass) {
        InitNewCalc(Panel(), Designer, false);
        Panel().PullState();
    }
    Form->show();
    auto *pages = Find<QTabWidget>("PageControlOpt");
    EXPECT_TRUE(pages->isVisible());
    // Four options make three pages, because "Сетки" and "СЕТКИ" differ in letter case only; the
    // first spelling met becomes the caption.
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Сетки"));
    // The page Отливы exists, but its single option 22 has HIA 1, so the tab is hidden. The index
    // of the page after it stays 2.
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("Подоконники"));
    ASSERT_EQ(Form->findChildren<QCheckBox *>(QStringLiteral("OC_21")).size(), 1);
    auto *net = Find<QCheckBox>("OC_21");
    // The caption of a box made from the catalogue has a blank after the name.
    EXPECT_EQ(net->text(), QStringLiteral("Москитная сетка "));
    const QStringList onFirst = {QStringLiteral("OC_21"), QStringLiteral("OC_23")};
    QStringList shown;
    // The names are collected in the order in which the boxes were added to the page, so the
    // comparison checks the catalogue's order as well.
    for (const QCheckBox *box : pages->widget(0)->findChildren<QCheckBox *>())
        shown << box->objectName();
    EXPECT_EQ(shown, onFirst);
    EXPECT_TRUE(pages->widget(2)->isAncestorOf(Find<QCheckBox>("OC_24")));
    EXPECT_TRUE(pages->widget(1)->isAncestorOf(Find<QCheckBox>("OC_22")));
    EXPECT_FALSE(Find<QCheckBox>("OC_22")->isVisibleTo(Form.get()));
    EXPECT_FALSE(net->isChecked());
    net->click();
    // The state keeps the ticks by option id, not by position on the page.
    EXPECT_TRUE(Panel().State().OfferOptions.value(21));
}

TEST_F(CtrlForm, NextAndBackStopAtTheEnds)
{
    Pages().setCurrentIndex(0);
    EXPECT_EQ(Panel().PageControl.ActivePageIndex(), 0);
    auto *back = Find<QPushButton>("BitBtnBack");
    auto *next = Find<QPushButton>("BitBtnNext");
    // On the first page Back has nowhere to go and must not wrap round to the last one.
    back->click();
    EXPECT_EQ(Pages().currentIndex(), 0);
    next->click();
    EXPECT_EQ(Pages().currentIndex(), 1);
    // Ten clicks run past the last page; Next has to stay there and not start again from the
    // first.
    for (int click = 0; click < 10; ++click)
        next->click();
    EXPECT_EQ(Pages().currentWidget()->objectName(), QStringLiteral("TabSheet7"));
    back->click();
    EXPECT_EQ(Pages().currentWidget()->objectName(), QStringLiteral("TabSheetKompl"));
}

TEST_F(CtrlForm, F1ShowsTheHelpOfThePage)
{
    // The key goes to the same selector each time, so the topic can depend only on the page.
    // TabSheet4, hidden for this model, gives the same topic as TabSheetModel.
    for (const char *page : {"TabSheet7", "TabSheetModel", "TabSheet4"}) {
        Pages().setCurrentWidget(Find<QWidget>(page));
        QTest::keyClick(Find<QComboBox>("ComboBoxPS"), Qt::Key_F1);
    }
    EXPECT_EQ(Topics, QList<int>({3040800, 3040400, 3040400}));
    EXPECT_EQ(Pages().tabText(Pages().indexOf(Find<QWidget>("TabSheet7"))), TranslateText(QStringLiteral("{Итог}")));
}

TEST_F(CtrlForm, EscInTheQuantityCloses)
{
    Form->show();
    QTest::keyClick(Find<QSpinBox>("SpinEditQty"), Qt::Key_Escape);
    EXPECT_FALSE(Form->isVisible());
    // A plain QDialog rejects on Escape; the panel has to close as accepted.
    EXPECT_EQ(Form->result(), QDialog::Accepted);
}

TEST_F(CtrlForm, EnterInADiscountOrTheQuantityPressesNoButton)
{
    Form->show();
    // QDialog passes an Enter that a field does not use to its default button. None of the buttons
    // may be that, or confirming a discount would also turn a page or close the window.
    for (const QPushButton *button : Form->findChildren<QPushButton *>())
        ASSERT_FALSE(button->isDefault()) << button->objectName().toStdString();
    QTest::keyClick(Find<QLineEdit>("RR1"), Qt::Key_Return);
    QTest::keyClick(Find<QSpinBox>("SpinEditQty"), Qt::Key_Enter);
    EXPECT_TRUE(Form->isVisible());
}

TEST_F(CtrlForm, EscElsewhereActsAsExit)
{
    Form->show();
    QTest::keyClick(Find<QComboBox>("ComboBoxFS"), Qt::Key_Escape);
    EXPECT_FALSE(Form->isVisible());
    // The same result as from the quantity field: leaving by Escape is an exit, not a cancel.
    EXPECT_EQ(Form->result(), QDialog::Accepted);
}

TEST_F(CtrlForm, AChangedEmbeddedSelectorTurnsGreenAndBack)
{
    PanelComboBox &decors = Panel().ComboBoxFDecors;
    decors.SetItems({QStringLiteral("A"), QStringLiteral("B")});
    decors.SetItemIndex(0);
    auto *box = Find<QComboBox>("ComboBoxFDecors");
    // The ordinary panel recolours nothing.
    QTest::keyClick(box, Qt::Key_Down);
    // The selector has no remembered starting choice here, so changing it from A to B leaves its
    // container unpainted.
    EXPECT_FALSE(box->parentWidget()->autoFillBackground());

    decors.SetItemIndex(0);
    // Tag keeps the index and Hint the text of the starting choice, as ChParamsToCTRL leaves them;
    // on the ordinary panel Tag is -1. With 0 and "A" set, B counts as a change and A does not.
    decors.SetTag(0);
    decors.SetHint(QStringLiteral("A"));
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_TRUE(decors.Marked());
    EXPECT_EQ(PanelColour(box), MoneyGreen);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_FALSE(decors.Marked());
    // Unmarking does not take the container's colour away but sets it to the palette's button
    // colour.
    EXPECT_EQ(PanelColour(box), box->parentWidget()->palette().color(QPalette::Button));
}

TEST_F(CtrlForm, LongItemsWidenTheDropDownList)
{
    Form->show();
    auto *box = Find<QComboBox>("ComboBoxPS");
    PanelComboBox &systems = Panel().ComboBoxPS;
    systems.SetItems({QStringLiteral("A"), QStringLiteral("B")});
    // Opening the list is what makes the width be worked out, so it is opened and closed at once.
    box->showPopup();
    box->hidePopup();
    // 0 means that the list keeps the width of the box: the two short items need no more.
    EXPECT_EQ(systems.DropDownWidth(), 0);

    QStringList items;
    // Enough items to need a scroll bar, whose width is then part of the expected one.
    for (int item = 0; item < 21; ++item)
        items << QStringLiteral("Профильная система с очень длинным названием №%1").arg(item);
    systems.SetItems(items);
    box->showPopup();
    box->hidePopup();
    const QFontMetrics metrics(box->font());
    int widest = 0;
    for (const QString &item : items)
        widest = std::max(widest, metrics.horizontalAdvance(item));
    const int scrollBar = box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box);
    // The widest text, 8 pixels of margin and the scroll bar: a text of 300 pixels with a bar of
    // 16 would give 324.
    EXPECT_EQ(systems.DropDownWidth(), widest + 8 + scrollBar);
    EXPECT_EQ(box->view()->minimumWidth(), systems.DropDownWidth());
}

TEST_F(CtrlForm, AGraphicModelHidesTheClassicPages)
{
    Form->show();
    for (const char *page : {"TabSheet4", "TabSheet5", "TabSheet8"})
        EXPECT_FALSE(TabShown(page)) << page;
    for (const char *page : {"TabSheet3", "TabSheetKompl", "TabSheet7"})
        EXPECT_TRUE(TabShown(page)) << page;
    EXPECT_FALSE(Form->Action(QStringLiteral("ChOpenTypes"))->isVisible());
    // isHidden looks at the box alone, so the result does not depend on whether its page is the
    // current one.
    EXPECT_FALSE(Find<QCheckBox>("CheckBoxDistConstrTypes")->isHidden());
}

// The panel steps aside for a dialog of the designer (the special-profile
// page's bar dialogs) without minimising anything else; only the user's
// minimising of the window is the panel's minimise command.
TEST_F(CtrlForm, SteppingAsideMinimisesOnlyThePanel)
{
    int minimised = 0;
    Panel().OnMinimiseApplication = [&minimised] { ++minimised; };
    // A second window of the program, there to show whether minimising reaches beyond the panel.
    QWidget other;
    other.show();
    Form->show();

    // Stepping aside minimises the window from code; the minimise command counted above must not
    // run for it.
    Form->SetPanelShown(false);
    EXPECT_TRUE(Form->isMinimized());
    EXPECT_FALSE(other.isMinimized());
    Form->SetPanelShown(true);
    EXPECT_FALSE(Form->isMinimized());
    EXPECT_TRUE(Form->PanelShown());
    EXPECT_EQ(minimised, 0);

    // Stands for the user minimising the window: here the command has to run, and once.
    Form->setWindowState(Form->windowState() | Qt::WindowMinimized);
    EXPECT_EQ(minimised, 1);
}

// The window system shows the panel again when it is restored after
// stepping aside (or exposed): no new showing, so its show steps, which may
// ask the special-profile page's bar dialogs, do not run again.
TEST_F(CtrlForm, TheWindowSystemShowingThePanelAgainRunsNoShowSteps)
{
    int shown = 0;
    // This callback is one of the show steps, so its count tells how often they ran.
    Panel().CurrentArticlesChanged = [&shown] { ++shown; };
    Form->show();
    EXPECT_EQ(shown, 1);
    QShowEvent restored;
    // A show event counts as coming from the window system by its spontaneous flag, which has no
    // public setter; the test library's helper sets it.
    QSpontaneKeyEvent::setSpontaneous(&restored);
    // notify keeps the event spontaneous, as the window system delivers it
    QApplication::instance()->notify(Form.get(), &restored);
    EXPECT_EQ(shown, 1);
    // Hiding and showing from the program is a new showing, so the steps run a second time.
    Form->hide();
    Form->show();
    EXPECT_EQ(shown, 2);
}

TEST_F(CtrlForm, ChParamsToCTRLTurnsASecondPanelIntoTheParameterDialog)
{
    // A second window over the same calculation state. The state stays bound to the first panel,
    // which must not change.
    TCtrl second(Calc());
    PricingPanel &panel = second.Panel();
    QStringList changed;
    for (PanelControl *control : panel.Controls().All()) {
        if (auto *selector = dynamic_cast<PanelComboBox *>(control)) {
            selector->SetItems({QStringLiteral("first"), QStringLiteral("second")});
            selector->SetItemIndex(1);
            // Set after the item was chosen, so changed lists only the handlers run by
            // ChParamsToCTRL.
            selector->OnChange = [&](PanelControl *Sender) { changed << Sender->Name(); };
        }
    }
    // The case of a selector with nothing chosen: it should get Tag -1 and an empty Hint, while
    // ComboBoxFS with its second item gets 1 and "second".
    panel.ComboBoxPS.SetItemIndex(-1);
    panel.ComboBoxDistLamTypes.SetEnabled(false);

    ChParamsToCTRL(second, false);

    EXPECT_EQ(panel.ComboBoxFS.Tag(), 1);
    EXPECT_EQ(panel.ComboBoxFS.Hint(), QStringLiteral("second"));
    EXPECT_EQ(panel.ComboBoxPS.Tag(), -1);
    EXPECT_EQ(panel.ComboBoxPS.Hint(), QString());
    EXPECT_EQ(changed.size(), 9);
    EXPECT_TRUE(changed.contains(QStringLiteral("LamTypesType")));
    // Disabling the selector disables the container around it too; the container of an enabled one
    // stays usable.
    EXPECT_FALSE(Find<QWidget>(second, "PanelDistLamTypes")->isEnabledTo(&second));
    EXPECT_TRUE(Find<QWidget>(second, "PanelFS")->isEnabledTo(&second));
    for (const char *name : {"PageControl", "PanelInfo", "PanelQty", "GroupBoxRed", "PageControlOpt", "CheckBoxVirtual",
                             "CheckBoxOptVeto", "PanelButtonsPr"})
        EXPECT_FALSE(Find<QWidget>(second, name)->isVisibleTo(&second)) << name;
    EXPECT_FALSE(second.layout()->menuBar()->isVisibleTo(&second));
    // A grayed box means that each construction keeps its own value; on the screen that is the
    // partially checked state.
    EXPECT_TRUE(panel.CheckBoxVirtual.Grayed());
    EXPECT_EQ(Find<QCheckBox>(second, "CheckBoxVirtual")->checkState(), Qt::PartiallyChecked);
    // With the pages and the discounts hidden the dialog has to be narrower than the panel's 1200.
    EXPECT_LT(second.width(), 1200);
    // The first panel is left as it was.
    EXPECT_TRUE(Find<QWidget>("PageControl")->isVisibleTo(Form.get()));
    // The first panel's selector has no remembered choice, so the preparation worked on the second
    // window alone.
    EXPECT_EQ(Panel().ComboBoxFS.Tag(), -1);

    auto *ok = Find<QPushButton>(second, "BitBtnBack");
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isVisibleTo(&second));
    second.show();
    ok->click();
    EXPECT_EQ(second.result(), QDialog::Accepted);
    // OK closed the dialog, so it is shown again to try the other button, which cancels.
    second.show();
    Find<QPushButton>(second, "BitBtnNext")->click();
    EXPECT_EQ(second.result(), QDialog::Rejected);
}

// The options dialog made of the panel and the panel made whole again: its
// buttons back in their order, with their captions, and shown as before.
TEST_F(CtrlForm, OptionsToCTRLGivesThePanelBackAsItWas)
{
    Form->show();
    // Describes each of the three buttons by its place in the layout, its caption and whether it
    // shows, so that a single comparison covers everything the dialog changes. A button that is in
    // no box layout gets place -1.
    const auto buttons = [this] {
        QStringList seen;
        for (const char *name : {"BitBtnBack", "BitBtnNext", "BitBtnExit"}) {
            auto *button = Find<QPushButton>(name);
            auto *place = qobject_cast<QBoxLayout *>(button->parentWidget()->layout());
            seen << QStringLiteral("%1 at %2: %3, %4")
                        .arg(QLatin1String(name))
                        .arg(place ? place->indexOf(button) : -1)
                        .arg(button->text())
                        .arg(button->isVisibleTo(Form.get()));
        }
        return seen;
    };
    const QStringList whole = buttons();
    // The conversion hands back the function that undoes it.
    const std::function<void()> makeWhole = OptionsToCTRL(*Form);
    // Makes sure that the dialog changed something; without this the final comparison would also
    // pass if neither step did anything.
    EXPECT_NE(buttons(), whole);
    makeWhole();
    EXPECT_EQ(buttons(), whole);
}

// The options dialog grays every offer option (left as each construction
// has it); the whole panel made again has them checked or not, none grayed.
TEST_F(CtrlForm, TheOptionsDialogsGrayOptionsEndWithIt)
{
    const CachedOfferOptions options(*Fixture.Environment().TableCacheDoc().Root(),
                                     {{21, "Москитная сетка", "Сетки", 0}, {22, "Отлив", "Сетки", 0}});
    Fixture.Settings().Set(QStringLiteral("Flag"), 7, false);
    InitNewCalc(Panel(), Designer, false);
    Panel().PullState();
    Form->show();
    // Starts with a value other than the expected one, so the check fails if the timer never ran.
    Qt::CheckState inDialog = Qt::Unchecked;
    // ShowOptionsDialog does not return before the dialog is closed, so the look at the box and
    // the press on OK are queued beforehand and run inside the dialog's event loop.
    QTimer::singleShot(0, Form.get(), [&] {
        inDialog = Find<QCheckBox>("OC_21")->checkState();
        Find<QPushButton>("BitBtnBack")->click();
    });
    EXPECT_TRUE(Panel().ShowOptionsDialog());
    // Makes the whole panel again; from here on neither the state nor the boxes may still be
    // grayed.
    Panel().RecreateForm();
    EXPECT_EQ(inDialog, Qt::PartiallyChecked);
    for (const int id : {21, 22}) {
        EXPECT_FALSE(Panel().State().OfferOptionGrayed.value(id)) << id;
        // The temporary byte array lives until the end of the whole statement, so the name stays
        // valid during the lookup.
        EXPECT_NE(Find<QCheckBox>(QStringLiteral("OC_%1").arg(id).toLatin1().constData())->checkState(),
                  Qt::PartiallyChecked)
            << id;
    }
}

TEST_F(CtrlForm, ChParamsToCTRLKeepsTheDiscountsWhenAsked)
{
    TCtrl second(Calc());
    // With true the discounts stay visible, the opposite of the test with false above.
    ChParamsToCTRL(second, true);
    EXPECT_TRUE(Find<QWidget>(second, "GroupBoxRed")->isVisibleTo(&second));
    // Parameters and discounts have to fit side by side, so the window is at least as wide as both
    // together.
    EXPECT_GE(second.width(), Find<QWidget>(second, "GroupBoxParams")->width() + Find<QWidget>(second, "GroupBoxRed")->width());
    EXPECT_LT(second.width(), 1200);
}

// On a screen 800 pixels wide the window fits, and every page of the middle
// tabs shows its buttons whole (scrolled into view where the row is wider),
// each command's button with its caption.
TEST_F(CtrlForm, ThePagesShowTheirButtonsWholeInAWindow800PixelsWide)
{
    Form->show();
    // The window maximises itself on a small screen, and a maximised window would not keep the
    // size given next.
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(800, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    // Qt does not make a window smaller than its layout allows, so a minimum size above 800 by 600
    // would show here.
    EXPECT_LE(Form->width(), 800);
    EXPECT_LE(Form->height(), 600);
    QTabWidget &pages = Pages();
    for (int index = 0; index < pages.count(); ++index) {
        pages.setCurrentIndex(index);
        QWidget *page = pages.widget(index);
        SCOPED_TRACE(page->objectName().toStdString());
        // A change of page only posts the request for a new layout. It is delivered now, because
        // the sizes measured below would otherwise be those from before.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
            // Buttons the panel hides on this page are not expected to be seen.
            if (!button->isVisibleTo(page))
                continue;
            const std::string name = (button->objectName().isEmpty() ? button->text() : button->objectName()).toStdString();
            // A tool button with a default action runs a command; its caption must not be empty,
            // or the user would not know what it does.
            if (auto *command = qobject_cast<QToolButton *>(button); command && command->defaultAction()) {
                EXPECT_FALSE(command->text().isEmpty()) << name << " says nothing";
            }
            // A button of a fixed width ("...") is as wide as it was made.
            EXPECT_GE(button->width(), std::min(button->sizeHint().width(), button->maximumWidth())) << name;
            // Goes up through all parents, because scroll areas may be nested and each has to
            // bring the button into its view.
            for (QWidget *at = button->parentWidget(); at; at = at->parentWidget())
                if (auto *scroll = qobject_cast<QScrollArea *>(at))
                    scroll->ensureWidgetVisible(button, 0, 0);
            // The visible region equals the whole rectangle only if no parent cuts a part of the
            // button off.
            EXPECT_EQ(button->visibleRegion(), QRegion(button->rect())) << name;
        }
    }
}

// At the panel's own size nothing scrolls, and the pages keep their buttons
// beside their content.
TEST_F(CtrlForm, AtItsOwnSizeThePanelNeitherScrollsNorMovesThePagesButtons)
{
    Form->show();
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(1200, 650);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Checks each scroll area of the window, nested ones included: at 1200 by 650 none may need a
    // bar.
    for (QScrollArea *scroll : Form->findChildren<QScrollArea *>()) {
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    }
    QWidget *page = Find<QWidget>("TabSheetKompl");
    const auto *lines = Find<QWidget>("DBGridCurKompl");
    // Both positions are converted to the page's coordinates. A grid at 10 with a width of 500
    // ends at 510, so each button has to start to the right of that.
    for (QToolButton *button : page->findChildren<QToolButton *>())
        EXPECT_GT(button->mapTo(page, QPoint()).x(), lines->mapTo(page, QPoint(lines->width(), 0)).x());
}

namespace {

// Uses CtrlForm's window to save pictures of it. The checks are few, such as the size of the
// picture; the rest is for looking at.
class Screenshots : public CtrlForm {
protected:
    // The panel of the fixture's base window with its selectors filled.
    void FillPanel()
    {
        Fixture.Settings().Set(QStringLiteral("Flag"), 7, true); // the trim colours may be chosen
        InitNewCalc(Panel(), Designer, false);
        Panel().RefreshProfSys();
        Panel().RefreshFurnSys();
        Panel().RefreshPaneTypes();
        Panel().RefreshConstrTypes(true);
        Panel().RefreshUTypes(true);
        Panel().RefreshLamTypes(true);
        Panel().RefreshFDecors();
    }
};

} // namespace

// The filled panel as a user sees it at its size.
TEST_F(Screenshots, CalculationPanel)
{
    FillPanel();
    Form->show();
    // The offscreen screen is smaller than the panel: the picture shows it at its own size.
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(1200, 650);
    // The resized window has only asked for its layout so far; without this the picture could show
    // the old arrangement.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(SaveScreenshot(*Form, QStringLiteral("ctrl.png")).size(), QSize(1200, 650));
}

// Offer options the catalogue put in no group show on a page captioned
// "Опции заказа" in the user's language, here German.
TEST_F(CtrlForm, OfferOptionsOfNoGroupShowUnderACaption)
{
    // The first option has an empty group name, the second a real one, so the caption made by the
    // program stands beside one from the catalogue.
    const CachedOfferOptions options(*Fixture.Environment().TableCacheDoc().Root(),
                                     {{21, "Москитная сетка", "", 0}, {24, "Подоконник", "Подоконники", 0}});
    // Brings the session back to Russian even if the ASSERT below ends the test early.
    const auto russian = qScopeGuard([] { SetCurrentLanguage(QStringLiteral("ru")); });
    Fixture.Settings().Set(QStringLiteral("Flag"), 7, false);
    // a static text of the program may have read the dictionary before its resource was there
    LoadLanguageResource(QStringLiteral("LNG"));
    SetCurrentLanguage(QStringLiteral("de"));
    InitNewCalc(Panel(), Designer, false);
    Panel().PullState();
    auto *pages = Find<QTabWidget>("PageControlOpt");
    const int page = pages->indexOf(Find<QCheckBox>("OC_21")->parentWidget());
    // A page index of -1 would mean that the box does not lie directly on a page of this control.
    ASSERT_GE(page, 0);
    EXPECT_EQ(pages->tabText(page), QStringLiteral("Auftragsoptionen"));
    // A group's own name is catalogue data and stays as it is in the German session.
    EXPECT_EQ(pages->tabText(pages->indexOf(Find<QCheckBox>("OC_24")->parentWidget())), QStringLiteral("Подоконники"));
}

// The panel with offer options of three groups, the page of the first one
// shown.
TEST_F(Screenshots, CalculationPanelOfferOptionPages)
{
    // The options have to be in the cache before FillPanel, whose preparation of a new calculation
    // makes the boxes from them.
    const CachedOfferOptions options(*Fixture.Environment().TableCacheDoc().Root(),
                                     {{21, "Москитная сетка", "Сетки", 0},
                                      {23, "Рамка сетки", "Сетки", 0},
                                      {24, "Подоконник", "Подоконники", 0},
                                      {25, "Доставка", "Услуги", 0}});
    FillPanel();
    Panel().PullState();
    Form->show();
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(1200, 650);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SaveScreenshot(*Form, QStringLiteral("ctrl_options.png"));
}

// The same panel in a window 800 x 600, on its accessory page and on its
// page of further parameters.
TEST_F(Screenshots, CalculationPanelOnASmallScreen)
{
    FillPanel();
    Form->show();
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(800, 600);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SaveScreenshot(*Form, QStringLiteral("ctrl_800.png"));
    Pages().setCurrentWidget(Find<QWidget>("TabSheet3"));
    // The page just chosen has not been laid out at this size yet, so the requests are delivered
    // once more before the second picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SaveScreenshot(*Form, QStringLiteral("ctrl_800_params.png"));
}

// classic profiles: the special-profile page of a balcony block with two
// windows, extenders on the window tops and the default special profile on
// the bottom edges, as a user sees it.
TEST_F(Screenshots, ClassicSpecialProfilePage)
{
    Designer.Tip = 3;
    const int sizes[] = {1400, 1200, 1400, 1200, 2100, 700}; // BSpinEdit1 .. 6
    // The sizes come in pairs of height and width, matching the contours below: 1400 by 1200 for
    // each window and 2100 by 700 for the door between them.
    for (int n = 1; n <= 6; ++n)
        Designer.Spins[QStringLiteral("BSpinEdit%1").arg(n)] = sizes[n - 1];
    Designer.Flags[QStringLiteral("RadioButton3")] = true;
    // The contours stand 1 mm apart and so share no edge: 0 to 1200, 1201 to 1901 and 1902 to
    // 3102. They take the regions -2, -1 and 0.
    SetClassicModel(Calc().LineModel,
                    {QRectF(0, 0, 1200, 1400), QRectF(1201, 0, 700, 2100), QRectF(1902, 0, 1200, 1400)}, 10);
    DataSet &extenders = Fixture.Set(QStringLiteral("t_rassh"));
    AppendRecord(extenders, [&] {
        extenders.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        extenders.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Расширитель 30"));
        extenders.FieldByName(QStringLiteral("W"))->SetAsFloat(30);
        extenders.FieldByName(QStringLiteral("ZDSC"))->SetAsString(QStringLiteral("Р30"));
    });
    DataSet &special = Fixture.Set(QStringLiteral("t_pricl"));
    special.First();
    special.Edit();
    // Marks the fixture's special profile as the default one, so that the bottom edges receive it.
    special.FieldByName(QStringLiteral("NDEF"))->SetAsInteger(1);
    special.FieldByName(QStringLiteral("ZDSC"))->SetAsString(QStringLiteral("Отлив"));
    special.Post();
    {
        // The silent mode lasts for this block only; it covers the filling of the edge tables by
        // Raspr and is over before the window is shown.
        ScopedRecalcMode silent(&RecalcSession::ProfilesSilentRun);
        Panel().Raspr();
    }
    // Each rectangle has four edges and is drawn from its top edge, so records 0 and 8 are the
    // tops of the first and third contours, the two windows. Both are 1200 wide, which is the OLDW
    // set below.
    for (const std::size_t top : {0u, 8u}) {
        SegmentProfileRecord &record = ModelFile().AProfile[top];
        record.Set = true;
        record.OLDW = 1200;
        EdgeProfileRuns::UpdateRASSH(QStringLiteral("Расширитель 30"), record, 1, extenders);
    }
    Form->show();
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(1200, 650);
    Pages().setCurrentWidget(Find<QWidget>("TabSheet4"));
    SaveScreenshot(*Form, QStringLiteral("ctrl_classic.png"));
    EXPECT_FALSE(Find<QLabel>("Image3")->pixmap().isNull());
    // The edge tables are shared between tests, so they are emptied here as ClassicPanelTest does
    // in its TearDown.
    ModelFile().AProfile.clear();
    ModelFile().SProfile.clear();
}

TEST_F(CtrlForm, ATypedRegisterStepsByItsSpinAndMakesThePriceStale)
{
    // The first discount line has to be visible before it can be typed into; PullDiscounts carries
    // the state over to the controls.
    Panel().State().DiscountLineVisible[1] = true;
    Panel().PullDiscounts();
    // Both results are marked valid first, so that a false afterwards can only come from the
    // typing.
    Calc().CalcValid = Calc().PriceValid = true;
    auto *register1 = Find<QLineEdit>("RR1");
    register1->clear();
    QTest::keyClicks(register1, QStringLiteral("5,5"));
    EXPECT_FALSE(Calc().PriceValid);
    // Marked valid again to see the effect of the spin button separately from that of the typing.
    Calc().CalcValid = Calc().PriceValid = true;
    Find<QWidget>("SB1")->findChild<QToolButton *>(QStringLiteral("Up"))->click();
    // The typed comma is read as a decimal separator: 5,5 plus a step of 1 is 6.5, written back
    // with a point.
    EXPECT_EQ(register1->text(), QStringLiteral("6.5"));
    EXPECT_FALSE(Calc().PriceValid);
    EXPECT_FALSE(Calc().CalcValid);
}

TEST_F(CtrlForm, TickingTheFictitiousFrameReachesThePanelAndMakesTheResultsStale)
{
    Panel().RefreshProfSys();
    Panel().RefreshFurnSys();
    // Set after the lists are filled, so that only the click below can make the results stale.
    Calc().CalcValid = Calc().PriceValid = true;
    Find<QCheckBox>("FBox1")->click();
    EXPECT_TRUE(Panel().State().FBox1);
    EXPECT_FALSE(Calc().CalcValid);
    EXPECT_FALSE(Calc().PriceValid);
}

TEST_F(CtrlForm, TheArticlePageShowsTheCurrentArticles)
{
    Form->show();
    auto *grid = Find<DBGrid>("DBGrid2");
    DataSet &articles = Fixture.Set(QStringLiteral("curarticuls"));
    EXPECT_EQ(grid->GetDataSet(), &articles);
    EXPECT_GT(articles.RecordCount(), 0);
    // The grid shows one row for each current article; the check above makes sure that this is not
    // merely zero rows matching zero records.
    EXPECT_EQ(grid->View()->model()->rowCount(), articles.RecordCount());
    EXPECT_TRUE(grid->ReadOnly());
}

TEST_F(CtrlForm, TheAccessoryPageShowsTheLinesByTheirOwnColumnsAndRunsTheEditOnADoubleClick)
{
    Form->show();
    auto *grid = Find<DBGrid>("DBGridCurKompl");
    EXPECT_EQ(grid->GetDataSet(), &Fixture.Set(QStringLiteral("curkompl")));
    EXPECT_TRUE(grid->MultiSelect());
    EXPECT_EQ(grid->ColumnCaption(QStringLiteral("NAME")), QStringLiteral("Наименование"));
    EXPECT_TRUE(grid->ColumnVisible(QStringLiteral("COL")));
    EXPECT_FALSE(grid->ColumnVisible(QStringLiteral("KID")));
    int edits = 0;
    // Replaces the real edit command, which the test only wants to see started.
    Panel().Action(QStringLiteral("EditCurKomplA")).OnExecute = [&](PanelControl *) { ++edits; };
    // Runs the grid's double-click handler directly, without needing a cell to click on.
    grid->OnCellDblClick()(*grid);
    EXPECT_EQ(edits, 1);
}

TEST_F(CtrlForm, PressesOnTheClassicPreviewsReachThePanel)
{
    Form->show();
    for (const char *name : {"Image1", "Image4"}) {
        // Cleared for each preview, so that the call caused by Image1 cannot make the check for
        // Image4 pass.
        Designer.Calls.clear();
        QTest::mouseDClick(Find<QLabel>(name), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(Designer.Calls.contains(QStringLiteral("RisovSost(0:)"))) << name;
    }
}

TEST_F(CtrlForm, TheArticleListFollowsTheCurrentArticleAndARightDoubleClickAppliesItToEveryPart)
{
    Form->show();
    auto *list = Find<DBLookupListBox>("ll1");
    DataSet &parts = Fixture.Set(QStringLiteral("curarticuls"));
    ASSERT_EQ(list->model()->rowCount(), parts.RecordCount());
    // Moving the data set comes first: the list has to follow the current part without being
    // touched.
    ASSERT_TRUE(parts.Locate(QStringLiteral("NART"), QStringLiteral("I80")));
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("I80"));

    // Choosing a row in the list moves the parts; the right double click
    // then gives every part that row's article.
    list->setCurrentIndex(list->model()->index(0, list->modelColumn()));
    // Choosing the list's first row has made another part the current one, so its article is that
    // row's text.
    const QString first = parts.FieldByName(QStringLiteral("NART"))->AsString();
    EXPECT_EQ(first, list->model()->index(0, list->modelColumn()).data().toString());
    // Taken in the viewport's coordinates, which is where the mouse events below are sent.
    const QPoint at = list->visualRect(list->currentIndex()).center();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // The list on the right is the same article repeated for each part. A left double click must
    // not produce it, which also shows that the parts still differed before the right one.
    EXPECT_NE(FieldValues(parts, "NART"), QStringList(parts.RecordCount(), first));
    QTest::mouseDClick(list->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(FieldValues(parts, "NART"), QStringList(parts.RecordCount(), first));
}
