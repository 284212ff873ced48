/*
 * Parses an input exactly once, on either the pool task queued by the constructor or the thread
 * that calls WaitFor. Both go through Run on one shared Load, whose atomic Progress moves from
 * Pending through Running to Done.
 */
#include "foundation/xml/load_from_stream_thread.h"

#include "foundation/xml/xml_text_form.h"

#include <QThreadPool>

#include <atomic>

struct TLoadFromStreamThread::Load {
    enum State { Pending, Running, Done };

    Load(TXMLItem *Into, QByteArray Input) : Root(Into), Stream(std::move(Input)) {}

    TXMLItem *Root;
    QByteArray Stream;
    std::atomic<State> Progress{Pending};

    // Parses the input on the first thread that comes, once; false when
    // another thread came first.
    bool Run()
    {
        State pending = Pending;
        if (!Progress.compare_exchange_strong(pending, Running))
            return false;
        LoadXMLBytes(*Root, Stream);
        // The input is freed here because a pool task still queued can keep the Load alive long
        // after the parse.
        Stream = QByteArray();
        Progress = Done;
        Progress.notify_all();
        return true;
    }
};

TLoadFromStreamThread::TLoadFromStreamThread(TXMLItem *root, QByteArray input)
    : FLoad(std::make_shared<Load>(root, std::move(input)))
{
    QThreadPool::globalInstance()->start([load = FLoad] { load->Run(); });
}

TLoadFromStreamThread::~TLoadFromStreamThread()
{
    WaitFor();
}

void TLoadFromStreamThread::WaitFor()
{
    if (FLoad->Run())
        return;
    // The pool task got there first, so sleep until Progress leaves the state last seen, rereading
    // until it is Done.
    for (Load::State state = FLoad->Progress; state != Load::Done; state = FLoad->Progress)
        FLoad->Progress.wait(state);
}

bool TLoadFromStreamThread::Finished() const
{
    return FLoad->Progress == Load::Done;
}
