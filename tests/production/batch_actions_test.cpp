// The orders window's production batch commands: the batch window for the
// selected orders, and for each selected batch unattended.

#include "../offers/offers_window_support.h"

#include "offers/batch_window_mode.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"

#include <QAction>

namespace {

class BatchActionsTest : public OffersWindowTest {};

TEST_F(BatchActionsTest, TheBatchWindowOpensForTheOrdersOrUnattendedForEachSelectedBatch)
{
    EXPECT_FALSE(Window().MoveToManA->isVisible()); // no batch window in this session
    QStringList opened;
    ReopenWindow([&opened] {
        OffersHooks().ShowBatchWindow = [&opened] {
            opened << QStringLiteral("%1 %2").arg(AutomaticBatchMode()).arg(NoMarkWarningCarry());
            NoMarkWarningCarry() = true; // the first window's answer carries to the next
        };
    });
    EXPECT_TRUE(Window().MoveToManA->isVisible());
    NoMarkWarningCarry() = false;
    Window().MoveToManA->trigger();
    EXPECT_EQ(opened, QStringList{"0 0"});

    for (const int id : {1, 2})
        Exec(Orders, QStringLiteral("insert into parts (id, name) values (?, ?)"), {id, QStringLiteral("П%1").arg(id)});
    dm->parts->Close();
    dm->parts->Open();
    TDM::Hooks().SelectedPartRows = [this] {
        QList<quint64> rows;
        for (const int id : {1, 2}) {
            dm->parts->Locate(QStringLiteral("ID"), id);
            rows << dm->parts->GetBookmark();
        }
        return rows;
    };
    opened.clear();
    Window().OptSelectPartsA->trigger();
    EXPECT_EQ(opened, (QStringList{"1 0", "1 1"}));
    EXPECT_FALSE(AutomaticBatchMode());
}

} // namespace
