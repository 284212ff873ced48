/*
 * Supplies the create and free functions of the designer windows to the work session, and connects
 * those windows to the rest of the program through hooks, links and seams. Form1 comes first:
 * Form2 and RasbIn are built on it and are not made without it. The create functions publish a
 * window in its global and set callbacks, most of which check the globals again when called. The
 * free functions for Form1, Form2 and RasbIn withdraw their hooks before deleting the window, so
 * no callback is left pointing at it.
 */
#include "shell/designer_forms_session.h"

#include "calc/state/calc_environment.h"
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
#include "foundation/lang/translation.h"
#include "model/model_tree.h"
#include "offers/pane_collection.h"
#include "platform/errors.h"
#include "platform/report/prepared_report.h"
#include "platform/ui/report/report_preview.h"
#include "pricing/pricing_panel.h"
#include "reports/legacy_reports.h"
#include "reports/report_start.h"
#include "reports/ui/reports_f.h"
#include "shell/help_key.h"
#include "shell/main_f.h"
#include "shell/work_session.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSpinBox>

namespace {

// New models get solid vertical imposts when the global configuration says so.
bool VerticalImposts()
{
    return DM && FieldBoolean(FindItem(DM->GlobalConfigDoc().Root(), QStringLiteral("FIV")));
}

// The designer's built-in reports, shown over the window.
void ShowDesignerReport(const QString &Name, const QString &Title)
{
    if (!ReportsF)
        throw Exception(QStringLiteral("{Модуль отчетов не загружен}"));
    ShowPreparedReport(ReportsF->PrepareLegacyReport(Name), TranslateText(Title), {}, Form1);
}

// The construction's drawings: the whole and, for several frames, each.
void ShowDrawingReport()
{
    // The record count has to be in place before the report is prepared. If ReportsF is missing,
    // this step is skipped and ShowDesignerReport raises the error.
    if (ReportsF && Form1)
        ReportsF->Legacy().DataSource(QStringLiteral("drawing_u5"))->SetRecordCount(Form1->Logic().ReportDrawingCount());
    ShowDesignerReport(QStringLiteral("drawing"), QStringLiteral("{Чертёж изделия}"));
}

// The glass units of the construction calculated last.
void ShowPanesReport()
{
    // Checked here as well as in ShowDesignerReport, because the report data is needed before that
    // call.
    if (!ReportsF)
        throw Exception(QStringLiteral("{Модуль отчетов не загружен}"));
    LegacyReports &legacy = ReportsF->Legacy();
    const PaneList &panes = OfferPanes().Position(PaneKind::Glass);
    // The report data only borrows the pane list, so the pointer is valid for this one report.
    legacy.Data.Panes = &panes;
    // Clears the borrowed pointer on every way out, including an exception while the report is
    // prepared or shown.
    const auto forget = qScopeGuard([&legacy] { legacy.Data.Panes = nullptr; });
    legacy.DataSource(QStringLiteral("panes_u1"))->SetRecordCount(panes.Count());
    ShowDesignerReport(QStringLiteral("Panes"), QStringLiteral("{Заявка на стеклопакеты}"));
}

// The drawing objects of the drawing report: the construction drawn for
// each of its openings, as the report drawings last rendered them (object n
// is opening n + 1).
QImage OpeningPicture(int Index)
{
    // With three images, Index 0 and 1 return elements 1 and 2, and Index 2 gives a null image.
    // Element 0 is never returned here.
    const auto &openings = Calc().Environment().OpeningImages;
    return Index >= 0 && Index + 1 < int(openings.size()) ? openings[std::size_t(Index + 1)] : QImage();
}

// The links test Ctrl at the moment of use, so a command does nothing while that window is absent,
// and this window can be made before it.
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
    links.MakeBalRecA = [] {
        if (Ctrl)
            Ctrl->Action(QStringLiteral("MakeBalRecA")).Execute();
    };
    links.ShowModelControls = [] {
        if (Ctrl) {
            Ctrl->TabSheetModel.SetVisible(true);
            Ctrl->CheckBoxDistConstrTypes.SetVisible(true);
        }
    };
    links.ShowDrawingReport = ShowDrawingReport;
    links.ShowPanesReport = ShowPanesReport;
    ReportStartHooks().DrawingImage = [](int Index) { return Form1 ? Form1->Logic().ReportDrawing(Index) : QImage(); };
    ReportStartHooks().DrawingObjectImage = OpeningPicture;
    // The main form keeps working through this window's logic, so FreeForm1 has to take the
    // pointer back.
    if (mainF)
        mainF->SetCalcWindows(Ctrl, &Form1->Logic());
}

// The image hooks are cleared and the main form is given a null designer before the delete; in the
// other order they could still reach a destroyed window.
void FreeForm1()
{
    ReportStartHooks().DrawingImage = nullptr;
    ReportStartHooks().DrawingObjectImage = nullptr;
    if (mainF)
        mainF->SetCalcWindows(Ctrl, nullptr);
    delete Form1;
    Form1 = nullptr;
}

void CreateForm2()
{
    // Form2 holds on to the designer window it is built with. Without Form1 the slot stays empty
    // and no error is raised, so Form1 must be created earlier.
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
    // The seam goes first, so the designer can no longer ask for a dialog that is being deleted.
    ClassicSeams().ShowOpeningTypes = nullptr;
    delete Form2;
    Form2 = nullptr;
}

void CreateRasbIn()
{
    // As with Form2, this dialog needs the designer's logic and is silently left out without
    // Form1.
    if (!Form1)
        return;
    RasbIn = new TRasbIn(Form1->Logic());
    RasbIn->HelpHook = ShowHelpTopic;
    RasbIn->ClosePanel = [] {
        if (Ctrl && Ctrl->OnClosePanel)
            Ctrl->OnClosePanel();
    };
    // With no dialog the answer is false, the same as when Execute returns false.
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
    // The range is set before the value, because a spin box clamps a new value to the range in
    // force: under 0 to 99, a value of 1200 would become 99.
    dialog.edit1->setRange(Request.SpinMinimum, Request.SpinMaximum);
    dialog.edit1->setValue(Request.SpinValue);
    dialog.SetRatios(Request.RatioX, Request.RatioY);
    SegmentSizeAnswer answer;
    answer.Accepted = dialog.exec() == QDialog::Accepted;
    // A cancelled prompt answers with the request's Total, not with the value the spin box started
    // from.
    answer.Value = answer.Accepted ? dialog.edit1->value() : Request.Total;
    return answer;
}

} // namespace

// Only registers the functions; no window is made here. EnterSZ belongs to no slot, since its
// dialog lives just for one call.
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

// The pointer leads into Form1 and is good only until FreeForm1 runs, so fetch it again rather
// than keep it.
ModelDesigner *SessionDesigner()
{
    return Form1 ? &Form1->Logic() : nullptr;
}
