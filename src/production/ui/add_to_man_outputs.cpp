// The batch window's job outputs: the reports of a job, the menu of the
// files they produced, the job's drawings and job file, and the folder of
// the job files.

#include "production/ui/add_to_man_f.h"

#include "foundation/format_settings.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/date_format.h"
#include "foundation/utils/keyboard_state.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/reports/offer_script.h"
#include "offers/ui/command_action.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/ui/report/report_preview.h"
#include "production/cut_job_reports.h"
#include "production/ui/batch_profile_request.h"
#include "reports/ui/reports_f.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QUrl>

namespace {

// The report items of the output menu stand after these three.
constexpr int FirstOutputItem = 3;

// The action belongs to Parent, so with the window as Parent it lasts through every rebuild of the
// output menu, which frees just the items the menu itself owns.
QAction *OutputAction(QObject *Parent, const char *Name, const QString &Caption)
{
    auto *action = new QAction(Caption, Parent);
    action->setObjectName(QLatin1String(Name));
    return action;
}

// fromLocalFile builds a file URL from the plain path, so a drive letter or a space in it is not
// read as part of a web address.
void OpenWithDesktop(const QString &FileName)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(FileName));
}

// The folder the job files go to, as the reports name it.
QString JobFilesFolder()
{
    // Read anew at each call, so the folder follows the working directory of the process.
    return QDir::currentPath() + QStringLiteral("/CUTS");
}

} // namespace

// Creates the output actions, their menu and the buttons that carry them. Panel1 must already have
// its horizontal layout with two entries in it: the layout is cast without a check and the new
// buttons go in at index 2.
void TAddToManf::BuildOutputControls()
{
    StReportPM = new QMenu(this);
    StReportPM->setObjectName(QStringLiteral("StReportPM"));
    ShowSTReportsA = OutputAction(this, "ShowSTReportsA", QString());
    ShowAllA = OutputAction(this, "ShowAllA", QStringLiteral("{Открыть все}"));
    OpenFolderA = OutputAction(this, "OpenFolderA", QStringLiteral("{Открыть папку}"));
    ShowDraftA = OutputAction(this, "ShowDraftA", QStringLiteral("{Чертежи}"));
    ShowXLFileA = OutputAction(this, "ShowXLFileA", QStringLiteral("{Файл задания}"));
    DeleteCutsA = OutputAction(this, "DeleteCutsA", QStringLiteral("DeleteCutsA"));
    DeleteCutsA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // A shortcut fires only through a widget that holds its action. This one gets no menu entry or
    // button here, so without this call Ctrl+D would do nothing.
    addAction(DeleteCutsA);
    // the drawings and the job file work on the job last opened by its row button
    for (QAction *action : {ShowDraftA, ShowXLFileA})
        action->setEnabled(false);
    ConnectCommand(ShowAllA, this, [this] { ShowAllAExecute(); });
    ConnectCommand(OpenFolderA, this, [this] { OpenFolderAExecute(); });
    ConnectCommand(ShowDraftA, this, [this] { ShowDraftAExecute(); });
    ConnectCommand(ShowXLFileA, this, [this] { ShowXLFileAExecute(); });
    ConnectCommand(DeleteCutsA, this, [this] { DeleteCutsAExecute(); });

    auto *buttons = static_cast<QHBoxLayout *>(Panel1->layout());
    BitBtnDraft = new QPushButton(ShowDraftA->text(), Panel1);
    BitBtnDraft->setObjectName(QStringLiteral("BitBtnDraft"));
    BitBtnXLFile = new QPushButton(ShowXLFileA->text(), Panel1);
    BitBtnXLFile->setObjectName(QStringLiteral("BitBtnXLFile"));
    // Each button mirrors its action: a click triggers the action, and a change of the action
    // carries its enabled state back to the button. Code elsewhere therefore switches the action
    // alone. Every insert at index 2 pushes the earlier ones right, which leaves BitBtn5,
    // BitBtnXLFile, BitBtnDraft from left to right.
    for (const std::pair<QPushButton *, QAction *> &carried :
         {std::pair{BitBtnDraft, ShowDraftA}, std::pair{BitBtnXLFile, ShowXLFileA}}) {
        QPushButton *button = carried.first;
        QAction *action = carried.second;
        // Set by hand because the action was disabled before the connection below existed, and
        // changed reports later changes only.
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        buttons->insertWidget(2, button);
    }
    BitBtn5 = new QPushButton(QStringLiteral("{Заявка на профиль}"), Panel1);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn5->setEnabled(false);
    // BitBtn5Click raises when the reports module is not loaded. The error is shown here because
    // an exception must not leave a slot and pass through Qt's event loop.
    connect(BitBtn5, &QPushButton::clicked, this, [this] {
        try {
            BitBtn5Click();
        } catch (const Exception &error) {
            ShowError(error);
        }
    });
    buttons->insertWidget(2, BitBtn5);
}

// Both job indexes are set before the run, so the reports and the window agree on the job while
// the stages come in. FSelectedJob stays as it is, so running reports does not redirect the menu,
// the drawings or the job file.
void TAddToManf::RunCutJobsReports(int Job)
{
    FJobReports->SetCurrentJob(Job);
    FCurrentJob = Job;
    FJobReports->RunCutJobsReports([this](const QString &Code) { Stage(Code); });
}

// Makes Job the selected one and fills the menu with the fixed entries, then one item per output.
// The item's Tag is its index in Outputs(Job), which SSRClick looks up again through FSelectedJob,
// so the two must be set together.
void TAddToManf::BuildStReportMenu(int Job)
{
    FSelectedJob = Job;
    for (QAction *action : {ShowDraftA, ShowXLFileA})
        action->setEnabled(true);
    // The old output items and the separator belong to the menu and go with each rebuild. ShowAllA
    // and OpenFolderA belong to the window, are merely taken out, and are added again below.
    for (QAction *item : StReportPM->actions())
        if (item->parent() == StReportPM)
            item->deleteLater();
    StReportPM->clear();
    // These three entries must match FirstOutputItem. With a fourth one here, ShowAllAExecute
    // would trigger it as if it were an output; with one less, it would skip the first output.
    StReportPM->addAction(ShowAllA);
    StReportPM->addAction(OpenFolderA);
    StReportPM->addSeparator();
    const QList<CutJobOutput> &outputs = FJobReports->Outputs(Job);
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const CutJobOutput &output = outputs[i];
        auto *item = new QAction(StReportPM);
        // The host sets the item up first, so that a caption stored with the output wins over what
        // the host has set.
        if (OffersReportHost *host = OffersReport())
            host->UpdateActionByReport(item, output.NO);
        if (!output.Caption.isEmpty())
            item->setText(output.Caption);
        // More than a hint: OpenFolderAExecute takes the folder from this path.
        item->setToolTip(output.FileName);
        item->setStatusTip(output.FileName);
        item->setProperty("Tag", int(i));
        connect(item, &QAction::triggered, this, [this, item] { SSRClick(item); });
        StReportPM->addAction(item);
    }
}

// The menu is rebuilt at each press, so it shows the outputs as they are now. popup returns at
// once, and the choice arrives later through the item's triggered signal.
void TAddToManf::ShowSTReportsAExecute(int Job)
{
    BuildStReportMenu(Job);
    StReportPM->popup(QCursor::pos());
}

// The output list is read afresh, so an index beyond its present end is ignored instead of being
// trusted from the time the menu was built.
void TAddToManf::SSRClick(QAction *Output)
{
    const QList<CutJobOutput> &outputs = FJobReports->Outputs(FSelectedJob);
    const int at = Output->property("Tag").toInt();
    if (at < 0 || at >= outputs.size())
        return;
    const CutJobOutput &output = outputs[at];
    // The name is shown in addition: once the message is closed, the file is opened as usual.
    if (IsShiftDown())
        MessageDlg(output.FileName, TMsgDlgType::mtInformation, mbOK);
    // The case of the extension does not matter. A pages file goes to the report host alone and
    // returns here even without a host, so it never reaches the desktop's program.
    if (QFileInfo(output.FileName).suffix().compare(QLatin1String("FP3"), Qt::CaseInsensitive) == 0) {
        if (OffersReportHost *host = OffersReport())
            host->ShowPagesFile(output.FileName, output.Printer);
        return;
    }
    OpenWithDesktop(output.FileName);
}

// Works on the menu as last built, so BuildStReportMenu must have run for the wanted job. A menu
// without outputs ends before the first turn of the loop.
void TAddToManf::ShowAllAExecute()
{
    const QList<QAction *> items = StReportPM->actions();
    for (qsizetype i = FirstOutputItem; i < items.size(); ++i)
        items[i]->trigger();
}

// The folder is that of the first output, not JobFilesFolder: an output /work/CUTS/a.xls opens
// /work/CUTS. Without outputs nothing happens.
void TAddToManf::OpenFolderAExecute()
{
    const QList<QAction *> items = StReportPM->actions();
    if (items.size() > FirstOutputItem)
        OpenWithDesktop(QFileInfo(items[FirstOutputItem]->toolTip()).absolutePath());
}

// Job numbers start at 1 and the vector at 0, so job 2 is Jobs()[1]; 0 means no job selected. The
// job's drawings are joined in their stored order into one report and shown together.
void TAddToManf::ShowDraftAExecute()
{
    if (FSelectedJob < 1 || FSelectedJob > int(Jobs().size()))
        return;
    PreparedReport all;
    for (const QByteArray &drawing : Jobs()[std::size_t(FSelectedJob - 1)].Drawings) {
        if (drawing.isEmpty())
            continue;
        PreparedReport pages;
        pages.FromBytes(drawing);
        all.AppendPages(pages);
    }
    if (OffersReportHost *host = OffersReport())
        host->ShowPages(all.ToBytes());
}

// A report script works out the name of the job file: the window passes its values in as script
// variables, runs the script and reads the variable filename back. The script must be compiled
// before the variables are set, and they must be set before it runs.
void TAddToManf::ShowXLFileAExecute()
{
    OffersReportHost &host = RequiredReportHost();
    host.ClearMainScript();
    host.LoadMainScript(615, 15, QStringLiteral("getfnono.txt"));
    host.AddCustomFunctions();
    if (!host.CompileMainScript()) {
        MessageDlg(host.ScriptErrorMessage() + u' ' + host.ScriptErrorPosition(), TMsgDlgType::mtError, mbOK);
        return;
    }
    // Empties the host's main script on every way out from here, a raised error included, so it
    // does not stay behind in the shared host. The result has to be read before this goes out of
    // scope.
    struct ClearAfter {
        OffersReportHost &Host;
        ~ClearAfter() { Host.ClearMainScript(); }
    } clear{host};
    host.SetScriptVariable(QStringLiteral("FDIR"), QString(QDir::currentPath() + u'/'));
    host.SetScriptVariable(QStringLiteral("SDATE"), FormatMonthYear(FContext.BatchDate));
    host.SetScriptVariable(QStringLiteral("LDATE"), FContext.BatchDate.toString(ShortDateFormat()));
    // The serial number counts on from the spin box, which holds that of job 1: with 120 there,
    // job 3 gets 120 + 3 - 1 = 122.
    host.SetScriptVariable(QStringLiteral("SN"), FSelectedJob + SpinEdit4->value() - 1);
    // The script gets the size without the sign, so -2 is passed as 2, while the optimisation step
    // takes the signed value.
    host.SetScriptVariable(QStringLiteral("OPTPROFILE"), qAbs(OptProfSE->value()));
    host.SetScriptVariable(QStringLiteral("PARTNAME"), FContext.BatchName);
    host.ExecuteMainScript();
    const QString fileName = host.ScriptVariable(QStringLiteral("filename")).toString();
    if (!fileName.isEmpty())
        OpenWithDesktop(fileName);
}

// The report reads the window through a source object on this stack, so the shared report data may
// point to it only during this call.
void TAddToManf::BitBtn5Click(bool Show)
{
    if (!ReportsF)
        throw Exception(QStringLiteral("{Модуль отчетов не загружен}"));
    BatchProfileRequest source(*this);
    LegacyReports &legacy = ReportsF->Legacy();
    legacy.Data.ProfReq = &source;
    // Runs on return and on a raised error alike. Being declared after source, it is destroyed
    // first, so the pointer is cleared before the object it points to is gone.
    const auto forget = qScopeGuard([&legacy] { legacy.Data.ProfReq = nullptr; });
    // One report row per job; the source maps row 0 to job 1. The count and ProfReq must both be
    // in place before the report is prepared.
    legacy.DataSource(QStringLiteral("profreq_u1"))->SetRecordCount(int(Jobs().size()));
    PreparedReport &request = ReportsF->PrepareLegacyReport(QStringLiteral("ProfReq"));
    if (Show)
        ShowPreparedReport(request, TranslateText(QStringLiteral("{Заявка на профиль}")), {}, this);
    else
        PagesStream() = request.ToBytes();
}

// The folder goes with its subfolders and the files of every job, not just the selected one. Any
// answer but OK leaves it untouched.
void TAddToManf::DeleteCutsAExecute()
{
    if (MessageDlg(QStringLiteral("Удалить папку CUTS?"), TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    QDir(JobFilesFolder()).removeRecursively();
}
