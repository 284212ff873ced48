#include "shell/designer_forms_session.h"

#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "designer/ui/vbm1.h"
#include "designer/ui/vbm_ms.h"
#include "foundation/xml/ecxml_parser.h"
#include "model/model_tree.h"
#include "pricing/pricing_panel.h"
#include "shell/help_key.h"
#include "shell/main_f.h"
#include "shell/work_session.h"

namespace {

// New models get solid vertical imposts when the global configuration says so.
bool VerticalImposts()
{
    return DM && FieldBoolean(FindItem(DM->GlobalConfigDoc().Root(), QStringLiteral("FIV")));
}

void CreateForm1()
{
    Form1 = new TForm1(Calc(), VerticalImposts());
    DesignerLinks &links = Form1->Logic().Links;
    links.AddToOffer = [] {
        if (Ctrl)
            Ctrl->Action(QStringLiteral("AddToOfferA")).Execute();
    };
    links.ShowPanel = [] {
        if (Ctrl)
            Ctrl->CPExecute(nullptr);
    };
    if (mainF)
        mainF->SetCalcWindows(Ctrl, &Form1->Logic());
}

void FreeForm1()
{
    if (mainF)
        mainF->SetCalcWindows(Ctrl, nullptr);
    delete Form1;
    Form1 = nullptr;
}

} // namespace

void RegisterDesignerForms(WorkSession &Session)
{
    Session.SetFactory(SessionSlot::Form1, {CreateForm1, FreeForm1, {}});
    Session.SetFactory(SessionSlot::MainSizeFrm, {[] {
                                                      MainSizeFrm = new TMainSizeFrm;
                                                      MainSizeFrm->HelpHook = ShowHelpTopic;
                                                      SetMainSizeDialog(MainSizeFrm);
                                                  },
                                                  [] {
                                                      delete MainSizeFrm;
                                                      MainSizeFrm = nullptr;
                                                  },
                                                  {}});
}

ModelDesigner *SessionDesigner()
{
    return Form1 ? &Form1->Logic() : nullptr;
}
