/*
 * Calculates one fixture model, writes the result straight into the order tables as a single order
 * with many identical positions, and opens a data module on that order. The constructor does this
 * in a fixed order: calculate, store and commit, then build the data module and filter it to the
 * new order. It also points process-wide globals, dataset bindings and a hook at its own objects,
 * and the destructor detaches those pointers before the data module goes.
 */
#include "stored_positions.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/model_file/model_writer.h"
#include "calc/state/calc_state.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/xml/xml_item.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

namespace {

const char *const StoredModelName = "impost_window";

void StoreCalculatedPositions(FbTransaction &Orders, TECXMLParser &Model, int Order, int Count, int Pieces)
{
    // stored for no order in particular, so every position may take it
    Model.Root()->Delete(QStringLiteral("CRC"));
    // Taken from the shared calculation state, so a calculation must have run before this call.
    const QByteArray info = Calc().CalcXML.SaveToBytesCompressed(0, 0, 0);
    TECXMLParser offer;
    offer.Root()->SetName(QStringLiteral("Offer"));
    FbExecute(Orders, QStringLiteral("insert into offers (id, ztype, nonakl) values (?, 0, 1)"), {Order});
    FbStatement position(Orders, QStringLiteral("insert into constructions (id, pid, pos, q, qq, offer, info, model) "
                                                "values (?, ?, ?, ?, ?, ?, ?, ?)"));
    // With Count 3 the rows get ids 1 to 3 and positions K1 to K3; with Count 0 only the order row
    // is stored.
    for (int p = 1; p <= Count; ++p) {
        position.SetParam(0, p);
        position.SetParam(1, Order);
        position.SetParam(2, QStringLiteral("K%1").arg(p));
        position.SetParam(3, Pieces);
        position.SetParam(4, Pieces);
        position.SetParam(5, offer.SaveToBytesCompressed(0, 0, 0));
        position.SetParam(6, info);
        position.SetParam(7, Model.SaveToBytesCompressed(0, 0, 0));
        position.Execute();
    }
    TBRSRV::CommitTransaction(Orders);
}

} // namespace

StoredPositionsWorld::StoredPositionsWorld(int Count, int Pieces)
{
    ModelLoad() = ModelLoadState();
    ModelFile() = ModelFileGlobals();
    FixturePanel &panel = Fixture.Panel();
    Fixture.ListCatalogueInPanel(panel);
    panel.SelectItem(PanelSelector::ConstrType, 0);
    panel.State().Qty = panel.State().ProductQty = Pieces;
    Recalculate();
    TECXMLParser model;
    SaveModelToXML(panel, Calculation.Designer, model);
    StoreCalculatedPositions(module->IBTransactionO(), model, Order, Count, Pieces);
    dm = std::make_unique<TDM>(*module);
    BRSRV = module.get();
    DM = dm.get();
    module->ReFilterOffersByQuery(QStringLiteral("offers.ID = %1").arg(Order));
    // Reopened so that the rows are fetched under the filter just set.
    dm->offers->Close();
    dm->offers->Open();
    CalcEnvironment &environment = Fixture.Environment();
    environment.BindDataSet(QStringLiteral("offers"), dm->offers);
    environment.BindDataSet(QStringLiteral("constructions"), dm->constructions);
    environment.BindDocument(QStringLiteral("TableCacheDoc"), &TableCache);
    // The hook captures this object, so it must not outlive it; the destructor clears it.
    OffersHooks().LoadConstructionFromBase = [this](bool) { Recalculate(); };
}

StoredPositionsWorld::~StoredPositionsWorld()
{
    OffersHooks() = {};
    Fixture.Environment().BindDataSet(QStringLiteral("offers"), nullptr);
    Fixture.Environment().BindDataSet(QStringLiteral("constructions"), nullptr);
    // Destroyed while the module it was built on still exists, and after the bindings to its
    // datasets are gone.
    dm.reset();
    DM = nullptr;
    BRSRV = nullptr;
    ModelLoad() = ModelLoadState();
    ModelFile() = ModelFileGlobals();
}

void StoredPositionsWorld::Recalculate()
{
    Calculation.Calculate(Fixture.RaiseModel(QString::fromLatin1(StoredModelName)));
}
