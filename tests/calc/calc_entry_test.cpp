// The calculation entry: which model types it calculates, passes or refuses,
// and the guard that keeps a second calculation out while one runs.

#include "fixture_panel.h"

#include "calc/pipeline/calc_entry.h"
#include "calc/stages/position_check_hook.h"
#include "calc/state/calc_state.h"
#include "calc/matlist/form4.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class CalcEntryTest : public ::testing::Test {
protected:
    CalcEntryTest()
    {
        State.BindPanel(&Panel);
        State.BindDesigner(&Designer);
        State.ConstrSessionActive = true;
    }
    ~CalcEntryTest() override
    {
        State.CalcValid = false;
        State.ConstrSessionActive = false;
        State.BindDesigner(nullptr);
        State.BindPanel(nullptr);
    }
    // The message of what the entry raised; empty when it passed.
    QString Entry()
    {
        try {
            Form4().FormActivate();
        } catch (const Exception &e) {
            return e.RawMessage();
        }
        return QString();
    }

    FixturePanel Panel;
    FixtureDesigner Designer;
    CalcState &State = Calc();
};

TEST_F(CalcEntryTest, ModelTypesItCalculatesPassesOrRefuses)
{
    const QString classic = QStringLiteral("32 сборка рассчитывает только конструкции в НГР!");
    const struct {
        int Tip;
        bool Valid;
        QString Raised;
    } cases[] = {
        {0, false, classic},   // a classic model has no calculation
        {4, false, classic},
        {0, true, QString()},  // its results are up to date: the caller keeps them
        {7, true, QString()},  // the graphic model's calculation returns at once
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Tip);
        Designer.Tip = c.Tip;
        State.CalcValid = c.Valid;
        EXPECT_EQ(Entry(), c.Raised);
        EXPECT_EQ(State.CalcValid, c.Valid);
        EXPECT_EQ(Panel.ApplyCount, 0);
    }
}

TEST_F(CalcEntryTest, AClassicModelPassesOnceItsStoredResultsAreRestored)
{
    const QString classic = QStringLiteral("32 сборка рассчитывает только конструкции в НГР!");
    const struct {
        const char *What;
        int Tip;
        bool Valid;
        bool Restores; // the slot marks the results current
        int Asked;
        QString Raised;
    } cases[] = {
        {"restored", 0, false, true, 1, QString()},
        {"nothing stored", 0, false, false, 1, classic},
        {"already current", 0, true, true, 0, QString()},
    };
    int asked = 0;
    bool restores = false;
    ClassicStoredResults() = [&] {
        ++asked;
        State.CalcValid = restores;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        asked = 0;
        restores = c.Restores;
        Designer.Tip = c.Tip;
        State.CalcValid = c.Valid;
        EXPECT_EQ(Entry(), c.Raised);
        EXPECT_EQ(asked, c.Asked);
    }
    ClassicStoredResults() = nullptr;
}

TEST_F(CalcEntryTest, AnEntryWhileACalculationRunsIsRefused)
{
    // Even with results up to date: skipping silently would hand the caller
    // the half-built results of the running calculation.
    State.CalcValid = true;
    {
        const CalculationGuard running;
        EXPECT_TRUE(CalculationGuard::Running());
        EXPECT_TRUE(Entry().contains(QStringLiteral("{Расчет изделия уже выполняется}")));
        Designer.Tip = 0;
        EXPECT_FALSE(Entry().isEmpty());
    }
    EXPECT_FALSE(CalculationGuard::Running());
    EXPECT_TRUE(Entry().isEmpty());
}

TEST_F(CalcEntryTest, AnotherThreadIsRefused)
{
    State.CalcValid = true;
    QString raised;
    std::thread other([&] { raised = Entry(); });
    other.join();
    EXPECT_TRUE(raised.contains(QStringLiteral("{Расчет изделия выполняется только в основном потоке программы}")));
    EXPECT_FALSE(CalculationGuard::Running());
}

} // namespace
