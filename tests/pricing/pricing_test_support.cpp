#include "pricing_test_support.h"

#include "calc/state/calc_state.h"

int RecordingPrompt::PickDescription(DataSet &, TECXMLParser &)
{
    ++PickCount;
    return PickedID;
}

int RecordingPrompt::PickListEntry(const QString &Table, bool Editable)
{
    PickedLists << Table + (Editable ? QStringLiteral(" editable") : QString());
    return PickedListID;
}

PanelWorld::PanelWorld()
    : Panel(Calc(), Prompt)
{
    ReturnCalcStateToFresh();
    CalcState &state = Calc();
    state.BindEnvironment(&Fixture.Environment());
    state.BindDesigner(&Designer);
    state.BindPanel(&Panel);
    Ctrl = &Panel;
}

PanelWorld::~PanelWorld()
{
    Ctrl = nullptr;
    ReturnCalcStateToFresh();
}
