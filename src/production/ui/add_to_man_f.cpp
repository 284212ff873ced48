/*
 * Prepares a batch for profile cutting and optimises it from one dialog. RefreshOffers collects
 * the constructions and their split combinations, showEvent offers the combinations as check
 * boxes, PrepareOptAExecute sorts the constructions into numbered cut jobs, and MakeOptAExecute
 * runs the optimisation and marks the orders. FContents, FWorld, FPreparation and FJobProfiles
 * carry results from one step to the next, and FJobName supplies the name that the report hook
 * returns. RefreshOffers has to come before the first showing, since the check boxes are built
 * once. While it lives, the window is also reachable through AddToManf and several global hooks,
 * which its destructor clears.
 */
#include "production/ui/add_to_man_f.h"

#include "calc/document/calc_document.h"
#include "calc/stored/new_calc_setup.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/format_settings.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/number_text.h"
#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/text_helpers.h"
#include "offers/batch_window_mode.h"
#include "offers/profile_extraction.h"
#include "offers/ui/command_action.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"
#include "production/cut_job_preparation.h"
#include "production/cut_job_reports.h"
#include "production/opt_history.h"
#include "production/order_marks.h"
#include "production/profile_optimisation.h"
#include "production/session_preparation.h"
#include "production/stock_history.h"
#include "reports/calc_buffer.h"
#include "reports/custom_functions.h"
#include "reports/optimisation_cache.h"
#include "reports/report_start.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

// Set by the constructor and reset to null by the destructor, so it has to be tested before use.
TAddToManf *AddToManf = nullptr;

namespace {

constexpr int HelpTopic = 2050110;

QCheckBox *Check(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *box = new QCheckBox(QString::fromUtf8(Caption), Parent);
    box->setObjectName(QLatin1String(Name));
    return box;
}

QSpinBox *Spin(QWidget *Parent, const char *Name, int Minimum, int Maximum, int Value)
{
    auto *spin = new QSpinBox(Parent);
    spin->setObjectName(QLatin1String(Name));
    // The range has to be set before the value, because a spin box clamps to its current range.
    // With the default upper limit of 99, the 100 given for SpinEdit3 would become 99.
    spin->setRange(Minimum, Maximum);
    spin->setValue(Value);
    return spin;
}

QAction *Action(QObject *Parent, const char *Name, const char *Caption)
{
    auto *action = new QAction(QString::fromUtf8(Caption), Parent);
    action->setObjectName(QLatin1String(Name));
    return action;
}

// Turns a missing data module into an exception, for code that cannot work without one. The
// destructor, SaveParams and the control handlers test DM themselves, because they must also get
// through without it.
TDM &Module()
{
    if (!DM)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    return *DM;
}

void EmptyIfOpen(DataSet &Set)
{
    if (Set.Active())
        EmptyClientDataSet(Set);
}

// The planned waste of a goods in percent; 0 when it cannot be read.
double GoodsWaste(int GoodsID)
{
    // Module() is called inside the try block, so a missing connection also ends as 0 and a job
    // row can still be drawn.
    try {
        return FbSelectValue(Module().Module().Transaction(dbCatalogue),
                             QStringLiteral("select mat_recyclers from goods where id = ?"), {GoodsID})
            .toDouble();
    } catch (const Exception &) {
        return 0;
    }
}

// The handlers that apply each change of a data set at once, taken off for
// a scope; what is left unapplied is cancelled at its end.
class DetachedApplyHandlers {
public:
    // The handlers are copied in the initialiser list, before the body clears them; the destructor
    // puts these copies back.
    explicit DetachedApplyHandlers(DataSet &Set)
        : FSet(Set), FAfterPost(Set.Events().AfterPost), FAfterDelete(Set.Events().AfterDelete)
    {
        FSet.Events().AfterPost = nullptr;
        FSet.Events().AfterDelete = nullptr;
    }
    ~DetachedApplyHandlers()
    {
        // Cancelling comes first, while the handlers are still off. The exception is swallowed
        // because this destructor may run during unwinding, where a second exception would end the
        // program, and because the handlers below must be restored in either case.
        try {
            FSet.CancelUpdates();
        } catch (const Exception &) {
            // nothing pending to cancel
        }
        FSet.Events().AfterPost = FAfterPost;
        FSet.Events().AfterDelete = FAfterDelete;
    }
    // A copy would cancel and restore a second time, possibly while the first object still relies
    // on the handlers being off.
    DetachedApplyHandlers(const DetachedApplyHandlers &) = delete;
    DetachedApplyHandlers &operator=(const DetachedApplyHandlers &) = delete;

private:
    DataSet &FSet;
    DataSetNotifyEvent FAfterPost;
    DataSetNotifyEvent FAfterDelete;
};

} // namespace

TAddToManf::TAddToManf(BatchWindowContext Context, QWidget *Parent)
    : QDialog(Parent), FContext(std::move(Context)), FIDTSource(new DataSource(this)), FMansSource(new DataSource(this))
{
    AddToManf = this;
    BuildControls();
    TranslateForm(this);
    TDM &dm = Module();
    FJobReports = std::make_unique<CutJobReports>(*dm.Reports);
    dm.IfRefreshCalcBase();
    EmptyIfOpen(*dm.profiles);
    // Tells the recalculation session that this window is open; the destructor takes the flag
    // back.
    Recalc().BatchPrepOpen = true;
    // These hooks capture this window or answer on its behalf, so each one set here must be
    // cleared in the destructor, or it would be called with a dangling pointer.
    ReportStartHooks().OptMode = [] { return true; };
    CutJobReportsHook() = [this](int Job) { RunCutJobsReports(Job); };
    ReportStartHooks().BatchName = [this] { return FJobName; };
    FRequirements = std::make_unique<BatchProfileRequirements>(CutWorkspace());
    CustomFunctionSlots().ProfileRequirements = [this] { return FRequirements.get(); };

    Panel6->setText(TranslateText(QStringLiteral("{Партия} ")) + FContext.BatchName + TranslateText(QStringLiteral(" {от} ")) +
                    FContext.BatchDate.toString(ShortDateFormat()));
    const QString base = BatchOptionsKey(dm.GetClientID());
    // The general options are loaded first and those of the page second. LoadParams starts from
    // the current state of the controls, so the second call begins with what the first one left
    // there.
    LoadParams(base);
    LoadParams(base + u'_' + FContext.PageName);
    ProposeSerialNumber();
    // This comes after the saved options so that the batch's own profile replaces the stored one.
    // Pending edits of the batch record are posted first; an empty PO leaves the stored value in
    // place.
    if (FContext.OnBatchesPage && dm.parts->Active() && !dm.parts->IsEmpty()) {
        try {
            dm.parts->Post();
        } catch (const Exception &) {
            // the batch's optimisation profile is read all the same
        }
        const QString profile = dm.parts->FieldByName(QStringLiteral("PO"))->AsString();
        if (!profile.isEmpty())
            OptProfSE->setValue(profile.toInt());
    }
    new TFrmInf(this);
}

TAddToManf::~TAddToManf()
{
    TDM *dm = DM;
    // The cache is switched on by PrepareOptAExecute, so a window closed before that has nothing
    // to switch off.
    if (dm && FOffersCacheEnabled)
        dm->DisableOffersCache();
    try {
        // The controls can still be read here, because Qt deletes child widgets in the base class
        // destructor, after this body.
        SaveParams();
    } catch (const Exception &) {
        // the options stay as they were
    }
    // Events still waiting are handled now, while the hooks and the members they use are in place.
    QCoreApplication::processEvents();
    Recalc().BatchPrepOpen = false;
    if (dm) {
        try {
            dm->ostprofiles->CancelUpdates();
        } catch (const Exception &) {
            // nothing pending
        }
    }
    try {
        ClearCalcLists(true);
    } catch (const Exception &) {
        // no calculation bound: nothing to clear
    }
    MaterialList &buffer = ProductionMatList();
    // The production list is shared and outlives the window, so it is cut back to a single row and
    // reset.
    buffer.Rows.resize(1);
    buffer.Reset();
    ReportStartHooks().OptMode = nullptr;
    ReportStartHooks().BatchName = nullptr;
    CutJobReportsHook() = nullptr;
    CustomFunctionSlots().ProfileRequirements = nullptr;
    AddToManf = nullptr;
}

void TAddToManf::BuildControls()
{
    setObjectName(QStringLiteral("AddToManf"));
    setWindowTitle(QStringLiteral("{Оптимизация раскроя профилей}"));
    resize(900, 620);

    PrepareOptA = Action(this, "PrepareOptA", "{Обработать}");
    MakeOptA = Action(this, "MakeOptA", "{Оптимизация}");
    MakeStoreA = Action(this, "MakeStoreA", "{Списать со склада}");
    // Writing off from stock becomes available after a successful preparation.
    MakeStoreA->setEnabled(false);

    Panel6 = new QLabel(this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    QFont bold = Panel6->font();
    bold.setBold(true);
    Panel6->setFont(bold);
    Panel6->setAlignment(Qt::AlignCenter);

    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    new QVBoxLayout(Panel4);
    Panel4->layout()->setContentsMargins(0, 0, 0, 0);
    // This list is never shown by the dialog. It holds the combination texts and their check
    // states, while the user ticks the separate boxes that showEvent builds from it.
    CheckListBoxOptConstrs = new QListWidget(this);
    CheckListBoxOptConstrs->setObjectName(QStringLiteral("CheckListBoxOptConstrs"));
    CheckListBoxOptConstrs->hide();

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *options = new QVBoxLayout(Panel3);
    auto *numbers = new QFormLayout;
    SpinEdit4 = Spin(Panel3, "SpinEdit4", 1, 1000, 1);
    SpinEdit1 = Spin(Panel3, "SpinEdit1", 1, 100000, 25);
    SpinEdit3 = Spin(Panel3, "SpinEdit3", 1, 1000, 100);
    OptProfSE = Spin(Panel3, "OptProfSE", -1000000, 1000000, 0);
    numbers->addRow(QStringLiteral("{Начальная резка}"), SpinEdit4);
    numbers->addRow(QStringLiteral("{Количество ячеек}"), SpinEdit1);
    numbers->addRow(QStringLiteral("{Шаг обрезков}"), SpinEdit3);
    numbers->addRow(QStringLiteral("{Профиль оптимизации}"), OptProfSE);
    options->addLayout(numbers);
    CheckBox3 = Check(Panel3, "CheckBox3", "{Рез в два профиля}");
    CheckBox4 = Check(Panel3, "CheckBox4", "{Пометить обработку}");
    CheckBoxUseStock = Check(Panel3, "CheckBoxUseStock", "{Использовать остатки}");
    CheckBoxMakeStock = Check(Panel3, "CheckBoxMakeStock", "{Сформировать остатки}");
    CheckBoxSingle = Check(Panel3, "CheckBoxSingle", "{Кроить одним заданием}");
    CheckBox10 = Check(Panel3, "CheckBox10", "{Сортировать по номеру}");
    CheckBoxDR = Check(Panel3, "CheckBoxDR", "{Не формировать отчеты}");
    CheckBoxTender = Check(Panel3, "CheckBoxTender", "{Антитендерная разбивка}");
    CheckBox8 = Check(Panel3, "CheckBox8", "{Оптимизация сразу после обработки}");
    CheckBox9 = Check(Panel3, "CheckBox9", "{Пропустить помеченные}");
    CheckBoxAR = Check(Panel3, "CheckBoxAR", "{Принудительный пересчет конструкций}");
    CheckBox100 = Check(Panel3, "CheckBox100", "{Не предупреждать о пометке}");
    for (QCheckBox *box : {CheckBox3, CheckBox4, CheckBoxUseStock, CheckBoxMakeStock, CheckBoxSingle, CheckBox10,
                           CheckBoxDR, CheckBoxTender, CheckBox8, CheckBox9, CheckBoxAR, CheckBox100})
        options->addWidget(box);
    GroupBox1 = new QGroupBox(QStringLiteral("{Параметры разбивки}"), Panel3);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *split = new QVBoxLayout(GroupBox1);
    // The position in this array is the index into BatchOptions::Split and
    // PreparationOptions::Split, so reordering the entries would give stored options to the wrong
    // boxes.
    const std::array<std::pair<const char *, const char *>, 6> splitBoxes{{{"RP_PS", "{Профильная система}"},
                                                                          {"RP_CT", "{Тип конструкций}"},
                                                                          {"RP_MN", "{Модель конструкции}"},
                                                                          {"RP_LT", "{Ламинация}"},
                                                                          {"RP_UT", "{Уплотнитель}"},
                                                                          {"RP_TN", "{Префикс разбивки}"}}};
    for (std::size_t i = 0; i < splitBoxes.size(); ++i) {
        SplitBoxes[i] = Check(GroupBox1, splitBoxes[i].first, splitBoxes[i].second);
        split->addWidget(SplitBoxes[i]);
    }
    options->addWidget(GroupBox1);
    options->addStretch();

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *workshop = new QHBoxLayout(Panel2);
    workshop->setContentsMargins(0, 0, 0, 0);
    AMansComboBox = new DBLookupComboBox(Panel2);
    AMansComboBox->setObjectName(QStringLiteral("AMansComboBox"));
    // BuildControls runs before the constructor insists on a data module, so DM may still be null
    // here.
    if (DM) {
        FIDTSource->SetDataSet(DM->IDTData);
        FMansSource->SetDataSet(DM->mans);
    }
    // The list shows the rows of mans, and the chosen ID is written to ID2 of IDTData. Workshop()
    // reads the selection back from that field, not from the combo box.
    AMansComboBox->SetListSource(FMansSource);
    AMansComboBox->SetKeyField(QStringLiteral("ID"));
    AMansComboBox->SetListField(QStringLiteral("NAME"));
    AMansComboBox->SetDataSource(FIDTSource);
    AMansComboBox->SetDataField(QStringLiteral("ID2"));
    AMansComboBox->installEventFilter(this);
    workshop->addWidget(new QLabel(QStringLiteral("{Цех}"), Panel2));
    workshop->addWidget(AMansComboBox, 1);
    Pr1 = new QProgressBar(Panel2);
    Pr1->setObjectName(QStringLiteral("Pr1"));
    // A range of 0 to 0 would make the bar show an endless busy animation, so an idle bar has a
    // range of 0 to 1 and stands at 0.
    Pr1->setRange(0, 1);
    Pr1->setValue(0);
    Pr1->setTextVisible(false);
    workshop->addWidget(Pr1, 2);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    MakeBTN = new QPushButton(PrepareOptA->text(), Panel1);
    MakeBTN->setObjectName(QStringLiteral("MakeBTN"));
    MakeBTN->setMinimumSize(107, 57);
    MakeBTN->setDefault(true);
    BitBtn4 = new QPushButton(QStringLiteral("{Остатки}"), Panel1);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn3 = new QPushButton(MakeStoreA->text(), Panel1);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setEnabled(false);
    BitBtn2 = new QPushButton(QStringLiteral("{Отмена}"), Panel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(MakeBTN);
    buttons->addWidget(BitBtn2);

    auto *middle = new QHBoxLayout;
    middle->addWidget(Panel4, 1);
    middle->addWidget(Panel3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel6);
    layout->addLayout(middle, 1);
    layout->addWidget(Panel2);
    layout->addWidget(Panel1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TAddToManf::Timer1Timer);

    ConnectCommand(PrepareOptA, this, [this] { PrepareOptAExecute(); });
    ConnectCommand(MakeOptA, this, [this] { MakeOptAExecute(); });
    // The button stands for one of two actions, chosen by its Carried property. The property is
    // unset at first, which reads as false and selects PrepareOptA; PrepareOptAExecute sets it
    // once the jobs are ready.
    connect(MakeBTN, &QPushButton::clicked, this, [this] {
        QAction *carried = MakeBTN->property("Carried").toBool() ? MakeOptA : PrepareOptA;
        if (carried->isEnabled())
            carried->trigger();
    });
    // Either action's change refreshes the button, but text and state are read from the carried
    // action, so a change of the other one has no visible effect.
    for (QAction *action : {PrepareOptA, MakeOptA})
        connect(action, &QAction::changed, this, [this] {
            QAction *carried = MakeBTN->property("Carried").toBool() ? MakeOptA : PrepareOptA;
            MakeBTN->setText(carried->text());
            MakeBTN->setEnabled(carried->isEnabled());
        });
    connect(MakeStoreA, &QAction::changed, this, [this] { BitBtn3->setEnabled(MakeStoreA->isEnabled()); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn4, &QPushButton::clicked, this, [this] {
        if (!DM || !FContext.ShowRemnantStock)
            return;
        DataSet &ids = *DM->IDTData;
        ids.Edit();
        // The workshop chosen in ID2 is copied to ID3 and posted before the remnant stock is
        // opened.
        ids.FieldByName(QStringLiteral("ID3"))->SetValue(ids.FieldByName(QStringLiteral("ID2"))->Value());
        ids.Post();
        FContext.ShowRemnantStock();
    });
    BuildOutputControls();
}

void TAddToManf::LoadParams(const QString &Key)
{
    // Starting from the current controls gives LoadBatchOptions a filled structure, so nothing
    // written back below is uninitialised.
    BatchOptions options = OptionsFromControls();
    LoadBatchOptions(Key, options);
    // Spin boxes clamp what they are given: a stored cell count of 0 becomes 1, the lower limit
    // set in BuildControls.
    SpinEdit1->setValue(options.CellCount);
    CheckBox3->setChecked(options.ParOpt);
    CheckBox4->setChecked(options.MarkOffers);
    CheckBoxUseStock->setChecked(options.UseStock);
    CheckBoxMakeStock->setChecked(options.MakeStock);
    SpinEdit3->setValue(options.DeltaStock);
    OptProfSE->setValue(options.OptProfile);
    CheckBox10->setChecked(options.SortByNo);
    CheckBoxDR->setChecked(options.DR);
    CheckBoxTender->setChecked(options.Tender);
    CheckBox9->setChecked(options.SkipMarked);
    CheckBoxSingle->setChecked(options.OptIn1);
    for (std::size_t i = 0; i < SplitBoxes.size(); ++i)
        SplitBoxes[i]->setChecked(options.Split[i]);
    CheckBox8->setChecked(options.AfterOpt);
    CheckBoxAR->setChecked(options.ARecalc);
}

// The counterpart of LoadParams; an option added to one has to be added to the other. SpinEdit4
// and CheckBox100 are left out because the first is proposed from the optimisation history and the
// second is handed on through NoMarkWarningCarry.
BatchOptions TAddToManf::OptionsFromControls() const
{
    BatchOptions options;
    options.CellCount = SpinEdit1->value();
    options.ParOpt = CheckBox3->isChecked();
    options.MarkOffers = CheckBox4->isChecked();
    options.UseStock = CheckBoxUseStock->isChecked();
    options.MakeStock = CheckBoxMakeStock->isChecked();
    options.DeltaStock = SpinEdit3->value();
    options.OptProfile = OptProfSE->value();
    options.SortByNo = CheckBox10->isChecked();
    options.DR = CheckBoxDR->isChecked();
    options.Tender = CheckBoxTender->isChecked();
    options.SkipMarked = CheckBox9->isChecked();
    options.OptIn1 = CheckBoxSingle->isChecked();
    for (std::size_t i = 0; i < SplitBoxes.size(); ++i)
        options.Split[i] = SplitBoxes[i]->isChecked();
    options.AfterOpt = CheckBox8->isChecked();
    options.ARecalc = CheckBoxAR->isChecked();
    return options;
}

void TAddToManf::SaveParams()
{
    if (!DM)
        return;
    const QString base = BatchOptionsKey(DM->GetClientID());
    // Options are saved under the page's key, so pages do not overwrite each other's settings,
    // whereas the workshop goes under the general key. With no workshop chosen, the stored one is
    // left alone.
    SaveBatchOptions(base + u'_' + FContext.PageName, OptionsFromControls());
    const QVariant workshop = AMansComboBox->KeyValue();
    if (!workshop.isNull())
        SaveBatchWorkshop(base, workshop.toString());
}

void TAddToManf::ProposeSerialNumber()
{
    // The history is searched by a name made from the batch name and the calendar date. The spin
    // box limits the proposed number to 1 to 1000.
    TBRSRV &module = Module().Module();
    SpinEdit4->setValue(NextOptHistorySerial(module.IBTransactionO(),
                                             OptHistoryName(FContext.BatchName, FContext.CalendarDate)));
}

void TAddToManf::RefreshOffers(bool All)
{
    FContents = CollectBatchContents(Module(), All, FContext.OnBatchesPage);
    CheckListBoxOptConstrs->clear();
    // List lines are added in the order of FContents.Combinations, and CheckedCombinations uses
    // the line number as an index into that vector. Sorting or filtering one without the other
    // would select the wrong combinations.
    for (const Combination &combination : FContents.Combinations) {
        auto *line = new QListWidgetItem(combination.Line(), CheckListBoxOptConstrs);
        line->setCheckState(Qt::Unchecked);
    }
}

void TAddToManf::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Show events can come again, for instance after the window was hidden. An existing scroll box
    // may by then hold ticked boxes or job rows, which a rebuild would lose.
    if (FScrollBox)
        return;
    auto *lines = NewScrollBox();
    for (int i = 0; i < CheckListBoxOptConstrs->count(); ++i) {
        auto *box = new QCheckBox(CheckListBoxOptConstrs->item(i)->text(), FScrollBox->widget());
        box->setObjectName(QStringLiteral("CheckBoxL") + QString::number(i));
        // Inserting at position i keeps the boxes above the stretch that NewScrollBox placed at
        // the end.
        lines->insertWidget(i, box);
    }
    // A zero timeout starts the work from the event loop, after this show event has been fully
    // handled.
    if (AutomaticBatchMode())
        Timer1->start(0);
}

void TAddToManf::Timer1Timer()
{
    Timer1->stop();
    // The value was left by an earlier automatic run in MakeOptAExecute, so that choice carries
    // over to the next batch window.
    CheckBox100->setChecked(NoMarkWarningCarry());
    PrepareOptA->trigger();
}

void TAddToManf::Stage(const QString &Stage)
{
    setWindowTitle(QStringLiteral("Debug Info: ") + Stage);
    // Handling events here repaints the title and the progress, but it also lets user input
    // through. Callers therefore disable their action and controls before the first stage.
    QCoreApplication::processEvents();
}

// Ticks are copied from the visible boxes to the hidden list, and the ticked combinations are
// returned. It has to run before ShowJobRows, which deletes those boxes.
std::vector<SplitValues> TAddToManf::CheckedCombinations()
{
    for (int i = 0; i < CheckListBoxOptConstrs->count(); ++i) {
        const auto *box = FScrollBox ? FScrollBox->findChild<QCheckBox *>(QStringLiteral("CheckBoxL") + QString::number(i))
                                     : nullptr;
        CheckListBoxOptConstrs->item(i)->setCheckState(box && box->isChecked() ? Qt::Checked : Qt::Unchecked);
    }
    bool any = false;
    for (int i = 0; i < CheckListBoxOptConstrs->count(); ++i)
        any = any || CheckListBoxOptConstrs->item(i)->checkState() == Qt::Checked;
    std::vector<SplitValues> checked;
    int gauge = 0;
    for (int i = 0; i < CheckListBoxOptConstrs->count(); ++i) {
        // With nothing ticked, every combination counts as chosen. For two combinations with q of
        // 10 and 15, no tick gives both and a gauge of 2 * 10 + 2 * 15 = 50, while ticking just
        // the first gives 20.
        if (any && CheckListBoxOptConstrs->item(i)->checkState() != Qt::Checked)
            continue;
        CheckListBoxOptConstrs->item(i)->setCheckState(Qt::Checked);
        const Combination &combination = FContents.Combinations.at(std::size_t(i));
        gauge += 2 * combination.q;
        checked.push_back(combination.Values);
    }
    // The lower bound of 1 keeps an empty selection from turning the bar into a busy animation.
    Pr1->setRange(0, std::max(gauge, 1));
    Pr1->setValue(0);
    return checked;
}

QVBoxLayout *TAddToManf::NewScrollBox()
{
    // Deleting the old box also deletes its rows and layout, so pointers to them, FRows included,
    // are invalid after this call. On the first call the pointer is null and the delete does
    // nothing.
    delete FScrollBox;
    FScrollBox = new QScrollArea(Panel4);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setWidgetResizable(true);
    auto *content = new QWidget(FScrollBox);
    auto *lines = new QVBoxLayout(content);
    // The stretch stays last and pushes the rows to the top, which is why callers insert before it
    // and do not append.
    lines->addStretch();
    // The content gets its layout before it is handed over, because a scroll area does not show a
    // widget whose layout is added afterwards.
    FScrollBox->setWidget(content);
    Panel4->layout()->addWidget(FScrollBox);
    return lines;
}

void TAddToManf::ShowJobRows()
{
    FRows = NewScrollBox();
    // The rows stay disabled while jobs are still being formed; PrepareOptAExecute enables them
    // after a successful run.
    FScrollBox->setEnabled(false);
}

void TAddToManf::AddJobRow(const CutJob &Job)
{
    QWidget *content = FScrollBox->widget();
    auto *row = new QWidget(content);
    row->setObjectName(QStringLiteral("JobRow") + TwoDigits(Job.Number));
    auto *rowLayout = new QGridLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(QStringLiteral("…"), row);
    button->setFixedSize(25, 25);
    button->setProperty("Tag", Job.Number);
    // The number is captured by value, since the click comes long after the Job reference has
    // gone.
    connect(button, &QPushButton::clicked, this, [this, number = Job.Number] { ShowSTReportsAExecute(number); });
    auto *caption = new QLabel(row);
    caption->setObjectName(QStringLiteral("CheckBoxL") + QString::number(Job.Number));
    auto *orders = new QLabel(row);
    orders->setObjectName(QStringLiteral("CheckBoxN") + QString::number(Job.Number));
    auto *profiles = new QWidget(row);
    profiles->setObjectName(QStringLiteral("JobProfiles") + TwoDigits(Job.Number));
    new QGridLayout(profiles);
    profiles->layout()->setContentsMargins(15, 0, 0, 0);
    rowLayout->addWidget(button, 0, 0);
    rowLayout->addWidget(caption, 0, 1);
    rowLayout->addWidget(orders, 1, 1);
    rowLayout->addWidget(profiles, 2, 0, 1, 2);
    rowLayout->setColumnStretch(1, 1);
    // The last item is the stretch, so count() - 1 places the new row just above it.
    FRows->insertWidget(FRows->count() - 1, row);
    // Job numbers start at 1 and job n is stored at index n - 1. The vector must be long enough
    // before RefreshJobRow, which indexes it without a check.
    if (int(FJobProfiles.size()) < Job.Number)
        FJobProfiles.resize(std::size_t(Job.Number));
    RefreshJobRow(Job);
}

// Brings a job's row up to date from the cut workspace. Widgets are created just for profiles
// beyond those already shown, and the rest are found again by object name, so repeated calls
// during the preparation do not duplicate them.
void TAddToManf::RefreshJobRow(const CutJob &Job)
{
    QWidget *content = FScrollBox->widget();
    const QString number = QString::number(Job.Number);
    if (auto *caption = content->findChild<QLabel *>(QStringLiteral("CheckBoxL") + number))
        caption->setText(JobRowCaption(Job, CheckBoxSingle->isChecked()));
    if (auto *orders = content->findChild<QLabel *>(QStringLiteral("CheckBoxN") + number))
        orders->setText(JobOrdersCaption(Job));
    auto *profiles = content->findChild<QWidget *>(QStringLiteral("JobProfiles") + TwoDigits(Job.Number));
    if (!profiles)
        return;
    std::vector<JobProfileRow> rows = JobProfileRows(CutWorkspace(), Job.Number, GoodsWaste);
    auto *grid = static_cast<QGridLayout *>(profiles->layout());
    const std::vector<JobProfileRow> &shown = FJobProfiles[std::size_t(Job.Number - 1)];
    for (std::size_t r = shown.size(); r < rows.size(); ++r) {
        const QString suffix = TwoDigits(Job.Number) + TwoDigits(rows[r].Item);
        const int line = 2 * int(r);
        auto *name = new QCheckBox(profiles);
        name->setObjectName(QStringLiteral("ProfName") + suffix);
        grid->addWidget(name, line, 0);
        int column = 1;
        for (const char *label : {"ProfQty", "ProfCount", "ProfRec"}) {
            auto *value = new QLabel(profiles);
            value->setObjectName(QLatin1String(label) + suffix);
            value->setMinimumWidth(50);
            grid->addWidget(value, line, column++);
        }
        auto *rule = new QFrame(profiles);
        rule->setObjectName(QStringLiteral("ProfLine") + suffix);
        rule->setFrameShape(QFrame::HLine);
        rule->setStyleSheet(QStringLiteral("color: #808080"));
        grid->addWidget(rule, line + 1, 0, 1, 4);
    }
    grid->setColumnStretch(0, 1);
    for (const JobProfileRow &row : rows) {
        const QString suffix = TwoDigits(Job.Number) + TwoDigits(row.Item);
        if (auto *name = profiles->findChild<QCheckBox *>(QStringLiteral("ProfName") + suffix)) {
            name->setText(row.Caption);
            name->setChecked(row.Checked);
        }
        if (auto *quantity = profiles->findChild<QLabel *>(QStringLiteral("ProfQty") + suffix))
            quantity->setText(FormatFloat(QStringLiteral("0.###"), row.Metres));
        // A bar count of 0 leaves the label as it is, so it stays blank until there is a count to
        // show.
        if (auto *count = profiles->findChild<QLabel *>(QStringLiteral("ProfCount") + suffix); count && row.Bars > 0)
            count->setText(QString::number(row.Bars));
    }
    // Stored last, because shown refers to this same element and its old size decides above which
    // widgets are new.
    FJobProfiles[std::size_t(Job.Number - 1)] = std::move(rows);
}

void TAddToManf::PrepareOptAExecute()
{
    // The action is not enabled again in this method, so a click arriving while Stage handles
    // events cannot start a second preparation.
    PrepareOptA->setEnabled(false);
    WasteOverPlanFlag = false;
    TDM &dm = Module();
    // Results of an earlier batch are dropped before anything new is collected: the open data
    // sets, the optimisation history, its cache files and the cut workspace.
    EmptyIfOpen(*dm.profiles);
    EmptyIfOpen(*dm.GMGS);
    ReportCalculation().OPTHistory().Clear();
    DeleteOptimisationCacheFiles();
    CutWorkspace().Clear();
    Stage(QStringLiteral("1-1"));
    if (CheckBox10->isChecked())
        dm.ResortOffers(QString());
    Panel3->setEnabled(false);

    PreparationOptions options;
    options.CellCount = SpinEdit1->value();
    options.FirstCut = SpinEdit4->value();
    options.BatchName = FContext.BatchName;
    options.OneJob = CheckBoxSingle->isChecked();
    options.Antitender = CheckBoxTender->isChecked();
    options.SkipMarked = CheckBox9->isChecked();
    options.NoMarkWarning = CheckBox100->isChecked();
    options.OptProfile = OptProfSE->value();
    for (std::size_t i = 0; i < SplitBoxes.size(); ++i)
        options.Split[i] = SplitBoxes[i]->isChecked();
    // The ticks must be read before the next call replaces the boxes with job rows.
    options.Combinations = CheckedCombinations();
    ShowJobRows();
    dm.EnableOffersCache();
    // Remembered so that the destructor switches the cache off again.
    FOffersCacheEnabled = true;

    // The world is a member because its callbacks and its list of processed orders are still
    // needed after this method, when MarkOrders runs.
    FWorld = std::make_unique<SessionPreparationWorld>(dm, options, CheckBoxAR->isChecked(), FContext.CalendarDate);
    FWorld->OnStage = [this](const QString &Code) { Stage(Code); };
    FWorld->LoadOrderHeader = FContext.LoadOrderHeader;
    FWorld->AskMarkedOrder = [](const QString &OrderNo) {
        return MessageDlg(QStringLiteral("Внимание! Заказ ") + OrderNo + QStringLiteral(" помечен как обработанный! Продолжить?"),
                          TMsgDlgType::mtWarning, mbYes | mbNo) == mrYes;
    };
    FWorld->OnJobOpened = [this](const CutJob &Job) { AddJobRow(Job); };
    FWorld->OnJobChanged = [this](const CutJob &Job) {
        RefreshJobRow(Job);
        // Progress is the sum of pieces over the jobs so far, capped at the bar's maximum: with a
        // maximum of 50, jobs of 30 and 25 pieces show 50. FPreparation is read here, so it has to
        // be assigned before Run starts reporting changes.
        int placed = 0;
        for (const CutJob &job : FPreparation->Jobs())
            placed += job.Pieces;
        Pr1->setValue(std::min(Pr1->maximum(), placed));
    };
    FWorld->OnJobName = [this](const QString &Name) { FJobName = Name; };
    FPreparation = std::make_unique<CutJobPreparation>(*FWorld, options);
    // When the preparation does not finish, the button keeps the disabled PrepareOptA and the
    // optimisation cannot be started from it.
    if (!FPreparation->Run(FContents.Constructions))
        return;

    // Setting the property does not notify anyone, so the action's signal is emitted by hand to
    // make the button take over the text and state of MakeOptA.
    MakeBTN->setProperty("Carried", true);
    Q_EMIT MakeOptA->changed();
    MakeStoreA->setEnabled(true);
    BitBtn5->setEnabled(true);
    FScrollBox->setEnabled(true);
    if (CheckBox8->isChecked())
        MakeOptA->trigger();
    else
        QApplication::beep();
}

int TAddToManf::Workshop() const
{
    // 0 stands for no workshop. It is returned without a database or with a closed data set, and
    // it is also what Backspace in the combo box writes.
    return DM && DM->IDTData->Active() ? DM->IDTData->FieldByName(QStringLiteral("ID2"))->AsInteger() : 0;
}

void TAddToManf::MakeOptAExecute()
{
    MakeOptA->setEnabled(false);
    const QList<QWidget *> panels{Panel1, Panel2, Panel3};
    for (QWidget *panel : panels)
        panel->setEnabled(false);
    // The panels come back on every way out, exceptions included. They are disabled because the
    // Stage calls below process events and would otherwise let clicks through.
    const auto enable = qScopeGuard([&panels] {
        for (QWidget *panel : panels)
            panel->setEnabled(true);
    });
    TDM &dm = Module();
    DataSet &stock = *dm.ostprofiles;
    try {
        // Declared inside the try block, so leaving the block on an error cancels the pending
        // stock changes and restores the handlers before the message is shown.
        DetachedApplyHandlers detached(stock);
        dm.mans->Locate(QStringLiteral("ID"), Workshop());
        Stage(QStringLiteral("2-1"));
        // Closing and reopening reads the stock afresh for the workshop located above.
        stock.Close();
        stock.Open();
        Stage(QStringLiteral("2-1-1"));
        if (CheckBoxUseStock->isChecked() || CheckBoxMakeStock->isChecked()) {
            const QString first = QString::number(SpinEdit4->value());
            const bool batchList = FContext.OnBatchesPage && dm.parts->Active() && !dm.parts->IsEmpty();
            const QString name = batchList ? dm.parts->FieldByName(QStringLiteral("NAME"))->AsString()
                                           : FContext.CalendarDate.toString(ShortDateFormat());
            // The stock is recorded before the optimisation hook runs. The entry is named after
            // the batch or, away from the batch list, after the calendar date, followed by the
            // first cut number: batch A with first cut 3 gives A-3.
            SaveStockToHistory(name + u'-' + first, Workshop(), OptProfSE->value());
        }
        Stage(QStringLiteral("2-2"));
        if (const auto &optimise = ProfileOptimisationHook())
            optimise();
        Stage(QStringLiteral("2-3"));
        Stage(QStringLiteral("2-4"));
        if (CheckBox4->isChecked())
            MarkOrders();
        Stage(QStringLiteral("2-7"));
        Stage(QStringLiteral("2-7-1"));
        MaterialList &buffer = ProductionMatList();
        buffer.Rows.resize(1);
        buffer.Reset();
        Stage(QStringLiteral("2-7-2"));
        QApplication::beep();
        if (AutomaticBatchMode()) {
            NoMarkWarningCarry() = CheckBox100->isChecked();
            // An automatic run closes without a message, so nobody has to confirm it. done()
            // merely hides the dialog and sets its result, and the rest of this block still runs.
            done(QDialog::Rejected);
        } else if (WasteOverPlanFlag) {
            // A completed optimisation is no error: the waste over the plan is
            // a note to the user.
            MessageDlg(TranslateText(QStringLiteral("{Оптимизация раскроя завершена}.\r\r{Внимание! На некоторые "
                                                    "позиции общий отход получился больше планового}!")),
                       TMsgDlgType::mtInformation, mbOK);
        } else {
            MessageDlg(TranslateText(QStringLiteral("{Оптимизация раскроя завершена}.")), TMsgDlgType::mtInformation,
                       mbOK);
        }
        Stage(QStringLiteral("2-8"));
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void TAddToManf::MarkOrders()
{
    TDM &dm = Module();
    Stage(QStringLiteral("2-5"));
    // The callback is given a job number and returns that job's name; it also leaves FCurrentJob
    // and FJobName set to the last job asked for.
    MarkProcessedOrders(dm, ProcessedOrderList(), Jobs(), OptProfSE->value(), [this](int Job) {
        FCurrentJob = Job;
        UpdateZPartName();
        return FJobName;
    });
    Stage(QStringLiteral("2-6"));
    if (FContext.OnBatchesPage && dm.parts->Active() && !dm.parts->IsEmpty())
        MarkBatch(dm);
}

void TAddToManf::UpdateZPartName()
{
    TDM &dm = Module();
    // Stays an invalid date when there is no batch record to read, leaving MarkBatchDate to work
    // from the batch name and the calendar date.
    QDate recordDate;
    if (FContext.OnBatchesPage && dm.parts->Active() && !dm.parts->IsEmpty())
        recordDate = dm.parts->FieldByName(QStringLiteral("ZDATE"))->AsDateTime().date();
    FContext.BatchDate = MarkBatchDate(FContext.BatchName, recordDate, FContext.CalendarDate);
    // Backslashes in the finished name become underscores, so 12\3 turns into 12_3.
    FJobName = MarkJobName(MarkBatchName(FContext.BatchName, FContext.CalendarDate), SpinEdit4->value(), FCurrentJob)
                   .replace(u'\\', u'_');
}

const std::vector<CutJob> &TAddToManf::Jobs() const
{
    // A static empty list lets the method return a reference that stays valid before any
    // preparation has been made.
    static const std::vector<CutJob> none;
    return FPreparation ? FPreparation->Jobs() : none;
}

const std::vector<JobProfileRow> &TAddToManf::JobProfiles(int Job) const
{
    // Job numbers start at 1. at() throws for a job without a row; job 0 would wrap to a huge
    // index and throws as well.
    return FJobProfiles.at(std::size_t(Job - 1));
}

std::vector<JobProfileRow> &TAddToManf::JobProfiles(int Job)
{
    return FJobProfiles.at(std::size_t(Job - 1));
}

const QList<int> &TAddToManf::ProcessedOrderList() const
{
    static const QList<int> none;
    // Before a preparation there is no world to ask, so an empty static list is returned.
    return FWorld ? FWorld->ProcessedOrders() : none;
}

void TAddToManf::keyReleaseEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F1 && OffersHooks().ShowHelpTopic)
        OffersHooks().ShowHelpTopic(HelpTopic);
    // The event goes on to the base class even when help was opened.
    QDialog::keyReleaseEvent(Event);
}

bool TAddToManf::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == AMansComboBox && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Backspace && DM && DM->IDTData->Active()) {
        DataSet &ids = *DM->IDTData;
        ids.Edit();
        // Backspace clears the workshop by writing 0 to the bound field. Returning true keeps the
        // combo box from handling the key as well.
        ids.FieldByName(QStringLiteral("ID2"))->SetAsInteger(0);
        ids.Post();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TAddToManf::changeEvent(QEvent *Event)
{
    // a modal window minimised takes the whole program down with it
    if (Event->type() == QEvent::WindowStateChange && isMinimized())
        if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
            // The owner is enabled before it is minimised, so that it can be used when restored. A
            // dialog without a parent skips this and is minimised alone.
            owner->setEnabled(true);
            owner->showMinimized();
        }
    QDialog::changeEvent(Event);
}
