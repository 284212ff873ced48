// The sash entries of the calculation document, the opening-type refusals and
// the assembly walk of the fixture's sashes on the embedded catalogue.

#include "calc_fixture.h"
#include "fixture_databases.h"
#include "fixture_tables.h"

#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/stages/sash_assemblies.h"
#include "calc/stages/sash_fittings.h"
#include "data/brsrv.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Runs the fittings stage on the sash table of a raised model and checks the document entries, the
// refusals and the assembly roots it leaves in the state. Sashes() has to fill the table first;
// CalcSashFittings() then writes the entries under STVORKI, refuses opening types the
// configuration does not allow, and walks the assemblies, in that order. The fixture also builds a
// data module on the embedded catalogue and publishes it through the global DMr for the length of
// a test.
class SashFittingsTest : public ::testing::Test {
protected:
    SashFittingsTest()
    {
        State.Reset();
        State.ResetAt(CalcResetPoint::GlobalVariables);
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
        State.ProductQty = 1;
        FModule = Databases.Module();
        FDmr = std::make_unique<TDMr>(*FModule);
        DMr = FDmr.get();
        State.Hooks.AddCalcWarning = [](const QString &) {};
    }
    ~SashFittingsTest() override
    {
        // DMr is a bare global pointer to an object FDmr owns. It is cleared here because FDmr is
        // freed right after this body.
        DMr = nullptr;
        State.Hooks.AddCalcWarning = nullptr;
        for (int k = 0; k <= 4; ++k) {
            State.SashTable[k] = SashRecord();
            State.CalcRootVars[k].clear();
        }
        State.CalcRootNames.clear();
        State.CurrentSlot = -1;
        State.CalcXML.Clear();
        State.ProductImage = nullptr;
        State.ResetAt(CalcResetPoint::GlobalVariables);
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
    }
    // Appends to the sash table without resetting SashCount, so a caller that raises another model
    // has to set the count to 0 first.
    void Sashes(const char *Model)
    {
        FImage = Fixture.RaiseModel(QString::fromUtf8(Model));
        State.ProductImage = FImage.get();
        CalcSashAssemblies(2);
    }
    TXMLItem *Entry(int NOS) const
    {
        TXMLItem *section = State.CalcXML.Root()->NamedItem(QStringLiteral("STVORKI"));
        // Looking up the index first lets a missing entry come back as nullptr, which the callers'
        // checks rely on.
        const int at = section->IndexOfName(QString::number(NOS));
        return at < 0 ? nullptr : section->SubItems(at);
    }
    static QString Unquoted(const QString &Text)
    {
        // The length check matters for a text made of a single quote mark, which both starts and
        // ends with one; it comes back unchanged.
        return Text.size() >= 2 && Text.startsWith(QLatin1Char('"')) && Text.endsWith(QLatin1Char('"'))
                   ? Text.mid(1, Text.size() - 2)
                   : Text;
    }

    CalcFixture Fixture;
    FixtureDatabases Databases;
    CalcState &State = Calc();
    // Members are destroyed from the bottom up, so FDmr goes before the FModule it was built on.
    std::unique_ptr<TBRSRV> FModule;
    std::unique_ptr<TDMr> FDmr;
    std::unique_ptr<TZkImage> FImage;
};

TEST_F(SashFittingsTest, SashEntriesAsWorkedByHand)
{
    for (const char *model : {"base_window", "shtulp_window"}) {
        SCOPED_TRACE(model);
        State.SashCount = 0;
        State.CalcXML.Clear();
        Sashes(model);
        CalcSashFittings();
        const FixtureFile file(QString::fromUtf8(model) == QLatin1String("base_window")
                                   ? QStringLiteral("base_window.expected.xml")
                                   : QStringLiteral("shtulp_pair.expected.xml"));
        TXMLItem *expected = file.Root().NamedItem(QStringLiteral("STVORKI"));
        // Equal counts catch a surplus sash. Within an entry only the fields listed in the
        // expected file are compared, so an additional field does not fail the test.
        ASSERT_EQ(State.CalcXML.Root()->NamedItem(QStringLiteral("STVORKI"))->SubItemCount(),
                  expected->SubItemCount());
        for (int k = 0; k < expected->SubItemCount(); ++k) {
            TXMLItem *hand = expected->SubItems(k);
            TXMLItem *entry = Entry(hand->Name().toInt());
            ASSERT_NE(entry, nullptr) << hand->Name().toStdString();
            for (int i = 0; i < hand->SubItemCount(); ++i) {
                const QString name = hand->SubItems(i)->Name();
                if (name == QLatin1String("ФурнитурныеОпции"))
                    continue; // the pipeline writes it again later
                EXPECT_EQ(entry->NamedItem(name)->Text().toStdString(),
                          Unquoted(hand->SubItems(i)->Text()).toStdString())
                    << hand->Name().toStdString() << "/" << name.toStdString();
            }
        }
    }
    // Slot 0 of the last sash: the positional values start with H, W, the
    // opening type and the shtulp value; six "-1" follow the sash profile.
    const QStringList &first = State.CalcRootVars[0];
    // The loop ended with shtulp_window, so slot 0 describes its sash 2: 1320 high, 550 wide,
    // shtulp value 2. The size is asserted first so that the reads below stay inside the list.
    ASSERT_GE(first.size(), 18);
    EXPECT_EQ(first.mid(0, 4), (QStringList{QStringLiteral("1320"), QStringLiteral("550"), QStringLiteral("1"),
                                            QStringLiteral("2")}));
    EXPECT_EQ(first.mid(9, 6), QStringList(6, QStringLiteral("-1")));
    EXPECT_EQ(State.CalcRootReq[0].nos, 2);
    EXPECT_EQ(State.CalcRootNames.at(2), QStringLiteral("СтворкаВСборе"));
    EXPECT_EQ(State.CurrentSlot, State.CalcRootNames.size() - 1);
    EXPECT_FALSE(State.SashList.IsEmpty());
}

TEST_F(SashFittingsTest, OpeningTypesRefusedByTheConfiguration)
{
    TXMLItem *portal = Fixture.Document(QStringLiteral("GlobalConfigDoc")).Root()->NamedItem(QStringLiteral("IsPortal"));
    // Code 4 passes with setting 10000 and is refused without it, even when the portal item is
    // true. Code 5 goes the other way: the portal item admits it and the setting does not. Code 13
    // is refused with both off, while code 1 passes with both off.
    const struct {
        int Code;
        bool Setting10000;
        bool Portal;
        bool Refused;
    } cases[] = {
        {4, false, true, true},   // the portal item does not allow it
        {4, true, false, false},
        {5, true, false, true},
        {13, false, false, true},
        {5, false, true, false},
        {1, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Code);
        State.SashCount = 0;
        State.CalcXML.Clear();
        State.SashList.Reset();
        Sashes("base_window");
        // The code is overwritten between the two stages, so one plain model serves for all the
        // opening types in the table.
        State.SashTable[1].SashCode = c.Code;
        Fixture.Settings().Set(QStringLiteral("Flag"), 10000, c.Setting10000);
        portal->SetAsBoolean(c.Portal);
        if (c.Refused) {
            EXPECT_THROW(CalcSashFittings(), EMathError);
            // An empty list shows that the refusal comes before the assembly walk.
            EXPECT_TRUE(State.SashList.IsEmpty());
        } else {
            EXPECT_NO_THROW(CalcSashFittings());
        }
        // The entry is written before the refusal.
        EXPECT_NE(Entry(1), nullptr);
    }
    Fixture.Settings().Set(QStringLiteral("Flag"), 10000, false);
    portal->SetAsBoolean(false);
}

TEST_F(SashFittingsTest, MarkedSashWalksOnlyItsAssemblyObject)
{
    DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
    // A mark is a record with TIP 3, the sash number in PAR1 and a number, held as text, in
    // SKSSIZE.
    const auto mark = [&items](int NOS, const char *Size) {
        AppendRecord(items, [&] {
            items.FieldByName(QStringLiteral("TIP"))->SetAsInteger(3);
            items.FieldByName(QStringLiteral("PAR1"))->SetAsInteger(NOS);
            items.FieldByName(QStringLiteral("SKSSIZE"))->SetAsString(QString::fromUtf8(Size));
        });
    };
    // Other sash, other remainder, no number: not marked.
    mark(2, "11");
    mark(1, "12");
    mark(1, "x1");
    Sashes("base_window");
    CalcSashFittings();
    EXPECT_GE(State.CalcRootNames.size(), 3);

    // This row meets the conditions that the three rows above miss one by one, so the walk shrinks
    // from at least three roots to the assembly object alone. The sash table is kept; only the
    // output of the first run is emptied.
    mark(1, "21");
    State.SashList.Reset();
    State.CalcXML.Clear();
    CalcSashFittings();
    EXPECT_EQ(State.CalcRootNames, QStringList{State.SashTable[1].AssemblyObject});
    EXPECT_EQ(State.CurrentSlot, 0);

    // Without an assembly object a marked sash walks nothing.
    State.SashTable[1].AssemblyObject.clear();
    State.SashList.Reset();
    State.CalcXML.Clear();
    CalcSashFittings();
    EXPECT_TRUE(State.SashList.IsEmpty());
    items.EmptyDataSet();
}

} // namespace
