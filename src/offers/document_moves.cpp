/*
 * Moves selected orders to another document kind, one at a time. MoveSelected fixes the selection
 * and positions the orders set on each document, and MoveCurrent works on whatever row that set
 * stands on. A move checks the batches, then edits the row, then writes the history; an exception
 * leaves the loop, so documents after it are not reached and the closing message is not logged.
 */
#include "offers/document_moves.h"

#include "data/batch_levels.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dm/offers_change_log.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/message_list.h"
#include "offers/offer_command_host.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"

namespace {

constexpr int MovedAction = 5;
constexpr int CalculationKind = 1;

} // namespace

DocumentMoves::DocumentMoves(TDM &DM, OfferCommandHost &Host)
    : FDM(DM)
    , FHost(Host)
{
}

bool DocumentMoves::AsksForNewNumbers() const
{
    const TDM::NumberingSettings &n = FDM.Numbering();
    const bool automatic = n.ByMaximum || n.ByGenerator || n.PerClient || n.PerClientAndFtpID;
    const DataSet &offers = *FDM.offers;
    return automatic && offers.Active() && !offers.IsEmpty() &&
           offers.FieldByName(QStringLiteral("ZType"))->AsInteger() == CalculationKind;
}

void DocumentMoves::MoveSelected(int Kind, bool NewNumbers)
{
    FDM.CollectSelectedOfferIds();
    const QStringList selected = FDM.SelectedOffers;
    for (int i = 0; i < selected.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        MoveCurrent(Kind, NewNumbers);
    }
    FHost.Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
}

void DocumentMoves::MoveCurrent(int Kind, bool NewNumbers)
{
    DataSet &offers = *FDM.offers;
    // All levels are checked before the edit starts, so a refusal at the last one leaves this row
    // unchanged.
    for (int level = 1; level <= BatchLevelCount; ++level)
        FDM.CheckRecordStatusRights(BatchLevelTable(level),
                                    offers.FieldByName(BatchLevelField(level, QStringLiteral("ID")))->AsInteger());
    const int id = offers.FieldByName(QStringLiteral("ID"))->AsInteger();
    // Counted in the database by the order's ID, independently of which rows the positions set
    // currently shows.
    const int positions =
        FbSelectValue(FDM.Module().IBTransactionO(), QStringLiteral("select count(*) from constructions where pid = ?"),
                      {id})
            .toInt();
    EditRecord(offers, [&] {
        offers.FieldByName(QStringLiteral("ZType"))->SetAsInteger(Kind);
        // Clearing the batch links belongs to the same edit as the new kind and number, so they
        // are stored together.
        for (int level = 1; level <= BatchLevelCount; ++level)
            offers.FieldByName(BatchLevelField(level, QStringLiteral("ID")))->SetAsInteger(0);
        if (NewNumbers)
            FDM.GetNewOfNo();
    });
    // The change document is shared, so entries left from an earlier change must go before this
    // one is filled and handed to MakeOfferCH.
    OffersChangeDoc().Clear();
    OffersChangeDoc().Root()->NamedItem(QStringLiteral("OType"))->SetAsInteger(Kind);
    FDM.MakeOfferCH(id, positions, MovedAction);
}
