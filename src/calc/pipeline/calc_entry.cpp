/*
 * Lets one product calculation run at a time and sends an activation of the form to that
 * calculation or to the classic hooks. The atomic flag belongs to the CalculationGuard that set
 * it, and the destructor clears it when the scope ends, by return or by exception. FormActivate
 * probes the guard and gives it back before it goes on, so that CalcProduct can take it itself.
 */
#include "calc/pipeline/calc_entry.h"

#include "calc/pipeline/calc_product.h"
#include "calc/stages/position_check_hook.h"
#include "calc/state/calc_state.h"
#include "calc/matlist/form4.h"
#include "calc/model_file/model_designer.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {

// Classic models have no calculation of their own.
constexpr int GraphicEditorModel = 7;

std::atomic<bool> CalculationRunning{false};

bool OnApplicationThread()
{
    // With no application object there is no thread to compare with, so the check passes.
    const QCoreApplication *application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

} // namespace

CalculationGuard::CalculationGuard()
{
    if (!OnApplicationThread())
        throw Exception(QStringLiteral("{Расчет изделия выполняется только в основном потоке программы}!"));
    bool expected = false;
    // Test and set are one atomic step, so two entries can't both find the flag false. The throw
    // leaves the object unconstructed, so no destructor clears the flag of the calculation that
    // holds it.
    if (!CalculationRunning.compare_exchange_strong(expected, true))
        throw Exception(QStringLiteral("{Расчет изделия уже выполняется}! {Повторите действие после его окончания}!"));
}

CalculationGuard::~CalculationGuard()
{
    CalculationRunning = false;
}

bool CalculationGuard::Running()
{
    return CalculationRunning;
}

void CalculationGuard::CheckEntry()
{
    // Taking the guard and giving it back refuses exactly what a
    // calculation would refuse.
    const CalculationGuard probe;
}

void TForm4::FormActivate()
{
    CalculationGuard::CheckEntry();
    CalcState &state = Calc();
    if (state.Designer().ModelTip() == GraphicEditorModel) {
        CalcProduct();
        return;
    }
    if (const auto &check = ClassicPositionCheck())
        check();
    // Restoring is tried only while CalcValid is clear; if the flag is still clear afterwards, the
    // refusal below is raised.
    if (const auto &restore = ClassicStoredResults(); restore && !state.CalcValid)
        restore();
    if (state.CalcValid)
        return;
    // A fixed text of the system, shown as it stands.
    throw Exception(QStringLiteral("32 сборка рассчитывает только конструкции в НГР!"));
}
