#pragma once

#include <QByteArray>

#include <memory>

class TXMLItem;

// Parses a copy of a large input into an element on a background thread. The
// document that owns the element waits for it before anyone reads the tree;
// when that wait comes before the background thread has begun, the waiting
// caller parses the input itself and leaves the thread nothing to do.
// The threads come from a pool: a thread started for every load made each
// such wait also wait for the new thread to be scheduled and joined, which on
// a busy machine cost more than the parse.
class TLoadFromStreamThread {
public:
    TLoadFromStreamThread(TXMLItem *root, QByteArray input);
    ~TLoadFromStreamThread();
    TLoadFromStreamThread(const TLoadFromStreamThread &) = delete;
    TLoadFromStreamThread &operator=(const TLoadFromStreamThread &) = delete;

    void WaitFor();
    bool Finished() const;

private:
    // What the pooled thread and the owner share, so that a thread that comes
    // after the owner is gone finds the load taken and touches nothing else.
    struct Load;
    std::shared_ptr<Load> FLoad;
};
