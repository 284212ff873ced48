// Companion objects of fitting rows and the objects that material rows name
// in ocname, walked on the fixture's embedded catalogue.

#include "calc_fixture.h"
#include "fixture_databases.h"

#include "calc/state/calc_state.h"
#include "calc/matlist/companion_objects.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/form4.h"
#include "data/brsrv.h"

#include <gtest/gtest.h>

namespace {

// Runs the calculation's two companion walks, Form4().GetAdsToFurn over the fitting rows and
// CalcRowMachiningObjects over the material rows, and checks what they leave in the CalcRoot
// arrays. The state is the shared Calc() object, so the constructor resets and binds it before a
// test and the destructor clears and unbinds it after. A test fills the sash table and appends
// rows first, then starts the walk, then compares quantities and variables slot by slot. The name
// list starts as "kept" so that a walk that fails to put it back is noticed.
class CompanionObjectsTest : public ::testing::Test {
protected:
    CompanionObjectsTest()
    {
        State.Reset();
        State.ResetAt(CalcResetPoint::GlobalVariables);
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
        State.ProductQty = 1;
        State.Hooks.AddCalcWarning = [](const QString &) {};
        int id = 9101;
        // Adds the companions as goods of their own, 9101 and 9102, named like the fitting with
        // "_f" appended. "Без пары" gets no such entry.
        for (const char *name : {"Петля_f", "Ручка_f"})
            Databases.Execute(QStringLiteral("BRGLOBAL.FDB"),
                              QStringLiteral("insert into goods (ID, MAT_NAME, MAT_TYPE, MAT_EXPR, GOODP_O5, ZGROUP) "
                                             "values (?, ?, 1, '1', 10, 0)"),
                              {id++, QString::fromUtf8(name)});
        FModule = Databases.Module();
        FDmr = std::make_unique<TDMr>(*FModule);
        DMr = FDmr.get();
        State.CalcRootNames = {QStringLiteral("kept")};
    }
    ~CompanionObjectsTest() override
    {
        // The global pointer is cleared here because FDmr, which owns the object, is destroyed
        // right after this body.
        DMr = nullptr;
        State.Hooks.AddCalcWarning = nullptr;
        for (int k = 0; k <= 3; ++k) {
            State.SashTable[k] = SashRecord();
            State.CalcRootVars[k].clear();
        }
        State.CalcRootNames.clear();
        State.ResetAt(CalcResetPoint::GlobalVariables);
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
    }
    static matlist &Append(MaterialList &List, const char *Prof, int Qty, double Znach, int NOS)
    {
        ++List.Last;
        // Keeps more than ten spare rows behind Last; with Last at 5 and 12 rows, the list grows
        // to 105. Growing can move the rows, so a reference returned earlier must not be used
        // after another Append.
        if (int(List.Rows.size()) <= List.Last + 10)
            List.Rows.resize(size_t(List.Last + 100));
        matlist &row = List.Rows[size_t(List.Last)];
        row = matlist();
        row.prof = QString::fromUtf8(Prof);
        row.qty = Qty;
        row.znach = Znach;
        row.nos = NOS;
        row.nor = 1;
        return row;
    }
    void Sash(int k, int NOS, double W)
    {
        State.SashTable[k] = SashRecord();
        State.SashTable[k].NOS = NOS;
        State.SashTable[k].W = W;
    }
    // QString::number writes 550.0 as "550", so the expected line is "*ШСТВОРКИ=550".
    static QString WidthLine(double W) { return QStringLiteral("*ШСТВОРКИ=") + QString::number(W); }

    CalcFixture Fixture;
    FixtureDatabases Databases;
    CalcState &State = Calc();
    std::unique_ptr<TBRSRV> FModule;
    std::unique_ptr<TDMr> FDmr;
};

TEST_F(CompanionObjectsTest, FittingRowsWalkTheirCompanions)
{
    // Only the first row names a sash (1), so its companion gets the width 550, while the handle's
    // variables stay at two.
    State.SashCount = 1;
    Sash(1, 1, 550);
    MaterialList &list = State.FittingRowList;
    Append(list, "Петля", 2, 1.2, 1);
    Append(list, "Без пары", 1, 1, 0);
    Append(list, "Ручка", 2, 1.5, 0);
    const int before = list.Last;
    Form4().GetAdsToFurn(0);

    // The row without a companion leaves its slot to the next one.
    EXPECT_EQ(State.CalcRootQty[0], 3); // 2 x 1.2 rounded up
    EXPECT_EQ(State.CalcRootQty[1], 3);
    EXPECT_EQ(State.CalcRootVars[0].mid(0, 3), (QStringList{QStringLiteral("1"), QStringLiteral("1"), WidthLine(550)}));
    EXPECT_EQ(State.CalcRootVars[1], (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(State.CalcRootReq[0].nos, 1);
    EXPECT_EQ(State.CalcRootReq[0].a1, 0);
    // Both companions' rows follow, the names are as before.
    EXPECT_EQ(list.Last, before + 2);
    EXPECT_EQ(list.Rows[size_t(before + 1)].prof, QStringLiteral("Петля_f"));
    EXPECT_EQ(list.Rows[size_t(before + 1)].qty, 3);
    EXPECT_EQ(State.CalcRootNames, QStringList{QStringLiteral("kept")});
}

TEST_F(CompanionObjectsTest, RowObjectsOfOcnameTakeTheirSashVariables)
{
    // The row names sash 2, so 600 and not 550 must appear in both of its objects. The ocname text
    // splits at ";" into objects and at "*" into variables, which come out in capitals ahead of
    // the sash's own.
    State.SashCount = 2;
    Sash(1, 1, 550);
    Sash(2, 2, 600);
    Append(State.CalcSpisok, "Створка", 1, 1, 2).ocname = QStringLiteral("X*a=1*k=2;Y");
    Append(State.CalcSpisok, "Рама", 1, 1, 0).ocname = QStringLiteral("Z");
    State.CalcRootVars[2] = {QStringLiteral("untouched")};
    const int before = State.FittingRowList.Last;
    CalcRowMachiningObjects();
    EXPECT_EQ(State.CalcRootVars[0].mid(0, 3),
              (QStringList{QStringLiteral("*A=1"), QStringLiteral("*K=2"), WidthLine(600)}));
    EXPECT_EQ(State.CalcRootVars[1].first(), WidthLine(600));
    EXPECT_EQ(State.CalcRootQty[1], 1);
    EXPECT_EQ(State.CalcRootVars[2], QStringList{QStringLiteral("untouched")}); // the frame row is skipped
    EXPECT_EQ(State.FittingRowList.Last, before);
    EXPECT_EQ(State.CalcRootNames, QStringList{QStringLiteral("kept")});
}

TEST_F(CompanionObjectsTest, RowOfAProductWithoutSashesGetsZeroSashVariables)
{
    // The table still holds a record matching the row's sash number, so a lookup that ignored
    // SashCount would give 777 instead of 0.
    State.SashCount = 0;
    Sash(1, 1, 777); // left over from an earlier product
    Append(State.CalcSpisok, "Створка", 1, 1, 1).ocname = QStringLiteral("X");
    CalcRowMachiningObjects();
    EXPECT_EQ(State.CalcRootVars[0].first(), WidthLine(0));
}

} // namespace
