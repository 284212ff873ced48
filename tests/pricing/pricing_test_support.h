#pragma once

#include "calc_fixture.h"
#include "common/widget_support.h"
#include "pricing/panel_prompt.h"
#include "pricing/pricing_panel.h"

#include <QList>
#include <QVariantList>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// The user as the pricing tests play it: records what the panel asks and
// answers with what the test set.
class RecordingPrompt : public PanelPrompt {
public:
    int PickDescription(DataSet &Items, TECXMLParser &Params) override;
    void ShowHelp(int Topic) override { HelpTopics << Topic; }
    void FocusControl(const PanelControl &Control) override { Focused << Control.Name(); }
    int PickListEntry(const QString &Table, bool Editable) override;
    void SetPanelShown(bool Shown) override { PanelShown << Shown; }

    int PickedID = -1;
    int PickCount = 0;
    QList<int> HelpTopics;
    QStringList Focused;
    int PickedListID = 0;
    QStringList PickedLists; // table, " editable" for the editable form
    QList<bool> PanelShown;
};

// The real panel over the calculation fixture: Calc() bound to the
// fixture's environment, a recording designer (a graphic model by default)
// and the panel, which is Ctrl. Destroying it returns the calculation state to
// what a fresh program finds.
class PanelWorld {
public:
    PanelWorld();
    ~PanelWorld();
    PanelWorld(const PanelWorld &) = delete;
    PanelWorld &operator=(const PanelWorld &) = delete;

    CalcFixture Fixture;
    FixtureDesigner Designer;
    RecordingPrompt Prompt;
    PricingPanel Panel;
};

// A test over a PanelWorld, with its parts under short names.
class PanelTest : public ::testing::Test {
protected:
    PanelWorld World;
    CalcFixture &Fixture = World.Fixture;
    FixtureDesigner &Designer = World.Designer;
    RecordingPrompt &Prompt = World.Prompt;
    PricingPanel &Panel = World.Panel;
};

// An in-memory table; ID, W and PID are integers, other fields texts.
std::unique_ptr<DataSet> MemoryTable(const QString &Name, const QStringList &Fields, const QList<QVariantList> &Rows);

