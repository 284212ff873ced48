/*
 * Checks how several calculation panels share one bulk change dialog: where they dock, how the
 * first panel's boxes reach the others, and how a shared option is marked and read. The fixture
 * fills two hooks, one handing out a new panel bound to Calc(), the other noting which panel is
 * lent back and rebinding Calc() to it. Calc() and the hooks outlive a test, so they are set
 * before any ChParamsPanels exists and reset afterwards.
 */
#include "calc_fixture.h"
#include "fixture_panel.h"

#include "calc/state/calc_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "offers/ui/ch_params_f.h"
#include "offers/view_offers_hooks.h"
#include "pricing/panel_controls.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"

#include "common/widget_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLayout>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

// The bulk change's panels over the calculation fixture: every panel the
// session hands over is a new panel window; the panel lent back is noted.
class ChParamsPanelsTest : public ::testing::Test {
protected:
    ChParamsPanelsTest()
    {
        Calc().BindEnvironment(&Fixture.Environment());
        Calc().BindDesigner(&Designer);
        Model = Fixture.RaiseModel(QStringLiteral("base_window"));
        Designer.Model = Model.get();
        Designer.Tip = 7;
        // Each call builds a parentless panel with option 3 and binds it to Calc(), so the newest
        // panel stays bound until another is lent. The fixture keeps no pointer to it and leaves
        // deleting it to the caller.
        OffersHooks().KeepCalcPanel = [] {
            auto *panel = new TCtrl(Calc());
            panel->Panel().AddOfferOption(3, QStringLiteral("Москитная сетка"));
            Calc().BindPanel(&panel->Panel());
            return panel;
        };
        OffersHooks().LendCalcPanel = [this](TCtrl *Panel) {
            Lent << Panel;
            Calc().BindPanel(Panel ? &Panel->Panel() : nullptr);
        };
    }
    ~ChParamsPanelsTest() override
    {
        // The lend hook captures this and Calc() was given pointers to members, so both are reset
        // here, before the members are destroyed.
        OffersHooks() = {};
        ReturnCalcStateToFresh();
    }

    CalcFixture Fixture;
    FixtureDesigner Designer;
    std::unique_ptr<TZkImage> Model;
    QList<TCtrl *> Lent;
};

TEST_F(ChParamsPanelsTest, PanelsDockSideBySideAndTheFirstPanelsBoxesWin)
{
    TChParamsF dialog;
    {
        // The panels object ends with this block while the dialog lives on, so the checks after it
        // see what its destruction leaves behind.
        ChParamsPanels panels(dialog);
        panels.KeepPanel(true);
        panels.KeepPanel(false);
        ASSERT_EQ(panels.Count(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(dialog.ScrollBox->widget()->isAncestorOf(&panels.Panel(i))) << i;
        // the first panel leads with its discounts; its options lie below
        // both panels, outside either
        TCtrl &lead = panels.Panel(0);
        auto *discounts = lead.findChild<QWidget *>(QStringLiteral("GroupBoxRed"));
        auto *systems = lead.findChild<QWidget *>(QStringLiteral("ComboBoxPS"));
        ASSERT_TRUE(discounts && systems);
        // The dialog is not shown here, so both layouts are activated by hand; positions read
        // earlier could still be those from before the layout ran.
        dialog.ScrollBox->widget()->layout()->activate();
        lead.layout()->activate();
        EXPECT_LT(discounts->mapTo(&lead, QPoint()).x(), systems->mapTo(&lead, QPoint()).x());
        QWidget *options = dialog.ScrollBox->widget()->findChild<QWidget *>(QStringLiteral("PageControlOpt"));
        ASSERT_NE(options, nullptr);
        EXPECT_FALSE(lead.isAncestorOf(options));
        EXPECT_FALSE(panels.Panel(1).isAncestorOf(options));
        EXPECT_FALSE(options->isHidden());

        TCtrl &first = panels.Panel(0);
        TCtrl &second = panels.Panel(1);
        first.Panel().CheckBox1.SetChecked(true);
        second.Panel().CheckBox1.SetChecked(false);
        // A grayed box counts as undecided and is left out of ChosenOptions(); once ungrayed and
        // ticked further down, option 3 is reported as true.
        panels.MarkMixedOption(QStringLiteral("3"));
        EXPECT_TRUE(first.Panel().OfferOption(3)->Grayed());
        EXPECT_TRUE(panels.ChosenOptions().isEmpty());

        TECXMLParser model;
        // Writing model 1 lends the second panel once and gives it the first panel's value: its
        // CheckBox1 was unticked above and comes out ticked.
        panels.WriteModel(1, model);
        EXPECT_EQ(Lent, QList<TCtrl *>{&second});
        EXPECT_TRUE(second.Panel().CheckBox1.Checked());
        EXPECT_GT(model.Root()->Count(), 0);

        first.Panel().OfferOption(3)->SetGrayed(false);
        first.Panel().OfferOption(3)->SetChecked(true);
        EXPECT_EQ(panels.ChosenOptions(), (QMap<QString, bool>{{QStringLiteral("3"), true}}));
    }
    // the session gets a fresh panel of its own back before the kept ones go
    EXPECT_EQ(Lent.last(), nullptr);
    // the options went with their panel
    EXPECT_EQ(dialog.ScrollBox->widget()->findChild<QWidget *>(QStringLiteral("PageControlOpt")), nullptr);
}

class ChParamsScreenshots : public ChParamsPanelsTest {};

TEST_F(ChParamsScreenshots, TwoPanelsWithTheirOptions)
{
    TChParamsF dialog;
    ChParamsPanels panels(dialog);
    panels.KeepPanel(true);
    panels.KeepPanel(false);
    panels.MarkMixedOption(QStringLiteral("3"));
    dialog.show();
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    const QImage picture = SaveScreenshot(dialog, QStringLiteral("ch_params.png"));
    EXPECT_FALSE(picture.isNull());
    // wider than the screen no more: the scroll box scrolls the panels
    EXPECT_LE(dialog.width(), QGuiApplication::primaryScreen()->availableSize().width());
}

} // namespace
