/*
 * Carries out the steps of adding and closing a position on the shared data modules. The steps act
 * on the current row of one constructions set, so AppendPosition or LocatePosition decides which
 * row the later edits, posts and reads touch. Row changes go through that set until they are
 * applied or cancelled, while the save's writer is a separate thread found by its
 * WriterThread::Save slot.
 */
#include "pricing/closing/position_steps.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "pricing/pricing_panel.h"
#include "pricing/saving/order_uniformity.h"
#include "pricing/saving/position_apply.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <memory>
#include <utility>

namespace {

DataSet &Positions()
{
    return *DM->constructions;
}

} // namespace

void DatabasePositionSteps::CheckAddRights()
{
    DM->CheckUserRights(*DM->offers, QStringLiteral("add"), -1);
    DM->CheckUserRights(Positions(), QStringLiteral("add"), -1);
}

int DatabasePositionSteps::AppendPosition(int OrderID)
{
    DataSet &rows = Positions();
    rows.Append();
    // The ID is reserved before the row is applied, so the caller can already use it while the row
    // is pending.
    const int id = BRSRV->ReserveOId(QStringLiteral("constructions"), 1);
    rows.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    rows.FieldByName(QStringLiteral("PID"))->SetAsInteger(OrderID);
    rows.Post();
    return id;
}

void DatabasePositionSteps::LocatePosition(int ID)
{
    Positions().Locate(QStringLiteral("ID"), ID);
}

void DatabasePositionSteps::CheckUniform(const UniformityValues &V)
{
    CheckOrderSystemsUniform(V.OfferID, V.ConstrID, V.ProfSysID, V.FurnID, V.CTID, V.ColorName, V.PS_D_ID, V.U90,
                             V.UTypeID);
}

void DatabasePositionSteps::SavePosition(PricingPanel &Panel, bool Suspended)
{
    Positions().Edit();
    Panel.SaveCurrdataToConstr(Suspended);
}

void DatabasePositionSteps::PostPosition()
{
    Positions().Edit();
    Positions().Post();
}

void DatabasePositionSteps::ApplyPositions()
{
    ApplyPosition(Positions());
}

void DatabasePositionSteps::CancelPositions()
{
    Positions().CancelUpdates();
}

QString DatabasePositionSteps::RunWriter()
{
    // A finished QThread would run again if started, so only a writer that has not run yet is
    // started; the join follows in either case.
    if (QThread *writer = CurrentWriter(WriterThread::Save); writer && !writer->isRunning() && !writer->isFinished())
        writer->start();
    return JoinWriter(WriterThread::Save);
}

void DatabasePositionSteps::DiscardWriter()
{
    JoinWriter(WriterThread::Save);
}

void DatabasePositionSteps::WatchWriter(std::function<void(const QString &Failure)> Report)
{
    auto *writer = dynamic_cast<BackgroundWriter *>(CurrentWriter(WriterThread::Save));
    if (!writer)
        return;
    // The writer may end before the watch is set: whichever sees the end
    // first reports it, once.
    auto reported = std::make_shared<std::atomic_bool>(false);
    const auto report = [writer, reported, Report] {
        if (reported->exchange(true) || writer->Failure().isEmpty())
            return;
        // The finished signal is handled in the writer's thread, so the report is queued to the
        // application object. The failure text is copied because the writer may be gone when the
        // queue is served.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [Report, failure = writer->Failure()] { Report(failure); },
            Qt::QueuedConnection);
    };
    QObject::connect(writer, &QThread::finished, writer, report, Qt::DirectConnection);
    // Tested after connecting: an end between an earlier test and the connection would go
    // unnoticed.
    if (writer->isFinished())
        report();
}

void DatabasePositionSteps::RemoveDetails(int ID)
{
    // Both deletes share one transaction, committed here independently of the set's pending rows;
    // an exception from either leaves before the commit.
    FbTransaction &transaction = BRSRV->IBTransactionO();
    transaction.EnsureActive();
    for (const QString &sql : {QStringLiteral("delete from constructions_nonstandart where constructions_id = ?"),
                               QStringLiteral("delete from barsparams where pid = ?")}) {
        FbStatement remove(transaction, sql);
        remove.SetParam(0, ID);
        remove.Execute();
    }
    TBRSRV::CommitTransaction(transaction);
}

void DatabasePositionSteps::LogChange(int OrderID, int ConstrID, int Action)
{
    DM->MakeOfferCH(OrderID, ConstrID, Action);
}

void DatabasePositionSteps::PostOrder()
{
    DM->offers->Edit();
    DM->offers->Post();
}

int DatabasePositionSteps::OrderID() const
{
    return DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
}

int DatabasePositionSteps::PositionID() const
{
    return Positions().FieldByName(QStringLiteral("ID"))->AsInteger();
}

int DatabasePositionSteps::PositionRecNo() const
{
    return Positions().RecNo();
}

QString DatabasePositionSteps::PositionPOS() const
{
    return Positions().FieldByName(QStringLiteral("POS"))->AsString();
}

ClosingHooks &CalcClosingHooks()
{
    // One instance serves all callers. Calling an unset std::function throws, so a caller tests a
    // hook before using it.
    static ClosingHooks hooks;
    return hooks;
}
