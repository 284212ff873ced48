/*
 * Compares, position by position over the selected orders, the row count kept in calcrep with the
 * count a fresh calculation gives, and collects the differences. Run moves the shared cursors of
 * the orders and positions data sets, and the fresh rows appear in the data module's own
 * calculation set.
 */
#include "offers/saved_calc_check.h"

#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "offers/new_positions.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"

#include <QCoreApplication>
#include <QScopeGuard>

QString SavedCalcCheck::Mismatch::Line() const
{
    return No + QLatin1Char(' ') + QString::number(Stored) + QLatin1Char(' ') + QString::number(Fresh);
}

SavedCalcCheck::SavedCalcCheck(TDM &DM)
    : FDM(DM)
{
}

QList<SavedCalcCheck::Mismatch> SavedCalcCheck::Run()
{
    WaitForPThreads();
    QList<Mismatch> found;
    DataSet &offers = *FDM.offers;
    DataSet &positions = *FDM.constructions;
    FDM.CollectSelectedOfferIds();
    for (int i = 0; i < FDM.SelectedOffers.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        QCoreApplication::processEvents();
        const QString no = offers.FieldByName(QStringLiteral("No"))->AsString();
        for (positions.First(); !positions.Eof(); positions.Next()) {
            const int stored = StoredRows(positions.FieldByName(QStringLiteral("ID"))->AsInteger());
            {
                // Silent mode and the muted warnings last for this one load; both end with the
                // block, also when the load throws.
                ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
                Calc().ShowCalcWarnings = false;
                const auto reset = qScopeGuard([] { Calc().ShowCalcWarnings = true; });
                LoadCurrentPosition();
            }
            // A closed calculation set counts as 0 rows, so 5 stored rows are then listed as 5
            // against 0.
            const int fresh = FDM.constructions_calculation->Active() ? FDM.constructions_calculation->RecordCount() : 0;
            if (stored != fresh)
                found.append({no, stored, fresh});
        }
    }
    return found;
}

int SavedCalcCheck::StoredRows(int PositionID)
{
    try {
        return FbSelectValue(FDM.Module().IBTransactionO(), QStringLiteral("select count(*) from calcrep where pid = ?"),
                             {PositionID})
            .toInt();
    } catch (const Exception &) {
        // A failed count reads as 0 and the run goes on with the next position.
        return 0;
    }
}
