#pragma once

#include "pricing/panel_prompt.h"

// A user who never answers: the benchmarks run the panel without questions.
class NoPrompt : public PanelPrompt {
public:
    int PickDescription(DataSet &, TECXMLParser &) override { return -1; }
    void ShowHelp(int) override {}
};
