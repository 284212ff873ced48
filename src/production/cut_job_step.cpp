/*
 * Cuts the profiles of one job, then records the result and updates the stock of remnants. Run
 * starts a fresh result document, pairs each cut table of the job with a profile row, sends its
 * pieces and usable remnants to the optimiser, and writes the figures to both the row and the
 * document. The finished document goes to a history file and, with the snapshots, into the stored
 * job, whose ID MoveStock then needs. The document is shared: each run clears it, and the job's
 * reports read their profile from it.
 */
#include "production/cut_job_step.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/format_settings.h"
#include "foundation/utils/file_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/cut_jobs.h"
#include "offers/profile_extraction.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "production/cut_job_storage.h"
#include "reports/calc_buffer.h"
#include "reports/optimisation_cache.h"
#include "reports/report_start.h"

#include <cmath>
#include <map>

namespace {

// Columns of a job's cut table: the header's goods, colour and side, a bar's
// length and pieces.
constexpr int StepGoodsColumn = 27;
constexpr int StepColourColumn = 21;
constexpr int StepSideColumn = 22;
constexpr int StepLengthColumn = 5;
constexpr int StepQuantityColumn = 6;

// The pieces of a cut table, one entry per length in the order first seen.
std::vector<ProfilePieces> StepTablePieces(const CutTable &Table)
{
    std::vector<ProfilePieces> pieces;
    std::map<int, std::size_t> byLength;
    // Row 0 is the header, so pieces start at row 1. Lengths are rounded to whole units before
    // they are compared: 1200.4 with 2 pieces, 800 with 1 and 1199.6 with 3 give 1200 with 5, then
    // 800 with 1. Rows without a positive length and quantity are dropped.
    for (int r = 1; r < Table.RowCount(); ++r) {
        const int length = int(std::nearbyint(Table.Cell(r, StepLengthColumn).toDouble()));
        const int qty = Table.Cell(r, StepQuantityColumn).toInt();
        if (length <= 0 || qty <= 0)
            continue;
        const auto found = byLength.find(length);
        if (found != byLength.end()) {
            pieces[found->second].Qty += qty;
            continue;
        }
        // The map keeps the index in the vector, which lets a repeated length be added up without
        // disturbing the order of first appearance.
        byLength.emplace(length, pieces.size());
        pieces.push_back({length, qty});
    }
    return pieces;
}

// The text of a cache entry's FileName; empty when the cache has none.
QString StepCachedFile(const QString &ItemName)
{
    TXMLItem *root = OptimisationCacheDoc().Root();
    // Looked up by index, because NamedItem would add an entry for a name that is not there.
    const int at = root->IndexOfName(ItemName);
    return at < 0 ? QString() : root->SubItems(at)->NamedItem(QStringLiteral("FileName"))->Text();
}

void StepSetInteger(TXMLItem *Parent, const char *Name, int Value)
{
    Parent->NamedItem(QLatin1String(Name))->SetAsInteger(Value);
}

void StepSetText(TXMLItem *Parent, const char *Name, const QString &Value)
{
    Parent->NamedItem(QLatin1String(Name))->SetText(Value);
}

void StepAddBars(TXMLItem *Item, const ProfileCutResult &Cut)
{
    TXMLItem *bars = Item->NamedItem(QStringLiteral("Bars"));
    for (const BarPattern &pattern : Cut.Bars) {
        TXMLItem *bar = bars->New();
        bar->SetName(QStringLiteral("Bar"));
        StepSetInteger(bar, "QTY", pattern.Qty);
        StepSetInteger(bar, "Length", pattern.Length);
        StepSetInteger(bar, "TYPE", pattern.FromStock ? 1 : 0);
        StepSetInteger(bar, "RecLength1", pattern.RecLength1);
        StepSetInteger(bar, "RecLength2", pattern.RecLength2);
        QStringList pieces;
        for (const int length : pattern.Pieces)
            pieces << QString::number(length);
        StepSetText(bar, "Pieces", pieces.join(QStringLiteral(", ")));
        // Counts the pieces of one bar of the pattern; it is not multiplied by QTY.
        StepSetInteger(bar, "PieceCount", int(pattern.Pieces.size()));
    }
}

// The row's waste in percent of the metres it needs: what the bars take
// beyond the pieces, less the offcuts that go back into the stock.
double StepWastePercent(double Needed, const ProfileCutResult &Cut)
{
    // With 50 metres needed, 60 metres of bars and 5 metres of returned offcuts, 55 / 50 - 1 gives
    // 10 percent. A row that needs nothing gives 0 instead of a division by zero.
    return Needed > 0 ? ((Cut.BarMetres() - Cut.OffcutMetres()) / Needed - 1) * 100 : 0;
}

} // namespace

CutJobStep::CutJobStep(TDM &DM, CutJobStepOptions Options, OptimiserRun Run)
    : FDM(DM), FOptions(std::move(Options)), FRun(std::move(Run))
{
}

int CutJobStep::Run(const CutJob &Job, std::vector<JobProfileRow> &Profiles)
{
    // Has to come before optData is fetched, since it clears the document and would leave an
    // earlier pointer without its node.
    WriteSettings(Job);
    TXMLItem *optData = OptResultDoc().Root()->NamedItem(QStringLiteral("OptData"));
    const CuttingWorkspace &workspace = CutWorkspace();
    std::size_t row = 0;
    for (int i = 0; i < workspace.EntryCount(); ++i) {
        const CutTable *table = workspace.Table(Job.Number, i);
        if (!table)
            continue;
        // Rows pair with tables by position, counting only entries that have a table for this job:
        // tables at entries 0, 2 and 3 belong to rows 0, 1 and 2. Profiles must therefore be in
        // workspace order; tables beyond the last row are ignored.
        if (row >= Profiles.size())
            break;
        // The row is counted before the Checked test, so an unchecked profile still uses up its
        // table and the later rows stay aligned. Its own figures are left as they were.
        JobProfileRow &profile = Profiles[row++];
        if (!profile.Checked)
            continue;
        const CutEntry &entry = workspace.Entry(i);
        const int goodsID = table->Cell(0, StepGoodsColumn).toInt();
        // A reference into the FGoods cache, which the next call for new goods may change; it is
        // used only within this pass.
        const ProfileGoods &goods = Goods(goodsID);
        const QString colour = table->Cell(0, StepColourColumn).toString();
        const QString side = table->Cell(0, StepSideColumn).toString();
        ProfileCutRequest request;
        request.Material = entry.Article;
        request.Goods = goods.Cut;
        request.Pieces = StepTablePieces(*table);
        if (FOptions.UseStock)
            request.Remnants = Remnants(goodsID, goods, colour, side);
        request.PairCut = FOptions.PairCut;
        request.OffcutStep = FOptions.OffcutStep;
        const ProfileCutResult cut = CutProfile(request, FRun);

        // Table[1] holds the metres the row needs, the base of the percentage.
        const double waste = StepWastePercent(profile.Table[1], cut);
        profile.Table[BarsColumn] = cut.BarCount();
        profile.Table[BarMetresColumn] = cut.BarMetres();
        profile.Table[WastePercentColumn] = waste;
        profile.Table[OffcutMetresColumn] = cut.OffcutMetres();
        profile.Table[RemnantsUsedColumn] = cut.StockBarCount();
        // Once set, the flag stays set for the following profiles. The small tolerance keeps waste
        // that equals the plan from counting as over it through rounding, and a row with no bars
        // cannot raise it.
        FWasteOverPlan = FWasteOverPlan || (cut.BarCount() > 0 && waste > goods.PlannedWaste + 1e-9);

        TXMLItem *item = optData->New();
        item->SetName(QStringLiteral("Profile"));
        StepSetInteger(item, "ID", goodsID);
        StepSetText(item, "Name", entry.Article.trimmed()); // material rows pad their names
        StepSetText(item, "Color_Name", colour);
        StepSetText(item, "Color_Side", side);
        StepSetInteger(item, "PiecesLeft", cut.PiecesLeft);
        StepAddBars(item, cut);
    }
    // Both savings take the document as it stands, so they follow the loop that adds the profiles.
    // The stock moves last because it needs the stored job's ID.
    SaveHistory(Job);
    const int stored = Store(Job);
    MoveStock(stored);
    return stored;
}

void CutJobStep::WriteSettings(const CutJob &Job)
{
    TECXMLParser &document = OptResultDoc();
    document.Clear();
    TXMLItem *root = document.Root();
    root->SetName(QStringLiteral("OptResult"));
    TXMLItem *settings = root->NamedItem(QStringLiteral("Settings"));
    StepSetInteger(settings, "ManID", FOptions.Workshop);
    StepSetInteger(settings, "OptProfile", FOptions.OptProfile);
    StepSetText(settings, "PartName", FOptions.BatchName);
    StepSetInteger(settings, "PartID", FOptions.BatchID);
    QStringList orders;
    // Several entries can share an order, which is listed once: entries of orders 7, 7 and 9 give
    // 7 and 9 on separate lines.
    for (const JobEntry &entry : Job.Entries) {
        const QString id = QString::number(entry.OrderID);
        if (!orders.contains(id))
            orders << id;
    }
    StepSetText(settings, "SelectedOffers", orders.join(QStringLiteral("\r\n")));
    StepSetText(settings, "SelectedParts", FOptions.BatchID > 0 ? QString::number(FOptions.BatchID) : QString());
    StepSetInteger(settings, "PartOptMode", FOptions.PairCut ? 1 : 0);
    StepSetInteger(settings, "GetRecyclers", FOptions.UseStock ? 1 : 0);
    StepSetInteger(settings, "StoreRecyclers", FOptions.MakeStock ? 1 : 0);
    StepSetInteger(settings, "BCELR", FOptions.CellCount);
    StepSetInteger(settings, "SN", Job.SerialNumber);
    StepSetText(settings, "PartDate", FOptions.BatchDate.toString(ShortDateFormat()));
    // Asking for the node creates it, so the document has an OptData even when no profile is cut.
    root->NamedItem(QStringLiteral("OptData"));
}

void CutJobStep::SaveHistory(const CutJob &Job)
{
    // Written with the OptHistory keys, while Store packs the same document with the CutJob keys;
    // a reader has to use the set that belongs to its copy.
    const QString fileName = NewTempFileWritten([](QIODevice &File) {
        OptResultDoc().SaveToStreamCompressed(File, OptHistoryStartKey, OptHistoryMultKey, OptHistoryAddKey);
    });
    // Registered once written: a cache entry never names a file that is not there.
    OptimisationCacheDoc()
        .Root()
        ->NamedItem(QStringLiteral("History_") + QString::number(Job.Number))
        ->NamedItem(QStringLiteral("FileName"))
        ->SetText(fileName);
}

int CutJobStep::Store(const CutJob &Job)
{
    StoredCutJob stored;
    stored.PID = FOptions.BatchID;
    stored.SN = Job.SerialNumber;
    stored.Name = Job.Name;
    stored.Blobs[0] = OptResultDoc().SaveToBytesCompressed(CutJobStartKey, CutJobMultKey, CutJobAddKey);
    const QList<DataSet *> snapshots = SnapshotDataSets();
    // Slot 0 is the document, slots 1 to 11 the snapshots in the order of SnapshotDataSets, and 12
    // and 13 the two data sets below. The bound of 11 keeps a longer list out of slot 12, and a
    // changed order would put snapshots into other slots.
    for (int s = 0; s < snapshots.size() && s < 11; ++s)
        stored.Blobs[std::size_t(1 + s)] =
            CompressedFileImage(StepCachedFile(snapshots.at(s)->Name() + u'_' + QString::number(Job.Number)));
    // Goes only with job 1 of a batch; the other jobs leave slot 12 as it was constructed.
    if (Job.Number == 1 && FDM.GMGS->Active())
        stored.Blobs[12] = CompressedDataSetImage(*FDM.GMGS);
    if (FDM.profiles->Active())
        stored.Blobs[13] = CompressedDataSetImage(*FDM.profiles);
    TBRSRV &module = FDM.Module();
    return InsertCutJob(module.Transaction(dbCutting), stored, module.GetServerTime());
}

void CutJobStep::MoveStock(int StoredID)
{
    // The two directions carry opposite signs, 1 for MakeStock and -1 for UseStock, and 0 for an
    // option that is off. With both off the job list is not reopened at all.
    const int produced = FOptions.MakeStock ? 1 : 0;
    const int used = FOptions.UseStock ? -1 : 0;
    if (produced == 0 && used == 0)
        return;
    DataSet &jobs = *FDM.CUTS;
    // Reopened so that the row Store has just inserted can be found; its bookmark tells the
    // remnant code which job to work on.
    jobs.Close();
    jobs.Open();
    if (!jobs.Locate(QStringLiteral("ID"), StoredID))
        return;
    CutJobs(FDM).MoveCutJobRemnants({jobs.GetBookmark()}, produced, used);
}

const CutJobStep::ProfileGoods &CutJobStep::Goods(int GoodsID)
{
    // Each goods row is queried once per step object. Goods that are not found are kept too, with
    // default values, so the query is not repeated for them.
    if (const auto found = FGoods.constFind(GoodsID); found != FGoods.constEnd())
        return *found;
    FbStatement query(FDM.Module().Transaction(dbCatalogue),
                      QStringLiteral("select optl, optl1, optcw, optx, mat_recyclers, optct, optlamafter, optrwmans "
                                     "from goods where id = ?"));
    query.SetParam(0, GoodsID);
    query.Execute();
    ProfileGoods goods;
    if (query.Fetch()) {
        goods.Cut = {query.Value(0).toInt(), query.Value(1).toInt(), query.Value(2).toInt(), query.Value(3).toInt()};
        goods.PlannedWaste = query.Value(4).toDouble();
        // Coloured needs the sixth column set and the seventh zero. It decides whether Remnants
        // compares colour and side, as Shared decides whether it looks beyond the own workshop.
        goods.Coloured = query.Value(5).toInt() != 0 && query.Value(6).toInt() == 0;
        goods.Shared = query.Value(7).toInt() == 1;
    }
    query.Close();
    return *FGoods.insert(GoodsID, goods);
}

std::vector<RemnantBars> CutJobStep::Remnants(int GoodsID, const ProfileGoods &Goods, const QString &Colour,
                                              const QString &Side)
{
    FbStatement query(FDM.Module().Transaction(dbOrders),
                      QStringLiteral("select zvalue, zqty, colorname, sidename, manid from ostprofiles "
                                     "where pid = ? and zqty > 0 order by zvalue desc, id"));
    query.SetParam(0, GoodsID);
    query.Execute();
    std::vector<RemnantBars> remnants;
    // For goods that are not coloured the wanted colour and side become empty, so only remnants
    // stored without them match, whatever colour the table names.
    const QString colour = Goods.Coloured ? Colour : QString();
    const QString side = Goods.Coloured ? Side : QString();
    while (query.Fetch()) {
        // Names compare without regard to case. A remnant of another workshop is passed over
        // unless the goods are shared; the query's order, longest first, is kept in the result.
        if (query.Value(2).toString().compare(colour, Qt::CaseInsensitive) != 0
            || query.Value(3).toString().compare(side, Qt::CaseInsensitive) != 0
            || (!Goods.Shared && query.Value(4).toInt() != FOptions.Workshop))
            continue;
        remnants.push_back({query.Value(0).toInt(), query.Value(1).toInt()});
    }
    return remnants;
}
