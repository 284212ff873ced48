// The accessory lines of the panel: editing by type, the copy buffer, the
// add command and its menus, the glass-unit template, fixing the glass unit
// for openings and the conversion into a fictitious construction.

#include "pricing_test_support.h"

#include "calc/state/calc_state.h"
#include "data/matlist.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/accessories/set_all_kompl.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QString Text(const DataSet &DS, const char *Name)
{
    // Reads the record under the cursor, so the caller has to position DS first.
    return DS.FieldByName(QString::fromLatin1(Name))->AsString();
}

double Number(const DataSet &DS, const char *Name)
{
    return DS.FieldByName(QString::fromLatin1(Name))->AsFloat();
}

// The names of the lines, in order.
QStringList Names(DataSet &Lines)
{
    QStringList names;
    // The walk moves the cursor to the end. A test that reads fields afterwards has to call First
    // or Locate again.
    for (Lines.First(); !Lines.Eof(); Lines.Next())
        names << Text(Lines, "NAME");
    return names;
}

// The panel over the fixture with the accessory catalogue, an empty copy
// buffer and the messages kept. The installation dialog is played by
// OnInstall (unset: it posts the line with the accessory's name).
class AccessoryLines : public PanelTest {
protected:
    AccessoryLines()
    {
        // Panel works on the same data sets that the tests reach as Catalogue and Lines, so a
        // change made on either side is seen by the other.
        Panel.KomplSet = &Catalogue;
        Panel.KomplFoldersSet = &Fixture.Set(QStringLiteral("komplcat"));
        Panel.GoodsSet = &Fixture.Set(QStringLiteral("goods"));
        // The buffer is reached through a free function and not through Panel, so it could still
        // hold lines from an earlier test. It is cleared here and again in the destructor.
        AccessoryBufferDoc().Clear();
        // Messages are collected in Shown and answered with mrOk, so no window opens. The handler
        // captures this, which is why the destructor has to put the previous one back.
        FPreviousDialog = SetMessageDialogHandler([this](const QString &Message, TMsgDlgType, TMsgDlgButtons) {
            Shown << Message;
            return int(mrOk);
        });
        Panel.ShowSetAllKompl = [this](SetAllKompl &Dialog) {
            // Counted before OnInstall is consulted, so Installs covers both the replaced and the
            // default dialog.
            ++Installs;
            DataSet &line = Dialog.Line();
            // A set OnInstall replaces the whole dialog: it has to post the line itself, and its
            // result stands for OK (true) or a dialog closed without it (false).
            if (OnInstall)
                return OnInstall(line);
            line.FieldByName(QStringLiteral("NAME"))->SetAsString(Text(Catalogue, "NAME"));
            line.FieldByName(QStringLiteral("KID"))->SetValue(Catalogue.FieldByName(QStringLiteral("ID"))->Value());
            line.FieldByName(QStringLiteral("TIP"))->SetValue(Catalogue.FieldByName(QStringLiteral("TIP"))->Value());
            line.Post();
            return true;
        };
    }
    ~AccessoryLines() override
    {
        SetMessageDialogHandler(FPreviousDialog);
        AccessoryBufferDoc().Clear();
    }

    // Appends and posts a line of that name and type.
    void AddLine(const QString &Name, int Type, int KID = 0)
    {
        // The new line stays current after Post; tests rely on this when they call Lines.Edit
        // right after AddLine.
        Lines.Append();
        Lines.FieldByName(QStringLiteral("NAME"))->SetAsString(Name);
        Lines.FieldByName(QStringLiteral("TIP"))->SetAsInteger(Type);
        Lines.FieldByName(QStringLiteral("KID"))->SetAsInteger(KID);
        Lines.Post();
    }
    void SelectAll()
    {
        // Bookmarks are gathered in record order, so a copy after SelectAll keeps the order of the
        // table.
        Panel.DBGridCurKomplSelected.clear();
        for (Lines.First(); !Lines.Eof(); Lines.Next())
            Panel.DBGridCurKomplSelected << Lines.GetBookmark();
    }

    DataSet &Catalogue = Fixture.Set(QStringLiteral("kompl"));
    DataSet &Lines = Fixture.Set(QStringLiteral("curkompl"));
    QStringList Shown;
    int Installs = 0;
    std::function<bool(DataSet &Line)> OnInstall;

private:
    MessageDialogHandler FPreviousDialog;
};

// --- the copy buffer ---------------------------------------------------------

TEST_F(AccessoryLines, CopyThreePasteTwiceAddsSixAndAnEmptySelectionKeepsTheBuffer)
{
    for (const char *name : {"Сетка", "Отлив", "Подоконник"})
        AddLine(QString::fromUtf8(name), 1);
    SelectAll();
    Panel.Action(QStringLiteral("KomplBufferCopyA")).Execute();
    Panel.Action(QStringLiteral("KomplBufferPatveA")).Execute();
    Panel.Action(QStringLiteral("KomplBufferPatveA")).Execute();
    // Three lines plus two pastes of three make 9.
    EXPECT_EQ(Lines.RecordCount(), 9);

    // Copying with nothing selected must leave the three buffered lines in place. The next paste
    // therefore adds them again, 9 + 3 = 12, and mid(9) picks out exactly those three.
    Panel.DBGridCurKomplSelected.clear();
    Panel.Action(QStringLiteral("KomplBufferCopyA")).Execute();
    Panel.Action(QStringLiteral("KomplBufferPatveA")).Execute();
    EXPECT_EQ(Lines.RecordCount(), 12);
    EXPECT_EQ(Names(Lines).mid(9), (QStringList{QStringLiteral("Сетка"), QStringLiteral("Отлив"),
                                                QStringLiteral("Подоконник")}));
}

TEST_F(AccessoryLines, CopyKeepsTheOrderOfSelectionAndEveryField)
{
    AddLine(QStringLiteral("Сетка"), 4);
    AddLine(QStringLiteral("Отлив"), 2);
    Lines.Last();
    Lines.Edit();
    Lines.FieldByName(QStringLiteral("PAR1"))->SetAsFloat(1250.5);
    Lines.FieldByName(QStringLiteral("UDSC"))->SetAsString(QStringLiteral("белый"));
    Lines.Post();
    // The bookmarks are given in reverse, second line first, to tell the order of selection from
    // the order of the table.
    Panel.DBGridCurKomplSelected = {Lines.BookmarkAt(1), Lines.BookmarkAt(0)};
    Panel.Action(QStringLiteral("KomplBufferCopyA")).Execute();
    // This action empties the line table and not the buffer, as the paste that follows still finds
    // both lines.
    Panel.Action(QStringLiteral("KomplBufferClearA")).Execute();
    EXPECT_TRUE(Lines.IsEmpty());

    // The buffer outlives the lines it was copied from.
    Panel.Action(QStringLiteral("KomplBufferPatveA")).Execute();
    ASSERT_EQ(Names(Lines), (QStringList{QStringLiteral("Отлив"), QStringLiteral("Сетка")}));
    Lines.First();
    EXPECT_EQ(Number(Lines, "PAR1"), 1250.5);
    EXPECT_EQ(Text(Lines, "UDSC"), QStringLiteral("белый"));
    EXPECT_EQ(Number(Lines, "TIP"), 2);
}

TEST_F(AccessoryLines, PastingAnEmptyBufferAddsNothing)
{
    AddLine(QStringLiteral("Сетка"), 4);
    // The fixture's constructor has cleared the buffer, so there is nothing to insert and the one
    // line stays alone.
    Panel.Action(QStringLiteral("KomplBufferPatveA")).Execute();
    EXPECT_EQ(Lines.RecordCount(), 1);
}

// --- editing a line by its type ---------------------------------------------------

TEST_F(AccessoryLines, EditingALineOfTheCatalogueOpensTheDialogOnItsAccessory)
{
    AddLine(QStringLiteral("Подоконник 300"), 1, 1);
    // The filter hides accessory 1, the one the line refers to through KID. The command has to
    // lift the filter to find it and put it back afterwards.
    Catalogue.SetFilter(QStringLiteral("ID = 2"));
    Catalogue.SetFiltered(true);
    OnInstall = [this](DataSet &Line) {
        // The dialog must get the existing line in Edit state. A line in Insert state would add a
        // second record, which the RecordCount check below would show.
        EXPECT_EQ(Line.State(), DataSetState::Edit);
        EXPECT_EQ(Text(Catalogue, "NAME"), QStringLiteral("Подоконник 300"));
        Line.FieldByName(QStringLiteral("PAR1"))->SetAsFloat(900);
        Line.Post();
        return true;
    };
    Panel.Action(QStringLiteral("EditCurKomplA")).Execute();
    EXPECT_EQ(Installs, 1);
    EXPECT_EQ(Lines.RecordCount(), 1);
    EXPECT_EQ(Number(Lines, "PAR1"), 900);
    // The catalogue's filter comes back.
    EXPECT_TRUE(Catalogue.Filtered());
    Catalogue.SetFiltered(false);
}

TEST_F(AccessoryLines, LinesOfOtherKindsOrOfALostAccessoryAreNotEdited)
{
    struct Case {
        const char *What;
        int Type;
        int KID;
    };
    // Each case misses one condition for editing: type 10 although accessory 2 exists, KID 99 that
    // the catalogue does not hold, type 0 for goods, and type -2 without a template. The command
    // must return quietly and leave the line in Browse state.
    for (const Case &c : {Case{"older accessory", 10, 2}, Case{"lost accessory", 1, 99}, Case{"goods", 0, 6},
                          Case{"template without template", -2, 0}}) {
        SCOPED_TRACE(c.What);
        // Emptied for each case, so that the expected count of 1 holds every time round the loop.
        Lines.EmptyDataSet();
        AddLine(QStringLiteral("Строка"), c.Type, c.KID);
        Panel.Action(QStringLiteral("EditCurKomplA")).Execute();
        EXPECT_EQ(Installs, 0);
        EXPECT_EQ(Lines.State(), DataSetState::Browse);
        EXPECT_EQ(Lines.RecordCount(), 1);
    }
}

// --- the add command -----------------------------------------------------------

TEST_F(AccessoryLines, TheRetiredAndUnknownTypesAreRefusedWithTheirTexts)
{
    struct Case {
        int ID;
        const char *Message;
    };
    for (const Case &c : {Case{3, "Тип дополнения 8 больше не поддерживается!"},
                          Case{4, "{Неизвестный тип дополнения}!"}}) {
        ASSERT_TRUE(Catalogue.Locate(QStringLiteral("ID"), c.ID));
        try {
            Panel.BitBtnAddKomplClick(nullptr);
            // ADD_FAILURE records the miss and lets the loop go on to the next type, where FAIL
            // would end the test.
            ADD_FAILURE() << "no refusal for " << c.ID;
        } catch (const Exception &error) {
            // RawMessage gives the text with its braces still in place, so the comparison does not
            // depend on a translator.
            EXPECT_EQ(error.RawMessage(), QString::fromUtf8(c.Message));
        }
    }
    // The refusal must come without a pending or posted line left behind.
    EXPECT_TRUE(Lines.IsEmpty());
    EXPECT_EQ(Lines.State(), DataSetState::Browse);
}

TEST_F(AccessoryLines, TheOlderTypeWarnsAndOpensTheOneAdditionDialog)
{
    int setups = 0;
    Panel.OnSetupKompl = [&] { ++setups; };
    ASSERT_TRUE(Catalogue.Locate(QStringLiteral("ID"), 2));
    Panel.BitBtnAddKomplClick(nullptr);
    // The warning is only shown and does not stop the command: the setup callback still runs once,
    // while the installation dialog is not opened.
    EXPECT_EQ(Shown, QStringList{QStringLiteral("Данный тип дополнения больше использовать не рекомендуется!")});
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(Installs, 0);
}

TEST_F(AccessoryLines, APickerCancelledOrAnEntryWithoutANameAddsNothing)
{
    TECXMLParser *params = nullptr;
    // The picker's result is the ID of the chosen catalogue record, or -1 when it is closed
    // without a choice.
    int picked = -1;
    Panel.OnPickAccessory = [&](DataSet &Folders, DataSet &Items, TECXMLParser &Params, const std::function<void()> &) {
        EXPECT_EQ(&Folders, Panel.KomplFoldersSet);
        // The catalogue is filtered while the picker is open, and the check after the click
        // expects the filter to be off again.
        EXPECT_TRUE(Items.Filtered());
        // The address is kept and read after Click has returned, so the panel has to keep the
        // parser alive beyond the picker call.
        params = &Params;
        return picked;
    };
    Panel.BitBtnAddKompl.Click();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->Root()->NamedItem(QStringLiteral("MainFilter"))->SubItems(0)->Text(), QStringLiteral("NAME"));
    EXPECT_EQ(params->Root()->NamedItem(QStringLiteral("PIDFilter"))->Text(), QStringLiteral("PID"));
    EXPECT_EQ(params->Root()->NamedItem(QStringLiteral("DSC_IMG"))->Text(), QStringLiteral("IMG"));
    EXPECT_EQ(params->Root()->NamedItem(QStringLiteral("DSC_TEXT"))->Text(), QStringLiteral("TEXTDSC"));
    EXPECT_FALSE(Catalogue.Filtered());

    // Entry 5 is the one without a name. It counts as no choice, so not even the installation
    // dialog may open.
    picked = 5;
    Panel.BitBtnAddKompl.Click();
    EXPECT_TRUE(Lines.IsEmpty());
    EXPECT_EQ(Installs, 0);
}

TEST_F(AccessoryLines, AChoiceInThePickerAddsALineThroughTheDialog)
{
    Panel.OnPickAccessory = [](DataSet &, DataSet &, TECXMLParser &, const std::function<void()> &) { return 1; };
    Panel.BitBtnAddKompl.Click();
    ASSERT_EQ(Lines.RecordCount(), 1);
    EXPECT_EQ(Text(Lines, "NAME"), QStringLiteral("Подоконник 300"));
    // The fixture's default dialog fills NAME, KID and TIP but not COL, so the quantity of 1 has
    // to be in the line independently of the dialog.
    EXPECT_EQ(Number(Lines, "COL"), 1);
}

TEST_F(AccessoryLines, ADoubleClickInThePickerAddsTheEntryUnderTheCursorAtOnce)
{
    Panel.OnPickAccessory = [&](DataSet &, DataSet &Items, TECXMLParser &, const std::function<void()> &DblClick) {
        EXPECT_TRUE(Items.Locate(QStringLiteral("ID"), 1));
        // The callback adds the line while the picker is still open, so the count is already 1
        // before the picker returns. The -1 that follows must neither remove that line nor add
        // another.
        DblClick();
        EXPECT_EQ(Lines.RecordCount(), 1);
        return -1; // the picker then closed without a choice
    };
    Panel.BitBtnAddKompl.Click();
    EXPECT_EQ(Names(Lines), QStringList{QStringLiteral("Подоконник 300")});
}

TEST_F(AccessoryLines, ADialogClosedWithoutOKLeavesNoLine)
{
    // The dialog returns without posting, so the line that was handed to it is still pending and
    // the command has to cancel it. Otherwise Lines would not be back in Browse state.
    OnInstall = [](DataSet &) { return false; };
    ASSERT_TRUE(Catalogue.Locate(QStringLiteral("ID"), 1));
    Panel.BitBtnAddKomplClick(nullptr);
    EXPECT_TRUE(Lines.IsEmpty());
    EXPECT_EQ(Lines.State(), DataSetState::Browse);
}

TEST_F(AccessoryLines, TheCatalogueMenuIsBuiltOnceByFoldersAndAddsTheClickedEntry)
{
    Panel.PopupMenuKomplPopup();
    CatalogueMenuItem &menu = Panel.PopupMenuKompl;
    ASSERT_GE(menu.Count(), 1);
    const CatalogueMenuItem &sills = menu.Item(0);
    EXPECT_EQ(sills.Caption, QStringLiteral("Подоконники"));
    // The count is taken before the second popup. A menu that was filled again without being
    // emptied would have more items than this.
    const int items = menu.Count();
    Panel.PopupMenuKomplPopup();
    EXPECT_EQ(menu.Count(), items);
    EXPECT_FALSE(Catalogue.Filtered());

    // The entry is searched for by Tag, which carries the catalogue ID, so the test does not
    // depend on the order inside the folder.
    const CatalogueMenuItem *sill = nullptr;
    for (int i = 0; i < sills.Count(); ++i)
        if (sills.Item(i).Tag == 1)
            sill = &sills.Item(i);
    ASSERT_NE(sill, nullptr);
    sill->Click();
    EXPECT_EQ(Names(Lines), QStringList{QStringLiteral("Подоконник 300")});
}

TEST_F(AccessoryLines, DeleteRemovesTheCurrentLine)
{
    // With no lines at all the delete command has to do nothing and not throw; the real deletion
    // follows below.
    Panel.BitBtn14.Click();
    AddLine(QStringLiteral("Сетка"), 4);
    AddLine(QStringLiteral("Отлив"), 2);
    Lines.First();
    Panel.BitBtn14.Click();
    EXPECT_EQ(Names(Lines), QStringList{QStringLiteral("Отлив")});
}

// --- the value-list menu and the minimise command ------------------------------------

TEST_F(AccessoryLines, TheValueListMenuSelectsTheChosenEntryAndRunsTheChangeHandler)
{
    PanelComboBox list(Panel.Controls(), QStringLiteral("KUList"));
    list.SetItems({QStringLiteral("белый"), QStringLiteral("коричневый"), QStringLiteral("серый")});
    PanelControl *sender = nullptr;
    // Choosing from the menu has to behave like a choice in the list itself, so the handler must
    // run with the list as its sender. Item 2 is the third entry, hence ItemIndex 2.
    list.OnChange = [&](PanelControl *Sender) { sender = Sender; };
    Panel.PopupMenuPopup(list);
    ASSERT_EQ(Panel.PopupMenu.Count(), 3);
    EXPECT_EQ(Panel.PopupMenu.Item(1).Caption, QStringLiteral("коричневый"));
    Panel.PopupMenu.Item(2).Click();
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(sender, &list);
}

TEST_F(AccessoryLines, TheGlassUnitFolderMenuSelectsTheClickedUnit)
{
    // The combo box needs the unit's text among its items before the click, because the selection
    // is checked through the text it shows.
    Panel.ComboBoxPaneTypes.SetItems({QStringLiteral("4-16-4")});
    Panel.PopupMenuPanesPopup();
    ASSERT_EQ(Panel.PopupMenuPanes.Count(), 1);
    EXPECT_EQ(Panel.PopupMenuPanes.Item(0).Tag, 1);
    Panel.PopupMenuPanes.Item(0).Click();
    EXPECT_EQ(Panel.ComboBoxPaneTypes.Text(), QStringLiteral("4-16-4"));
}

TEST_F(AccessoryLines, OnlyTheMinimiseCommandMinimisesTheApplication)
{
    int minimised = 0;
    Panel.OnMinimiseApplication = [&] { ++minimised; };
    // The result tells whether the command was handled. Any value other than MinimiseCommand
    // should be left to the default processing, so this call returns false and does not touch the
    // counter.
    EXPECT_FALSE(Panel.WMSysCommand(61536));
    EXPECT_TRUE(Panel.WMSysCommand(PricingPanel::MinimiseCommand));
    EXPECT_EQ(minimised, 1);
}

// --- the glass-unit template ---------------------------------------------------------

class GlassUnitTemplate : public AccessoryLines {
protected:
    GlassUnitTemplate()
    {
        // The template command works on the selected glass unit, so one has to be chosen before a
        // test executes it.
        Panel.ComboBoxPaneTypes.SetItems({QStringLiteral("4-16-4")});
        Panel.ComboBoxPaneTypes.SetItemIndex(0);
    }
    void SetTemplate(bool Present)
    {
        // The flag is kept in the table cache under the key 1, which belongs to the unit selected
        // above. It decides whether the command opens the dialog at all.
        Fixture.Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("PTemplates"))
            ->NamedItem(QStringLiteral("1"))->SetAsBoolean(Present);
    }
};

TEST_F(GlassUnitTemplate, AGlassUnitWithoutATemplateDoesNothing)
{
    SetTemplate(false);
    Panel.PanesTemplateAExecute(nullptr);
    EXPECT_EQ(Installs, 0);
    EXPECT_TRUE(Lines.IsEmpty());
}

TEST_F(GlassUnitTemplate, TheTemplateEditsItsLineWithATemporaryCatalogueRecord)
{
    SetTemplate(true);
    const int entries = Catalogue.RecordCount();
    // The template's line is the one of type -2. The second line makes another record current, so
    // the command has to find its line by type and not by the cursor.
    AddLine(QStringLiteral("Шаблон"), -2);
    AddLine(QStringLiteral("Сетка"), 4);
    OnInstall = [this](DataSet &Line) {
        // The dialog reads its accessory from the current catalogue record, so the command puts a
        // temporary one there, with ID -2 and the unit's name.
        EXPECT_EQ(Number(Catalogue, "ID"), -2);
        EXPECT_EQ(Text(Catalogue, "NAME"), QStringLiteral("4-16-4"));
        EXPECT_EQ(Text(Catalogue, "MAT"), QStringLiteral("24"));
        EXPECT_EQ(Line.State(), DataSetState::Edit);
        Line.FieldByName(QStringLiteral("UDSC"))->SetAsString(QStringLiteral("4-16-4 мульти"));
        Line.Post();
        return true;
    };
    Panel.PanesTemplateAExecute(nullptr);
    EXPECT_EQ(Installs, 1);
    EXPECT_EQ(Lines.RecordCount(), 2);
    ASSERT_TRUE(Lines.Locate(QStringLiteral("TIP"), -2));
    EXPECT_EQ(Text(Lines, "UDSC"), QStringLiteral("4-16-4 мульти"));
    // The temporary record must be cancelled and not posted: the catalogue is in Browse state
    // again and has as many entries as before.
    EXPECT_EQ(Catalogue.State(), DataSetState::Browse);
    EXPECT_EQ(Catalogue.RecordCount(), entries);
}

TEST_F(GlassUnitTemplate, AFailingDialogCancelsTheTemporaryRecordAndTheLine)
{
    SetTemplate(true);
    const int entries = Catalogue.RecordCount();
    // The return type is written out because a body that only throws would be deduced as void,
    // which does not fit a function returning bool.
    OnInstall = [](DataSet &) -> bool { throw Exception(QStringLiteral("dialog failed")); };
    EXPECT_THROW(Panel.PanesTemplateAExecute(nullptr), Exception);
    // There was no template line, so both the catalogue record and the new line were pending when
    // the dialog threw. Both have to be undone before the exception reaches the caller.
    EXPECT_EQ(Catalogue.State(), DataSetState::Browse);
    EXPECT_EQ(Catalogue.RecordCount(), entries);
    EXPECT_TRUE(Lines.IsEmpty());
}

// --- fixing the glass unit -------------------------------------------------------------

class FixedGlassUnit : public AccessoryLines {
protected:
    FixedGlassUnit()
    {
        Panel.ComboBoxPaneTypes.SetItems({QStringLiteral("4-16-4")});
        Panel.ComboBoxPaneTypes.SetItemIndex(0);
        // The dialog posts one line per chosen opening.
        OnInstall = [this](DataSet &Line) {
            EXPECT_EQ(Number(Catalogue, "ID"), -1);
            EXPECT_EQ(Number(Catalogue, "TIP"), 4);
            // The first opening uses the line the panel has prepared and each further one appends
            // its own, so Openings {2, 3} leaves two posted lines of type 4.
            for (std::size_t i = 0; i < Openings.size(); ++i) {
                if (i > 0)
                    Line.Append();
                Line.FieldByName(QStringLiteral("PAR1"))->SetAsInteger(Openings[i]);
                Line.FieldByName(QStringLiteral("TIP"))->SetAsInteger(4);
                Line.Post();
            }
            // With no openings nothing has been posted and the result is false, as for a cancelled
            // dialog.
            return !Openings.empty();
        };
    }
    // The fixed lines as "opening: name | bead | article".
    QStringList Fixed()
    {
        QStringList fixed;
        for (Lines.First(); !Lines.Eof(); Lines.Next()) {
            // Type -1 marks a fixed glass unit. The dialog's own lines have type 4 and are left
            // out, so a test sees only what the panel made of them.
            if (Number(Lines, "TIP") == -1)
                fixed << QStringLiteral("%1: %2 | %3 | %4")
                             .arg(Number(Lines, "PAR1"))
                             .arg(Text(Lines, "NAME"), Text(Lines, "ZDESC"), Text(Lines, "PAR3"));
        }
        return fixed;
    }
    // A graphic model whose level-5 contours carry these values.
    void BeadLevel(std::initializer_list<int> Values)
    {
        // Designer gets a plain pointer while the fixture keeps ownership, so Model has to stay
        // alive until the command has run.
        Model = std::make_unique<TZkImage>();
        TXMLItem *conturs = Item(Model->LevelItem(5), mn::Conturs);
        // The position matters: the first value belongs to opening 1, the second to opening 2, and
        // so on.
        for (const int value : Values)
            conturs->New(QStringLiteral("Item"))->SetAsInteger(value);
        Designer.Model = Model.get();
    }

    std::vector<int> Openings;
    std::unique_ptr<TZkImage> Model;
};

TEST_F(FixedGlassUnit, OpeningsTwoAndThreeWithTwoFixedAlreadyUpdateTwoAndAddThree)
{
    AddLine(QStringLiteral("Сетка"), 4);
    // The fixed line for opening 2 exists beforehand, so the command has to update it, replacing
    // the old name, and add a line for opening 3 only.
    AddLine(QStringLiteral("старая фиксация"), -1);
    Lines.Edit();
    Lines.FieldByName(QStringLiteral("PAR1"))->SetAsInteger(2);
    Lines.Post();
    Openings = {2, 3};
    Panel.Action(QStringLiteral("FixPaneA")).Execute();
    // One net line, the updated line for opening 2 and the new one for opening 3 make 3. The two
    // lines posted by the dialog must therefore be gone.
    EXPECT_EQ(Lines.RecordCount(), 3);
    EXPECT_EQ(Fixed(), (QStringList{QStringLiteral("2: Фиксация пакета №2: 4-16-4/B20F | B20F | 5"),
                                    QStringLiteral("3: Фиксация пакета №3: 4-16-4/B20F | B20F | 5")}));
    ASSERT_TRUE(Lines.Locate(QStringLiteral("TIP;PAR1"), QVariantList{-1, 3.0}));
    EXPECT_EQ(Text(Lines, "MAT"), QStringLiteral("4-16-4"));
    EXPECT_EQ(Number(Lines, "PAR2"), 1);
    EXPECT_EQ(Number(Lines, "COL"), 1);
    EXPECT_EQ(Catalogue.State(), DataSetState::Browse);
    // The temporary record with ID -1 served the dialog only and must not stay in the catalogue.
    EXPECT_FALSE(Catalogue.Locate(QStringLiteral("ID"), -1));
}

TEST_F(FixedGlassUnit, ALevelFiveValueOfThreeTakesTheBeadOfRoleThreeOrTwelve)
{
    // Opening 1 gets 16 and opening 2 gets 3, so only opening 2 takes the bead B20S with article
    // 6, while opening 1 takes B20F with article 5.
    BeadLevel({16, 3});
    Openings = {1, 2};
    Panel.Action(QStringLiteral("FixPaneA")).Execute();
    // The dialog's lines are taken from the last one.
    EXPECT_EQ(Fixed(), (QStringList{QStringLiteral("2: Фиксация пакета №2: 4-16-4/B20S | B20S | 6"),
                                    QStringLiteral("1: Фиксация пакета №1: 4-16-4/B20F | B20F | 5")}));
}

TEST_F(FixedGlassUnit, WithoutABeadOfTheRolesANewLineKeepsItsBeadEmpty)
{
    BeadLevel({2});
    DataSet &articles = Fixture.Environment().curarticuls();
    // Removing this article leaves no bead that fits opening 1. The line must still be made, with
    // nothing after the slash in its name and with an empty bead and article.
    ASSERT_TRUE(articles.Locate(QStringLiteral("PARENTTIP"), 3));
    articles.Delete();
    Openings = {1};
    Panel.Action(QStringLiteral("FixPaneA")).Execute();
    EXPECT_EQ(Fixed(), QStringList{QStringLiteral("1: Фиксация пакета №1: 4-16-4/ |  | ")});
}

TEST_F(FixedGlassUnit, ACancelledDialogChangesNothing)
{
    AddLine(QStringLiteral("Сетка"), 4);
    // Openings is empty, so the dialog reports a cancel. The prepared line and the temporary
    // catalogue record both have to be dropped.
    Panel.Action(QStringLiteral("FixPaneA")).Execute();
    EXPECT_EQ(Names(Lines), QStringList{QStringLiteral("Сетка")});
    EXPECT_EQ(Lines.State(), DataSetState::Browse);
    EXPECT_EQ(Catalogue.State(), DataSetState::Browse);
}

// --- the conversion into a fictitious construction -------------------------------------

class FictitiousConversion : public AccessoryLines {
protected:
    FictitiousConversion()
    {
        // An ordinary line from before the conversion: it must disappear when the conversion
        // succeeds and survive when it fails.
        AddLine(QStringLiteral("Сетка"), 4);
        TXMLItem *entry = Fixture.Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("is7Tip"));
        // This is the goods entry under which the converted lines are filed; its 6 comes back as
        // their KID.
        entry->NamedItem(QStringLiteral("Kid"))->SetAsInteger(6);
        DataSet &goods = *Panel.GoodsSet;
        for (goods.First(); !goods.Eof(); goods.Next()) {
            goods.Edit();
            // Every goods record is made sellable, so a test that wants one left out has to hide
            // it itself.
            goods.FieldByName(QStringLiteral("AvForSale"))->SetAsInteger(1);
            goods.FieldByName(QStringLiteral("HideForSaleD"))->SetAsInteger(0);
            goods.Post();
        }
        // GoodsID is taken from the first record, and the cursor stays there for tests that edit
        // the current goods.
        goods.First();
        GoodsID = goods.FieldByName(QStringLiteral("ID"))->AsInteger();
        // The pricing calculates the construction into these rows.
        Panel.Action(QStringLiteral("PrizeCC")).OnExecute = [this](PanelControl *) {
            ++Pricings;
            Calc().CalcSpisok.Rows = Rows;
            // Last is the index of the last row, not a count: 1 for two rows and -1 for none.
            Calc().CalcSpisok.Last = int(Rows.size()) - 1;
        };
        Panel.State().ProductQty = 2;
    }
    matlist Row(const QString &Name, int Qty, double Znach, double MatType, double A1 = 0, double A2 = 0) const
    {
        matlist row;
        row.prof = Name;
        // Rows made here all point to the same goods record, so whether that record may be sold
        // decides for all of them.
        row.id = GoodsID;
        row.qty = Qty;
        row.znach = Znach;
        row.mat_type = MatType;
        row.a1 = A1;
        row.a2 = A2;
        return row;
    }

    int GoodsID = 0;
    int Pricings = 0;
    std::vector<matlist> Rows;
};

TEST_F(FictitiousConversion, GoodsBecomeLinesAndTheDrawingIsEmptied)
{
    auto model = World.Fixture.RaiseModel(QStringLiteral("base_window"));
    Designer.Model = model.get();
    // The type and the active page start at other values than those expected at the end, so the
    // checks below show that the command changed them.
    Designer.Tip = 0;
    Rows = {Row(QStringLiteral("Стекло"), 7, 1.5, 1000, 1200, 800), Row(QStringLiteral("Уплотнитель"), 4, 3000, 1000000)};
    Panel.PageControl.SetActivePage(Panel.TabSheet3);
    Panel.Action(QStringLiteral("ConstrToComplA")).Execute();

    EXPECT_EQ(Pricings, 1);
    ASSERT_EQ(Names(Lines), (QStringList{QStringLiteral("Стекло"), QStringLiteral("Уплотнитель")}));
    Lines.First();
    EXPECT_EQ(Text(Lines, "ZDESC"), QStringLiteral("номенклатура"));
    EXPECT_EQ(Number(Lines, "KID"), 6);
    EXPECT_EQ(Number(Lines, "TIP"), 2);
    EXPECT_EQ(Number(Lines, "DEMONT"), 3);
    // The size is the row's value divided by its measure type: 1.5 / 1000 = 0.0015. The divisor
    // itself is kept in PAR2.
    EXPECT_EQ(Number(Lines, "PAR1"), 0.0015);
    EXPECT_EQ(Number(Lines, "PAR2"), 1000);
    EXPECT_EQ(Number(Lines, "PAR3"), GoodsID);
    // The half piece is dropped: 7 / 2 gives 3, while the second row's 4 / 2 gives exactly 2.
    EXPECT_EQ(Number(Lines, "COL"), 3); // 7 pieces for 2 constructions
    EXPECT_EQ(Text(Lines, "UQTY"), QStringLiteral("0.0015"));
    EXPECT_EQ(Text(Lines, "UDSC"), QStringLiteral("1200 x 800"));
    EXPECT_EQ(Number(Lines, "UP5"), 1);
    Lines.Next();
    EXPECT_EQ(Number(Lines, "COL"), 2);
    // The second row leaves a1 and a2 at 0, so no dimensions are written, not "0 x 0".
    EXPECT_EQ(Text(Lines, "UDSC"), QString());

    EXPECT_EQ(Designer.Tip, 7);
    // An absent contour item and an empty one both count as an emptied drawing.
    EXPECT_EQ(FindItem(model->LevelItem(0), mn::Conturs) ? FindItem(model->LevelItem(0), mn::Conturs)->Count() : 0, 0);
    EXPECT_EQ(Panel.PageControl.ActivePage(), &Panel.TabSheetKompl);
    // The calculated rows describe the construction that has just been emptied, so the calculation
    // must no longer be taken as valid.
    EXPECT_FALSE(Calc().CalcValid);
}

TEST_F(FictitiousConversion, GoodsNotForSaleAreLeftOut)
{
    DataSet &goods = *Panel.GoodsSet;
    // The fixture left the cursor on the record of GoodsID, so this hides the very goods that the
    // row refers to.
    goods.Edit();
    goods.FieldByName(QStringLiteral("HideForSaleD"))->SetAsInteger(1);
    goods.Post();
    Rows = {Row(QStringLiteral("Стекло"), 2, 1, 1)};
    Panel.Action(QStringLiteral("ConstrToComplA")).Execute();
    // The old line is gone too: the lines are replaced even when no row qualifies.
    EXPECT_TRUE(Lines.IsEmpty());
}

TEST_F(FictitiousConversion, WithoutTheGoodsEntryNothingChanges)
{
    // Clearing the entry takes its Kid away, so there is nothing to file converted lines under and
    // the command has to leave the existing ones alone.
    Fixture.Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("is7Tip"))->Clear();
    Rows = {Row(QStringLiteral("Стекло"), 2, 1, 1)};
    Panel.Action(QStringLiteral("ConstrToComplA")).Execute();
    EXPECT_EQ(Names(Lines), QStringList{QStringLiteral("Сетка")});
}

TEST_F(FictitiousConversion, AFailedPricingChangesNothing)
{
    // The exception has to pass through the conversion to the caller, and the old lines may not
    // have been removed by then.
    Panel.Action(QStringLiteral("PrizeCC")).OnExecute = [](PanelControl *) {
        throw Exception(QStringLiteral("pricing failed"));
    };
    EXPECT_THROW(Panel.Action(QStringLiteral("ConstrToComplA")).Execute(), Exception);
    EXPECT_EQ(Names(Lines), QStringList{QStringLiteral("Сетка")});
}

TEST_F(FictitiousConversion, ALineThatCannotBeBuiltKeepsEveryLineAndTheCatalogueFilter)
{
    // A filter is set beforehand to check that it is also restored when the command ends in an
    // exception.
    Catalogue.SetFilter(QStringLiteral("ID = 1"));
    Catalogue.SetFiltered(true);
    // A material without a measure type gives no size.
    Rows = {Row(QStringLiteral("Стекло"), 2, 1, 1), Row(QStringLiteral("Брак"), 2, 1, 0)};
    // The first row is good and only the second, with measure type 0, fails. The conversion is all
    // or nothing, so the line for the first row may not stay and the old line has to remain.
    EXPECT_THROW(Panel.Action(QStringLiteral("ConstrToComplA")).Execute(), Exception);
    EXPECT_EQ(Names(Lines), QStringList{QStringLiteral("Сетка")});
    EXPECT_EQ(Lines.State(), DataSetState::Browse);
    EXPECT_TRUE(Catalogue.Filtered());
    Catalogue.SetFiltered(false);
}

} // namespace
