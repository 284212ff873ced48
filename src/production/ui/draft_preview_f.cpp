// The station's window: its controls, keys, timer, saved settings and the
// embedded report preview.

#include "production/ui/draft_preview_f.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/settings/access_passwords.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/registry.h"
#include "offers/exchange/offers_report_host.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/ui/report/report_preview.h"
#include "production/scan_state.h"
#include "reports/script/script_functions.h"
#include "reports/ui/reports_f.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Returns the widget it was given, so a control can be created, named and stored in its member in
// one expression.
template <typename T>
T *Named(T *Widget, const char *Name)
{
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}

// The font is copied, changed and set back, so the size grows from the label's own default: 9
// points become 13.
QLabel *BigLabel(const char *Name, QWidget *Parent)
{
    auto *label = Named(new QLabel(Parent), Name);
    QFont font = label->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// BuildForm must come first, because FormCreate writes into EditBarCode and the preview and may
// start TimerUpdate.
TDraftPreviewF::TDraftPreviewF(QWidget *parent)
    : QMainWindow(parent)
{
    BuildForm();
    FormCreate();
}

// The settings are saved here, while the child widgets still exist; the QWidget base class deletes
// them after this body has run.
TDraftPreviewF::~TDraftPreviewF()
{
    FormDestroy();
}

void TDraftPreviewF::BuildForm()
{
    setObjectName(QStringLiteral("DraftPreviewF"));
    setWindowTitle(QStringLiteral("{Просмотр чертежей}"));
    resize(1000, 700);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);

    Panel2 = Named(new QWidget(central), "Panel2");
    auto *top = new QHBoxLayout(Panel2);
    top->setContentsMargins(0, 0, 0, 0);
    PanelOfferPart = Named(new QWidget(Panel2), "PanelOfferPart");
    auto *offerPart = new QVBoxLayout(PanelOfferPart);
    LabelOffer = BigLabel("LabelOffer", PanelOfferPart);
    LabelPart = Named(new QLabel(PanelOfferPart), "LabelPart");
    offerPart->addWidget(LabelOffer);
    offerPart->addWidget(LabelPart);
    PanelRackUser = Named(new QWidget(Panel2), "PanelRackUser");
    auto *rackUser = new QVBoxLayout(PanelRackUser);
    LabelRack = Named(new QLabel(PanelRackUser), "LabelRack");
    LabelUser = Named(new QLabel(PanelRackUser), "LabelUser");
    rackUser->addWidget(LabelRack);
    rackUser->addWidget(LabelUser);
    PanelError = BigLabel("PanelError", Panel2);
    PanelError->setStyleSheet(QStringLiteral("color: #b00000"));
    // Panel1 lies inside Panel2, so disabling Panel2 during a scan disables Panel1 too. The Escape
    // and Space test in keyPressEvent relies on that.
    Panel1 = Named(new QWidget(Panel2), "Panel1");
    auto *scan = new QHBoxLayout(Panel1);
    auto *caption = new QLabel(QStringLiteral("{Штрихкод}"), Panel1);
    EditBarCode = Named(new QLineEdit(Panel1), "EditBarCode");
    EditBarCode->setMinimumWidth(220);
    caption->setBuddy(EditBarCode);
    BitBtn2 = Named(new QPushButton(Panel1), "BitBtn2");
    scan->addWidget(caption);
    scan->addWidget(EditBarCode);
    scan->addWidget(BitBtn2);
    top->addWidget(PanelOfferPart, 1);
    top->addWidget(PanelRackUser);
    top->addWidget(PanelError, 1);
    top->addWidget(Panel1);

    PanelMainError = Named(new QWidget(central), "PanelMainError");
    auto *main = new QVBoxLayout(PanelMainError);
    main->setContentsMargins(0, 0, 0, 0);
    PanelFR = Named(new QWidget(PanelMainError), "PanelFR");
    // Without its own background the panel would not paint the yellow that ShowReport puts into
    // its palette.
    PanelFR->setAutoFillBackground(true);
    auto *frame = new QVBoxLayout(PanelFR);
    frame->setContentsMargins(0, 0, 0, 0);
    frxReportPreview = Named(new ReportPreview(PanelFR), "frxReportPreview");
    // A print after each pass goes without the print dialog.
    ReportPreviewHooks hooks;
    hooks.ShowPrintDialog = false;
    frxReportPreview->SetHooks(hooks);
    frame->addWidget(frxReportPreview);
    // The preview's tools stand below its pages, out of the scanned labels' way.
    if (auto *tools = qobject_cast<QBoxLayout *>(frxReportPreview->layout())) {
        // The toolbar is taken out and added again, which puts it at the end of the box layout. If
        // the preview's layout is of another type, the toolbar stays where it was.
        tools->removeWidget(frxReportPreview->ToolBar);
        tools->addWidget(frxReportPreview->ToolBar);
    }
    MemoError = Named(new QPlainTextEdit(PanelMainError), "MemoError");
    MemoError->setReadOnly(true);
    QFont font = MemoError->font();
    font.setPointSize(font.pointSize() + 6);
    MemoError->setFont(font);
    MemoError->setStyleSheet(QStringLiteral("color: #b00000"));
    // MemoError and PanelFR share one area. A failed scan shows the memo and hides the report
    // panel through ClearPreview, and the next scan hides the memo first.
    MemoError->hide();
    main->addWidget(PanelFR, 1);
    main->addWidget(MemoError, 1);
    layout->addWidget(Panel2);
    layout->addWidget(PanelMainError, 1);
    setCentralWidget(central);
    PanelFR->hide();

    UpdateDraftA = Named(new QAction(QStringLiteral("{Показать}"), this), "UpdateDraftA");
    DesignReportA = Named(new QAction(QStringLiteral("{Дизайнер отчетов}"), this), "DesignReportA");
    DesignReportA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    CloseAppA = Named(new QAction(QStringLiteral("{Выход}"), this), "CloseAppA");
    CloseAppA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QMenu *menu = menuBar()->addMenu(QStringLiteral("{Файл}"));
    menu->addAction(DesignReportA);
    menu->addSeparator();
    menu->addAction(CloseAppA);
    addAction(UpdateDraftA);
    BitBtn2->setText(UpdateDraftA->text());
    // The button and the Enter key in the barcode field both trigger this action, so a scan has
    // one way into UpdateDraftAExecute.
    connect(BitBtn2, &QPushButton::clicked, UpdateDraftA, &QAction::trigger);
    connect(UpdateDraftA, &QAction::triggered, this, &TDraftPreviewF::UpdateDraftAExecute);
    connect(DesignReportA, &QAction::triggered, this, &TDraftPreviewF::DesignReportAExecute);
    connect(CloseAppA, &QAction::triggered, this, &QWidget::close);
    // The filter sees the field's key presses before the line edit does, which lets Enter start
    // the scan.
    EditBarCode->installEventFilter(this);

    TimerUpdate = Named(new QTimer(this), "TimerUpdate");
    connect(TimerUpdate, &QTimer::timeout, this, &TDraftPreviewF::TimerUpdateTimer);
    // Runs last, when the captions, menu entries and the button text copied from the action are
    // all in place.
    TranslateForm(this);
}

// Client 12 gets a key ending in "Brelmox_1_12", and client -1 one ending in "Brelmox_1_-1".
// Loading and saving must both use this method, or the settings are not found again.
QString TDraftPreviewF::RegKey() const
{
    return QStringLiteral("\\Software\\Qel\\Brelmox_1_") + QString::number(DM->GetClientID());
}

void TDraftPreviewF::FormCreate()
{
    try {
        // The last barcode is restored for client -1 alone, the same condition under which
        // FormDestroy saves it.
        if (DM->GetClientID() == -1)
            EditBarCode->setText(LoadStringFromRegistry(RegistryCurrentUser, RegKey(), QStringLiteral("CurBarCode")));
        // FormDestroy stores 0 when the preview was not in percent mode, so 0 here means that the
        // preview keeps its default zoom. A saved scale of 1.25 comes back as 125.
        const int zoom = LoadIntegerFromRegistry(RegistryCurrentUser, RegKey(), QStringLiteral("PageZoom"), 0);
        if (zoom > 0)
            frxReportPreview->SetZoomPercent(zoom);
    } catch (const Exception &) {
        // Settings that do not read leave the defaults.
    }
    DataSet &areas = *DM->NConfig;
    if (!areas.Active())
        areas.Open();
    areas.SetFiltered(true);
    // Sorting by ID fixes the order of FAreas, and with it the area that index 0 selects below.
    areas.SetIndexFieldNames(QStringLiteral("ID"));
    for (areas.First(); !areas.Eof(); areas.Next()) {
        // Both helpers read the dataset's current record, so they give the values of the row the
        // loop stands on.
        auto integer = [&areas](const char *name) { return areas.FieldByName(QLatin1String(name))->AsInteger(); };
        auto text = [&areas](const char *name) { return areas.FieldByName(QLatin1String(name))->AsString(); };
        FAreas << ProductionArea{.ID = integer("ID"),
                                 .AreaNo = integer("AreaNo"),
                                 .NAME = text("NAME"),
                                 .CNOR = integer("CNOR"),
                                 .CNOS = integer("CNOS"),
                                 .CNOP = integer("CNOP"),
                                 .CNOK = integer("CNOK"),
                                 .CWMode = integer("CWMode"),
                                 .RepNo = integer("RepNo"),
                                 .PrintAfter = integer("PrintAfter"),
                                 .FreeScan = integer("FreeScan"),
                                 .UpdateTime = integer("UpdateTime"),
                                 .ErrorSound = text("ERRORSOUND"),
                                 .Prefix = text("PREFIX")};
    }
    // An index of -1 marks a station without areas. Area() must not be called then, and
    // ShowReport, PlayError and the timer start test for it.
    FArea = FAreas.isEmpty() ? -1 : 0;
    // The scan code searches these lists with Locate and does not open them itself.
    for (DataSet *dataSet : {DM->NPErrors, DM->nusers, DM->NRacks})
        if (!dataSet->Active())
            dataSet->Open();
    // The scan state is held outside the window, so an employee left from an earlier station would
    // otherwise be kept for the new one.
    StationScanState().Employee = 0;
    DM->EnableOffersCache();
    // UpdateTime is in seconds and the timer takes milliseconds: 30 gives 30000. With 0 the timer
    // stays stopped.
    if (FArea >= 0 && Area().UpdateTime > 0)
        TimerUpdate->start(Area().UpdateTime * 1000);
}

void TDraftPreviewF::FormDestroy()
{
    // The data module may already be gone when the program ends; then there is no cache to switch
    // off and no client ID to build the key from.
    if (!DM)
        return;
    DM->DisableOffersCache();
    // This runs inside the destructor, where an escaping exception would end the program, so a
    // failed save is dropped.
    try {
        QList<std::pair<QString, QString>> values = {
            {QStringLiteral("PageZoom"), QString::number(frxReportPreview->Zoom() == ReportPreview::ZoomMode::Percent
                                                             ? qRound(frxReportPreview->Scale() * 100)
                                                             : 0)},
            {QStringLiteral("FullScreen"), isFullScreen() ? QStringLiteral("1") : QStringLiteral("0")}};
        if (DM->GetClientID() == -1)
            values << std::pair{QStringLiteral("CurBarCode"), EditBarCode->text()};
        SaveStringsToRegistry(RegistryCurrentUser, RegKey(), values);
    } catch (const Exception &) {
        // The settings stay as they were.
    }
}

// Needs a valid FArea, because QList::at does not accept -1. The reference points into FAreas,
// which is filled once in FormCreate.
const ProductionArea &TDraftPreviewF::Area() const
{
    return FAreas.at(FArea);
}

int TDraftPreviewF::ItemType() const
{
    return StationScanState().ItemType;
}

void TDraftPreviewF::ShowReport()
{
    if (FArea < 0 || !OffersReport())
        return;
    QPalette waiting = PanelFR->palette();
    waiting.setColor(QPalette::Window, Qt::yellow);
    PanelFR->setPalette(waiting);
    PanelFR->show();
    // Page and scroll position are read before SetPages replaces the document, so that a refresh
    // can return to the same place.
    const int page = frxReportPreview->PageIndex();
    QScrollBar *scroll = frxReportPreview->Scroll->verticalScrollBar();
    const int position = scroll->value();
    // Narrows the report to the scanned construction. LookUpItem leaves FConstructionID at 0 for
    // free text, batches and type 8, which means no such limit. The guard puts 0 back even when
    // preparing the report throws.
    DM->ReportPositionID = FConstructionID;
    const auto allPositions = qScopeGuard([] { DM->ReportPositionID = 0; });
    const QByteArray pages = OffersReport()->PrepareReportPages(Area().RepNo);
    // An empty palette drops the yellow, and the panel takes its colours from its parent again.
    PanelFR->setPalette(QPalette());
    // The preview is given the address of FPages, so the document has to be a member that outlives
    // this call. With no pages returned it stays empty.
    FPages = PreparedReport();
    if (!pages.isEmpty())
        FPages.FromBytes(pages);
    frxReportPreview->SetPages(&FPages, windowTitle());
    // The new report can be shorter: with two pages the valid indexes are 0 and 1, and an earlier
    // index of 2 is not restored.
    if (page >= 0 && page < FPages.PageCount()) {
        frxReportPreview->SetPageIndex(page);
        scroll->setValue(position);
    }
}

void TDraftPreviewF::PlayError()
{
    // The error handler of a scan also calls this when the user has no area, so the index is
    // tested before Area() is used.
    if (FArea < 0 || Area().ErrorSound.isEmpty())
        return;
    std::vector<ScriptValue> args{ScriptValue(Area().ErrorSound)};
    TFunctions::Instance().UserFunc(QStringLiteral("PLAYSOUND"), args);
}

// Hides the panel and leaves FPages loaded; ShowReport or a Print code shows the panel again.
void TDraftPreviewF::ClearPreview()
{
    PanelFR->hide();
}

void TDraftPreviewF::DesignReportAExecute()
{
    // The password is asked for first, and the designer opens only if it is accepted and the
    // reports window exists.
    if (CheckAccessPassword(5, DesignReportA->text(), QString()) && ReportsF)
        ReportsF->DesignReportAExecute();
}

void TDraftPreviewF::TimerUpdateTimer()
{
    // While no pass is recorded, a tick handles the barcode field like a scan. Afterwards it only
    // refreshes the report, so that the same code is not recorded again at each tick.
    if (StationScanState().LastPass == 0)
        UpdateDraftAExecute();
    else
        ShowReport();
}

void ShowBarcodeStation(QWidget *Owner)
{
    auto *station = new TDraftPreviewF(Owner);
    // The window flag makes the station a separate window although it has a parent, and the parent
    // still deletes it.
    station->setWindowFlag(Qt::Window);
    station->setAttribute(Qt::WA_DeleteOnClose);
    // Declared outside the try block so that a failed read leaves it empty, which leads to the
    // normal window below.
    QString fullScreen;
    try {
        fullScreen = LoadStringFromRegistry(RegistryCurrentUser, station->RegKey(), QStringLiteral("FullScreen"));
    } catch (const Exception &) {
        // A setting that does not read opens the window as it is.
    }
    if (fullScreen == QLatin1String("1"))
        station->showFullScreen();
    else
        station->show();
    station->EditBarCode->setFocus();
}

void TDraftPreviewF::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Tested before the printable characters, so a Space pressed outside the field hides the
    // report and does not start a new code.
    if ((key == Qt::Key_Escape || key == Qt::Key_Space) && Panel1->isEnabled()) {
        ClearPreview();
        return;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        frxReportPreview->SetPageIndex(frxReportPreview->PageIndex() + (key == Qt::Key_PageUp ? -1 : 1));
        return;
    }
    // A scan that starts while the focus is elsewhere goes into the field.
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && Panel2->isEnabled() &&
        !EditBarCode->hasFocus()) {
        // The first character replaces the old code, and the cursor is then put behind it without
        // a selection, so the rest is appended: "A" followed by "B12" gives "AB12".
        EditBarCode->setText(event->text());
        EditBarCode->setFocus();
        EditBarCode->end(false);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TDraftPreviewF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditBarCode && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            UpdateDraftA->trigger();
            // Returning true ends the key press here, so neither the line edit nor the window
            // handles it a second time.
            return true;
        }
        if (key == Qt::Key_Escape || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // These keys work the same with the focus in the field. Space is not passed on,
            // because there it is part of the text.
            keyPressEvent(static_cast<QKeyEvent *>(event));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
