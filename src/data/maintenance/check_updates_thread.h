#pragma once

#include "data/maintenance/connection_settings.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// The catalogue's update marker as the poll last delivered it; main thread
// only. The working program reloads its calculation base when it differs from
// the marker of the base it has loaded.
extern QString CurrentUpdateMarker;

// The poll of the catalogue's update marker (row -4 of PARAMS): a pass right
// after creation and then one every Interval milliseconds (300 seconds unless
// told otherwise), each on a connection of its own that is closed again
// before the thread sleeps. Each marker read is handed to the main thread,
// which sets CurrentUpdateMarker when it next serves its events, unless the
// poll is destroyed first; a pass that fails (a catalogue out of reach)
// delivers nothing.
//
// The thread starts when created and polls until Stop() or its destruction,
// which both end the wait between passes at once.
class TCheckUpdatesThread final : public QThread {
public:
    static constexpr int DefaultInterval = 300000;

    explicit TCheckUpdatesThread(const ConnectionSettings &Catalogue, int Interval = DefaultInterval);
    // Stops and waits for the thread.
    ~TCheckUpdatesThread() override;

    // Asks the thread to end; a pass under way is finished first.
    void Stop();

protected:
    void run() override;

private:
    QString ReadMarker() const;

    const ConnectionSettings FCatalogue;
    const int FInterval;
    QMutex FMutex;
    QWaitCondition FWake;
    bool FStopped = false;
};
