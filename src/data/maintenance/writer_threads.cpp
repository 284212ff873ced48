/*
 * Keeps one owning pointer per kind of writer in a static pair. Both replacing a writer and the
 * final wait go through JoinWriter, which empties the slot, then alternates short waits with
 * delivery of queued calls.
 */
#include "data/maintenance/writer_threads.h"

#include "data/brsrv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include <array>

namespace {

std::array<std::unique_ptr<QThread>, 2> &Writers()
{
    static std::array<std::unique_ptr<QThread>, 2> writers;
    return writers;
}

std::unique_ptr<QThread> &Slot(WriterThread Kind)
{
    return Writers()[Kind == WriterThread::Save ? 0 : 1];
}

} // namespace

QThread *CurrentWriter(WriterThread Kind)
{
    return Slot(Kind).get();
}

void SetWriter(WriterThread Kind, std::unique_ptr<QThread> Thread)
{
    JoinWriter(Kind);
    Slot(Kind) = std::move(Thread);
    // The access module joins whatever was registered before it closes.
    static const bool hooked = [] {
        // Runs once, at the first SetWriter; the static initialiser keeps later calls from
        // installing the hook again.
        TBRSRV::SetWaitForPThreads(WaitForPThreads);
        return true;
    }();
    Q_UNUSED(hooked);
}

QString JoinWriter(WriterThread Kind)
{
    // Taken out first: a call served while waiting may join again.
    const std::unique_ptr<QThread> thread = std::move(Slot(Kind));
    if (!thread)
        return {};
    // wait() gives false after 10 ms if the thread still runs; queued calls are then delivered and
    // the wait resumes.
    while (!thread->wait(QDeadlineTimer(10)))
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // A plain QThread fails the cast and yields an empty text.
    const auto *writer = dynamic_cast<const BackgroundWriter *>(thread.get());
    return writer ? writer->Failure() : QString();
}

void WaitForPThreads()
{
    JoinWriter(WriterThread::Save);
    JoinWriter(WriterThread::Statistics);
}
