#include "shell/designer_forms_session.h"

#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "designer/classic/opening_types.h"
#include "designer/designer_seams.h"
#include "designer/ui/enter_sz_f.h"
#include "designer/ui/rasb_in_f.h"
#include "designer/ui/vbm1.h"
#include "designer/ui/vbm2.h"
#include "designer/ui/vbm_ms.h"
#include "foundation/xml/ecxml_parser.h"
#include "model/model_tree.h"
#include "pricing/pricing_panel.h"
#include "shell/help_key.h"
#include "shell/main_f.h"
#include "shell/work_session.h"

#include <QLabel>
#include <QSpinBox>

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
    links.ShowHelp = ShowHelpTopic;
    links.PrizeCC = [] {
        if (Ctrl)
            Ctrl->Action(QStringLiteral("PrizeCC")).Execute();
    };
    links.ShowModelControls = [] {
        if (Ctrl) {
            Ctrl->TabSheetModel.SetVisible(true);
            Ctrl->CheckBoxDistConstrTypes.SetVisible(true);
        }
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

void CreateForm2()
{
    if (!Form1)
        return;
    Form2 = new TForm2(*Form1, Calc().LineModel, OpeningTypes());
    Form2->HelpHook = ShowHelpTopic;
    ClassicSeams().ShowOpeningTypes = [](DesignerWindow &) {
        if (Form2)
            Form2->exec();
    };
}

void FreeForm2()
{
    ClassicSeams().ShowOpeningTypes = nullptr;
    delete Form2;
    Form2 = nullptr;
}

void CreateRasbIn()
{
    if (!Form1)
        return;
    RasbIn = new TRasbIn(Form1->Logic());
    RasbIn->HelpHook = ShowHelpTopic;
    RasbIn->ClosePanel = [] {
        if (Ctrl && Ctrl->OnClosePanel)
            Ctrl->OnClosePanel();
    };
    ClassicSeams().ShowRasbIn = [](RasbInValues &Values) { return RasbIn && RasbIn->Execute(Values); };
}

void FreeRasbIn()
{
    ClassicSeams().ShowRasbIn = nullptr;
    delete RasbIn;
    RasbIn = nullptr;
}

// The size dialog is made for each prompt.
SegmentSizeAnswer EnterSegmentSize(const SegmentSizeRequest &Request)
{
    TEnterSZ dialog(Form1);
    dialog.Label1->setText(Request.Caption);
    dialog.edit1->setRange(Request.SpinMinimum, Request.SpinMaximum);
    dialog.edit1->setValue(Request.SpinValue);
    dialog.SetRatios(Request.RatioX, Request.RatioY);
    SegmentSizeAnswer answer;
    answer.Accepted = dialog.exec() == QDialog::Accepted;
    answer.Value = answer.Accepted ? dialog.edit1->value() : Request.Total;
    return answer;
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
    Session.SetFactory(SessionSlot::RasbIn, {CreateRasbIn, FreeRasbIn, {}});
    Session.SetFactory(SessionSlot::Form2, {CreateForm2, FreeForm2, {}});
    ClassicSeams().EnterSZ = EnterSegmentSize;
}

ModelDesigner *SessionDesigner()
{
    return Form1 ? &Form1->Logic() : nullptr;
}
