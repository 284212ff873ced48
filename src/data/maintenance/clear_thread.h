#pragma once

#include "data/maintenance/connection_settings.h"

#include <QThread>

class TBRSRV;

// One clean-up run of the orders database, at most once a day: rows whose
// order or construction no longer exists are deleted, the orphan
// constructions first, so that their own child rows go in the same run. The
// generator CLEARBASE holds the day of the last run (days since 30 December
// 1899 by the server's clock); dropping it makes the next run clean again.
//
// The thread works on a connection of its own to the database of the
// module's IBDatabase_CL and starts when created. Errors reach only the log:
// a delete that fails (a table this database lacks) is skipped and the run
// goes on, since every delete removes orphans by its own condition.
class TClearThread final : public QThread {
public:
    explicit TClearThread(const ConnectionSettings &Orders);
    // Waits for the run to end.
    ~TClearThread() override;

protected:
    void run() override;

private:
    ConnectionSettings FOrders;
};

// The last clean-up run, nullptr when none was started.
TClearThread *ClearThread();
// Waits for the last run and frees it, then starts a new one on the orders
// database of the module.
void StartClearThread(TBRSRV &Module);
// Waits for the last run to end and frees it.
void WaitForClearThread();
