#pragma once

#include <QString>
#include <QThread>

#include <memory>

// The background writers of the pricing panel, each with a database connection
// of its own: the writer of a saved position's result tables (SCThread) and
// the writer of order statistics and change records (StatThread). At most one
// of each kind exists; it stays held here after it ends until the next writer
// of its kind or WaitForPThreads waits for it and frees it. Main thread only.
enum class WriterThread { Save, Statistics };

// A writer whose work can fail as a whole: the failure is kept for whoever
// joins it, since nobody watches the writer while it runs.
class BackgroundWriter : public QThread {
public:
    // The message of the error that ended the work; empty when it succeeded.
    const QString &Failure() const { return FFailure; }

protected:
    void SetFailure(const QString &Message) { FFailure = Message; }

private:
    QString FFailure;
};

// The writer held for that kind; nullptr when none.
QThread *CurrentWriter(WriterThread Kind);
// Makes Thread the writer of its kind, started or still to be started by the
// caller; the previous writer of that kind is waited for and freed first.
void SetWriter(WriterThread Kind, std::unique_ptr<QThread> Thread);
// Waits for the writer of that kind to end, frees it and clears its place. A
// writer that was never started is freed without running. While waiting, the
// calls that writers make into the main thread (to show a row error) are
// served, so a writer that asks the user something cannot block the wait.
// Returns the failure of a BackgroundWriter joined, empty for any other outcome.
QString JoinWriter(WriterThread Kind);

// Joins the save writer, then the statistics writer, so that readers see their
// last rows; the database access module runs it before it closes its connections.
void WaitForPThreads();
