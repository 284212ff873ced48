// The editor's property dialogs, driven offscreen by keys and clicks through
// the commands that open them.

#include "property_test_support.h"

#include "common/widget_support.h"
#include "editor/core/editor_prompts.h"
#include "editor/core/property_commands.h"
#include "editor/core/query_size.h"
#include "editor/div_params_f.h"
#include "editor/editor_dialogs.h"
#include "editor/query_size_f.h"
#include "editor/set_constr_type_f.h"
#include "foundation/lang/translation.h"
#include "model/model_tree.h"
#include "model/shtulp_prompt.h"
#include "model/zk_image.h"
#include "platform/message_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Operates the real dialogs by simulated keys and clicks and checks what the commands then write
// to the model. The fixture installs the dialogs as the editor's prompts and collects message
// texts instead of showing them. A test queues its steps with WhenModal and then calls the command
// that opens the dialog; the steps find widgets by object name and end with the click that closes
// it, so that the command can return. Some dialogs are created directly and just shown, which
// needs no queued steps.
template <class T>
T *Child(QWidget *Form, const char *Name)
{
    T *child = Form->findChild<T *>(QString::fromLatin1(Name));
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(child, nullptr) << Name;
    return child;
}

// Clicks near the left end, where check and radio boxes have their mark
// (their centre may lie beyond their text).
void Click(QWidget *Form, const char *Name)
{
    // Looked up as a plain QWidget, so that one helper serves push buttons, check boxes and radio
    // buttons.
    QWidget *button = Child<QWidget>(Form, Name);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Replaces the text of the size dialog's formula by typing.
void TypeSize(QWidget *Form, const QString &Text)
{
    auto *edit = Child<QLineEdit>(Form, "EditSizes");
    edit->selectAll();
    // Clears the size on offer, so that the typed formula stands alone.
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeText(edit, Text);
}

// Chooses a combo entry by pressing Down from the first one.
void ChooseByKeys(QComboBox *Combo, int Index)
{
    // Home fixes the starting point whatever was selected before, so Index presses of Down end on
    // entry Index.
    QTest::keyClick(Combo, Qt::Key_Home);
    for (int i = 0; i < Index; ++i)
        QTest::keyClick(Combo, Qt::Key_Down);
}

QStringList Items(const QComboBox *Combo)
{
    QStringList items;
    for (int i = 0; i < Combo->count(); ++i)
        items.append(Combo->itemText(i));
    return items;
}

class PropertyDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildProfileModel(Image);
        InstallEditorDialogs();
        // The handler captures the fixture, so TearDown has to put the previous one back before
        // the fixture goes.
        FPrevious = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            Messages.append(Text);
            // Answers at once, so a message does not hold up the steps running in the dialog.
            return int(mrOk);
        });
    }
    void TearDown() override
    {
        SetMessageDialogHandler(FPrevious);
        // The prompts are shared by the whole program; clearing them keeps the dialogs out of
        // tests that follow.
        SetBarPropertiesPrompt(nullptr);
        SetQuerySizePrompt(nullptr);
        SetConstrTypePrompt(nullptr);
        SetDivParamsPrompt(nullptr);
        SetShtulpPrompt(nullptr);
    }

    TZkImage Image;
    QStringList Messages;

private:
    MessageDialogHandler FPrevious;
};

TEST_F(PropertyDialogsTest, SizeDialogShowsTheValueOfItsFormula)
{
    struct Case {
        const char *Text;
        // Serves as the base of the formula too, so /4 shows 300; with 0 the panel for the maximum
        // is hidden.
        int Max;
        QString Shown;
        bool Ok;
    };
    const Case cases[] = {
        {"/4", 1200, "300", true},
        {"1000-2*35", 0, "930", true},
        {"0", 1200, "0", true},
        {"12*", 1200, EvaluateSizeEntry("12*", 1200).Error, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        TQuerySizeF dialog(c.Max / 2, c.Max);
        // Shown without blocking, so the test can type and look directly.
        dialog.show();
        EXPECT_EQ(dialog.PanelMax->isVisible(), c.Max != 0);
        if (c.Max != 0) {
            EXPECT_EQ(dialog.LabelMax->text(), "Макс. размер: " + QString::number(c.Max));
        }
        TypeSize(&dialog, QString::fromUtf8(c.Text));
        EXPECT_EQ(dialog.LabelValue->text(), c.Shown);
        // Keeps an empty error text from matching an empty label.
        EXPECT_FALSE(c.Shown.isEmpty());
        EXPECT_EQ(dialog.BitBtnOk->isEnabled(), c.Ok);
    }
}

TEST_F(PropertyDialogsTest, ArcHeightTypedInTheSizeDialog)
{
    Image.SetLevel(1);
    TXMLItem *line = AddLine(Image, 1, 200, 100, 800, 100);
    SelectLine(Image, line);
    struct Case {
        const char *Text;
        double Radius;
    };
    // Chord 600: half of it is a half circle, 0 a straight line.
    const Case cases[] = {{"600/2", 300}, {"0", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        // Set again in each pass: on a chord of 600 radius 500 has the height 100, which the
        // dialog must offer.
        SetNum(line, mn::R, 500);
        WhenModal([&](QWidget *Form) {
            EXPECT_EQ(Child<QLineEdit>(Form, "EditSizes")->text(), "100");
            TypeSize(Form, QString::fromUtf8(c.Text));
            Click(Form, "BitBtnOk");
        });
        PropertyCommands(Image).SetupArcHeight();
        EXPECT_DOUBLE_EQ(Num(line, mn::R), c.Radius);
    }

    // An invalid formula cannot be accepted by Enter: the arc stays.
    WhenModal([&](QWidget *Form) {
        // A formula that ends in an operator has no value.
        TypeSize(Form, QStringLiteral("1+"));
        QTest::keyClick(Child<QLineEdit>(Form, "EditSizes"), Qt::Key_Return);
        EXPECT_TRUE(Form->isVisible());
        // The dialog is still open after Enter, so it has to be closed for the command to return.
        Click(Form, "BitBtnCancel");
    });
    PropertyCommands(Image).SetupArcHeight();
    // 0 is left from the last case above, so neither Enter nor Cancel has written anything.
    EXPECT_DOUBLE_EQ(Num(line, mn::R), 0);
}

TEST_F(PropertyDialogsTest, ProfileListShowsTheDefaultEntryOnlyWhenTheListHasOne)
{
    struct Case {
        double X, Y;
        QStringList Names;
    };
    const QString byDefault = TranslateText(QStringLiteral("{по умолчанию}"));
    const Case cases[] = {
        {0, 1400, {byDefault, "Frame", "Wide", "Fixed"}},
        {1000, 0, {"Sill"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.X);
        SelectEdgeAt(Image, 1, c.X, c.Y);
        // Filled while the dialog is open and compared after the command has returned.
        QStringList shown;
        WhenModal([&](QWidget *Form) {
            shown = Items(Child<QComboBox>(Form, "BarName"));
            Click(Form, "BitBtnCancel");
        });
        PropertyCommands(Image).EditBarProperties();
        EXPECT_EQ(shown, c.Names);
    }
}

TEST_F(PropertyDialogsTest, FixedJointProfileGreysBothJointGroups)
{
    TXMLItem *vertex = SelectEdgeAt(Image, 1, 0, 1400);
    // The edge gets a joint of its own first, which the dialog has to show as T11 before the
    // profile changes.
    SetInt(Image.GetConfigRecord(vertex), mn::DT1, 0);
    SetInt(Image.GetConfigRecord(vertex), mn::T1, 1);
    WhenModal([](QWidget *Form) {
        EXPECT_TRUE(Child<QRadioButton>(Form, "T11")->isChecked());
        // Three steps down from the default entry pass Frame and Wide and reach Fixed.
        ChooseByKeys(Child<QComboBox>(Form, "BarName"), 3);
        EXPECT_EQ(Child<QComboBox>(Form, "BarName")->currentText(), "Fixed");
        EXPECT_FALSE(Child<QGroupBox>(Form, "GroupBox1")->isEnabled());
        EXPECT_FALSE(Child<QGroupBox>(Form, "GroupBox2")->isEnabled());
        // Besides being greyed, the group has moved from T11 to T1, and the record gets the
        // default flag below.
        EXPECT_TRUE(Child<QRadioButton>(Form, "T1")->isChecked());
        Click(Form, "BitBtnOk");
    });
    PropertyCommands(Image).EditBarProperties();
    const TXMLItem *rec = Image.GetConfigRecord(vertex);
    EXPECT_EQ(Txt(rec, mn::NAME), "Fixed");
    EXPECT_EQ(Int(rec, mn::DT1), 1);
    EXPECT_EQ(Int(rec, mn::DT2), 1);
}

TEST_F(PropertyDialogsTest, TickedJointTheProfileForbidsKeepsTheDialogOpen)
{
    TXMLItem *vertex = SelectEdgeAt(Image, 1, 0, 1400);
    TXMLItem *rec = Image.GetConfigRecord(vertex);
    // Written straight into the record, because the dialog would not let this joint be picked for
    // Frame.
    SetTxt(rec, mn::NAME, "Frame");
    SetInt(rec, mn::DP, 0);
    SetInt(rec, mn::DT1, 0);
    SetInt(rec, mn::T1, 4); // horizontal whole, which Frame (TT 3) does not allow
    WhenModal([this](QWidget *Form) {
        auto *forbidden = Child<QRadioButton>(Form, "T13");
        // The stored joint stays ticked though its button is disabled, so the user sees what is
        // wrong.
        EXPECT_TRUE(forbidden->isChecked());
        EXPECT_FALSE(forbidden->isEnabled());
        Click(Form, "BitBtnOk");
        // One message and an open dialog: the refusal comes before anything is closed or stored.
        EXPECT_EQ(Messages, QStringList{"Неверный выбор типа соединения!"});
        EXPECT_TRUE(Form->isVisible());
        // Joint 2 is within Frame's mask of 3, so the second OK goes through.
        Click(Form, "T12");
        Click(Form, "BitBtnOk");
    });
    PropertyCommands(Image).EditBarProperties();
    EXPECT_EQ(Int(rec, mn::DT1), 0);
    EXPECT_EQ(Int(rec, mn::T1), 2);
}

TEST_F(PropertyDialogsTest, ContextMenuChoosesTheProfileAndItsJoints)
{
    SelectEdgeAt(Image, 1, 0, 1400);
    WhenModal([](QWidget *Form) {
        auto *names = Child<QComboBox>(Form, "BarName");
        EXPECT_FALSE(Child<QRadioButton>(Form, "T13")->isEnabled());
        // Sends the signal a right click would cause, so no real mouse position is involved.
        Q_EMIT names->customContextMenuRequested(QPoint(1, 1));
        const QList<QAction *> entries = Child<QMenu>(Form, "PopupMenu")->actions();
        // The menu mirrors the list entry by entry, which lets index 2 mean Wide in both.
        ASSERT_EQ(entries.size(), names->count());
        EXPECT_EQ(entries.at(2)->text(), "Wide");
        entries.at(2)->trigger();
        // Triggering an action from code does not close the menu.
        Child<QMenu>(Form, "PopupMenu")->close();
        EXPECT_EQ(names->currentText(), "Wide");
        // T13 was disabled for the entry shown first; Wide allows more joints, so choosing it must
        // refresh the buttons.
        EXPECT_TRUE(Child<QRadioButton>(Form, "T13")->isEnabled());
        Click(Form, "BitBtnCancel");
    });
    PropertyCommands(Image).EditBarProperties();
}

TEST_F(PropertyDialogsTest, ApplyToWholeContourWritesEveryVertex)
{
    SelectEdgeAt(Image, 1, 0, 1400);
    WhenModal([](QWidget *Form) {
        EXPECT_TRUE(Child<QCheckBox>(Form, "CheckBoxAC")->isVisible());
        EXPECT_TRUE(Child<QGroupBox>(Form, "GroupBoxS")->isVisible());
        // Just the flag is changed here; the profile stays on its default entry.
        Click(Form, "CheckBoxSkip");
        Click(Form, "CheckBoxAC");
        Click(Form, "BitBtnOk");
    });
    PropertyCommands(Image).EditBarProperties();
    const TXMLItem *contur = Item(Image.LevelItem(1), mn::Conturs)->SubItems(0);
    for (int i = 0; i < contur->Count(); ++i) {
        SCOPED_TRACE(i);
        // One click on one edge has to reach the records of the whole contour.
        EXPECT_TRUE(Bool(Image.GetConfigRecord(contur->SubItems(i)), mn::Skip));
    }
}

TEST_F(PropertyDialogsTest, LineDialogShowsTheSizePanelOnTheFrameLevelAndTheTypeOnImposts)
{
    struct Case {
        int Level;
        bool ShowF;
        bool Size;
        bool LineType;
    };
    const Case cases[] = {{0, true, true, false}, {0, false, false, false}, {1, true, false, true}};
    // Index 0 is for the dialog without the size panel, index 1 for the one with it.
    int heights[2] = {};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Level << " " << c.ShowF);
        Image.SetLevel(c.Level);
        Image.SetSelectType(0);
        // Given anew in each pass, so that the check after Cancel has a name to see cleared.
        Image.SetDefLineName(QStringLiteral("Impost"));
        WhenModal([&](QWidget *Form) {
            EXPECT_EQ(Child<QWidget>(Form, "PanelSize")->isVisible(), c.Size);
            EXPECT_EQ(Child<QWidget>(Form, "PanelLType")->isVisible(), c.LineType);
            EXPECT_FALSE(Child<QGroupBox>(Form, "GroupBox1")->isVisible());
            EXPECT_FALSE(Child<QGroupBox>(Form, "GroupBoxS")->isVisible());
            EXPECT_FALSE(Child<QCheckBox>(Form, "CheckBoxAC")->isVisible());
            // Level 1 shows the line type panel as well, so its height would not compare.
            if (c.Level == 0)
                heights[c.ShowF ? 1 : 0] = Form->height();
            Click(Form, "BitBtnCancel");
        });
        PropertyCommands(Image).EditLineProperties(c.ShowF);
        EXPECT_TRUE(Image.DefLineName().isEmpty());
    }
    // The hidden size panel gives its room back.
    EXPECT_LT(heights[0], heights[1]);
}

TEST_F(PropertyDialogsTest, LineTypeReloadsTheListAndOkSetsTheNewLine)
{
    Image.SetLevel(1);
    Image.SetSelectType(0);
    WhenModal([](QWidget *Form) {
        auto *names = Child<QComboBox>(Form, "BarName");
        // The default entry, Impost and Mullion.
        EXPECT_EQ(names->count(), 3);
        Click(Form, "RadioButtonL1");
        EXPECT_EQ(Items(names), QStringList{"Shtulp"});
        // No entry is picked after the switch, so the reloaded list has to come with its first one
        // selected.
        Click(Form, "BitBtnOk");
    });
    PropertyCommands(Image).EditLineProperties(true);
    EXPECT_EQ(Image.DefLineName(), "Shtulp");
}

// Without imposts in the catalogue, OK on the empty impost list says what is
// missing and where it is set, and the dialog stays open for the shtulps.
TEST_F(PropertyDialogsTest, OkOnAnEmptyImpostListSaysWhatIsMissingAndStays)
{
    Item(Image.Root(), mn::Config)->Delete(QStringLiteral("L1"));
    Image.SetLevel(1);
    Image.SetSelectType(0);
    WhenModal([this](QWidget *Form) {
        EXPECT_EQ(Child<QComboBox>(Form, "BarName")->count(), 0);
        Click(Form, "BitBtnOk");
        // Makes sure there is a message before the first one is read.
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(QStringLiteral("импост в раме"))) << Messages[0].toStdString();
        EXPECT_TRUE(Messages[0].contains(QStringLiteral("Основные профили"))) << Messages[0].toStdString();
        // The refused OK must leave the dialog usable, as the next two clicks go on in it.
        EXPECT_TRUE(Form->isVisible());
        Click(Form, "RadioButtonL1");
        Click(Form, "BitBtnOk");
    });
    PropertyCommands(Image).EditLineProperties(true);
    EXPECT_EQ(Image.DefLineName(), "Shtulp");
}

TEST_F(PropertyDialogsTest, AccessoryModeCountsLines)
{
    Image.SetSelectType(10);
    Image.SetDefLineName(QStringLiteral("Conn"));
    // Below the smallest count, so the field has to start at 1.
    Image.SetDefLineAddL(0);
    WhenModal([](QWidget *Form) {
        auto *count = Child<QSpinBox>(Form, "AddSize");
        EXPECT_EQ(count->minimum(), 1);
        EXPECT_EQ(count->maximum(), 1000);
        EXPECT_EQ(Child<QLabel>(Form, "Label5")->text(), "Количество");
        EXPECT_FALSE(Child<QCheckBox>(Form, "CheckBoxSkip")->isVisible());
        EXPECT_FALSE(Child<QSpinBox>(Form, "FixGabar")->isVisible());
        EXPECT_EQ(Child<QComboBox>(Form, "BarName")->currentText(), "Conn");
        // With the old number selected, typing 3 replaces it instead of adding a digit to it.
        count->selectAll();
        TypeText(count, QStringLiteral("3"));
        Click(Form, "BitBtnOk");
    });
    PropertyCommands(Image).EditLineProperties(true);
    EXPECT_EQ(Image.DefLineName(), "Conn");
    EXPECT_EQ(Image.DefLineAddL(), 3);
}

TEST_F(PropertyDialogsTest, ConstructionTypeAndDivisionDialogsHandTheirChoiceBack)
{
    ConstrTypeChoice choice{{"по умолчанию", "Alu", "Wood"}, 1};
    // The dialog is opened through the prompt itself here, with no command in between, and Ask
    // changes the structure it was given.
    WhenModal([](QWidget *Form) {
        EXPECT_EQ(Child<QComboBox>(Form, "CTypeName")->currentText(), "Alu");
        QTest::keyClick(Child<QComboBox>(Form, "CTypeName"), Qt::Key_Down);
        Click(Form, "BitBtnOk");
    });
    EXPECT_TRUE(CurrentConstrTypePrompt()->Ask(choice));
    // One step down from Alu, index 1, to Wood.
    EXPECT_EQ(choice.Index, 2);

    DivParams params;
    params.Materials = {"Impost", "Mullion"};
    params.Material = "Impost";
    WhenModal([](QWidget *Form) {
        EXPECT_TRUE(Child<QRadioButton>(Form, "RBMax")->isChecked());
        EXPECT_EQ(Child<QSpinBox>(Form, "QV")->maximum(), 100);
        QTest::keyClick(Child<QComboBox>(Form, "MatComboBox"), Qt::Key_Down);
        auto *vertical = Child<QSpinBox>(Form, "QV");
        // As with the size field, the number on show is replaced by the typed one.
        vertical->selectAll();
        TypeText(vertical, QStringLiteral("2"));
        Click(Form, "RBMin");
        Click(Form, "BitBtnOk");
    });
    EXPECT_TRUE(CurrentDivParamsPrompt()->Ask(params));
    EXPECT_EQ(params.Material, "Mullion");
    EXPECT_EQ(params.QV, 2);
    // Left alone in the dialog, so it comes back as it was.
    EXPECT_EQ(params.QH, 0);
    // Ticking RBMin unticks RBMax, and the result is handed back through this one flag.
    EXPECT_FALSE(params.RBMax);

    WhenModal([](QWidget *Form) { Click(Form, "BitBtnCancel"); });
    EXPECT_FALSE(CurrentDivParamsPrompt()->Ask(params));
}

} // namespace

namespace {

using PropertyDialogScreenshots = PropertyDialogsTest;

// What a person sees of the profile, size, construction type and division
// dialogs (scripts/screenshots.sh collects them).
TEST_F(PropertyDialogScreenshots, TheEditorsDialogs)
{
    SelectEdgeAt(Image, 1, 0, 1400);
    WhenModal([](QWidget *Form) {
        // Saved from inside the steps, while the dialog is still open.
        SaveScreenshot(*Form, QStringLiteral("set_bar_properties.png"));
        Click(Form, "BitBtnCancel");
    });
    PropertyCommands(Image).EditBarProperties();

    // This dialog and the two after it are shown without blocking and close when they go out of
    // scope.
    TQuerySizeF size(600, 1200);
    size.show();
    SaveScreenshot(size, QStringLiteral("query_size.png"));
    TSetConstrTypeF type;
    type.show();
    SaveScreenshot(type, QStringLiteral("set_constr_type.png"));
    TDivParamsF division;
    division.show();
    SaveScreenshot(division, QStringLiteral("div_params.png"));
}

} // namespace
