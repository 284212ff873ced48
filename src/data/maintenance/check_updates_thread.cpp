#include "data/maintenance/check_updates_thread.h"

#include "platform/errors.h"

#include "data/brsrv.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QDeadlineTimer>

QString CurrentUpdateMarker;

TCheckUpdatesThread::TCheckUpdatesThread(const ConnectionSettings &Catalogue, int Interval)
    : FCatalogue(Catalogue)
    , FInterval(Interval)
{
    start();
}

TCheckUpdatesThread::~TCheckUpdatesThread()
{
    Stop();
    wait();
}

void TCheckUpdatesThread::Stop()
{
    const QMutexLocker locker(&FMutex);
    FStopped = true;
    FWake.wakeAll();
}

QString TCheckUpdatesThread::ReadMarker() const
{
    FbConnection catalogue;
    FCatalogue.ApplyTo(catalogue);
    catalogue.Open();
    QString marker;
    {
        FbStatement query(catalogue.DefaultTransaction());
        marker = TBRSRV::GetObnGUI(query);
    }
    catalogue.DefaultTransaction().Commit();
    catalogue.Close();
    return marker;
}

void TCheckUpdatesThread::run()
{
    for (;;) {
        try {
            const QString marker = ReadMarker();
            // Posted to this object, which lives in the main thread: a marker
            // still queued when the poll is destroyed dies with it.
            QMetaObject::invokeMethod(this, [marker] { CurrentUpdateMarker = marker; }, Qt::QueuedConnection);
        } catch (const Exception &) {
            // Out of reach for now; the next pass tries again.
        }
        const QMutexLocker locker(&FMutex);
        const QDeadlineTimer next(FInterval);
        while (!FStopped && !next.hasExpired())
            FWake.wait(&FMutex, next);
        if (FStopped)
            return;
    }
}
