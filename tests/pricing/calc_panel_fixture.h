#pragma once

#include "calc/state/calc_state.h"
#include "calc_fixture.h"
#include "pricing/panel_prompt.h"
#include "pricing/pricing_panel.h"

#include <gtest/gtest.h>

// Answers the panel's questions as a test sets them and records them.
class FakePrompt : public PanelPrompt {
public:
    int PickDescription(DataSet &Items, TECXMLParser &) override
    {
        Picked << &Items;
        return Choice;
    }
    void ShowHelp(int Topic) override { Topics << Topic; }

    int Choice = -1;
    QList<DataSet *> Picked;
    QList<int> Topics;
};

// A pricing panel over the calculation fixture, with Calc() bound to the
// fixture's data sets, documents and settings and to a designer the test
// fills.
class CalcPanelTest : public ::testing::Test {
protected:
    CalcPanelTest()
    {
        Calc().BindEnvironment(&Fixture.Environment());
        Calc().BindDesigner(&Designer);
    }
    ~CalcPanelTest() override { ReturnCalcStateToFresh(); }

    CalcFixture Fixture;
    FixtureDesigner Designer;
    FakePrompt Prompt;
    PricingPanel Panel{Calc(), Prompt};
};
