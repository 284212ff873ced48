/*
 * Puts the rows of a history entry back as the current remnant stock. It clears the rows to be
 * replaced, reads the saved ones into memory and inserts them with new IDs, all in the one
 * transaction that the caller hands in.
 */
#include "production/stock_restore.h"

#include "data/all_or_nothing.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QList>

namespace {

// Reads the cursor to its end and returns a list, so that no row is deleted from OstProfiles while
// it is being read.
QList<int> SharedProfilesInStock(FbTransaction &Orders, const SharedProfileTest &Shared)
{
    FbStatement profiles(Orders, QStringLiteral("select distinct PID from OstProfiles"));
    profiles.Execute();
    QList<int> shared;
    while (profiles.Fetch())
        if (const int pid = profiles.Value(0).toInt(); Shared(pid))
            shared << pid;
    return shared;
}

void ReplaceStock(FbTransaction &Orders, int HistoryID, int Workshop, const SharedProfileTest &Shared)
{
    // a row without a workshop is workshop 0's, as the saving reads it
    FbExecute(Orders, QStringLiteral("delete from OstProfiles where coalesce(ManID, 0) = ?"), {Workshop});
    // Shared profiles are cleared for every workshop; offcuts left over would otherwise stand
    // beside the restored ones.
    for (const int pid : SharedProfilesInStock(Orders, Shared))
        FbExecute(Orders, QStringLiteral("delete from OstProfiles where PID = ?"), {pid});

    // The column order must match the insert below, where P_ID becomes PID and CelNo becomes
    // NoCel: seven values between the new ID and the workshop make nine.
    FbStatement saved(Orders, QStringLiteral("select P_ID, COLORNAME, SIDENAME, ZVALUE, ZQTY, ZREM, CelNo "
                                             "from OstProfilesProfiles where PID = ? order by ID"));
    saved.SetParam(0, HistoryID);
    saved.Execute();
    QList<QVariantList> rows;
    while (saved.Fetch()) {
        QVariantList row;
        for (int i = 0; i < saved.ColumnCount(); ++i)
            row << saved.Value(i);
        rows << row;
    }
    FbGeneratorStep ids(Orders, QStringLiteral("OstProfiles_Id"), 1);
    for (const QVariantList &row : std::as_const(rows)) {
        // The sharing is asked now, not taken from the entry, so a profile that has become shared
        // since the saving comes back without a workshop.
        const QVariant workshop = Shared(row.at(0).toInt()) ? QVariant() : QVariant(Workshop);
        FbExecute(Orders,
                  QStringLiteral("insert into OstProfiles (ID, PID, ColorName, SideName, ZVALUE, ZQTY, ZREM, NoCel, "
                                 "ManID) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  QVariantList{ids.Next()} + row + QVariantList{workshop});
    }
}

} // namespace

void RestoreStockFromHistory(FbTransaction &Orders, int HistoryID, int Workshop, const SharedProfileTest &Shared)
{
    CommitAllOrNothing(Orders, [&] { ReplaceStock(Orders, HistoryID, Workshop, Shared); });
}
