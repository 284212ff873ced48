// What the product's model gives the calculation document and the lists
// beside it: the numbering maps of panes and sashes, the profile
// configurations of the product and of its offer, and the articles used.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "calc/product/numbering_maps.h"
#include "calc/product/product_profile_lists.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The children of a list as "name=text" joined by blanks.
QString Entries(const TXMLItem *List)
{
    QStringList entries;
    for (int i = 0; i < List->SubItemCount(); ++i)
        entries << List->SubItems(i)->Name() + QLatin1Char('=') + List->SubItems(i)->Text();
    return entries.join(QLatin1Char(' '));
}

// The records of a profile list as "level/kind name" joined by blanks.
QString Profiles(TXMLItem *List)
{
    QStringList entries;
    for (int i = 0; i < List->SubItemCount(); ++i) {
        TXMLItem *record = List->SubItems(i);
        entries << record->NamedItem(QStringLiteral("ConfigO1"))->Text() + QLatin1Char('/')
                       + record->NamedItem(QStringLiteral("ConfigO2"))->Text() + QLatin1Char(' ')
                       + record->NamedItem(QStringLiteral("ConfigName"))->Text() + QLatin1Char(':')
                       + record->NamedItem(QStringLiteral("Name"))->Text();
    }
    return entries.join(QLatin1Char(' '));
}

class NumberingMapsTest : public ::testing::Test {
protected:
    NumberingMapsTest() { Calc().BindEnvironment(&Fixture.Environment()); }
    ~NumberingMapsTest() override
    {
        Calc().ProductImage = nullptr;
        Calc().BindEnvironment(nullptr);
        Calc().CalcXML.Clear();
        Calc().ProductProfiles.Clear();
        Calc().KomPredProfiles.Clear();
        Calc().UsedArticlesDoc.Clear();
    }

    void Raise(const QString &Model)
    {
        FImage = Fixture.RaiseModel(Model);
        Calc().ProductImage = FImage.get();
    }

    TXMLItem *LevelChild(int Level, const char *Name) const
    {
        return FImage->LevelItem(Level)->NamedItem(QString::fromLatin1(Name));
    }

    QString Map(const char *Name) const
    {
        return Entries(Calc().CalcXML.Root()->NamedItem(QString::fromLatin1(Name)));
    }

    CalcFixture Fixture;
    std::unique_ptr<TZkImage> FImage;
};

TEST_F(NumberingMapsTest, PanesAndSashesAreMappedToWhatHoldsThem)
{
    struct Case {
        const char *Model;
        const char *NOPR;
        const char *NOPS;
        const char *NOSR;
    };
    // The fixed field of the impost window (sash contour 1, no opening code)
    // holds no pane and is no sash.
    const std::vector<Case> cases = {
        {"base_window", "1=1", "1=1", "1=1"},
        {"impost_window", "1=1 2=1", "2=2", "2=1"},
        {"shtulp_window", "1=1 2=1", "1=1 2=2", "1=1 2=1"},
        {"bars_window", "1=1", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Model);
        Raise(QString::fromLatin1(c.Model));
        // What an earlier product left is replaced.
        TXMLItem *stale = Calc().CalcXML.Root()->NamedItem(QStringLiteral("NOGR"));
        stale->NamedItem(QStringLiteral("-9"))->SetText(QStringLiteral("9"));
        FillNumberingMaps();
        EXPECT_EQ(Map("NOPR"), QString::fromLatin1(c.NOPR));
        EXPECT_EQ(Map("NOPS"), QString::fromLatin1(c.NOPS));
        EXPECT_EQ(Map("NOSR"), QString::fromLatin1(c.NOSR));
        EXPECT_EQ(Map("NOGR"), QString());
        EXPECT_EQ(Map("NOGS"), QString());
    }
}

TEST_F(NumberingMapsTest, SashesInSashesAreNumberedNegativeAndWinForTheirPanes)
{
    Raise(QStringLiteral("shtulp_window"));
    // The right sash again as an opening sash in a sash, then a fixed one
    // over the left sash, which takes no part.
    TXMLItem *sashes = LevelChild(2, "Conturs");
    TXMLItem *inner = LevelChild(4, "Conturs");
    inner->Clear();
    inner->New(QStringLiteral("I0"))->CopyFrom(sashes->SubItems(1));
    inner->New(QStringLiteral("I1"))->CopyFrom(sashes->SubItems(0));
    TXMLItem *codes = LevelChild(4, "SashCodes");
    codes->Clear();
    codes->NamedItem(QStringLiteral("S0"))->SetText(QStringLiteral("1"));
    codes->NamedItem(QStringLiteral("S1"))->SetText(QStringLiteral("16"));

    FillNumberingMaps();
    EXPECT_EQ(Map("NOPS"), QStringLiteral("1=1 2=-1"));
    EXPECT_EQ(Map("NOGR"), QStringLiteral("-1=1"));
    EXPECT_EQ(Map("NOGS"), QStringLiteral("-1=2"));
}

TEST_F(NumberingMapsTest, ProfileListsHoldEachConfigurationOncePerLevelAndKind)
{
    struct Case {
        const char *Model;
        const char *Profiles;
    };
    const std::vector<Case> cases = {
        {"base_window", "1/1 R1:R60 2/1 R2:S70"},
        {"impost_window", "1/1 R1:R60 1/2 L1:I80 2/1 R2:S70"},
        {"shtulp_window", "1/1 R1:R60 1/2 L1_1:SH60 2/1 R2:S70"},
    };
    TXMLItem *all =
        Fixture.Document(QStringLiteral("GlobalConfigDoc")).Root()->NamedItem(QStringLiteral("AllKomPredProfiles"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Model);
        Raise(QString::fromLatin1(c.Model));
        all->SetText(QStringLiteral("0"));
        FillProductProfileLists();
        EXPECT_EQ(Profiles(Calc().ProductProfiles.Root()), QString::fromLatin1(c.Profiles));
        // Each configuration of the fixture has one variant: nothing to offer.
        EXPECT_EQ(Profiles(Calc().KomPredProfiles.Root()), QString());

        all->SetText(QStringLiteral("1"));
        FillProductProfileLists();
        EXPECT_EQ(Profiles(Calc().KomPredProfiles.Root()), QString::fromLatin1(c.Profiles));
    }
}

TEST_F(NumberingMapsTest, OfferListTakesConfigurationsWithSeveralVariants)
{
    Raise(QStringLiteral("base_window"));
    const TXMLItem *frame = LevelChild(1, "Conturs")->SubItems(0);
    TXMLItem *record = FImage->GetConfigRecord(frame->SubItems(0));
    record->NamedItem(QStringLiteral("ConfigCount"))->SetText(QStringLiteral("2"));
    FillProductProfileLists();
    EXPECT_EQ(Profiles(Calc().KomPredProfiles.Root()), QStringLiteral("1/1 R1:R60"));
}

TEST_F(NumberingMapsTest, UsedArticlesNameEachArticleOnce)
{
    Raise(QStringLiteral("impost_window"));
    Calc().UsedArticlesDoc.Root()->NamedItem(QStringLiteral("77"))->SetText(QStringLiteral("77"));
    FillUsedArticles();
    // The outline has no record (0), then the frame R60, the impost I80 and
    // the sash S70 with its fixed field; an earlier product's article is gone.
    EXPECT_EQ(Entries(Calc().UsedArticlesDoc.Root()), QStringLiteral("0=0 1=1 2=2 3=3"));
}

} // namespace
