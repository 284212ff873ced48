#pragma once

#include <QByteArray>

#include <atomic>
#include <thread>

class TXMLItem;

// Parses a copy of a large input into an element on its own thread. The
// document that owns the element waits for it before anyone reads the tree;
// when that wait comes before the thread has begun, the waiting caller parses
// the input itself instead of waiting for the thread to be scheduled.
class TLoadFromStreamThread {
public:
    TLoadFromStreamThread(TXMLItem *root, QByteArray input);
    ~TLoadFromStreamThread();
    TLoadFromStreamThread(const TLoadFromStreamThread &) = delete;
    TLoadFromStreamThread &operator=(const TLoadFromStreamThread &) = delete;

    void WaitFor();
    bool Finished() const;

private:
    // Parses the input on the first thread that comes, once.
    void Load();

    TXMLItem *FRoot;
    QByteArray FStream;
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FFinished{false};
    std::thread FThread;
};
