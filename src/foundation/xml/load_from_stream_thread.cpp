#include "foundation/xml/load_from_stream_thread.h"

#include "foundation/xml/xml_text_form.h"

TLoadFromStreamThread::TLoadFromStreamThread(TXMLItem *root, QByteArray input)
    : FRoot(root)
    , FStream(std::move(input))
    , FThread([this] { Load(); })
{
}

TLoadFromStreamThread::~TLoadFromStreamThread()
{
    WaitFor();
}

void TLoadFromStreamThread::Load()
{
    if (FStarted.exchange(true))
        return;
    LoadXMLBytes(*FRoot, FStream);
    FStream = QByteArray();
    FFinished = true;
}

void TLoadFromStreamThread::WaitFor()
{
    Load();
    if (FThread.joinable())
        FThread.join();
}

bool TLoadFromStreamThread::Finished() const
{
    return FFinished;
}
