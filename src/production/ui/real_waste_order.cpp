/*
 * Gathers the profile bars of the selected orders by restoring each construction's stored
 * calculation, and in the other direction recalculates an order's first construction with offcuts
 * added to it. Both ways work through the cursors of the main data module, so the current offer
 * and construction decide what is read and written. Collect moves those cursors and hands each
 * construction to CollectConstruction, which asks BaseWaste for the percentages. AddToOrder passes
 * its offcuts through a global recalculation hook and stores checksums once that recalculation has
 * ended.
 */
#include "production/ui/real_waste_order.h"

#include "calc/datamodule/dmr.h"
#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "calc/stored/make_recalc.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/crc32.h"
#include "offers/profile_extraction.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "reports/calc_buffer.h"

#include <QScopeGuard>

namespace {

QVariant GoodsValue(int GID, const char *Name)
{
    DataSet *parts = DMr ? DMr->t_parts : nullptr;
    if (!parts || !parts->Active() || !parts->Locate(QStringLiteral("ID"), GID))
        return {};
    const Field *field = parts->FindField(QLatin1String(Name));
    return field ? field->Value() : QVariant();
}

// Profile kinds whose bars are cut: frames and sashes, imposts, other bars.
constexpr int ProfileKinds[] = {97, 98, 99};

} // namespace

RealWasteOrder::RealWasteOrder(TDM &dm)
    : FDM(dm)
{
}

DataSet *RealWasteOrder::Profiles() const
{
    return FDM.profiles;
}

double RealWasteOrder::BaseWaste(int GID) const
{
    return GoodsValue(GID, "Mat_recyclers").toDouble();
}

RealWaste::Goods RealWasteOrder::GoodsOf(int GID) const
{
    // The values are given by position, so their order has to match the fields of
    // RealWaste::Goods.
    return {GoodsValue(GID, "OptL").toInt(), GoodsValue(GID, "OptL1").toInt(), GoodsValue(GID, "OptCW").toInt(),
        GoodsValue(GID, "OptX").toInt()};
}

int RealWasteOrder::Collect(DataSet &recprofiles, const std::function<void()> &ServeEvents)
{
    // The bars of earlier cut runs would count again and fill the workspace.
    CutWorkspace().Clear();
    FDM.profiles->EmptyDataSet();
    recprofiles.EmptyDataSet();
    FDM.CollectSelectedOfferIds();
    const int orders = int(FDM.SelectedOffers.size());
    DataSet &positions = *FDM.constructions;
    for (int i = 0; i < orders; ++i) {
        FDM.LocateSelectedOffer(i);
        for (positions.First(); !positions.Eof(); positions.Next()) {
            // The try stands inside the loop so that one failing construction costs only its own
            // bars.
            try {
                CollectConstruction(recprofiles);
            } catch (const Exception &failed) {
                MessageDlg(
                    FillPlaceholders(TranslateText(QStringLiteral("{Расчет позиции %s не удалось восстановить}")),
                        {positions.FieldByName(QStringLiteral("ID"))->AsString()})
                        + QStringLiteral(":\n") + failed.Message(),
                    TMsgDlgType::mtError, mbOK);
            }
            if (ServeEvents)
                ServeEvents();
        }
    }
    return orders;
}

void RealWasteOrder::CollectConstruction(DataSet &recprofiles)
{
    {
        // The quiet mode covers the restore alone and ends with this block, before the material
        // list is read.
        ScopedRecalcMode quiet(&RecalcSession::QuietWarnings);
        ReportCalculation().RestoreConstrBufferFromXML(0, 0, true);
    }
    MaterialList &list = Calc().CalcSpisok;
    // The marks go onto the list before ExtractProfiles reads it.
    RealWaste::MarkOffcutAdditionRows(*FDM.curkompl, list);
    for (const int kind : ProfileKinds)
        ExtractProfiles(list.Last, list.Rows, kind, 1);
    const int cid = FDM.constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
    RealWaste::CollectOrderProfiles(*FDM.profiles, cid, recprofiles, [this](int GID) { return BaseWaste(GID); });
}

void RealWasteOrder::AddToOrder(DataSet &recprofiles)
{
    DataSet &positions = *FDM.constructions;
    const int orderID = FDM.offers->FieldByName(QStringLiteral("ID"))->AsInteger();
    const int count = positions.RecordCount();
    positions.First();
    {
        // The hook refers to the caller's data set, so it must not outlive this call. The guard is
        // declared before the modes, so on leaving the block, also by an exception, the modes end
        // first and the hook is cleared last.
        RecalcHooks().recprofiles = [&recprofiles] { return &recprofiles; };
        const auto unhook = qScopeGuard([] { RecalcHooks().recprofiles = nullptr; });
        ScopedRecalcMode quiet(&RecalcSession::QuietWarnings);
        ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
        ScopedRecalcMode save(&RecalcSession::ConstructionChanged);
        ScopedRecalcMode offcuts(&RecalcSession::AddOffcutsMode);
        ScopedRecalcMode adding(&RecalcSession::AddingOffcutsToPosition);
        if (OffersHooks().LoadConstructionFromBase)
            OffersHooks().LoadConstructionFromBase(false);
    }
    // The checksums the construction check compares the order's offcuts with.
    TBRSRV &module = FDM.Module();
    // Called after the recalculation block, so the lists are read as it left them. The cast keeps
    // the 32 bits as a signed number: 4294967295 is stored as -1.
    const auto checksum
        = [&module, orderID](int n) { return int(CRC32OfString(LoadIsProfileList(module.iwqo(), orderID, n))); };
    FbTransaction &transaction = module.IBTransactionO();
    FbExecute(transaction, QStringLiteral("update offers set is99profile = ?, is97profile = ? where id = ?"),
        {checksum(99), checksum(97), orderID});
    // The checksums are committed before the change record is made, and the transaction stays
    // usable.
    transaction.CommitRetaining();
    FDM.MakeOfferCH(orderID, count, 10);
}
