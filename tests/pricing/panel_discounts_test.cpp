// The discount registers against the user's limits and the client's
// formulas, the spin and fill buttons, the registry record, and the
// mounting rates and mode.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/format_settings.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "pricing/panel_prompt.h"
#include "pricing/pricing_panel.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Answers the panel's prompts without a user: the pick returns -1 at once and help does nothing,
// so no test waits for input.
class NoPrompt : public PanelPrompt {
public:
    int PickDescription(DataSet &, TECXMLParser &) override { return -1; }
    void ShowHelp(int) override {}
};

// A number text as the locale writes it.
QString Local(const char *Text)
{
    // The expected texts are written with a dot; where the separator is a comma, "5.5" turns into
    // "5,5", so the checks hold under either setting.
    return QString::fromLatin1(Text).replace(QLatin1Char('.'), DecimalSeparator());
}

// Ties a fresh panel to the calculation state that Calc() returns. Members are built in the order
// declared, so State and Prompt exist before Panel takes them, and Panel is destroyed before both.
class PanelDiscountsTest : public ::testing::Test {
protected:
    // Every discount line starts as shown, because a hidden line has its register forced to 0 and
    // would spoil tests that are not about visibility.
    PanelDiscountsTest()
    {
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Panel);
        Panel.State().DiscountLineVisible.fill(true);
    }
    // State is only a reference here, while Fixture and Panel are destroyed right after this body.
    // Both pointers are therefore cleared first, or State would be left pointing at dead objects.
    ~PanelDiscountsTest() override
    {
        State.BindPanel(nullptr);
        State.BindEnvironment(nullptr);
    }

    // The user's fixed (FR) or maximum (MR) discount of register i.
    void SetRight(const char *Kind, int i, double Value)
    {
        // The path is kind, then register: SetRight("MR", 1, 5) writes 5 to R1 under MR. A value
        // of 0 means that no limit applies.
        Fixture.Document(QStringLiteral("UserRightsDoc"))
            .Root()
            ->NamedItem(QString::fromLatin1(Kind))
            ->NamedItem(QStringLiteral("R") + QString::number(i))
            ->SetAsFloat(Value);
    }

    CalcFixture Fixture;
    CalcState &State = Calc();
    NoPrompt Prompt;
    PricingPanel Panel{State, Prompt};
};

TEST_F(PanelDiscountsTest, RegistersAreNormalisedAgainstTheUsersLimits)
{
    // One register per case: the text typed, the user's two limits, whether the line is shown, and
    // the text expected after normalising, written with a dot.
    struct Case {
        int Register;
        const char *Typed;
        double Fixed, Maximum;
        bool Shown;
        const char *Expected;
    };
    // With 12 typed, a fixed 7 and a maximum 5, the maximum wins and gives 5. A negative fixed
    // discount gives 0, and so does a hidden line whatever its fixed value. The maximum does not
    // touch a markup, so -20 stays. With both limits at 0 the number is only rewritten: "5,5" and
    // "5.5" read alike, "12.50" loses its zero, "007" becomes "7" and an empty text "0".
    const Case cases[] = {
        {1, "12", 7, 5, true, "5"},      {1, "12", -3, 0, true, "0"},   {3, "-20", 0, 10, true, "-20"},
        {4, "12", 7, 0, false, "0"},     {1, "5,5", 0, 0, true, "5.5"}, {1, "5.5", 0, 0, true, "5.5"},
        {5, "12.50", 0, 0, true, "12.5"}, {6, "007", 0, 0, true, "7"},  {7, "", 0, 0, true, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("RR%1 \"%2\"").arg(c.Register).arg(QString::fromLatin1(c.Typed)).toStdString());
        SetRight("FR", c.Register, c.Fixed);
        SetRight("MR", c.Register, c.Maximum);
        Panel.State().DiscountLineVisible[std::size_t(c.Register)] = c.Shown;
        Panel.RR[c.Register]->SetText(QString::fromLatin1(c.Typed));
        // Set to valid after the text is typed, so that the flag read below shows the effect of
        // CorrectRedicts alone.
        State.CalcValid = true;

        Panel.CorrectRedicts();
        // The state's text, the control's text and the number in CurRedicts are three copies of
        // one discount and have to agree after the call.
        EXPECT_EQ(Panel.State().RR[std::size_t(c.Register)], Local(c.Expected));
        EXPECT_EQ(Panel.RR[c.Register]->Text(), Local(c.Expected));
        EXPECT_EQ(Panel.RR[c.Register]->Visible(), c.Shown);
        EXPECT_DOUBLE_EQ(Panel.CurRedicts[std::size_t(c.Register)], QString::fromLatin1(c.Expected).toDouble());
        // Only a text that changed makes the results stale.
        EXPECT_EQ(State.CalcValid, QString::fromLatin1(c.Typed) == Local(c.Expected));
        // Limits and visibility go back to neutral because register 1 is used by several cases and
        // CorrectRedicts goes through the other registers as well. A leftover limit could change a
        // text in a later case and upset its staleness check.
        SetRight("FR", c.Register, 0);
        SetRight("MR", c.Register, 0);
        Panel.State().DiscountLineVisible[std::size_t(c.Register)] = true;
    }
}

// A discount above 100 would price below nothing: it is refused as typed,
// with the register's name, and the register keeps the text to mend. Below
// 0 it is a markup, left to the offer's markup password.
TEST_F(PanelDiscountsTest, ADiscountAbove100IsRefusedAsTyped)
{
    // "100,5" lies just over the limit and also shows that a comma is read as the decimal sign
    // before the comparison.
    for (const char *typed : {"100,5", "150"}) {
        SCOPED_TRACE(typed);
        Panel.RR[1]->SetText(QString::fromUtf8(typed));
        try {
            Panel.CorrectRedicts();
            ADD_FAILURE() << "taken";
        } catch (const Exception &error) {
            // The raw message is the template with its %s places still open, so neither the
            // register's name nor the number typed enters the comparison.
            EXPECT_EQ(error.RawMessage(), QStringLiteral("{Скидка \"%s\" не может быть больше 100 %%: %s %%}"));
        }
        EXPECT_EQ(Panel.State().RR[1], QString::fromUtf8(typed));
    }
    // 100 itself is the highest discount taken.
    for (const char *taken : {"0", "100", "-5"}) {
        Panel.RR[1]->SetText(QString::fromLatin1(taken));
        EXPECT_NO_THROW(Panel.CorrectRedicts()) << taken;
    }
}

TEST_F(PanelDiscountsTest, PriceCategoriesTakeTheirGroupsRegisterAndRR0IsReset)
{
    // A reference into the panel's state: the test writes texts there without going through the
    // controls, and CorrectRedicts reads them from there.
    std::array<QString, 10> &registers = Panel.State().RR;
    registers[0] = QStringLiteral("10");
    // Register n holds 2n, so each figure expected below tells which register it came from: 14 can
    // only be register 7.
    for (int n = 1; n <= 9; ++n)
        registers[std::size_t(n)] = QString::number(n * 2);
    Panel.CorrectRedicts();

    EXPECT_EQ(registers[0], QStringLiteral("0"));
    EXPECT_EQ(Panel.CurRedicts[1], 2);
    // Indexed by price category. Category 0 takes register 1, category 1 register 3, and category
    // 11 register 2; register 4 serves both categories 2 and 7. Categories 3 and 6 get no
    // discount.
    const std::array<double, 12> expected = {2, 6, 8, 0, 10, 12, 0, 8, 14, 16, 18, 4};
    EXPECT_EQ(Panel.GroupRedicts, expected);
    EXPECT_EQ(Panel.DiscountPercent(11), 4);
    // A category outside the table takes the nearest end: -1 reads category 0, which is 2, and 40
    // reads category 11, which is 4.
    EXPECT_EQ(Panel.DiscountPercent(-1), 2);
    EXPECT_EQ(Panel.DiscountPercent(40), 4);
}

TEST_F(PanelDiscountsTest, ARegisterThatIsNoNumberStopsThereWithTheEarlierOnesNormalised)
{
    std::array<QString, 10> &registers = Panel.State().RR;
    registers.fill(QStringLiteral("1"));
    // A first good run leaves 1 in GroupRedicts, a known value to compare with after the failing
    // run.
    Panel.CorrectRedicts();
    registers[0] = QStringLiteral("4");
    registers[1] = QStringLiteral("3,5");
    // Registers are handled in rising order. The exception comes at this one, so 0 and 1 are
    // already normalised while "03" after it keeps its leading zero.
    registers[2] = QStringLiteral("пять");
    registers[3] = QStringLiteral("03");

    EXPECT_THROW(Panel.CorrectRedicts(), EConvertError);
    EXPECT_EQ(registers[0], QStringLiteral("0"));
    EXPECT_EQ(registers[1], Local("3.5"));
    EXPECT_EQ(Panel.CurRedicts[1], 3.5);
    EXPECT_EQ(registers[2], QStringLiteral("пять"));
    EXPECT_EQ(registers[3], QStringLiteral("03"));
    EXPECT_EQ(Panel.RR[2]->Text(), QStringLiteral("пять"));
    // The category table is filled only once the registers have passed, so it still holds the 1 of
    // the first run, not the new 3.5.
    EXPECT_EQ(Panel.GroupRedicts[0], 1);
}

TEST_F(PanelDiscountsTest, ClientFormulasFillTheRegistersAndAFailureWarnsOnce)
{
    QStringList shown;
    // Takes the place of the message dialog: it collects the texts and answers OK, so a warning
    // can be counted and nothing blocks the run.
    const MessageDialogHandler previous = SetMessageDialogHandler([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        shown << Text;
        return int(mrOk);
    });
    // No client: nothing to take.
    Panel.State().RR.fill(QStringLiteral("9"));
    Panel.SetClientRedicts();
    EXPECT_EQ(Panel.State().RR[1], QStringLiteral("9"));

    // The record appended here becomes the client that the second SetClientRedicts call reads.
    DataSet &clients = Fixture.Environment().Clients();
    AppendRecord(clients, [&] {
        clients.FieldByName(QStringLiteral("ID"))->SetAsInteger(5);
        clients.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Окна Севера"));
        // Multiplying the bracketed name by 0 makes the result independent of its value: the
        // formula gives 3 whatever the name stands for. RS4 works the same way and has a comma
        // decimal.
        clients.FieldByName(QStringLiteral("RS1"))->SetAsString(QStringLiteral("[psid]*0+3"));
        // An unfinished expression cannot be evaluated; its register becomes 0 and the warning
        // names it. RS2 and RS5 are not filled in, and their registers keep the 9.
        clients.FieldByName(QStringLiteral("RS3"))->SetAsString(QStringLiteral("3+("));
        clients.FieldByName(QStringLiteral("RS4"))->SetAsString(QStringLiteral("[FSID]*0 + 2,5"));
    });
    Panel.State().RR.fill(QStringLiteral("9"));
    State.CalcValid = true;

    Panel.SetClientRedicts();
    // The handler captures the local list by reference, so the previous one goes back in place
    // before the test can end.
    SetMessageDialogHandler(previous);

    const QStringList expected = {QStringLiteral("3"), QStringLiteral("9"), QStringLiteral("0"), Local("2.5"),
                                  QStringLiteral("9")};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(Panel.State().RR[std::size_t(n)], expected[n - 1]) << n;
        EXPECT_EQ(Panel.RR[n]->Text(), expected[n - 1]) << n;
    }
    EXPECT_FALSE(State.CalcValid);
    // One message covers the whole call. It names the client and the failed register but not a
    // register whose formula worked.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Окна Севера"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("RR3"))) << shown[0].toStdString();
    EXPECT_FALSE(shown[0].contains(QStringLiteral("RR1"))) << shown[0].toStdString();
}

TEST_F(PanelDiscountsTest, SpinButtonsStepATypedRegisterAndMakeTheResultsStale)
{
    Panel.RR[1]->SetText(QStringLiteral("5,5"));
    State.CalcValid = true;
    // A step adds 1 to the number typed: "5,5" is read as 5.5 and written back as 6.5 with the
    // locale's separator, in the control and the state alike.
    Panel.SB[1]->UpClick();
    EXPECT_EQ(Panel.RR[1]->Text(), Local("6.5"));
    EXPECT_EQ(Panel.State().RR[1], Local("6.5"));
    EXPECT_FALSE(State.CalcValid);

    // The steps stay within 0 to 100.
    Panel.RR[9]->SetText(QStringLiteral("0"));
    // A step that would leave the range keeps the text as it was, so 0 does not become -1 and 100
    // does not become 101.
    Panel.SB[9]->DownClick();
    EXPECT_EQ(Panel.RR[9]->Text(), QStringLiteral("0"));
    Panel.RR[9]->SetText(QStringLiteral("100"));
    Panel.SB[9]->UpClick();
    EXPECT_EQ(Panel.RR[9]->Text(), QStringLiteral("100"));

    Panel.RR[2]->SetText(QStringLiteral("x"));
    // The text is converted before anything is written, so a failed step leaves it for the user to
    // correct.
    EXPECT_THROW(Panel.SB[2]->UpClick(), EConvertError);
    EXPECT_EQ(Panel.RR[2]->Text(), QStringLiteral("x"));
}

TEST_F(PanelDiscountsTest, FillCopiesTheProductRegisterButNotMounting)
{
    // The source register. Its text is copied as it stands, so the dot survives even where the
    // locale writes a comma.
    Panel.RR[1]->SetText(QStringLiteral("12.5"));
    Panel.RR[2]->SetText(QStringLiteral("4"));
    Panel.RR[0]->SetText(QStringLiteral("1"));
    State.CalcValid = true;
    Panel.ButtonFillRedicts.Click();

    EXPECT_EQ(Panel.RR[0]->Text(), QStringLiteral("1"));
    EXPECT_EQ(Panel.RR[2]->Text(), QStringLiteral("4"));
    // Filling starts at 3: registers 0 and 2 keep their own texts.
    for (int n = 3; n <= 9; ++n) {
        EXPECT_EQ(Panel.RR[n]->Text(), QStringLiteral("12.5")) << n;
        EXPECT_EQ(Panel.State().RR[std::size_t(n)], QStringLiteral("12.5")) << n;
    }
    EXPECT_FALSE(State.CalcValid);
}

TEST_F(PanelDiscountsTest, AUserBarredFromDiscountsChangesNoneByFillOrSpin)
{
    // This right has to stop the handlers themselves, not merely close the row of controls.
    Fixture.Document(QStringLiteral("UserRightsDoc")).Root()->NamedItem(QStringLiteral("BlockRedicts"))->SetAsBoolean(true);
    Panel.RR[1]->SetText(QStringLiteral("12.5"));
    Panel.RR[3]->SetText(QStringLiteral("4"));
    State.CalcValid = true;
    // the buttons may be reached by a shortcut while their row is closed
    Panel.ButtonFillRedicts.Click();
    Panel.SB[1]->UpClick();
    Panel.SB[3]->DownClick();

    EXPECT_EQ(Panel.RR[1]->Text(), QStringLiteral("12.5"));
    EXPECT_EQ(Panel.RR[3]->Text(), QStringLiteral("4"));
    EXPECT_EQ(Panel.State().RR[3], QStringLiteral("4"));
    // A refused click must not make valid results stale either.
    EXPECT_TRUE(State.CalcValid);
}

TEST_F(PanelDiscountsTest, SaveRedictWritesTheRecordOfTheInstallation)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Sends the user's INI settings to the temporary folder, away from the real ones. Qt applies
    // the path only to QSettings objects created afterwards, so it is set before the action runs.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    // The client number ends the registry key read below, so each installation number has a record
    // of its own.
    Fixture.Document(QStringLiteral("GlobalConfigDoc")).Root()->NamedItem(QStringLiteral("ClientID"))->SetAsInteger(17);
    for (int n = 1; n <= 9; ++n)
        Panel.RR[n]->SetText(QString::number(n) + QStringLiteral(",5"));
    // Two mounting flags are switched on and one is left alone, so the saved M1 to M3 read 1, 0, 1
    // and an exchanged pair including M2 would show.
    Panel.State().MountingBox = true;
    Panel.State().DemountingBox = true;

    // Registers are saved as typed, comma included; nothing normalises them on the way.
    ASSERT_TRUE(Panel.Action(QStringLiteral("SaveRedict")).Execute());
    const QString key = QStringLiteral("\\Software\\Qel\\Brelmox_1_17");
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, key, QStringLiteral("R") + QString::number(n)),
                  QString::number(n) + QStringLiteral(",5"));
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, key, QStringLiteral("M1")), QStringLiteral("1"));
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, key, QStringLiteral("M2")), QStringLiteral("0"));
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, key, QStringLiteral("M3")), QStringLiteral("1"));
}

TEST_F(PanelDiscountsTest, RatesAreNormalisedInOrderUpToOneThatIsNoNumber)
{
    Panel.MV[0]->SetText(QStringLiteral("1,5"));
    Panel.DV[0]->SetText(QStringLiteral("2"));
    Panel.MV[1]->SetText(QStringLiteral("abc"));
    Panel.DV[1]->SetText(QStringLiteral("7"));
    // The state keeps the rates in pairs, MV[0], DV[0], MV[1], DV[1] and so on, so MV[1] is entry
    // 2.
    EXPECT_EQ(Panel.State().MountingRates[2], QStringLiteral("abc"));

    // Rates are rewritten one by one with two decimals. The run stops at "abc": the two before it
    // are done, and the 7 after it is not yet "7.00".
    EXPECT_THROW(Panel.CorrectMVls(), EConvertError);
    EXPECT_EQ(Panel.MV[0]->Text(), Local("1.50"));
    EXPECT_EQ(Panel.DV[0]->Text(), Local("2.00"));
    EXPECT_EQ(Panel.MV[1]->Text(), QStringLiteral("abc"));
    EXPECT_EQ(Panel.DV[1]->Text(), QStringLiteral("7"));

    // Unlike a discount, a rate may exceed 100. Once the bad text is replaced the whole row
    // passes, and the four rates not typed here come out as zero.
    Panel.MV[1]->SetText(QStringLiteral("150"));
    State.CalcValid = true;
    Panel.CorrectMVls();
    EXPECT_EQ(Panel.State().MountingRates,
              (std::array<QString, 8>{Local("1.50"), Local("2.00"), Local("150.00"), Local("7.00"), Local("0.00"),
                                      Local("0.00"), Local("0.00"), Local("0.00")}));
    EXPECT_FALSE(State.CalcValid);
}

TEST_F(PanelDiscountsTest, TheMountingModeShowsOneRateGroupOnlyWhileItIsShown)
{
    struct Case {
        bool Shown;
        int Mode;
        int Group; // -1: none
    };
    // Mode n shows group n of the four. A hidden selector shows none even when its mode is valid,
    // and mode 5 has no group to show.
    const Case cases[] = {{false, 1, -1}, {false, 0, -1}, {true, 0, 0}, {true, 2, 2}, {true, 5, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Mode);
        Panel.State().MPRGVisible = c.Shown;
        Panel.State().MPRG = c.Mode;
        // Reset for each case, because every click makes the results stale, including one that
        // shows no group.
        State.CalcValid = true;
        Panel.MPRGClick();
        EXPECT_FALSE(State.CalcValid);
        EXPECT_EQ(Panel.MPRG.Visible(), c.Shown);
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(Panel.GBM[g]->Visible(), g == c.Group) << g;
    }
    // The same path begun by a user's choice: it stores the mode in the state and shows the group.
    // It relies on the last case having left the selector shown.
    Panel.MPRG.Choose(3);
    EXPECT_EQ(Panel.State().MPRG, 3);
    EXPECT_TRUE(Panel.GBM[3]->Visible());
}

TEST_F(PanelDiscountsTest, DiscountLinesFollowTheirGroupNames)
{
    CalcPanelState &state = Panel.State();
    // One flag hides the whole row: the register, its spin button and its label.
    state.DiscountLineVisible[5] = false;
    state.DiscountLabels[3] = QStringLiteral("Фурнитура");
    Panel.PullDiscounts();
    EXPECT_FALSE(Panel.RR[5]->Visible());
    EXPECT_FALSE(Panel.SB[5]->Visible());
    EXPECT_FALSE(Panel.LL[5]->Visible());
    // Register 0 stays hidden although the fixture marked every line as shown.
    EXPECT_FALSE(Panel.RR[0]->Visible());
    EXPECT_EQ(Panel.LL[3]->Caption(), QStringLiteral("Фурнитура"));
    EXPECT_EQ(Panel.LL[3]->Hint(), QStringLiteral("Фурнитура"));
    // A line with no group name of its own falls back to its default caption.
    EXPECT_EQ(Panel.LL[4]->Caption(), QStringLiteral("{Ламинат}"));
}

TEST_F(PanelDiscountsTest, ThePanelControlsMountingAsTheSettingsSay)
{
    struct Case {
        bool Setting, Own, CalcConfig, Expected;
    };
    // The user's own setting decides when enabled: with Own true the result is CalcConfig,
    // whatever Setting says. With Own false the result is Setting and CalcConfig is ignored, as in
    // the fourth case, where it is true and the answer is still false.
    const Case cases[] = {{true, false, false, true}, {true, true, false, false}, {true, true, true, true},
                          {false, false, true, false}, {false, true, true, true}, {false, true, false, false}};
    TXMLItem *mont = Fixture.Document(QStringLiteral("UserConfigDoc")).Root()->NamedItem(QStringLiteral("UserMont"));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Setting << c.Own << c.CalcConfig);
        Fixture.Settings().Set(QStringLiteral("Flag"), 37, c.Setting);
        mont->NamedItem(QStringLiteral("Enable"))->SetAsBoolean(c.Own);
        mont->NamedItem(QStringLiteral("CalcConfig"))->SetAsBoolean(c.CalcConfig);
        EXPECT_EQ(Panel.IsMontControl(), c.Expected);
    }
}

} // namespace
