// Special profiles of a graphic construction: the walk over the frame bars,
// special-profile lines from the line configurations, their edit and the
// clearing of the bars' special profiles.

#include "pricing_test_support.h"

#include "calc/state/calc_state.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Reads the current record, so right after a command has added a line it reads that line.
QString Text(const DataSet &DS, const char *Name)
{
    return DS.FieldByName(QString::fromLatin1(Name))->AsString();
}

double Number(const DataSet &DS, const char *Name)
{
    return DS.FieldByName(QString::fromLatin1(Name))->AsFloat();
}

// The editor half of the tests: records the drawings with the bar marked at
// that moment and the bar dialogs with the selected bar; the line dialog is
// played by OnLineDialog (unset: cancelled).
class RecordingView : public ZkImageView {
public:
    // A MarkID of zero means no bar is marked, so a plain redraw leaves no event.
    void Paint(TZkImage &Image) override
    {
        if (const int mark = Int(Image.DConfig(), mn::MarkID))
            Events << QStringLiteral("mark %1").arg(mark);
    }
    void MakeAlign(TZkImage &) override {}
    // Stands in for the line dialog. The image carries the values both ways: the caller prefills
    // them, and what is left in them on return is the answer. An empty name means cancelled.
    void EditLineProperties(TZkImage &Image, bool ShowF) override
    {
        Events << QStringLiteral("line dialog level %1 select %2 size %3")
                      .arg(Image.Level())
                      .arg(Image.SelectType())
                      .arg(ShowF);
        // The prefilled values are saved before length and quantity are zeroed. A number the
        // caller reads afterwards was therefore put there by OnLineDialog and is no leftover of
        // the prefill.
        Prefilled = {Image.DefLineName(), Image.DefLineLength(), Image.DefLineAddL()};
        Image.SetDefLineLength(0);
        Image.SetDefLineAddL(0);
        if (OnLineDialog)
            OnLineDialog(Image);
        else
            Image.SetDefLineName(QString());
    }
    void EditBarProperties(TZkImage &Image) override
    {
        Events << QStringLiteral("bar dialog %1:%2 select %3 level %4")
                      .arg(Image.SelectContur())
                      .arg(Image.SelectIndex())
                      .arg(Image.SelectType())
                      .arg(Image.Level());
    }
    void DrawBar(TZkImage &, const TXMLItem &, int) override {}
    // Fixed text measures keep the drawing independent of the fonts installed.
    double TextHeight(const QString &) override { return 12; }
    double TextWidth(const QString &) override { return 0; }
    void PrintSizeRec(TZkImage &, TXMLItem *) override {}

    struct Line {
        QString Name;
        double Length = 0;
        // Filled from DefLineAddL, the value through which the dialog passes a line's quantity;
        // hence a double although COL holds whole numbers.
        double Quantity = 0;
    };
    QStringList Events;
    Line Prefilled;
    std::function<void(TZkImage &)> OnLineDialog;
};

// The base window (one frame contour of four bars, 1200 wide and 1400 high)
// with the fixture's Config, whose line configuration SP30 is followed by a
// second one, SP40, measured across (LType 2).
class SpecialProfiles : public PanelTest {
protected:
    // SP40 starts as a full copy of SP30 with its own name, LType and ID, so the remaining values
    // of both configurations agree. The events are cleared last, so drawing done while the model
    // is attached does not reach a test's expectations.
    SpecialProfiles()
    {
        Model = Fixture.RaiseModel(QStringLiteral("base_window"));
        TXMLItem *configurations = FindItem(FindItem(Model->Root(), mn::Config), mn::L0);
        TXMLItem *across = configurations->New(QStringLiteral("SP40"));
        across->CopyFrom(configurations->SubItems(0));
        across->SetName(QStringLiteral("SP40"));
        SetInt(across, mn::LType, 2);
        SetInt(across, mn::ID, 2);
        Model->SetView(&View);
        // Model keeps the ownership and the designer gets a bare pointer, so a test that replaces
        // Model has to set this again.
        Designer.Model = Model.get();
        View.Events.clear();
    }

    // The line dialog answers with this configuration, length and quantity.
    void AnswerLineDialog(const QString &Name, double Length, double Quantity)
    {
        // The values are captured by copy because the dialog opens after this function has
        // returned.
        View.OnLineDialog = [=](TZkImage &Image) {
            Image.SetDefLineName(Name);
            Image.SetDefLineLength(Length);
            Image.SetDefLineAddL(Quantity);
        };
    }
    // The line dialog is confirmed as it was prefilled.
    void AcceptPrefilled()
    {
        // Prefilled is read when the dialog opens, not now, so one call serves several dialogs
        // with different values.
        View.OnLineDialog = [this](TZkImage &Image) {
            Image.SetDefLineName(View.Prefilled.Name);
            Image.SetDefLineLength(View.Prefilled.Length);
            Image.SetDefLineAddL(View.Prefilled.Quantity);
        };
    }
    // Posts a line like those the commands create: TIP 12, the length in PAR1 and the quantity in
    // COL. It is then the current line, which the edit command works on.
    void AddProfileLine(const QString &Name, double Length, int Quantity)
    {
        Lines.Append();
        Lines.FieldByName(QStringLiteral("NAME"))->SetAsString(Name);
        Lines.FieldByName(QStringLiteral("TIP"))->SetAsInteger(12);
        Lines.FieldByName(QStringLiteral("PAR1"))->SetAsFloat(Length);
        Lines.FieldByName(QStringLiteral("COL"))->SetAsInteger(Quantity);
        Lines.Post();
    }
    // The first contour of level 1. The pointer belongs to Model and dies with it.
    const TXMLItem *Frame() const { return FindItem(Model->LevelItem(1), mn::Conturs)->SubItems(0); }

    std::unique_ptr<TZkImage> Model;
    RecordingView View;
    DataSet &Lines = Fixture.Set(QStringLiteral("curkompl"));
};

TEST_F(SpecialProfiles, FourBarsOpenFourDialogsEachWithItsBarMarked)
{
    // Both flags start as true so that the walk can be seen to reset them.
    Calc().CalcValid = true;
    Calc().PriceValid = true;
    Panel.Action(QStringLiteral("SProfilesA")).Execute();

    QStringList expected;
    const TXMLItem *frame = Frame();
    ASSERT_EQ(frame->Count(), 4);
    for (int k = 0; k < 4; ++k) {
        // Mark and dialog must alternate: the drawing with the bar's ConfigID marked comes before
        // that bar's dialog. Bar indexes run from 0 to 3 in contour 0.
        expected << QStringLiteral("mark %1").arg(Int(frame->SubItems(k), mn::ConfigID))
                 << QStringLiteral("bar dialog 0:%1 select 2 level 1").arg(k);
    }
    EXPECT_EQ(View.Events, expected);
    // The walk cleans up after itself: no bar stays marked, and the level is 9 although the
    // dialogs ran at level 1.
    EXPECT_EQ(Int(Model->DConfig(), mn::MarkID), 0);
    EXPECT_EQ(Model->Level(), 9);
    // The panel is hidden for the walk and shown again after it.
    EXPECT_EQ(Prompt.PanelShown, (QList<bool>{false, true}));
    EXPECT_FALSE(Calc().CalcValid);
    EXPECT_FALSE(Calc().PriceValid);
    EXPECT_TRUE(Lines.IsEmpty());
}

TEST_F(SpecialProfiles, WithoutAFrameContourOneNewLineIsAdded)
{
    // A model holding just a Config has no frame to walk over. Assigning it destroys the base
    // window's model, so the view and the designer's pointer both have to be attached anew.
    Model = std::make_unique<TZkImage>();
    Model->Root()->NamedItem(QStringLiteral("Config"))->CopyFrom(&Fixture.Config());
    Model->SetView(&View);
    Designer.Model = Model.get();
    AnswerLineDialog(QStringLiteral("SP30"), 1500, 4);
    // Another page is made active first, so the check at the end proves that the command switched
    // to the lines page.
    Panel.PageControl.SetActivePage(Panel.TabSheetModel);
    Panel.Action(QStringLiteral("SProfilesA")).Execute();

    EXPECT_EQ(View.Events.filter(QStringLiteral("dialog")),
              QStringList{QStringLiteral("line dialog level 0 select 0 size 1")});
    ASSERT_EQ(Lines.RecordCount(), 1);
    EXPECT_EQ(Text(Lines, "NAME"), QStringLiteral("SP30"));
    EXPECT_EQ(Number(Lines, "TIP"), 12);
    EXPECT_EQ(Number(Lines, "PAR1"), 1500);
    // The dialog answered 4, but a new line is stored with a quantity of 1; the length of 1500 is
    // taken over.
    EXPECT_EQ(Number(Lines, "COL"), 1);
    EXPECT_EQ(Model->Level(), 9);
    EXPECT_EQ(Panel.PageControl.ActivePage(), &Panel.TabSheetKompl);
}

TEST_F(SpecialProfiles, TheSimpleCommandsLineAndACancelledDialogAddNothing)
{
    // The handler is called directly with the simple command as its sender. The window does have
    // four bars, yet the sender makes it skip them and open one line dialog, which is cancelled
    // here because no answer is set.
    Panel.SProfilesAExecute(&Panel.Action(QStringLiteral("SProfilesSimpleA")));
    EXPECT_EQ(View.Events.filter(QStringLiteral("bar dialog")).size(), 0);
    EXPECT_EQ(View.Events.filter(QStringLiteral("line dialog")).size(), 1);
    EXPECT_TRUE(Lines.IsEmpty());
    EXPECT_EQ(Model->Level(), 9);
}

TEST_F(SpecialProfiles, ALineTakesEveryValueOfItsConfiguration)
{
    TXMLItem *configuration = FindItem(FindItem(Model->Root(), mn::Config), mn::L0)->SubItems(1);
    SetInt(configuration, ModelName("RGROUP"), 4);
    SetInt(configuration, ModelName("PP3"), 7);
    // UpdateCurKomplByCRec fills the current record and leaves appending and posting to the
    // caller. PAR1 is set before it because UQTY is derived from the length.
    Lines.Append();
    Lines.FieldByName(QStringLiteral("PAR1"))->SetAsFloat(1200);
    Panel.UpdateCurKomplByCRec(configuration);
    Lines.Post();

    EXPECT_EQ(Text(Lines, "NAME"), QStringLiteral("SP40"));
    // Description and material still name SP30, since SP40 was copied from it and only its name,
    // LType and ID were changed.
    EXPECT_EQ(Text(Lines, "ZDESC"), QStringLiteral("Спецпрофиль 30"));
    EXPECT_EQ(Text(Lines, "MAT"), QStringLiteral("p_SP30"));
    EXPECT_EQ(Number(Lines, "PAR2"), 2);
    // The LType is stored negated: 2 becomes -2.
    EXPECT_EQ(Number(Lines, "Par4"), -2);
    EXPECT_EQ(Number(Lines, "Par5"), 15);
    EXPECT_EQ(Text(Lines, "UQTY"), QStringLiteral("1200"));
    EXPECT_EQ(Number(Lines, "OR_ID"), 9);
    // DEMONT receives the configuration's RGROUP.
    EXPECT_EQ(Number(Lines, "DEMONT"), 4);
    EXPECT_EQ(Number(Lines, "PP3"), 7);
    EXPECT_EQ(Number(Lines, "PP1"), 0);
    // The calculation's special-profile check reads these.
    EXPECT_EQ(Text(Lines, "OName"), QStringLiteral("Спецпрофиль 30"));
    EXPECT_EQ(Number(Lines, "LType"), 2);
}

TEST_F(SpecialProfiles, TheMenuListsTheConfigurationsAndAnItemAddsAnEditedLine)
{
    // The popup handler fills the menu, so it has to run before an item can be clicked. An item's
    // Tag is the index of its configuration, counted from zero.
    Panel.PopupMenuSProfsPopup();
    ASSERT_EQ(Panel.PopupMenuSProfs.Count(), 2);
    EXPECT_EQ(Panel.PopupMenuSProfs.Item(1).Caption, QStringLiteral("SP40"));
    EXPECT_EQ(Panel.PopupMenuSProfs.Item(1).Tag, 1);

    // The first configuration and one measured across take the width.
    AcceptPrefilled();
    // Item 0 gets the width for being first, item 1 for its LType of 2; both lines are therefore
    // 1200 long and not the window's height of 1400.
    for (const int item : {0, 1}) {
        Panel.PopupMenuSProfs.Item(item).Click();
        EXPECT_EQ(Text(Lines, "NAME"), Panel.PopupMenuSProfs.Item(item).Caption);
        EXPECT_EQ(Number(Lines, "PAR1"), 1200) << item;
        EXPECT_EQ(Number(Lines, "COL"), 1) << item;
    }
    EXPECT_EQ(Lines.RecordCount(), 2);
}

TEST_F(SpecialProfiles, AConfigurationNotAcrossNorFirstTakesTheHeight)
{
    TXMLItem *configuration = FindItem(FindItem(Model->Root(), mn::Config), mn::L0)->SubItems(1);
    // With LType 1 the second configuration no longer counts as across, and it is not the first
    // either, so its line takes the height.
    SetInt(configuration, mn::LType, 1);
    AcceptPrefilled();
    Panel.PopupMenuSProfsPopup();
    Panel.PopupMenuSProfs.Item(1).Click();
    ASSERT_EQ(Lines.RecordCount(), 1);
    EXPECT_EQ(Number(Lines, "PAR1"), 1400);
    EXPECT_EQ(Number(Lines, "Par4"), -1);
}

TEST_F(SpecialProfiles, AMenuLineTheDialogDidNotSaveDisappears)
{
    Panel.PopupMenuSProfsPopup();
    // No answer is set, so the dialog counts as cancelled. The line opened for it has to go, and
    // the data set must not be left in an insert state.
    Panel.PopupMenuSProfs.Item(0).Click();
    EXPECT_TRUE(Lines.IsEmpty());
    EXPECT_EQ(Lines.State(), DataSetState::Browse);
}

TEST_F(SpecialProfiles, AnEditFromThreeToFiveAndTwelveHundredToFifteenHundred)
{
    AddProfileLine(QStringLiteral("SP30"), 1200, 3);
    AnswerLineDialog(QStringLiteral("SP30"), 1500, 5);
    Panel.Action(QStringLiteral("EditCurKomplA")).Execute();

    EXPECT_EQ(View.Events.filter(QStringLiteral("dialog")),
              QStringList{QStringLiteral("line dialog level 0 select 10 size 1")});
    EXPECT_EQ(View.Prefilled.Name, QStringLiteral("SP30"));
    EXPECT_EQ(View.Prefilled.Length, 1200);
    // The stored COL of 3 reaches the dialog as the prefilled quantity.
    EXPECT_EQ(View.Prefilled.Quantity, 3);
    ASSERT_EQ(Lines.RecordCount(), 1);
    // Unlike a newly added line, an edited one takes the quantity from the dialog. UQTY follows
    // the new length.
    EXPECT_EQ(Number(Lines, "COL"), 5);
    EXPECT_EQ(Number(Lines, "PAR1"), 1500);
    EXPECT_EQ(Text(Lines, "UQTY"), QStringLiteral("1500"));
    EXPECT_EQ(Model->Level(), 9);
}

TEST_F(SpecialProfiles, ACancelledEditOrALostConfigurationChangesNothing)
{
    // SP30 exists, so its dialog opens and is cancelled; SP99 is in no configuration. Both passes
    // must leave the length, the quantity and the browse state alone.
    for (const char *name : {"SP30", "SP99"}) {
        SCOPED_TRACE(name);
        Lines.EmptyDataSet();
        AddProfileLine(QString::fromLatin1(name), 1200, 3);
        // Cleared per pass, so after the loop the events are those of SP99 alone.
        View.Events.clear();
        Panel.Action(QStringLiteral("EditCurKomplA")).Execute();
        EXPECT_EQ(Number(Lines, "PAR1"), 1200);
        EXPECT_EQ(Number(Lines, "COL"), 3);
        EXPECT_EQ(Lines.State(), DataSetState::Browse);
    }
    // The lost one opens no dialog at all.
    EXPECT_TRUE(View.Events.filter(QStringLiteral("dialog")).isEmpty());
}

TEST_F(SpecialProfiles, ClearingRemovesOnlyTheSlotsOfEveryFrameBar)
{
    const TXMLItem *frame = Frame();
    for (int k = 0; k < frame->Count(); ++k) {
        TXMLItem *record = Model->GetConfigRecord(frame->SubItems(k));
        // Three of the eight slots are filled, including the first and the last, to cover both
        // ends of the range that is cleared.
        for (const char *slot : {"S1", "S3", "S8"})
            record->NamedItem(QString::fromLatin1(slot))->SetText(QStringLiteral("SP30"));
        // S9 and SL look like slot names but are not among S1 to S8, so they must survive the
        // clearing.
        record->NamedItem(QStringLiteral("S9"))->SetText(QStringLiteral("kept"));
        record->NamedItem(QStringLiteral("SL"))->SetText(QStringLiteral("700"));
    }
    Panel.Action(QStringLiteral("ClearSProfilesA")).Execute();
    for (int k = 0; k < frame->Count(); ++k) {
        const TXMLItem *record = Model->GetConfigRecord(frame->SubItems(k));
        // A negative index means that the item is gone altogether and not merely emptied.
        for (int slot = 1; slot <= 8; ++slot)
            EXPECT_LT(record->IndexOfName(QStringLiteral("S%1").arg(slot)), 0) << k << " S" << slot;
        EXPECT_EQ(Txt(record, ModelName("S9")), QStringLiteral("kept"));
        EXPECT_EQ(Txt(record, ModelName("SL")), QStringLiteral("700"));
    }
}

} // namespace
