/*
 * Drives a three-step dialog that works out profile waste and books it to an order. The first step
 * collects rows into the recprofiles data set through FOrder, the second runs a cutting
 * optimisation for the rows, and the third hands the same rows back to FOrder to be added. BitBtn1
 * leads the user through these steps because each handler gives it the next action when it ends.
 * The steps therefore depend on being run in that order, while printing just copies the rows as
 * they stand into the report document.
 */
#include "production/ui/add_recyclers_f.h"

#include "production/ui/named.h"

#include "foundation/dataset/xml_data_set.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/translate_form.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/ui/command_action.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "production/ui/grid_bands.h"
#include "production/ui/main_cut_f.h"
#include "reports/report_start.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int RealWasteReport = 22;

QToolButton *ActionButton(const char *Name, QAction *Action, QWidget *Parent)
{
    auto *button = new QToolButton(Parent);
    button->setObjectName(QLatin1String(Name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(160);
    // The button takes its text and enabled state from the action, so giving it another default
    // action later is enough to change what it shows and does.
    button->setDefaultAction(Action);
    return button;
}

// The columns by band: its caption above the column's own.
struct Column {
    const char *Field, *Band, *Caption;
    int Width; // characters
};
// The order matters: DefineColumns merges neighbours with the same band text, so a field placed
// away from its band would open a second band of that name.
constexpr Column Columns[] = {
    {"ID", "{Позиция}", "ID", 4},
    {"CKB", "{Позиция}", "{Выд.}", 5},
    {"FullName", "{Позиция}", "{Наименование}", 30},
    {"BaseRecPercent", "{Настройки}", "%", 8},
    {"QtyTotal", "{Настройки}", "{Итого}", 9},
    {"RecQty", "{Настройки}", "%, {м.пог.}", 9},
    {"Qty", "{Настройки}", "{Итого}", 9},
    {"RealRecPercent", "{Реально}", "%", 8},
    {"RealRecQty", "{Реально}", "%, {м.пог.}", 9},
    {"RealQtyTotal", "{Реально}", "{Итого}", 9},
    {"QtyToOffer", "{В заказ}", "{Итого}", 9},
};

} // namespace

TAddRecyclersF::TAddRecyclersF(TDM &dm, QWidget *Parent)
    : QDialog(Parent)
    , recprofiles(new DataSet(this))
    , ds_recprofiles(new DataSource(this))
    , cxGrid1(new TvDBGrid(this))
    , GetDataA(Named<QAction>("GetDataA", QStringLiteral("{Получить данные}"), this))
    , OptDataA(Named<QAction>("OptDataA", QStringLiteral("{Оптимизация}"), this))
    , AddSelectedToPosA(Named<QAction>("AddSelectedToPosA", QStringLiteral("{Добавить в заказ}"), this))
    , PrintOfferA(Named<QAction>("PrintOfferA", QStringLiteral("{Печать}"), this))
    , BitBtn1(ActionButton("BitBtn1", GetDataA, this))
    , BitBtn3(ActionButton("BitBtn3", PrintOfferA, this))
    , BitBtn2(new QPushButton(QStringLiteral("{Закрыть}"), this))
    , FOrder(dm)
{
    setObjectName(QStringLiteral("AddRecyclersF"));
    setWindowTitle(QStringLiteral("{Подготовка данных по реальному отходу в заказе}"));
    resize(800, 420);
    recprofiles->SetName(QStringLiteral("recprofiles"));
    ds_recprofiles->setObjectName(QStringLiteral("ds_recprofiles"));
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // The fields must exist before DefineColumns looks them up by name, and DefineColumns must run
    // before the layout is built because it creates Bands.
    RealWaste::DefineRecProfiles(*recprofiles);
    ds_recprofiles->SetDataSet(recprofiles);
    DefineColumns();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(Bands);
    layout->addWidget(cxGrid1, 1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    addActions({GetDataA, OptDataA, AddSelectedToPosA, PrintOfferA});

    ConnectCommand(GetDataA, this, [this] { GetDataAExecute(); });
    ConnectCommand(OptDataA, this, [this] { OptDataAExecute(); });
    ConnectCommand(AddSelectedToPosA, this, [this] { AddSelectedToPosAExecute(); });
    ConnectCommand(PrintOfferA, this, [this] { PrintOfferAExecute(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    TranslateForm(this);
    if (OffersReportHost *host = OffersReport())
        host->UpdateActionByReport(PrintOfferA, RealWasteReport);
}

TAddRecyclersF::~TAddRecyclersF() = default;

void TAddRecyclersF::DefineColumns()
{
    for (const Column &column : Columns)
        recprofiles->FieldByName(QLatin1String(column.Field))->SetDisplayWidth(column.Width);
    cxGrid1->SetDataSource(ds_recprofiles);
    std::vector<GridBands::Band> bands;
    for (const Column &column : Columns) {
        const QString band = TranslateText(QString::fromUtf8(column.Band));
        // A new band starts when the caption differs from the last one. ID, CKB and FullName share
        // the first band, BaseRecPercent opens the second, and the eleven entries end up as four
        // bands of 3, 4, 3 and 1 fields.
        if (bands.empty() || bands.back().Caption != band)
            bands.push_back({band, {}});
        bands.back().Fields << QLatin1String(column.Field);
        cxGrid1->SetColumnCaption(QLatin1String(column.Field), TranslateText(QString::fromUtf8(column.Caption)));
    }
    Bands = new GridBands(*cxGrid1, std::move(bands), this);
    // The band of the catalogue's base settings stays hidden.
    for (const char *hidden : {"BaseRecPercent", "RecQty", "QtyTotal", "Qty", "GID", "NAME", "ColorName"}) {
        // GID, NAME and ColorName have no entry in Columns, so they belong to no band and are
        // hidden here together with the second band's four fields.
        cxGrid1->SetColumnVisible(QLatin1String(hidden), false);
        cxGrid1->SetColumnCustomizable(QLatin1String(hidden), false);
    }
    cxGrid1->SetReadOnly(true);
}

void TAddRecyclersF::GetDataAExecute()
{
    LockFormControls(this);
    // The guard also runs when collecting throws, so the controls cannot stay locked.
    const auto done = qScopeGuard([this] {
        UnlockFormControls(this);
        BitBtn1->setDefaultAction(OptDataA);
    });
    // The callback lets the window repaint during a long collection, which is why the controls are
    // locked first. The returned count is kept for OptDataAExecute, which decides from it whether
    // adding is possible.
    FSelectedOrders = FOrder.Collect(*recprofiles, [] { QCoreApplication::processEvents(); });
    recprofiles->First();
}

bool TAddRecyclersF::OptimiseRow(const CutInput &Input)
{
    TMainCut cut(this);
    RealWaste::RowRunHooks hooks;
    // The hooks hold the local window by reference, so they are valid only until this method
    // returns; WaitForRow has to finish with them before that.
    hooks.Progress = [&cut] { return RealWaste::ProgressMean(cut.ModelGauges()); };
    hooks.WhileWaiting = [&cut] {
        // Holding Shift and Alt during the wait shows how many models are left and then opens the
        // otherwise hidden window modally.
        if (IsShiftDown() && IsAltDown()) {
            MessageDlg(QString::number(cut.Runner.ModelsToFinish), TMsgDlgType::mtInformation, mbOK);
            cut.exec();
        }
    };
    hooks.CheckResult = [&cut] { return cut.CheckResult(); };
    cut.CutPainExecute(Input);
    return RealWaste::WaitForRow(cut.Runner, *recprofiles, hooks);
}

void TAddRecyclersF::OptDataAExecute()
{
    LockFormControls(this);
    bool complete = false;
    const auto done = qScopeGuard([this, &complete] {
        UnlockFormControls(this);
        BitBtn1->setDefaultAction(AddSelectedToPosA);
        // Adding needs a complete run and at most one selected order: with FSelectedOrders at 2
        // the action stays disabled even after a full run. An exception leaves complete at false,
        // which disables it too.
        AddSelectedToPosA->setEnabled(complete && FSelectedOrders <= 1);
    });
    complete = RealWaste::OptimiseRows(
        *recprofiles, *FOrder.Profiles(), [this](int GID) { return FOrder.GoodsOf(GID); },
        [this](const CutInput &Input) { return OptimiseRow(Input); });
}

void TAddRecyclersF::AddSelectedToPosAExecute()
{
    if (MessageDlg(TranslateText(QStringLiteral("{Добавить выделенные позиции в стоимость заказа?}")),
                   TMsgDlgType::mtWarning, mbOK | mbCancel) != mrOk)
        return;
    FOrder.AddToOrder(*recprofiles);
    // The offer of the order, now with its waste.
    if (ViewOffersF)
        ViewOffersF->BitBtnOffer->click();
    accept();
}

void TAddRecyclersF::PrintOfferAExecute()
{
    // The report document is shared, so it is cleared before the rows are written; otherwise
    // earlier content would be printed along with them.
    TECXMLParser &data = ReportDataDoc();
    data.Clear();
    LoadFromDataSet(*data.Root(), *recprofiles);
    if (OffersReportHost *host = OffersReport())
        host->ExecuteStandartReport(RealWasteReport, true);
}
