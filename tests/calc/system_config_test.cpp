// The system configuration section: the fixture's hand-worked Config, the
// widths of single articles, thresholds, construction types, fictitious
// elements and the refusal of an outdated T-sash.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "calc/product/system_config.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Builds the system configuration XML from the article, selection, extension and construction type
// data sets and the panel's switches, and compares it with values worked out by hand. A test
// alters a few fields, calls BuildSystemConfigXML and reads the result by section, record and
// field. The build needs an active construction session, which the constructor declares. State and
// panel bindings are shared with other tests, so both ends of the fixture reset them.
class SystemConfigTest : public ::testing::Test {
protected:
    SystemConfigTest()
    {
        State.Reset();
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
        State.ConstrSessionActive = true;
        Config.SetName(QStringLiteral("Config"));
    }
    ~SystemConfigTest() override
    {
        State.ConstrSessionActive = false;
        State.CalcPanes.Clear();
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
    }

    // Sets fields of the article named Article.
    void SetArticle(const char *Article, const QVariantMap &Values)
    {
        DataSet &articles = Fixture.Set(QStringLiteral("articuls"));
        ASSERT_TRUE(articles.Locate(QStringLiteral("ARTICUL"), QString::fromUtf8(Article)));
        articles.Edit();
        for (auto it = Values.begin(); it != Values.end(); ++it)
            articles.FieldByName(it.key())->SetValue(it.value());
        articles.Post();
    }
    // The type is held both in articuls and in the selection. A test that changes an article's
    // type sets both, or the two would disagree.
    void SetSelection(const char *Article, int Tip)
    {
        DataSet &selected = Fixture.Set(QStringLiteral("curarticuls"));
        ASSERT_TRUE(selected.Locate(QStringLiteral("NART"), QString::fromUtf8(Article)));
        selected.Edit();
        selected.FieldByName(QStringLiteral("PARENTTIP"))->SetAsInteger(Tip);
        selected.Post();
    }
    // NamedItem creates an item that is missing, so a wrong name yields an empty string and leaves
    // an extra item in Config. To test for absence use IndexOfName.
    QString Field(const char *Section, const char *Record, const char *Name)
    {
        return Config.NamedItem(QString::fromUtf8(Section))
            ->NamedItem(QString::fromUtf8(Record))
            ->NamedItem(QString::fromUtf8(Name))
            ->Text();
    }

    CalcFixture Fixture;
    CalcState &State = Calc();
    TXMLItem Config;
};

TEST_F(SystemConfigTest, FixtureArticlesGiveTheHandWorkedConfig)
{
    // Both flags are raised first so that the build can be seen to lower them: a new configuration
    // makes the earlier calculation and prices stale.
    State.CalcCurrent = State.PriceValid = true;
    BuildSystemConfigXML(&Config, false, 0);
    EXPECT_EQ(Config.GetAsString(), Fixture.Config().GetAsString());
    EXPECT_FALSE(State.CalcCurrent);
    EXPECT_FALSE(State.PriceValid);
    // The build walks the selection and must leave it on its first row.
    EXPECT_EQ(Fixture.Set(QStringLiteral("curarticuls")).RecNo(), 1);
}

TEST_F(SystemConfigTest, OutsideASessionTheSectionStays)
{
    State.ConstrSessionActive = false;
    // The old text is a marker: a build that cleared or filled the section would lose it or change
    // the number of items.
    Config.NamedItem(QStringLiteral("R1"))->SetText(QStringLiteral("old"));
    BuildSystemConfigXML(&Config, false, 0);
    EXPECT_EQ(Config.SubItemCount(), 1);
    EXPECT_EQ(Config.NamedItem(QStringLiteral("R1"))->Text(), QStringLiteral("old"));
}

TEST_F(SystemConfigTest, WidthsOfSingleArticles)
{
    // The axis distance is taken off the width: 60 - 5 = 55.
    SetArticle("R60", {{QStringLiteral("AXES_DIST"), 5}, {QStringLiteral("PAR1"), 60}});
    BuildSystemConfigXML(&Config, false, 0);
    EXPECT_EQ(Field("R1", "R60", "W1"), QStringLiteral("55"));
    EXPECT_EQ(Field("R1", "R60", "W3"), QStringLiteral("55"));

    // A W1 of the article's own takes precedence over PAR1, and the axis distance still comes off:
    // 70 - 5 = 65.
    SetArticle("R60", {{QStringLiteral("W1"), 70}});
    BuildSystemConfigXML(&Config, false, 0);
    EXPECT_EQ(Field("R1", "R60", "W1"), QStringLiteral("65"));
    EXPECT_EQ(Field("L1_1", "SH60", "WR"), QStringLiteral("25"));

    // An impost in the sash with PAR5 0.5 gets W2 1; the halved article WR.
    SetArticle("I80", {{QStringLiteral("PARENTTIP"), 6}, {QStringLiteral("PAR5"), 0.5}});
    SetSelection("I80", 6);
    BuildSystemConfigXML(&Config, false, 0);
    EXPECT_EQ(Field("L3", "I80", "W2"), QStringLiteral("1"));
    EXPECT_EQ(Field("L3", "I80", "WR"), QStringLiteral("40"));
    // With I80 now a sash impost, no frame impost section may remain from the earlier builds.
    // NamedItem would create L1 and hide the answer.
    EXPECT_EQ(Config.IndexOfName(QStringLiteral("L1")), -1);
}

TEST_F(SystemConfigTest, ExtensionProfilesFollowTheSpecialOnes)
{
    DataSet &extensions = Fixture.Set(QStringLiteral("t_rassh"));
    AppendRecord(extensions, [&extensions] {
        extensions.FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
        extensions.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("R1.5"));
        extensions.FieldByName(QStringLiteral("W"))->SetAsFloat(1.5);
        extensions.FieldByName(QStringLiteral("Allign"))->SetAsInteger(1);
        extensions.FieldByName(QStringLiteral("rgroup"))->SetAsInteger(4);
    });
    BuildSystemConfigXML(&Config, false, 1);
    TXMLItem *l0 = Config.NamedItem(QStringLiteral("L0"));
    ASSERT_EQ(l0->SubItemCount(), 2);
    EXPECT_EQ(l0->Text(), QString());
    TXMLItem *r = l0->SubItems(1);
    EXPECT_EQ(r->Name(), QStringLiteral("R1.5"));
    // Half of width 1.5 is 0.75, which the minimum of 1 passed to the build raises, so W0 and WR
    // are 1 while WW and WWW keep the full 1.5. The ID is stored negated, as -2, and P_ID keeps it
    // as 2.
    const std::pair<const char *, const char *> fields[] = {
        {"ID", "-2"}, {"LType", "2"}, {"W0", "1"}, {"WR", "1"}, {"P_ID", "2"}, {"Index", "2"}, {"DNAME", "r_1.5"},
        {"MType", "1"}, {"RGROUP", "4"}, {"WW", "1.5"}, {"WWW", "1.5"}};
    for (const auto &[name, value] : fields)
        EXPECT_EQ(r->NamedItem(QLatin1String(name))->Text(), QString::fromUtf8(value)) << name;
    // These fields must be absent, not empty, so they are looked up without creating them.
    EXPECT_EQ(r->IndexOfName(QStringLiteral("WP")), -1);
    EXPECT_EQ(r->IndexOfName(QStringLiteral("NDef")), -1);
    // The minimum half width 1 raises the special profile's 15 not at all.
    EXPECT_EQ(Field("L0", "SP30", "W0"), QStringLiteral("15"));
}

TEST_F(SystemConfigTest, ImpostOfType14StandsInBothImpostSections)
{
    SetArticle("I80", {{QStringLiteral("PARENTTIP"), 14}});
    SetSelection("I80", 14);
    BuildSystemConfigXML(&Config, false, 0);
    TXMLItem *frameImpost = Config.NamedItem(QStringLiteral("L1"))->NamedItem(QStringLiteral("I80"));
    const TXMLItem *sashImpost = Config.NamedItem(QStringLiteral("L3"))->NamedItem(QStringLiteral("I80"));
    // Comparing the serialized records covers all their fields at once, so the two sections cannot
    // drift apart in a field that is not named here.
    EXPECT_EQ(frameImpost->GetAsString(), sashImpost->GetAsString());
    EXPECT_EQ(frameImpost->NamedItem(QStringLiteral("WR"))->Text(), QStringLiteral("40"));
    EXPECT_EQ(Config.NamedItem(QStringLiteral("L3"))->Text(), QStringLiteral("I80"));
}

TEST_F(SystemConfigTest, ConstructionTypesOfAnArticle)
{
    DataSet &types = Fixture.Set(QStringLiteral("constrtypes"));
    types.First();
    types.Edit();
    // IDs 3 and 13 are chosen because "3" is part of "13": a plain substring search in an
    // article's type list would wrongly give R60 to type 3.
    types.FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
    types.Post();
    AppendRecord(types, [&types] {
        types.FieldByName(QStringLiteral("ID"))->SetAsInteger(13);
        types.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Дверь"));
        types.FieldByName(QStringLiteral("FT"))->SetAsInteger(2);
    });
    SetArticle("R60", {{QStringLiteral("CONSTRTYPES_ID"), QStringLiteral("13")}});
    SetArticle("S70", {{QStringLiteral("CONSTRTYPES_ID"), QStringLiteral("a")}});
    // The second argument is true here, and this test reads the ConstrTypes and FT sections.
    BuildSystemConfigXML(&Config, true, 0);

    TXMLItem *door = Config.NamedItem(QStringLiteral("ConstrTypes"))->NamedItem(QStringLiteral("13"));
    EXPECT_EQ(door->NamedItem(QStringLiteral("Name"))->Text(), QStringLiteral("Дверь"));
    EXPECT_EQ(door->NamedItem(QStringLiteral("FT"))->Text(), QStringLiteral("2"));
    EXPECT_EQ(Config.NamedItem(QStringLiteral("ConstrTypes"))->Text(), QStringLiteral("3"));
    TXMLItem *ft = Config.NamedItem(QStringLiteral("FT"));
    // "13" does not name type 3; "a" names both.
    EXPECT_EQ(ft->NamedItem(QStringLiteral("3"))->IndexOfName(QStringLiteral("R1")), -1);
    EXPECT_EQ(ft->NamedItem(QStringLiteral("13"))->NamedItem(QStringLiteral("R1"))->Text(), QStringLiteral("R60"));
    // The record under the type must be a full copy of the one in the main section, not just its
    // name.
    EXPECT_EQ(ft->NamedItem(QStringLiteral("13"))->NamedItem(QStringLiteral("R1"))->NamedItem(QStringLiteral("R60"))
                  ->GetAsString(),
              Config.NamedItem(QStringLiteral("R1"))->NamedItem(QStringLiteral("R60"))->GetAsString());
    for (const char *type : {"3", "13"})
        EXPECT_EQ(ft->NamedItem(QString::fromUtf8(type))->NamedItem(QStringLiteral("R2"))->Text(),
                  QStringLiteral("S70"))
            << type;
}

TEST_F(SystemConfigTest, ThresholdThatUsesTheFrameCopiesWhatStandsBeforeIt)
{
    AppendRecord(Fixture.Set(QStringLiteral("articuls")), [this] {
        DataSet &articles = Fixture.Set(QStringLiteral("articuls"));
        articles.FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
        articles.FieldByName(QStringLiteral("ARTICUL"))->SetAsString(QStringLiteral("P10"));
        articles.FieldByName(QStringLiteral("PARENTTIP"))->SetAsInteger(7);
        // Zero PAR1 and WR leave the threshold without a profile of its own, which is what makes
        // it use the frame.
        articles.FieldByName(QStringLiteral("PAR1"))->SetAsFloat(0);
        articles.FieldByName(QStringLiteral("WR"))->SetAsFloat(0);
    });
    DataSet &selected = Fixture.Set(QStringLiteral("curarticuls"));
    // The build follows the order of the selection, so SORTID decides whether the frame has been
    // handled before the threshold.
    selected.SetIndexFieldNames(QStringLiteral("SORTID"));
    const auto selectThreshold = [&selected](int SortID) {
        AppendRecord(selected, [&selected, SortID] {
            selected.FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
            selected.FieldByName(QStringLiteral("PARENTTIP"))->SetAsInteger(7);
            selected.FieldByName(QStringLiteral("NART"))->SetAsString(QStringLiteral("P10"));
            selected.FieldByName(QStringLiteral("SORTID"))->SetAsInteger(SortID);
        });
    };
    // With -1 the threshold comes first, when there is no frame record to copy yet, so R14 exists
    // but stays empty.
    selectThreshold(-1);
    BuildSystemConfigXML(&Config, false, 0);
    EXPECT_EQ(Config.NamedItem(QStringLiteral("R14"))->SubItemCount(), 0);
    EXPECT_EQ(Config.NamedItem(QStringLiteral("R14"))->Text(), QString());

    ASSERT_TRUE(selected.Locate(QStringLiteral("NART"), QStringLiteral("P10")));
    selected.Edit();
    // Changing the key to 1 moves the threshold behind R60, and the next build finds a frame
    // record to copy.
    selected.FieldByName(QStringLiteral("SORTID"))->SetAsInteger(1);
    selected.Post();
    BuildSystemConfigXML(&Config, false, 0);
    EXPECT_EQ(Config.NamedItem(QStringLiteral("R14"))->Text(), QStringLiteral("R60"));
    EXPECT_EQ(Config.NamedItem(QStringLiteral("R14"))->NamedItem(QStringLiteral("R60"))->GetAsString(),
              Config.NamedItem(QStringLiteral("R1"))->NamedItem(QStringLiteral("R60"))->GetAsString());

    // Its own profile: PP and MP 1, a negative W1 makes it an impost too.
    SetArticle("P10", {{QStringLiteral("WR"), 30}, {QStringLiteral("W1"), -12}, {QStringLiteral("PAR2"), 20}});
    BuildSystemConfigXML(&Config, false, 0);
    EXPECT_EQ(Config.NamedItem(QStringLiteral("R14"))->Text(), QStringLiteral("P10"));
    // The sign only marks the impost; the widths take the magnitude, so -12 becomes 12 in both W1
    // and W3.
    EXPECT_EQ(Field("R14", "P10", "W1"), QStringLiteral("12"));
    EXPECT_EQ(Field("R14", "P10", "W3"), QStringLiteral("12"));
    EXPECT_EQ(Field("R14", "P10", "IsImpost"), QStringLiteral("1"));
    EXPECT_EQ(Field("R14", "P10", "MP"), QStringLiteral("1"));
    EXPECT_EQ(Field("R14", "P10", "WR"), QStringLiteral("30"));
}

TEST_F(SystemConfigTest, FictitiousFrameKeepsTheBeadAllowanceOnlyForFixedFields)
{
    Fixture.Panel().State().FBox1 = true;
    Fixture.Panel().State().FBox3 = false;
    // The two models differ in the outcome: base_window gets W5 0 and no message, bars_window
    // keeps -10 and gets one message.
    struct Case {
        const char *Model;
        const char *W5;
        int Messages;
    } cases[] = {{"base_window", "0", 0}, {"bars_window", "-10", 1}};
    for (const Case &c : cases) {
        // Messages and panes gather in the shared state. Without clearing them, the count and the
        // first pane checked below could come from the previous model.
        State.CalcMessageList.Clear();
        State.CalcPanes.Clear();
        // config and frame point into the tree of this image, so it has to stay alive until the
        // end of the pass.
        const auto image = Fixture.RaiseModel(QString::fromUtf8(c.Model));
        image->DConfig()->NamedItem(QStringLiteral("NewRedAlgo"))->SetAsBoolean(true);
        TXMLItem *config = image->Root()->NamedItem(QStringLiteral("Config"));
        BuildSystemConfigXML(config, false, 0);
        TXMLItem *frame = config->NamedItem(QStringLiteral("R1"));
        EXPECT_EQ(frame->Text(), QStringLiteral("фиктивная")) << c.Model;
        // The fictitious frame replaces the real articles, so it must be the only record of the
        // section.
        ASSERT_EQ(frame->SubItemCount(), 1) << c.Model;
        EXPECT_EQ(frame->NamedItem(QStringLiteral("фиктивная"))->NamedItem(QStringLiteral("W5"))->Text(),
                  QString::fromUtf8(c.W5))
            << c.Model;
        EXPECT_EQ(frame->NamedItem(QStringLiteral("фиктивная"))->NamedItem(QStringLiteral("W6"))->Text(),
                  QStringLiteral("0.01"));
        EXPECT_EQ(State.CalcMessageList.Root()->SubItemCount(), c.Messages) << c.Model;
        EXPECT_EQ(State.CalcPanes[0].name, QStringLiteral("4-16-4"));
    }
    // The list is cleared at the start of each pass, so what is left here is the single message of
    // bars_window.
    EXPECT_TRUE(State.CalcMessageList.Root()->SubItems(0)->NamedItem(QStringLiteral("NAME"))->Text().contains(
        QStringLiteral("20.00")));
}

TEST_F(SystemConfigTest, FictitiousBeadsEmptyTheBeadSelections)
{
    Fixture.Panel().State().FBox3 = true;
    BuildSystemConfigXML(&Config, false, 0);
    EXPECT_EQ(Field("R5", "штапик", "WR"), QStringLiteral("0"));
    // The slots are panel state, not part of the XML: the build also has to replace the selections
    // there, both object and article.
    for (const BeadSlot &slot : Fixture.Panel().State().BeadSlots) {
        EXPECT_EQ(slot.Object, QStringLiteral("фиктивный штапик"));
        EXPECT_EQ(slot.Article, QStringLiteral("фиктивный штапик"));
    }
}

TEST_F(SystemConfigTest, OutdatedTSashLeavesConfigAndDataSetsAsTheyWere)
{
    // A successful build comes first, so that there is real content which the refused one could
    // damage.
    BuildSystemConfigXML(&Config, false, 0);
    const QString before = Config.GetAsString();
    DataSet &articles = Fixture.Set(QStringLiteral("articuls"));
    DataSet &selected = Fixture.Set(QStringLiteral("curarticuls"));
    int scrolls = 0;
    selected.Events().AfterScroll = [&scrolls](DataSet &) { ++scrolls; };
    // The filter text is set but switched off. The build must restore both properties separately,
    // since a text put back as an active filter would hide rows from later users.
    articles.SetFilter(QStringLiteral("PARENTTIP = 0"));
    articles.SetFiltered(false);
    // A nonzero PAR4 on the sash article is the outdated T-sash mark that the build refuses.
    SetArticle("S70", {{QStringLiteral("PAR4"), 1}});
    // Scrolls caused by the preparation do not count; only those of the refused build are
    // measured.
    scrolls = 0;
    try {
        BuildSystemConfigXML(&Config, false, 0);
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Устаревшие настройки T-створки S70! Снимите признак T-створки в старой сборке!"));
    }
    EXPECT_EQ(Config.GetAsString(), before);
    EXPECT_EQ(articles.Filter(), QStringLiteral("PARENTTIP = 0"));
    EXPECT_FALSE(articles.Filtered());
    // Disabled controls must be enabled again even when the build ends by an exception.
    EXPECT_FALSE(articles.ControlsDisabled());
    // The handler must be attached again after the refusal; otherwise the data set would stay
    // silent for the rest of its life.
    ASSERT_TRUE(selected.Events().AfterScroll);
    EXPECT_EQ(scrolls, 1); // only the final move to the first row
    EXPECT_EQ(selected.RecNo(), 1);
}

} // namespace
