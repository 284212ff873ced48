/*
 * Checks how an addition to a construction is spread into rows, one Par1 value per row, depending
 * on its kind. The fixture builds a small construction document by hand, and Spread derives
 * lengths from the openings or numbers from the sashes and panes in it. For a linear addition the
 * caller first gets the difference from LengthDelta and passes it on to Spread. Two further
 * helpers list and clear the glazing bars of the same document.
 */
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/addition_spread.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace AdditionSpread;

namespace {

// A construction 1200 wide with two openings of 500 and 700, sashes of
// level 2 with the codes and mullion kinds given, one sash of level 4 (code
// 3, kind 2), three panes and glazing bars of the profiles named.
class AdditionSpreadTest : public ::testing::Test {
protected:
    void SetUp() override { Build({{16, 0}, {1, 0}}); }

    // Clearing first lets a test call Build again with other sashes without adding to the
    // construction from SetUp.
    void Build(const QList<std::pair<int, int>> &Sashes)
    {
        document.Clear();
        TXMLItem *root = document.Root();
        TXMLItem *frame = root->NamedItem(QStringLiteral("0"))->NamedItem(QStringLiteral("PARAMS"));
        // The frame starts at 100 and not at 0, so the width of 1200 comes out right only as XMAX
        // - XMIN.
        frame->NamedItem(QStringLiteral("XMIN"))->SetAsFloat(100);
        frame->NamedItem(QStringLiteral("XMAX"))->SetAsFloat(1300);
        AddBox(1, 100, 600);
        AddBox(1, 600, 1300);
        for (int n = 0; n < Sashes.size(); ++n)
            AddSash(2, n, Sashes[n].first, Sashes[n].second);
        AddSash(4, 0, 3, 2);
        for (int n = 0; n < 3; ++n)
            AddBox(6, 0, 100);
        TXMLItem *params = root->NamedItem(QStringLiteral("PParams"));
        // A bar holds just a ConfigID, and its name is found under PParams/C7 or C8. Two bars
        // share number 7, which gives the duplicate needed for the name list.
        const QList<std::pair<int, const char *>> bars = {{7, "Раскладка 18"}, {8, "Раскладка 8"}, {7, "Раскладка 18"}};
        for (const auto &[config, name] : bars) {
            root->NamedItem(QStringLiteral("6"))->NamedItem(QStringLiteral("Lines"))->New()->NamedItem(QStringLiteral("ConfigID"))->SetAsInteger(config);
            params->NamedItem(QStringLiteral("C") + QString::number(config))->NamedItem(QStringLiteral("Name"))->SetText(QString::fromUtf8(name));
        }
    }
    void AddBox(int Level, double X1, double X2)
    {
        TXMLItem *contur = Construct().NamedItem(QString::number(Level))->NamedItem(QStringLiteral("Conturs"))->New();
        for (const auto &[x, y] : {std::pair{X1, 0.0}, {X2, 0.0}, {X2, 100.0}, {X1, 100.0}}) {
            TXMLItem *vertex = contur->New();
            vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(x);
            vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(y);
        }
    }
    // N has to equal the index of the contour that AddBox appends, because the code and mullion
    // kind are tied to the sash by the names S0, S1 and so on.
    void AddSash(int Level, int N, int Code, int Shtulp)
    {
        AddBox(Level, 0, 100);
        TXMLItem *level = Construct().NamedItem(QString::number(Level));
        level->NamedItem(QStringLiteral("SashCodes"))->NamedItem(QStringLiteral("S") + QString::number(N))->SetAsInteger(Code);
        level->NamedItem(QStringLiteral("Shtulp"))->NamedItem(QStringLiteral("S") + QString::number(N))->SetAsInteger(Shtulp);
    }
    TXMLItem &Construct() { return *document.Root(); }

    TECXMLParser document;
};

TEST_F(AdditionSpreadTest, ALinearAdditionFollowsEveryOpeningByTheLengthItExceedsItsPosition)
{
    // 1250 - 1200 = 50, and this excess is added to each opening: 500 becomes 550 and 700 becomes
    // 750.
    const int delta = LengthDelta(1250, Construct());
    EXPECT_EQ(delta, 50);
    EXPECT_EQ(Spread(Linear, Construct(), QString(), delta).Par1, (QList<double>{550, 750}));
}

// Sashes of level 2 are numbered 1, 2 and those of level 4 are numbered -1, -2, so one list can
// hold both. In SCodes a plain number is a sash code and one with a minus is a mullion kind. With
// "1,-0,3" the sash (1, 0) passes as row 2, while the level 4 sash (3, 2) fails because -2 is not
// listed.
TEST_F(AdditionSpreadTest, RowsByKind)
{
    const struct {
        int Kind;
        QString SCodes;
        QList<double> Par1;
        bool Keep;
    } cases[] = {
        {Piece, {}, {0}, true},
        {FreePosition, {}, {0}, true},
        // a net goes to opening sashes of level 2 (the fixed 16 not) and listed ones of level 4
        {MosquitoNet, {}, {2}, false},
        {MosquitoNet, QStringLiteral("3"), {2, -1}, false},
        // fittings need both the code and the mullion kind listed
        {Fittings, QStringLiteral("1"), {}, false},
        {Fittings, QStringLiteral("1,-0,3"), {2}, false},
        {Fittings, QStringLiteral("16,1,-0,3,-2"), {1, 2, -1}, false},
        {Sandwich, {}, {1, 2, 3}, false},
        {Film, {}, {1, 2, 3}, false},
        {Blinds, {}, {1, 2, 3}, false},
    };
    for (const auto &c : cases) {
        const Rows rows = Spread(c.Kind, Construct(), c.SCodes, 0);
        EXPECT_EQ(rows.Par1, c.Par1) << c.Kind << " " << c.SCodes.toStdString();
        EXPECT_EQ(rows.KeepPar1, c.Keep) << c.Kind;
    }
}

TEST_F(AdditionSpreadTest, RetiredAndUnknownKindsAreRefused)
{
    for (const int kind : {8, 10, 11, 0}) {
        try {
            Spread(kind, Construct(), QString(), 0);
            // Reached only when Spread returns without an error, which would let a kind without
            // rules through.
            ADD_FAILURE() << kind;
        } catch (const Exception &error) {
            // The expected text goes through the same translation as the message, so the check
            // does not depend on the language in use.
            EXPECT_EQ(error.Message(), TranslateText(QStringLiteral("{Данный тип дополнения еще в разработке}!")));
        }
    }
}

TEST_F(AdditionSpreadTest, GlazingBarsAreListedOnceAndClearedAlone)
{
    // The bars 7, 8, 7 give two names, in the order in which they first appear.
    EXPECT_EQ(GlazingBarNames(Construct()), QStringLiteral("Раскладка 18, Раскладка 8"));
    ClearGlazingBars(Construct());
    EXPECT_EQ(Construct().NamedItem(QStringLiteral("6"))->NamedItem(QStringLiteral("Lines"))->Count(), 0);
    // Panes and glazing bars share level 6, so clearing must empty Lines and leave the three pane
    // contours.
    EXPECT_EQ(Construct().NamedItem(QStringLiteral("6"))->NamedItem(QStringLiteral("Conturs"))->Count(), 3);
    EXPECT_EQ(GlazingBarNames(Construct()), QString());
}

} // namespace
