/*
 * Runs the given work on a worker thread while a local event loop drives the gauge and the
 * no-answer question. The loop ends when the thread finishes, and the caller gets control back
 * only then.
 */
#include "shell/connect_wait.h"

#include "foundation/lang/translation.h"
#include "platform/message_dialog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <exception>
#include <memory>

void RunConnectWork(QProgressBar &Gauge, int Ceiling, const std::function<void()> &Work, int AnswerLimit)
{
    // Written by the worker and read only after wait(), so it needs no lock.
    std::exception_ptr failure;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            Work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);

    // Half the way to the ceiling after HalfWay, three quarters after three
    // times that: a long wait still shows movement.
    constexpr double HalfWay = 2000;
    const int start = Gauge.value();
    QElapsedTimer clock;
    clock.start();
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, &Gauge, [&Gauge, &clock, start, Ceiling] {
        const double waited = double(clock.elapsed());
        // From 20 toward 80, the gauge stands at 50 after 2 seconds and at 65 after 6, and never
        // quite reaches 80.
        const int position = start + int((Ceiling - start) * waited / (waited + HalfWay));
        if (position > Gauge.value())
            Gauge.setValue(position);
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        if (MessageDlg(TranslateText(QStringLiteral("{Сервер базы данных не отвечает}. {Завершить программу?}")),
                       TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes)
            std::_Exit(EXIT_FAILURE);
        // The work may have finished while the question was open, so the timer restarts only for a
        // running thread.
        if (worker->isRunning())
            limit.start(AnswerLimit);
    });

    worker->start();
    step.start(100);
    limit.start(AnswerLimit);
    // The window's controls are locked meanwhile; input waits for the answer.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
}
