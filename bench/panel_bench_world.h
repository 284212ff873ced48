#pragma once

#include "calc_fixture.h"
#include "no_prompt.h"

#include "calc/state/calc_state.h"
#include "pricing/pricing_panel.h"

// The calculation fixture with a real panel bound to Calc(); destroying it
// returns the calculation state to what a fresh program finds.
class PanelBenchWorld {
public:
    PanelBenchWorld()
    {
        CalcState &calc = Calc();
        calc.BindEnvironment(&Fixture.Environment());
        calc.BindDesigner(&Designer);
        calc.BindPanel(&Panel);
    }
    ~PanelBenchWorld() { ReturnCalcStateToFresh(); }
    PanelBenchWorld(const PanelBenchWorld &) = delete;
    PanelBenchWorld &operator=(const PanelBenchWorld &) = delete;

    CalcFixture Fixture;
    FixtureDesigner Designer;
    NoPrompt Prompt;
    PricingPanel Panel{Calc(), Prompt};
};
