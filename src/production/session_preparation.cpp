/*
 * Prepares positions of a batch for cutting on the session's own data sets: it finds a position,
 * restores or recalculates its result, checks that it may be optimised and moves it into a cut
 * job. The steps hand data on through shared state: the data sets stand on the row Locate found, a
 * calculation fills Calc() and the drawing pages, and Cells and PlacePortion read them. So a
 * portion has to be placed before the next calculation replaces its result. CloseJob then saves
 * the job's snapshots and empties the shared buffers.
 */
#include "session_preparation.h"

#include "calc/datamodule/dmr.h"
#include "calc/document/calc_document.h"
#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "calc/stored/new_calc_setup.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/settings/settings_values.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/fittings_totals.h"
#include "offers/pane_collection.h"
#include "offers/profile_extraction.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "production/batch_contents.h"
#include "production/opt_history.h"
#include "production/real_waste.h"
#include "production/dataset_values.h"
#include "reports/calc_buffer.h"
#include "reports/custom_functions.h"
#include "reports/current_documents.h"
#include "reports/optimisation_cache.h"

namespace {

// "Использовать форму чертежа при оптимизации": the report that draws the
// pages of a recalculated construction; 0 draws none.
constexpr int OptDrawingFormSettingID = 31;

// An item of the root, read without adding it.
int RootInteger(TECXMLParser &Document, const char *Name)
{
    TXMLItem *root = Document.Root();
    const int at = root->IndexOfName(QLatin1String(Name));
    // A missing item counts as 0: without FastCalc the position is recalculated, and without
    // DistinctConstrTypes it passes the check.
    return at < 0 ? 0 : root->SubItems(at)->AsInteger();
}

} // namespace

// The order number and position are read from the current rows at the moment of failure, so
// Calculation must not move offers or constructions to another position.
void SessionPreparationWorld::NamingPosition(const std::function<void()> &Calculation)
{
    try {
        Calculation();
    } catch (const EAbort &) {
        // An abort goes on with its own type; the handler below would turn it into a plain
        // Exception that names a position.
        throw;
    } catch (const Exception &error) {
        // the user must learn which position of the batch failed
        QStringList arguments = error.Arguments();
        // The raw message still holds its placeholders, so its own arguments stay in front and
        // these two fill the %s-%s added at the end. A message with one placeholder is thus raised
        // with three arguments.
        arguments << TextOf(*FDM.offers, "No") << TextOf(*FDM.constructions, "POS");
        throw Exception(error.RawMessage() + QStringLiteral("\r\r%s-%s"), arguments, error.Detail());
    }
}

KeptPaneList::KeptPaneList() : FPanes(OfferPanes().Export) {}

// Runs also when the recalculation throws, so a failed position leaves the panes gathered for the
// batch as they were.
KeptPaneList::~KeptPaneList()
{
    OfferPanes().Export = FPanes;
}

SessionPreparationWorld::SessionPreparationWorld(TDM &DM, const PreparationOptions &Options, bool ForceRecalc,
                                                 const QDate &CalendarDate)
    : FDM(DM), FSplitValues(DM), FOptions(Options), FForceRecalc(ForceRecalc), FCalendarDate(CalendarDate)
{
    // The slot is shared and holds this object's address. Of two worlds alive together the later
    // one takes the slot over, and the first to be destroyed empties it for both.
    CustomFunctionSlots().MaterialGroupNames = [this] { return &FMaterialGroups.Names(); };
}

// Without the reset the slot would go on calling into a destroyed object.
SessionPreparationWorld::~SessionPreparationWorld()
{
    CustomFunctionSlots().MaterialGroupNames = nullptr;
}

void SessionPreparationWorld::Stage(const QString &Stage)
{
    if (OnStage)
        OnStage(Stage);
}

// Locates the order first, then the construction. When only the order is found the result is
// false, but offers has already moved and the header is not loaded.
bool SessionPreparationWorld::Locate(int OrderID, int ConstructionID)
{
    if (!FDM.offers->Locate(QStringLiteral("ID"), OrderID) || !FDM.constructions->Locate(QStringLiteral("ID"), ConstructionID))
        return false;
    if (LoadOrderHeader)
        LoadOrderHeader();
    return true;
}

// Describes the current rows, so Locate must have succeeded before. HasMarkField tells a database
// without the ZRES3 field apart from an order whose mark is empty.
ConstructionFacts SessionPreparationWorld::Facts()
{
    ConstructionFacts facts;
    facts.Split = FSplitValues.Current(false);
    facts.OrderNo = TextOf(*FDM.offers, "No");
    facts.Position = TextOf(*FDM.constructions, "POS");
    if (const Field *marks = FDM.offers->FindField(QStringLiteral("ZRES3"))) {
        facts.HasMarkField = true;
        facts.ZRes3 = marks->AsString();
    }
    return facts;
}

bool SessionPreparationWorld::ConfirmMarkedOrder(const QString &OrderNo)
{
    return AskMarkedOrder && AskMarkedOrder(OrderNo);
}

// Loads the position's stored information before it decides, and does so even when a recalculation
// is forced, because that flag is tested last.
bool SessionPreparationWorld::StoredResultsServe()
{
    CurrentDocuments &documents = CurrentPositionDocuments();
    documents.LoadCurrInfoToXML();
    return RootInteger(documents.CurrInfo, "FastCalc") == 1 && !FForceRecalc;
}

void SessionPreparationWorld::Recalculate(int Qty)
{
    {
        // the recalculation rebuilds the shared pane list: the batch's stays
        KeptPaneList kept;
        // The quantity holds only inside this block; its end also puts the panes back, before the
        // drawing pages are prepared.
        ScopedBatchQty quantity(Qty);
        ReportCalculation().RecalcCurrConstr(true, false, true);
    }
    PrepareDrawingPages();
}

void SessionPreparationWorld::PrepareDrawingPages()
{
    const int form = FDM.Values().Integer(OptDrawingFormSettingID);
    OffersReportHost *host = OffersReport();
    if (form > 0 && host)
        FDrawingPages = host->PrepareReportPages(form);
}

// Returns the quantity the result stands for: a restored result brings its own ProductQty, a
// recalculation keeps Qty. Asked for 5 with a result stored for 3, it returns 3. The pages are
// cleared first, so a restored position does not inherit those of the position before it.
int SessionPreparationWorld::Calculate(int Qty)
{
    int calculated = Qty;
    FDrawingPages.clear();
    NamingPosition([&] {
        if (StoredResultsServe()) {
            ReportCalculation().RestoreConstrBufferFromXML(0, 0, false);
            calculated = Calc().ProductQty;
        } else {
            Recalculate(Qty);
        }
    });
    CheckOptimisable();
    return calculated;
}

// The portion's size and first piece go to the restoring of a stored result; a recalculation takes
// the quantity alone.
void SessionPreparationWorld::CalculatePortion(int Qty, int FirstPiece)
{
    FDrawingPages.clear();
    NamingPosition([&] {
        if (StoredResultsServe())
            ReportCalculation().RestoreConstrBufferFromXML(Qty, FirstPiece, false);
        else
            Recalculate(Qty);
    });
    CheckOptimisable();
}

// Runs after both ways of getting a result, so a stored one is checked as well. Last is the index
// of the last row, not a count, hence the <=; with Last at -1 no row is tested.
void SessionPreparationWorld::CheckOptimisable()
{
    const MaterialList &list = Calc().CalcSpisok;
    for (int r = 0; r <= list.Last; ++r)
        if (list.Rows[std::size_t(r)].OptL < 0)
            throw Exception(QStringLiteral("{Запрет оптимизации}!\r\r%s-%s"),
                            {TextOf(*FDM.offers, "No"), TextOf(*FDM.constructions, "POS")});
    if (RootInteger(CurrentPositionDocuments().CurrModel, "DistinctConstrTypes") != 0)
        throw Exception(QStringLiteral("{Невозможно оптимизировать изделие}! {Различные типы конструкций в изделии}!"));
}

// The counts belong to the latest calculation, while IsProduct comes from the current construction
// row, so both must still be on the same position.
PieceCells SessionPreparationWorld::Cells()
{
    const CalcState &state = Calc();
    PieceCells cells;
    cells.FrameContours = state.ConstrCount;
    cells.Constructions = state.ConstrCount;
    cells.Sashes = state.SashCount;
    cells.Imposts = state.ImpostCount;
    cells.Shtulps = state.ShtulpCount;
    cells.Nets = state.ColMS;
    cells.IsProduct = IntOf(*FDM.constructions, "QQ") > 0;
    return cells;
}

void SessionPreparationWorld::SetCellOffsets(const CellCounters &Counters)
{
    // in the calculation's letter order R, S, I, M, Z
    Calc().CellOffsets = {Counters.Frames, Counters.Sashes, Counters.Imposts, Counters.Nets, Counters.Shtulps};
}

// The order of the steps matters: the material groups are merged from the rows before GroupSpisok
// works on them, and the offcut additions are marked before ExtractProfiles goes through the rows.
void SessionPreparationWorld::PlacePortion(CutJob &Job, const JobEntry &Entry, const CellCounters &Counters)
{
    CalcState &state = Calc();
    CopyCalcPanesToList(Entry.OrderID, Entry.ConstructionID, Entry.OrderNo, Entry.Position);
    ReportCalculation().AddConstrToCalcBuffer();
    Stage(QStringLiteral("1-8"));
    SaveFurnToCalc();
    Stage(QStringLiteral("1-9"));
    AddSpisok(state.CalcSpisok.Last, state.CalcSpisok);
    Stage(QStringLiteral("1-10"));
    // A portion without pages adds an empty entry, so Drawings stays in step with the portions
    // placed.
    Job.Drawings.push_back(FDrawingPages.isEmpty() ? QByteArray() : CompressBytes(FDrawingPages));
    SetCellOffsets(Counters);
    Stage(QStringLiteral("1-11"));
    FMaterialGroups.Merge(state.CalcSpisok);
    const std::vector<GlazingBarRecord> bars = CalculatedGlazingBars(Job.Number);
    Job.GlazingBars.insert(Job.GlazingBars.end(), bars.begin(), bars.end());
    Stage(QStringLiteral("1-12"));
    TDMr::GroupSpisok(state.CalcSpisok.Last, state.CalcSpisok.Rows);
    Stage(QStringLiteral("1-13"));
    // The offcut additions are paid waste, not pieces of the job.
    RealWaste::MarkOffcutAdditionRows(*FDM.curkompl, state.CalcSpisok);
    if (ExtractProfiles(state.CalcSpisok.Last, state.CalcSpisok.Rows, FOptions.OptProfile, Job.Number)) {
        // An order with several positions or portions comes here repeatedly.
        if (!FProcessedOrders.contains(Entry.OrderID))
            FProcessedOrders << Entry.OrderID;
    } else {
        // When no profiles are extracted, the construction's images are cleared from these three
        // data sets and its order is not noted as processed.
        FDM.ClearImgByCID(*FDM.panes_images_buffer, Entry.ConstructionID, QStringLiteral("IMG"));
        FDM.ClearImgByCID(*FDM.GMGS, Entry.ConstructionID, QStringLiteral("IMG;IMG1"));
        FDM.ClearImgByCID(*FDM.constructions_arc_buffer, Entry.ConstructionID, QStringLiteral("IMG"));
    }
    Stage(QStringLiteral("1-14"));
}

void SessionPreparationWorld::JobOpened(const CutJob &Job)
{
    if (OnJobOpened)
        OnJobOpened(Job);
}

void SessionPreparationWorld::JobChanged(const CutJob &Job)
{
    if (OnJobChanged)
        OnJobChanged(Job);
}

// With a null Job nothing is saved and no history is written, but the offsets, the job name and
// the shared buffers are still dealt with.
void SessionPreparationWorld::CloseJob(CutJob *Job, const QString &JobName)
{
    // The offsets of the last placed portion must not reach a calculation made after this job.
    SetCellOffsets({});
    if (OnJobName)
        OnJobName(JobName);
    if (Job) {
        JobChanged(*Job);
        TBRSRV &module = FDM.Module();
        InsertOptHistory(module.IBTransactionO(), OptHistoryName(FOptions.BatchName, FCalendarDate),
                         Job->SerialNumber, module.GetServerTime());
        Stage(QStringLiteral("1-16-1"));
        // Noted before the snapshots are saved and the buffers emptied, so that the data sets can
        // be put back on this position at the end.
        FOrderID = IntOf(*FDM.offers, "ID");
        FConstructionID = IntOf(*FDM.constructions, "ID");
        Stage(QStringLiteral("1-16-3"));
        FillIndCells(*FDM.profiles);
        for (DataSet *snapshot : SnapshotDataSets())
            SaveDataSetToCacheFile(*snapshot, Job->Number);
    }
    Stage(QStringLiteral("1-16-4"));
    // Comes after the snapshots are written: the lists are emptied here for the next job.
    ProductionMatList().Reset();
    FurnSpisok().Reset();
    ReportCalculation().ClearCalcBuffer();
    Stage(QStringLiteral("1-16-5"));
    if (FDM.offers->Locate(QStringLiteral("ID"), FOrderID))
        FDM.constructions->Locate(QStringLiteral("ID"), FConstructionID);
}
