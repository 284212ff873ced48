/*
 * Drives a run of parallel optimiser models and shows their progress in the view. Start frees the
 * old models, loads new ones and starts as many threads as the limit allows. Each thread's
 * finished signal leads to OnTerminateThread, which starts the next waiting model, picks the best
 * ended one and, after the last, shows the final messages. Model reports go through Synchronize,
 * so that the view is used in the runner's thread. FreeModels therefore has to keep serving events
 * while it waits.
 */
#include "production/cut_runner.h"

#include "foundation/lang/translation.h"
#include "foundation/utils/number_text.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "production/cut_runner_view.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>

// One model's thread: the sheet loop, its failure shown on the model's gauge
// and in the window's caption.
class TCutRunner::ModelThread : public QThread {
public:
    ModelThread(TCutRunner &runner, TGenModel &model) : FRunner(runner), FModel(model) {}

protected:
    void run() override
    {
        // An exception leaving run would end the program. Once it is caught here the thread ends
        // normally, so its finished signal still counts the model as ended.
        try {
            FModel.Execute();
        } catch (const std::exception &error) {
            const QString message = dynamic_cast<const Exception *>(&error)
                                        ? static_cast<const Exception &>(error).Message()
                                        : QString::fromLocal8Bit(error.what());
            FRunner.Synchronize([this, message] {
                FRunner.FView.ShowModelGauge(FModel.NoCopy, TGenModel::ColourRed, std::max(FModel.totcolcuts, 1));
                FRunner.FView.ShowWindowCaption(QStringLiteral("DEBUG ERROR G: ") + message);
            });
        }
    }

private:
    TCutRunner &FRunner;
    TGenModel &FModel;
};

// The models' reports, passed to the view in the main thread.
class TCutRunner::Observer : public TGenModelObserver {
public:
    explicit Observer(TCutRunner &runner) : FRunner(runner) {}

    void SheetAdded(TGenModel &model) override
    {
        FRunner.Synchronize([&] {
            if (FRunner.SelectedModel == &model)
                FRunner.FView.AddResultLine(FRunner.ResultLine(model, model.fcollists, 0));
        });
    }
    void SheetsChanged(TGenModel &model) override
    {
        FRunner.Synchronize([&] {
            if (FRunner.SelectedModel == &model)
                FRunner.Select(model);
        });
    }
    void GaugeColour(TGenModel &model, int colour) override
    {
        FRunner.Synchronize(
            [&] { FRunner.FView.ShowModelGauge(model.NoCopy, colour, std::max(model.totcolcuts, 1)); });
    }

private:
    TCutRunner &FRunner;
};

int TCutRunner::DefaultThreadLimit(int processors)
{
    return std::max(processors, 2);
}

TCutRunner::TCutRunner(TCutRunnerView &view, QObject *parent)
    : QObject(parent), FView(view), FThreadLimit(DefaultThreadLimit(QThread::idealThreadCount())),
      FObserver(std::make_unique<Observer>(*this))
{
}

TCutRunner::~TCutRunner()
{
    // The threads must have ended before the observer and the view reference they use go away.
    FreeModels();
}

void TCutRunner::SetThreadLimit(int limit)
{
    // With a limit of 0 no model would start, and so none would end to start the next. Start
    // copies the limit, so a change applies from the next run.
    FThreadLimit = std::max(limit, 1);
}

void TCutRunner::Synchronize(const std::function<void()> &work)
{
    // A blocking queued call into the calling thread itself would wait forever.
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
}

// A model's thread is asked to end and waited for; the main thread serves
// the calls the model makes into it meanwhile.
void TCutRunner::FreeModels()
{
    // Serving events below can deliver termination handlers, which must not start waiting models
    // now.
    FFreeing = true;
    for (auto &model : GenModels) {
        if (model)
            model->Terminate();
    }
    for (int i = 0; i < ModelCount; ++i) {
        if (FThreads[size_t(i)]) {
            FThreads[size_t(i)]->disconnect(this);
            // A model may be blocked in Synchronize, so waiting without serving events would
            // deadlock. User input is held back so that no click starts or stops a run midway. A
            // thread that never started counts as ended at once.
            while (!FThreads[size_t(i)]->wait(10))
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    // handlers of the freed models that were already queued
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    SelectedModel = nullptr;
    for (int i = 0; i < ModelCount; ++i) {
        // The thread goes first because it holds a reference to its model.
        FThreads[size_t(i)].reset();
        GenModels[size_t(i)].reset();
    }
    FRunning = 0;
    FFreeing = false;
}

void TCutRunner::Start(const CutInput &input)
{
    auto stage = [this](const QString &code) { FView.ShowDebugInfo(QStringLiteral("Debug Info: 2-2-8-0-") + code); };
    stage(QStringLiteral("1"));
    ModelsToFinish = -1;
    FView.ShowActionCaption(TranslateText(QStringLiteral("{Стоп}")));
    FView.ShowRunPage();
    stage(QStringLiteral("2"));
    for (auto &model : GenModels) {
        if (model)
            model->TotalColLists = 0;
    }
    // nothing may point at the models about to be freed
    SelectedModel = nullptr;
    FreeModels();
    try {
        for (int n = 1; n <= ModelCount; ++n) {
            const QString number = QString::number(n);
            stage(QStringLiteral("3-") + number);
            stage(QStringLiteral("4-") + number);
            auto model = std::make_unique<TGenModel>();
            stage(QStringLiteral("5-") + number);
            // Models 1 to 27 get seeds 1000 to 27000, so the same input is searched along
            // different random paths.
            model->_RandSeed = quint32(n * 1000);
            model->NoCopy = n;
            stage(QStringLiteral("6-") + number);
            model->GetInitialData(input);
            // The first model is already in GenModels here, and the others take their own copy of
            // its figures.
            if (n > 1)
                model->Figures.LoadFromBytes(GenModels[0]->Figures.SaveToBytes());
            stage(QStringLiteral("7-") + number + QLatin1Char('-'));
            model->Observer = FObserver.get();
            FView.ShowModelLabel(n, QStringLiteral("00:00:00"));
            FView.ShowModelGauge(n, TGenModel::ColourRed, std::max(model->totcolcuts, 1));
            auto thread = std::make_unique<ModelThread>(*this, *model);
            // The handler gets an index, not a pointer, so it finds null if the model is gone. The
            // queued connection with this as context runs it in the runner's thread.
            connect(thread.get(), &QThread::finished, this, [this, i = n - 1] { OnTerminateThread(i); },
                    Qt::QueuedConnection);
            GenModels[size_t(n - 1)] = std::move(model);
            FThreads[size_t(n - 1)] = std::move(thread);
            stage(QStringLiteral("8-") + number);
        }
    } catch (...) {
        FreeModels();
        ModelsToFinish = 0;
        FView.ShowActionCaption(TranslateText(QStringLiteral("{Раскрой}")));
        throw;
    }
    stage(QStringLiteral("9"));
    Select(*GenModels[ModelCount - 1]);
    stage(QStringLiteral("10"));
    FView.ShowMainGauge(TGenModel::StaleLimit * TGenModel::RestartLimit, TGenModel::StaleLimit * TGenModel::RestartLimit);
    stage(QStringLiteral("11"));
    ModelsToFinish = ModelCount;
    // With a limit of 4, indexes 0 to 3 start now; the first to end raises StartedModels to 5 and
    // starts index 4. A limit above 27 is cut by the min below.
    StartedModels = FThreadLimit;
    FPeakRunning = 0;
    stage(QStringLiteral("12"));
    for (int i = 0; i < std::min(StartedModels, ModelCount); ++i)
        StartModel(i);
    stage(QStringLiteral("13"));
    FView.ShowGaugePanel(QString::number(TGenModel::StaleLimit));
    FView.SetGridsReadOnly(true);
}

void TCutRunner::StartModel(int index)
{
    ModelThread *thread = FThreads[size_t(index)].get();
    // Stop calls this for ended models too, and start on an ended thread would run it again.
    if (!thread || thread->isRunning() || thread->isFinished())
        return;
    GenModels[size_t(index)]->InThread = true;
    ++FRunning;
    FPeakRunning = std::max(FPeakRunning, FRunning);
    thread->start(QThread::IdlePriority);
}

bool TCutRunner::Stop()
{
    if (MessageDlg(TranslateText(QStringLiteral("{Прервать оптимизацию ?}")), TMsgDlgType::mtConfirmation,
                   mbYes | mbNo)
        != mrYes)
        return false;
    // This keeps OnTerminateThread from starting waiting models itself.
    StartedModels = ModelCount;
    for (int i = 0; i < ModelCount; ++i) {
        if (!GenModels[size_t(i)])
            continue;
        // A waiting model is told to end before it starts. It still has to start, because only a
        // finished thread lowers ModelsToFinish, and the final messages need every model to be
        // marked finished.
        GenModels[size_t(i)]->Terminate();
        StartModel(i);
    }
    FView.ShowActionCaption(TranslateText(QStringLiteral("{Раскрой}")));
    return true;
}

// A complete result beats one with pieces left, then less TUseMat wins, then more TLeftOK, then
// the lower copy number. That last step makes a tie between complete results independent of the
// order in which threads end. Between two incomplete results the shown one stays.
bool TCutRunner::Better(const TGenModel &candidate) const
{
    const TGenModel &shown = *SelectedModel;
    if (candidate.LeftCuts == 0 && shown.LeftCuts > 0)
        return true;
    if (candidate.LeftCuts != 0 || shown.LeftCuts != 0)
        return false;
    if (candidate.TUseMat != shown.TUseMat)
        return candidate.TUseMat < shown.TUseMat;
    if (candidate.TLeftOK != shown.TLeftOK)
        return candidate.TLeftOK > shown.TLeftOK;
    return candidate.NoCopy < shown.NoCopy;
}

void TCutRunner::OnTerminateThread(int index)
{
    QMutexLocker lock(&TerminateLock);
    TGenModel *finished = GenModels[size_t(index)].get();
    if (!finished || FFreeing)
        return;
    --ModelsToFinish;
    --FRunning;
    if (StartedModels < ModelCount) {
        ++StartedModels;
        StartModel(StartedModels - 1);
    }
    if (ModelsToFinish >= 0) {
        // only models whose threads have ended: a running one may be half
        // way through its totals
        for (int i = 0; i < ModelCount; ++i) {
            TGenModel *model = GenModels[size_t(i)].get();
            if (!model || !FThreads[size_t(i)]->isFinished() || model->TotalColLists <= 0)
                continue;
            // A shown model whose TotalColLists is 0 gives way to the first ended model with more.
            // Better then compares that model with itself and returns false.
            if (!SelectedModel || SelectedModel->TotalColLists <= 0)
                Select(*model);
            if (Better(*model))
                Select(*model);
        }
    }
    // The flag is set before the check, so the last model to end triggers the final messages.
    finished->Finished = true;
    const bool allFinished = std::all_of(GenModels.begin(), GenModels.end(),
                                         [](const auto &model) { return !model || model->Finished; });
    if (allFinished)
        ShowFinalMessages();
    FView.ShowModelGauge(finished->NoCopy, FView.MainGaugeColour(), std::max(finished->totcolcuts, 1));
}

void TCutRunner::ShowFinalMessages()
{
    FView.ShowActionCaption(TranslateText(QStringLiteral("{Раскрой}")));
    // The grids are released before the visibility check, so a hidden window gets them back too.
    FView.SetGridsReadOnly(false);
    if (!FView.IsWindowVisible() || !SelectedModel)
        return;
    FView.ShowRunPage();
    FView.Beep();
    FView.EnableMakeCut(true);
    if (SelectedModel->LeftCuts > 0) {
        MessageDlg(TranslateText(QStringLiteral("{Остались нераскроенные детали: }")) + QString::number(SelectedModel->LeftCuts)
                       + QStringLiteral(" !\n\n") + TranslateText(QStringLiteral("{Нажмите Cancel продолжения работы со складом!}")),
                   TMsgDlgType::mtInformation, mbOK | mbCancel);
    } else {
        FView.EnableMakeCut(false);
        MessageDlg(TranslateText(QStringLiteral("{Оптимизация успешно завершена!}")), TMsgDlgType::mtInformation, mbOK);
    }
}

QString TCutRunner::ResultLine(const TGenModel &model, int e, double fill) const
{
    // The share filled becomes waste: a fill of 0.85 shows 15.00 percent.
    return QString::number(e) + QStringLiteral(":  ") + FormatFloat(QStringLiteral("0.00"), (1 - fill) * 100)
           + QStringLiteral("% ") + QString::number(model.zqty[e]) + TranslateText(QStringLiteral("{шт}"));
}

void TCutRunner::Select(TGenModel &model)
{
    SelectedModel = &model;
    for (const auto &other : GenModels) {
        if (other)
            FView.SetModelLabelBold(other->NoCopy, other.get() == &model);
    }
    QStringList lines;
    for (int e = 1; e <= model.fcollists; ++e)
        lines << ResultLine(model, e, model.ListF[e]);
    FView.ShowResultLines(lines);
    FView.ShowMainGauge(TGenModel::StaleLimit * TGenModel::RestartLimit, model.ContrFinds * TGenModel::StaleLimit);
    DrawRec(model);
}

void TCutRunner::DrawRec(TGenModel &model)
{
    double S = 0, stock = 0, P = 0, U = 0;
    model.CalcRecyclers(S, stock, P, U);
    const QString percent = QStringLiteral("0.00"), square = QStringLiteral("0.000");
    // With S = 10, P = 8 and U = 1 the first text shows 12.5 and 10 percent (1 of 8, 1 of 10), the
    // second 25 and 20 percent. The areas are divided by a million to go from square millimetres
    // to square metres.
    FView.ShowWaste(FormatFloat(percent, (S - P - U) / P * 100) + QStringLiteral(" - ")
                        + FormatFloat(percent, (S - P - U) / S * 100) + QStringLiteral(" %"),
                    FormatFloat(percent, (S - P) / P * 100) + QStringLiteral(" - ")
                        + FormatFloat(percent, (S - P) / S * 100) + QStringLiteral(" %"),
                    FormatFloat(square, (S - P - U) / 1000 / 1000) + QStringLiteral(" - ")
                        + FormatFloat(square, (S - P) / 1000 / 1000) + QLatin1Char(' ') + TranslateText(QStringLiteral("{м.кв.}")));
}
