// DataModuleCreate and DataModuleDestroy, with the repairs of the creation:
// generators and the object folder tree.

#include "data/dmc/dmc.h"

#include "data/brsrv.h"
#include "data/dmc/dmc_support.h"
#include "data/module_data_sets.h"
#include "data/settings/user_config.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/process_flags.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"

#include <utility>

namespace {

// The tables whose generators the creation moves up to their largest ID.
const char *const CatalogueGenerators[] = {
    "reports", "panetypes", "profsys", "furn", "utypes", "articuls", "constrtypes", "lamtypes", "pricl",
    "rassh", "inners", "colors", "offertype", "clientsfrom", "fdecors", "status", "omrules", "uparams",
    "komlcat", "kompl", "notice", "nconfig", "statusnp", "nperrors", "nusers"};

// A folder walk that has not reached the root after this many parents is a cycle.
constexpr int MaxFolderDepth = 101;

} // namespace

// Prepares the module in a fixed order. The cache comes first because calculated fields write to
// it as soon as tables open. Prices precede objects, whose columns read them, and objects precede
// the lists, whose lookups use copies of goods. FillBaseClients needs Regions for its lookup, and
// RepairFolders needs the open folder tree.
void TDMC::DataModuleCreate()
{
    FPriceCache = std::make_unique<TECXMLParser>();
    FGCIDList.clear();
    TIDS->CreateDataSet();
    OpenPrices();
    OpenObjects();
    OpenLists();
    UpdateGenerators();
    FillBaseClients();
    for (const char *table : {"Links", "Goods", "Goodcat"})
        UpdateGenerator(QString::fromLatin1(table));
    RepairFolders();
}

void TDMC::DataModuleDestroy()
{
    FPriceCache.reset();
    // Transaction G is committed unconditionally, but P only when its database is connected, since
    // OpenPrices carries on after a failed connection.
    TBRSRV::CommitTransaction(FModule.IBTransactionG());
    if (FModule.IBDatabaseP().Connected())
        TBRSRV::CommitTransaction(FModule.IBTransactionP());
}

// Opens the price tables if the database connects and object prices are switched on. Failures are
// logged and not passed on, so the catalogue works without prices; PricesOpen tells the other
// methods.
void TDMC::OpenPrices()
{
    try {
        FModule.OpenDatabase(dbPrices);
    } catch (const Exception &error) {
        qCWarning(lcDMC).noquote() << "prices database not connected:" << error.Message();
        return;
    }
    if (!Flags().ObjectPrices)
        return;
    try {
        // Currency and Margins come first because the lookup fields of MatPrices refer to them.
        OpenWithFields(*Currency, [this](DataSet &DS) { AddCurrencyFields(DS); });
        OpenWithFields(*Margins, [this](DataSet &DS) { AddMarginsFields(DS); });
        OpenWithFields(*MatPrices, [this](DataSet &DS) { AddMatPricesFields(DS); });
        OpenWithFields(*MatPricesCopy, [this](DataSet &DS) { AddMatPricesCopyFields(DS); });
    } catch (const Exception &error) {
        // The price steps work on all four tables or on none.
        qCWarning(lcDMC).noquote() << "price tables not opened:" << error.Message();
        for (DataSet *prices : {Currency, Margins, MatPrices, MatPricesCopy})
            prices->Close();
    }
}

void TDMC::OpenObjects()
{
    // The copies are opened before goods, which takes its GoodCatName lookup from goodcat_copy.
    goodcat->Open();
    goodcat_copy->Open();
    goods_copy->Open();
    goods_copy1->Open();
    const auto addGoodsFields = [this](DataSet &DS) { AddGoodsFields(DS); };
    try {
        // If goods cannot be opened normally, it is switched to the provider and table of GOODS_M
        // and opened again. A failure of that second attempt is not caught here and ends the
        // creation.
        OpenWithFields(*goods, addGoodsFields);
    } catch (const Exception &error) {
        qCWarning(lcDMC).noquote() << "goods reopened for the calculation:" << error.Message();
        goods->Close();
        goods->SetProviderName(QStringLiteral("dsp_goods_m"));
        SetModuleDataSetTable(*goods, QStringLiteral("GOODS_M"));
        if (Hooks().ReopenCalcDataSet) {
            Hooks().ReopenCalcDataSet(*goods, QStringLiteral("goods"));
            // It reads the columns of the fields it gave; the objects' own
            // calculated fields join them before the objects show.
            goods->Close();
            // With no fields given by the hook, nothing is added here and OpenWithFields builds
            // them. The test for ObjType prevents adding the calculated fields twice.
            if (goods->FieldCount() > 0 && !goods->FindField(QStringLiteral("ObjType")))
                AddGoodsFields(*goods);
        }
        OpenWithFields(*goods, addGoodsFields);
    }
    // Applies the current folder to the objects once both are open.
    FolderDataChange(*goodcat, *goods, Configurator().ShowAllGoods);
}

// The order of the lists below matters: Profsys precedes Regions, whose columns are made from its
// rows, and Furn and ConstrTypes_copy precede fdecors, which takes names from them.
void TDMC::OpenLists()
{
    OpenWithFields(*Links, [this](DataSet &DS) {
        dmc::AddLookup(DS, QStringLiteral("GoodName"), *goods_copy1, QStringLiteral("MAT_NAME"),
                       QStringLiteral("G_ID"));
    });
    // The dictionaries follow the catalogue's version; one that this
    // catalogue lacks stays closed and the others open.
    for (DataSet *dataSet : {Users, Reports})
        TryOpen(*dataSet);
    // Construction types before the main profiles, whose names of them are
    // calculated as they open.
    for (DataSet *dataSet : {Profsys, profsys_copy, Regions, kompl, KOMLCAT, KOMLCAT_copy, PaneTypes, Furn, utypes,
                             ConstrTypes, ConstrTypes_copy, articuls, LamTypes, pricl, Rassh, Inners, colors,
                             OfferType, ClientsFrom, fdecors, status, OMRules, uparams, Notice, NConfig, statusnp,
                             NPerrors, NRacks, NVPos, nusers, GDirections}) {
        // Each list has its own try, so a failure is logged with the name of the list and the loop
        // goes on.
        try {
            OpenWithFields(*dataSet, [this](DataSet &DS) { AddListFields(DS); });
        } catch (const Exception &error) {
            qCWarning(lcDMC).noquote() << dataSet->Name() << "not opened:" << error.Message();
        }
    }
    FolderDataChange(*KOMLCAT, *kompl, Configurator().ShowAllKompl);
}

void TDMC::UpdateGenerators()
{
    for (const char *table : CatalogueGenerators)
        UpdateGenerator(QString::fromLatin1(table));
    // This generator belongs to the orders database, the ones above to the catalogue.
    UpdateOGenerator(QStringLiteral("users"));
}

void TDMC::UpdateGenerator(const QString &TableName)
{
    MoveGenerator(dbCatalogue, TableName);
}

void TDMC::UpdateOGenerator(const QString &TableName)
{
    MoveGenerator(dbOrders, TableName);
}

// Creates the generator of a table if it is absent and sets it to the largest ID, so that new rows
// do not collide with existing ones. Errors are logged and do not stop the creation of the module.
void TDMC::MoveGenerator(int CID, const QString &TableName)
{
    try {
        // For "goods" the name is goods_ID. It passes through CheckSqlName because a create
        // statement cannot take it as a parameter and it is joined into the text.
        const QString generator = CheckSqlName(TableName + QStringLiteral("_ID"));
        FbTransaction &transaction = FModule.Transaction(CID);
        const bool exists = FbSelectValue(transaction,
                                          QStringLiteral("select count(*) from rdb$generators "
                                                         "where rdb$generator_name = ?"),
                                          {generator})
                                .toInt() > 0;
        if (!exists) {
            try {
                FbExecute(transaction, QStringLiteral("create generator ") + generator);
                // Committed at once, so that the new generator exists for the step that follows.
                // If creation fails, the step is still tried.
                TBRSRV::CommitTransaction(transaction);
            } catch (const Exception &error) {
                qCInfo(lcDMC).noquote() << "generator" << generator << "not created:" << error.Message();
            }
        }
        FModule.SetGeneratorToMaxId(CID, TableName);
    } catch (const Exception &error) {
        qCWarning(lcDMC).noquote() << "generator of" << TableName << "not updated:" << error.Message();
    }
}

void TDMC::FillBaseClients()
{
    // The stored columns are turned into field objects first, so that the RegionName lookup can
    // stand beside them; CreateDataSet comes after the last field.
    for (const auto &def : BaseClients->FieldDefs())
        BaseClients->AddField(std::make_unique<Field>(def.Name, def.DataType, def.Size));
    dmc::AddLookup(*BaseClients, QStringLiteral("RegionName"), *Regions, QStringLiteral("NAME"),
                   QStringLiteral("REGION_ID"));
    BaseClients->FieldByName(QStringLiteral("FTP_ID"))->SetDisplayLabel(QStringLiteral("{ID для обмена}"));
    BaseClients->CreateDataSet();
    TXMLItem *root = ClientsConfigDoc().Root();
    const int clients = root->IndexOfName(QStringLiteral("Clients"));
    // Without a Clients node in the configuration the data set stays empty but open.
    if (clients >= 0)
        AppendToDataSet(*root->SubItems(clients), *BaseClients, false);
    // Makes the loaded rows the starting state, so they do not count as changes of the user.
    BaseClients->MergeChangeLog();
    BaseClients->First();
    BaseClients->SetTag(0);
}

// Makes sure that each folder leads up to a root (PID 0). A folder whose chain does not end there
// is cut loose at the point where the walk stopped.
void TDMC::RepairFolders()
{
    DataSet &folders = *goodcat;
    // The objects follow the folder once, after the walk.
    const DataSetNotifyEvent followFolder = std::exchange(folders.Events().AfterScroll, {});
    folders.DisableControls();
    {
        const EnableControlsOnExit enable(folders);
        const QString id = QStringLiteral("ID");
        for (folders.First(); !folders.Eof(); folders.Next()) {
            int folder = folders.FieldByName(id)->AsInteger();
            int parent = folders.FieldByName(QStringLiteral("PID"))->AsInteger();
            // Climbs one parent per step. For 8 under 5 under a missing 7, the walk stops with
            // folder = 5 and parent = 7, so 5 becomes a root and 8 stays in it. For a cycle of 2
            // and 3 begun at 2, the 101 steps end at folder 3, which becomes the root of 2.
            for (int step = 0; parent != 0 && step < MaxFolderDepth; ++step) {
                const QVariant grandParent = folders.Lookup(id, parent, QStringLiteral("ID;PID"));
                if (!grandParent.isValid())
                    break;
                folder = parent;
                parent = grandParent.toList().at(1).toInt();
            }
            if (parent == 0)
                continue;
            // A cycle, a chain too deep or a missing parent: the folder where
            // the walk stopped becomes a root.
            const Bookmark here = folders.GetBookmark();
            folders.Locate(id, folder);
            folders.Edit();
            folders.FieldByName(QStringLiteral("PID"))->SetAsInteger(0);
            // Posted before the next folder is examined, so later walks through this one find PID
            // 0 and a cycle is cut once only.
            folders.Post();
            folders.ApplyUpdates(-1);
            folders.GotoBookmark(here);
        }
    }
    folders.Events().AfterScroll = followFolder;
    folders.First();
    // The handler was detached during the walk, so it is called once by hand after First to bring
    // the objects in line with the current folder.
    if (followFolder)
        followFolder(folders);
}
