/*
 * Gathers the results of many positions for reports. A position reaches the shared calculation
 * state either through LoadPosition, which runs the session's loader, or through
 * RestoreConstrBufferFromXML, which rebuilds it from stored documents; AddConstrToCalcBuffer then
 * appends what that state and the position data sets hold to the buffers. The current records of
 * offers and constructions decide which position is meant, so those cursors must be placed first.
 * LoadAllOptCalcBuffer and LoadCutJobsOfPeriod fill OPTHistory from saved optimisation steps or
 * cut jobs instead, the former refilling the buffers too. RecalcCurrConstr also refreshes the
 * report's own row, sashes, panes and counts.
 */
#include "reports/calc_buffer.h"

#include "calc/document/calc_document.h"
#include "calc/document/man_data.h"
#include "calc/matlist/form4.h"
#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_reader.h"
#include "calc/model_file/model_writer.h"
#include "calc/product/product_constrs.h"
#include "calc/stages/calc_drawings.h"
#include "calc/stages/report_drawing_hook.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/stored/make_recalc.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/xml_item.h"
#include "model/line_model/constr_areas.h"
#include "model/zk_image.h"
#include "offers/cut_jobs.h"
#include "offers/pane_collection.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "pricing/pricing_panel.h"
#include "reports/current_documents.h"
#include "reports/optimisation_cache.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>

namespace {

// DM is a global pointer that can be null. Reaching it through here turns that case into a
// readable database error before a data set is touched.
TDM &Module()
{
    if (!DM)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    return *DM;
}

// Passes over closed buffers, so it can run before they have been opened.
void EmptyBuffers()
{
    for (DataSet *buffer : SnapshotDataSets())
        if (buffer->Active())
            EmptyClientDataSet(*buffer);
}

TXMLItem *Item(TXMLItem *Parent, const char *Name)
{
    return Parent->NamedItem(QString::fromUtf8(Name));
}

int IntegerOf(DataSet &Set, const char *Name)
{
    return Set.FieldByName(QLatin1String(Name))->AsInteger();
}

// The file an item of the optimisation cache names; empty when none.
QString CacheFileName(const QString &ItemName)
{
    // Asks for the index before touching the item, so a name the cache lacks gives an empty text,
    // which the loader takes as nothing stored for that step.
    TXMLItem *root = OptimisationCacheDoc().Root();
    const int at = root->IndexOfName(ItemName);
    return at < 0 ? QString() : root->SubItems(at)->NamedItem(QStringLiteral("FileName"))->Text();
}

// The steps the cache holds something for, counted from 1 until one holds nothing.
int StoredOptimisationSteps()
{
    TXMLItem *root = OptimisationCacheDoc().Root();
    int steps = 0;
    for (;;) {
        // The underscore is part of the suffix, so a name ending in _11 does not count for step 1.
        // The numbers must run without a gap: with items for steps 1, 2 and 4 the result is 2.
        const QString suffix = u'_' + QString::number(steps + 1);
        bool found = false;
        for (int i = 0; i < root->SubItemCount() && !found; ++i)
            found = root->SubItems(i)->Name().endsWith(suffix);
        if (!found)
            return steps;
        ++steps;
    }
}

// Groups of equal prof, nos, no, pos, pt and znach that stand together.
int MatListGroupCount(const MaterialList &List)
{
    int groups = 0;
    // Last is the index of the last row, not a count, so -1 means an empty list and gives 0
    // groups. Only neighbours are compared: rows of the kinds A, A, B, A make 3 groups, because
    // the last A stands apart from the first two.
    for (int r = 0; r <= List.Last; ++r) {
        const matlist &row = List.Rows[size_t(r)];
        if (r > 0) {
            const matlist &before = List.Rows[size_t(r - 1)];
            if (row.prof == before.prof && row.nos == before.nos && row.no == before.no && row.pos == before.pos
                && row.pt == before.pt && row.znach == before.znach)
                continue;
        }
        ++groups;
    }
    return groups;
}

// Splits the comma list and compares whole entries; a plain text search for 99 would also hit an
// entry such as 199.
bool CarriesCellType(const matlist &Row, const QString &Type)
{
    const QStringList types = Row.ptypes.split(u',');
    for (const QString &type : types)
        if (type.trimmed() == Type)
            return true;
    return false;
}

} // namespace

// Works in place on the three per-piece lists and on cid. With Count 10, Skip 4 and NewQty 3, the
// first window leaves the 6 pieces after the skip and the second keeps 3 of those 6, which are
// pieces 5 to 7. The cid list is cut with a skip of 0 and so keeps pieces 1 to 3.
void CutRowsToPieces(arrayofmatlist &Rows, int Last, int NewQty, int Skip, int Count)
{
    // The skipped pieces go first; the end is then cut from the entries left,
    // whose pieces are those after the skip, so the window keeps its share.
    const auto window = [&](const QString &List, int From) {
        const QString after = TBRSRV::CommaListWindow(Count - From, From, Count, List);
        return TBRSRV::CommaListWindow(NewQty, 0, Count - From, after);
    };
    for (int r = 0; r <= Last; ++r) {
        matlist &row = Rows[size_t(r)];
        row.pid = window(row.pid, Skip);
        row.ptypes = window(row.ptypes, Skip);
        row.numconstrs = window(row.numconstrs, Skip);
        row.cid = window(row.cid, 0);
    }
}

// Codes outside the five cases, 3 to 7 among them, give an empty name, which RebuildSashes writes
// as it is.
QString OpeningName(int Code)
{
    switch (Code) {
    case 1:
        return QStringLiteral("поворотная левая");
    case 2:
        return QStringLiteral("поворотная правая");
    case 8:
        return QStringLiteral("откидная");
    case 9:
        return QStringLiteral("поворотно-откидная левая");
    case 10:
        return QStringLiteral("поворотно-откидная правая");
    default:
        return QString();
    }
}

// Keeps a reference to the documents, so they must outlive the buffer.
ReportCalcBuffer::ReportCalcBuffer(CurrentDocuments &Documents)
    : FDocs(Documents)
{
    FOPTHistory.Root()->SetName(QStringLiteral("OPTHistory"));
}

// The demand list is kept by the offer panes and not by the data module, so it needs its own call
// beside the buffers.
void ReportCalcBuffer::ClearCalcBuffer()
{
    OfferPanes().ClearDemand();
    EmptyBuffers();
}

// Expects the position to be in the calculation state already and offers and constructions to
// stand on its records, since the order and position numbers are read from there. Nothing is
// cleared first: calling it twice for one position stores its components twice. The loop leaves
// curkompl at its end.
void ReportCalcBuffer::AddConstrToCalcBuffer()
{
    TDM &dm = Module();
    AddPanesToDemandList();
    CurrentDocuments::LoadCurrSpisokInCU(*dm.calculationU_buffer);
    MaterialList &stored = Calc().KomPredList;
    dm.LoadSpisokInCUDataSet(stored.Last, stored.Rows, true, *dm.calculation_buffer);

    DataSet &kompl = *dm.curkompl;
    DataSet &keptKompl = *dm.CurKompl_Buffer;
    const int order = IntegerOf(*dm.offers, "ID");
    const int position = IntegerOf(*dm.constructions, "ID");
    const int quantity = Calc().ProductQty;
    // The copy comes first so that the order, the position and the product quantity set after it
    // win over values of the same name in the source record.
    for (kompl.First(); !kompl.Eof(); kompl.Next())
        AppendRecord(keptKompl, [&] {
            CopySameNamedFields(keptKompl, kompl);
            keptKompl.FieldByName(QStringLiteral("OID"))->SetAsInteger(order);
            keptKompl.FieldByName(QStringLiteral("CID"))->SetAsInteger(position);
            keptKompl.FieldByName(QStringLiteral("constructions_count"))->SetAsInteger(quantity);
        });
    // Pairs each position data set with its buffer. A closed source adds nothing, and the buffer
    // keeps what earlier positions put there.
    const std::pair<DataSet *, DataSet *> copies[] = {{dm.panes_images, dm.panes_images_buffer},
                                                      {dm.constructions_panes, dm.panesU},
                                                      {dm.constructions_spanels, dm.spanelsU},
                                                      {dm.constructions_nopanes, dm.noPanesU},
                                                      {dm.constructions_arc, dm.constructions_arc_buffer}};
    for (const auto &[source, buffer] : copies)
        if (source->Active())
            AppendAllRecords(*buffer, *source);
}

// Starts from empty buffers and walks every position of each selected order. LoadPosition works on
// the record the loop stands on, so it must run before the results are appended. If a position
// fails, the exception ends the walk, and the buffers keep the positions collected up to then.
void ReportCalcBuffer::AddSelectedConstrToCalcBuffer()
{
    ClearCalcBuffer();
    TDM &dm = Module();
    dm.CollectSelectedOfferIds();
    DataSet &positions = *dm.constructions;
    for (int i = 0; i < dm.SelectedOffers.size(); ++i) {
        dm.LocateSelectedOffer(i);
        for (dm.ConstructionsFirst(); !positions.Eof(); positions.Next()) {
            LoadPosition(true);
            AddConstrToCalcBuffer();
        }
    }
}

// Rebuilds the buffers and OPTHistory together, step by step. The glass demand list is left as it
// is, unlike in ClearCalcBuffer.
void ReportCalcBuffer::LoadAllOptCalcBuffer()
{
    FOPTHistory.Root()->Clear();
    EmptyBuffers();
    const int steps = StoredOptimisationSteps();
    for (int n = 1; n <= steps; ++n) {
        const QString suffix = u'_' + QString::number(n);
        for (DataSet *buffer : SnapshotDataSets()) {
            // Cache items are named after the data set and the step, so step 2 of a buffer is
            // looked up under its name plus _2. Renaming a data set would cut it off from files
            // already stored.
            const QString fileName = CacheFileName(buffer->Name() + suffix);
            if (fileName.isEmpty())
                continue;
            QFile file(fileName);
            if (!file.open(QIODevice::ReadOnly))
                throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {fileName, file.errorString()});
            // Each file is read into a data set of its own and then appended, so the records of
            // earlier steps stay in the buffer.
            DataSet step;
            step.LoadFromStream(file);
            AppendAllRecords(*buffer, step);
        }
        const QString history = CacheFileName(QStringLiteral("History") + suffix);
        if (history.isEmpty())
            continue;
        TECXMLParser document;
        LoadCutJobDocumentFile(document, history, QString::number(n),
                               {OptHistoryStartKey, OptHistoryMultKey, OptHistoryAddKey});
        // The name is set after the copy so that the entry ends up under its step number and not
        // under a name brought along by the copied root.
        TXMLItem *entry = FOPTHistory.Root()->New();
        entry->CopyFrom(document.Root());
        entry->SetName(QString::number(n));
    }
}

// Touches only OPTHistory; the buffers keep their contents. The entries of a previous call or of
// the optimisation steps are dropped first.
void ReportCalcBuffer::LoadCutJobsOfPeriod(const QDate &From, const QDate &To)
{
    FOPTHistory.Root()->Clear();
    // The range is half open. With To on the 3rd, the upper bound is the start of the 4th, so a
    // job stamped 17:30 on the 3rd is still found. The id settles the order of jobs with equal
    // zdate.
    FbStatement jobs(Module().Module().Transaction(dbCutting),
                     QStringLiteral("select id, name, zdate, b1 from cuts where zdate >= ? and zdate < ? "
                                    "order by zdate, id"));
    jobs.SetParam(0, From.startOfDay());
    jobs.SetParam(1, To.addDays(1).startOfDay());
    jobs.Execute();
    while (jobs.Fetch()) {
        const QString name = jobs.Value(1).toString();
        TECXMLParser document;
        LoadCutJobDocument(document, jobs.Value(3).toByteArray(), name);
        // All entries share the name Job, so they are told apart by JobID and by their place in
        // the list. The three job fields are written after the copy, which would otherwise be free
        // to replace them.
        TXMLItem *entry = FOPTHistory.Root()->New(QStringLiteral("Job"));
        entry->CopyFrom(document.Root());
        entry->SetName(QStringLiteral("Job"));
        entry->NamedItem(QStringLiteral("JobID"))->SetAsInteger(jobs.Value(0).toInt());
        entry->NamedItem(QStringLiteral("JobName"))->SetText(name);
        entry->NamedItem(QStringLiteral("JobDate"))
            ->SetText(jobs.Value(2).toDate().toString(QStringLiteral("dd.MM.yyyy")));
    }
}

// A Last of -1 is how a material list says it is empty; the rows behind it are no longer reached
// by loops that run to Last.
void ReportCalcBuffer::GetStoredCalculation()
{
    DataSet &stored = *Module().constructions_calculation;
    if (stored.Active())
        EmptyClientDataSet(stored);
    Calc().KomPredList.Last = -1;
}

// Passes its wishes to the loader through flags of the shared session, as the loader itself takes
// no such arguments.
void ReportCalcBuffer::LoadPosition(bool DoRecalc)
{
    RecalcSession &session = Recalc();
    session.Requests.ReportData = true;
    // The flags are dropped on every way out, exceptions included; left set, they would steer the
    // next ordinary load of a position as well.
    const auto clear = qScopeGuard([&session] {
        session.Requests.ReportData = false;
        session.SilentRecalc = false;
        session.RecalcMode = false;
    });
    session.SilentRecalc = DoRecalc;
    session.RecalcMode = DoRecalc;
    // Cleared before the load so that the check afterwards sees only an error of this load and not
    // one left by an earlier position.
    session.CalcCloseError.clear();
    if (!OffersHooks().LoadConstructionFromBase)
        throw Exception(QStringLiteral("{Расчет конструкции недоступен}"));
    OffersHooks().LoadConstructionFromBase(false);
    if (!session.CalcCloseError.isEmpty())
        throw Exception(session.CalcCloseError);
}

// Has three ways to bring in the position. While the session is already loading it, the results
// are taken from the running calculation and the model document is written from it. Otherwise a
// stored result with FastCalc 1 is restored, unless ForceRecalc is set, and anything else goes
// through LoadPosition. The refresh steps at the end are common to all three.
void ReportCalcBuffer::RecalcCurrConstr(bool DoRecalc, bool FastRecalc, bool ForceRecalc)
{
    Q_UNUSED(FastRecalc);
    CalcState &state = Calc();
    if (Recalc().LoadingConstructionFromBase) {
        FDocs.RunKomPred();
        // Refused before the model document changes too.
        for (int r = 0; r <= state.CalcSpisok.Last; ++r)
            if (CarriesCellType(state.CalcSpisok.Rows[size_t(r)], QStringLiteral("99")))
                throw Exception(QStringLiteral("{В заказ необходимо добавить обрезки профиля}!"));
        SaveModelToXML(state.Panel(), state.Designer(), FDocs.CurrModel);
    } else {
        FDocs.LoadCurrInfoToXML();
        if (FDocs.CurrInfo.Root()->NamedItem(QStringLiteral("FastCalc"))->AsInteger() == 1 && !ForceRecalc) {
            // Called without a quantity, so the whole stored count is restored.
            RestoreConstrBufferFromXML();
        } else {
            // The document just read belongs to the stored results, so it is emptied and its root
            // named again before the loader runs.
            FDocs.CurrInfo.Clear();
            FDocs.CurrInfo.Root()->SetName(QStringLiteral("CurrInfo"));
            LoadPosition(DoRecalc);
        }
    }
    // The refresh reads the calculation state and the documents, so it has to follow whichever way
    // was taken above.
    RefreshCounts();
    if (state.Hooks.StoreCalcPanes)
        state.Hooks.StoreCalcPanes();
    RefreshConstrInfo();
    RebuildSashes();
}

void ReportCalcBuffer::RefreshCounts()
{
    const CalcState &state = Calc();
    FCounts.linii_u1 = state.LineModel.LineCount();
    FCounts.stvorki_u1 = state.SashCount;
    // One more than the number of groups: 3 groups give 4, and an empty list gives 1.
    FCounts.spisokf_u1 = MatListGroupCount(state.CalcSpisok) + 1;
    FCounts.constrinf_u1 = state.ConstrCount;
    FReportPanes.clear();
    // CalcPanes is numbered from 1 and the vector from 0, so pane 1 lands at index 0. The entries
    // are copies, and a later change to CalcPanes does not reach them.
    for (int p = 1; p <= state.PaneCount; ++p)
        FReportPanes.push_back(state.CalcPanes[p]);
    FCounts.panes_u1 = int(FReportPanes.size());
}

// Fills the sash data set anew from the STVORKI section of CurrInfo, one record a sash in document
// order. Each record carries the product quantity of the calculation state, which after a partial
// restore is the restored quantity.
void ReportCalcBuffer::RebuildSashes()
{
    TDM &dm = Module();
    DataSet &sashes = *dm.constructions_stvorki;
    EmptyClientDataSet(sashes);
    const int order = IntegerOf(*dm.offers, "ID");
    const int position = IntegerOf(*dm.constructions, "ID");
    // With the fittings data set closed the number is 0, so the records can still be written.
    const int fittings = dm.furn->Active() ? IntegerOf(*dm.furn, "ID") : 0;
    TXMLItem *list = FDocs.CurrInfo.Root()->NamedItem(QStringLiteral("STVORKI"));
    for (int i = 0; i < list->SubItemCount(); ++i) {
        TXMLItem *sash = list->SubItems(i);
        const int code = Item(sash, "КодОткрывания")->AsInteger();
        AppendRecord(sashes, [&] {
            const auto set = [&sashes](const char *Name, const QString &Text) {
                sashes.FieldByName(QLatin1String(Name))->SetAsString(Text);
            };
            set("NOS", Item(sash, "NOS")->Text());
            set("CODE", QString::number(code));
            set("HF", Item(sash, "ВСФ")->Text());
            set("WF", Item(sash, "ШСФ")->Text());
            set("SHTULP", Item(sash, "ШТУЛЬП")->Text());
            set("OPTIONS", Item(sash, "ФурнитурныеОпции")->Text());
            set("NAME", OpeningName(code));
            sashes.FieldByName(QStringLiteral("Q"))->SetAsInteger(Calc().ProductQty);
            sashes.FieldByName(QStringLiteral("OID"))->SetAsInteger(order);
            sashes.FieldByName(QStringLiteral("CID"))->SetAsInteger(position);
            sashes.FieldByName(QStringLiteral("FSID"))->SetAsInteger(fittings);
        });
    }
}

// Goes to the loader directly, with ConstructionChanged set, because LoadPosition does not ask for
// saving. ReportData and RecalcMode are left untouched.
void ReportCalcBuffer::RecalcCurrConstrAndSave()
{
    RecalcSession &session = Recalc();
    const auto clear = qScopeGuard([&session] {
        session.SilentRecalc = false;
        session.ConstructionChanged = false;
    });
    // the closing saves the position only when asked to
    session.SilentRecalc = true;
    session.ConstructionChanged = true;
    session.CalcCloseError.clear();
    if (!OffersHooks().LoadConstructionFromBase)
        throw Exception(QStringLiteral("{Расчет конструкции недоступен}"));
    OffersHooks().LoadConstructionFromBase(false);
}

// Rebuilds the calculation state step by step: quantities, material rows, panes, components and
// prices, data sets, model, and at last the drawings. The stored figures describe the full count,
// so the per-piece lists are read whole and cut to the wanted pieces afterwards.
void ReportCalcBuffer::RestoreConstrBufferFromXML(int NewQty, int SkipQty, bool SkipDraw)
{
    // Lets waiting events be handled between positions, so a long report run does not freeze the
    // windows.
    QCoreApplication::processEvents();
    FDocs.LoadCurrInfoToXML();
    TXMLItem *info = FDocs.CurrInfo.Root();
    // Without FastLoad 1 the position is recalculated by the loader, and none of the restoring
    // below takes place.
    if (info->NamedItem(QStringLiteral("FastLoad"))->AsInteger() != 1) {
        LoadPosition(true);
        return;
    }
    TDM &dm = Module();
    if (dm.constrtypes->Active())
        dm.constrtypes->Locate(QStringLiteral("ID"), IntegerOf(*dm.constructions, "CTID"));
    FDocs.LoadCurrModelToXML();
    FDocs.LoadCurrOfferToXML();
    TXMLItem *model = FDocs.CurrModel.Root();
    // A count of 0 or less refuses the position before anything changes.
    const StoredCalcFigures stored = ReadStoredCalcFigures(model, FDocs.CurrOffer.Root());
    const int count = stored.Count;
    // A NewQty of 0 stands for the whole count, and the skip then falls to 0 too, since there is
    // nothing to leave out.
    const int newQty = NewQty != 0 ? NewQty : count;
    const int skip = NewQty != 0 ? SkipQty : 0;

    ResetCalcState();
    CalcState &state = Calc();
    // The division comes first and gives the QQ of one piece: a QQ of 20 with a count of 10 is 2 a
    // piece, so 3 restored pieces give 6.
    FRestoredQQ = newQty * (IntegerOf(*dm.constructions, "QQ") / count);
    // Set after ResetCalcState, so that the reset cannot undo it. The panel holds a quantity of
    // its own, which RefreshConstrInfo prints, so both must agree.
    state.ProductQty = newQty;
    state.Panel().State().Qty = newQty;

    // Only the main list is stored; the rows kept apart start empty.
    state.MachiningList.Reset();
    MaterialList &rows = state.CalcSpisok;
    rows.Last = -1;
    LoadSpecRowsFromXML(info->NamedItem(QStringLiteral("CALCU")), rows.Last, rows.Rows, stored);
    // Cell references are expanded before the cut, so the cut works on the rows in their expanded
    // form.
    ExpandAllCellRefs(rows.Last, rows.Rows);
    CutRowsToPieces(rows.Rows, rows.Last, newQty, skip, count);
    // Taken over after the cut, so both lists hold the same reduced pieces.
    state.KomPredList = rows;

    LoadPanesFromXML(info->NamedItem(QStringLiteral("Panes")), stored);
    LoadModelKompl(model);
    LoadPriceParamsSection(state.Panel(), model, true);

    DataSet &current = *dm.constructions_calculationU;
    DataSet &offer = *dm.constructions_calculation;
    // Both are emptied because they show this position alone; the collecting buffers are a
    // separate set and are not touched here.
    EmptyClientDataSet(current);
    EmptyClientDataSet(offer);
    CurrentDocuments::LoadCurrSpisokInCU(current);
    dm.LoadSpisokInCUDataSet(state.KomPredList.Last, state.KomPredList.Rows, true, offer);
    if (state.Hooks.StoreCalcPanes)
        state.Hooks.StoreCalcPanes();

    // The scale and the model parameters are set before the lines are read, and the overall sizes
    // are worked out only once the lines are there.
    TXMLItem *image = model->NamedItem(QStringLiteral("ImgParam"));
    state.LineModel.SetDrawScale(image->NamedItem(QStringLiteral("Scale"))->AsFloat());
    LoadModelParamsFromXML(state.Designer(), image->NamedItem(QStringLiteral("ModelParam")));
    LoadModelLines(state.Designer(), model);
    UpdateConstrGabarits(state.LineModel, AreaInputs(state.Panel()));
    state.LineModel.CollectSpecialEdges();
    RestoreCalcStateFromXML(info->NamedItem(QStringLiteral("DrawPrms")));

    if (!SkipDraw)
        RestoreDrawings(newQty, skip, count);
    // The document in memory now names the restored quantity, in step with the cut lists. The next
    // restore reads the document again before it takes its count.
    info->NamedItem(QStringLiteral("Count"))->SetAsInteger(newQty);
}

// Takes the machining elements and welds from ManData and redraws the report pictures. The stored
// count goes along because the stored data describe all pieces, while the welds are narrowed to
// NewQty after SkipQty.
void ReportCalcBuffer::RestoreDrawings(int NewQty, int SkipQty, int Count)
{
    CalcState &state = Calc();
    TECXMLParser manData;
    DecodeManDataToXML(manData, FDocs.CurrInfo.Root()->NamedItem(QStringLiteral("ManData"))->Text());
    TXMLItem *elements = manData.Root()->NamedItem(QStringLiteral("FubData"));
    LoadMachiningOperations(elements, Count);
    RestoreWeldsFromXML(manData.Root()->NamedItem(QStringLiteral("WelData")), NewQty, SkipQty, Count);

    const auto number = [](TXMLItem *Element, const char *Name) { return Item(Element, Name)->AsFloat(); };
    const auto integer = [](TXMLItem *Element, const char *Name) { return Item(Element, Name)->AsInteger(); };
    TXMLItem *image = FDocs.CurrModel.Root()->NamedItem(QStringLiteral("ImgParam"));
    // Type 7 is drawn from the designer's TZkImage: its elements are registered first and then all
    // modes drawn. The other types feed the calculation lists and leave the drawing to a hook.
    if (image->NamedItem(QStringLiteral("ModelTip"))->AsInteger() == 7) {
        TZkImage *drawing = state.Designer().DesignerModel();
        // Without a designer model there is nothing to draw on; the operations and welds loaded
        // above stay.
        if (!drawing)
            return;
        for (int i = 0; i < elements->SubItemCount(); ++i) {
            TXMLItem *e = elements->SubItems(i);
            RegisterCalcElement(e->Name(), integer(e, "ConfigID"), number(e, "X1"), number(e, "Y1"), number(e, "X2"),
                                number(e, "Y2"), 0, integer(e, "Q"), integer(e, "GPT"), number(e, "L"), QString(),
                                QString(), integer(e, "NOR"), integer(e, "NOS"), Item(e, "SashInvert")->AsBoolean());
        }
        DrawConstrAllModes(*drawing, *drawing->Data());
        return;
    }
    for (int i = 0; i < elements->SubItemCount(); ++i) {
        TXMLItem *e = elements->SubItems(i);
        AddElementToCalcLists(e->Name(), integer(e, "Q"), integer(e, "GPT"), number(e, "X1"), number(e, "Y1"),
                              number(e, "X2"), number(e, "Y2"), number(e, "L"), integer(e, "NOS"));
    }
    // The first call returns the hook and the second pair of brackets runs it; with none set, the
    // lists are filled but nothing is drawn.
    if (RenderClassicReportDrawings())
        RenderClassicReportDrawings()();
}

// Keeps a single record: the first call appends it, later ones overwrite it with the current
// position.
void ReportCalcBuffer::RefreshConstrInfo()
{
    TDM &dm = Module();
    DataSet &row = *dm.r_construction;
    if (row.IsEmpty())
        row.Append();
    else
        row.Edit();
    try {
        TXMLItem *offer = FDocs.CurrOffer.Root();
        const auto set = [&row](const char *Name, const QString &Text) {
            row.FieldByName(QLatin1String(Name))->SetAsString(Text);
        };
        row.FieldByName(QStringLiteral("CID"))->SetAsInteger(IntegerOf(*dm.constructions, "ID"));
        row.FieldByName(QStringLiteral("OID"))->SetAsInteger(IntegerOf(*dm.offers, "ID"));
        row.FieldByName(QStringLiteral("NO"))->SetAsInteger(dm.constructions->RecNo());
        set("POS", Item(offer, "POS")->Text());
        set("OfferDSC", Item(offer, "OfferDSC")->Text());
        set("DrawingDSC", Item(offer, "DrawingDSC")->Text());
        set("ShtapName", Item(Item(offer, "PROFILES"), "SHTAPICS")->Text());
        set("FullFurnName", Item(offer, "FURNTYPE")->Text());
        set("FullColorName", Item(FDocs.CurrInfo.Root(), "FullColorName")->Text());
        const QStringList texts = PositionTexts(IntegerOf(*dm.constructions, "ID"));
        // value() gives an empty text beyond the end of the list, so when PositionTexts returns
        // nothing the ten fields are blanked and do not keep the texts of the position before.
        for (int k = 1; k <= PositionTextCount; ++k)
            row.FieldByName(QStringLiteral("SPOS%1").arg(k))->SetAsString(texts.value(k - 1));
        row.FieldByName(QStringLiteral("Q"))->SetAsInteger(Calc().Panel().State().Qty);
        row.FieldByName(QStringLiteral("SQR"))->SetAsFloat(Calc().TotalArea);
        row.Post();
    } catch (...) {
        // Takes the record out of edit mode before passing the error on, so the next call finds it
        // in its normal state.
        row.Cancel();
        throw;
    }
}

// Returns either all ten texts or none. Entry 0 comes from trailer row 8 and is printed as SPOS1,
// entry 9 from row 17 as SPOS10.
QStringList PositionTexts(int PositionID)
{
    QStringList texts;
    auto *panel = dynamic_cast<PricingPanel *>(&Calc().Panel());
    if (!panel)
        return texts;
    // The panel's offer may be that of another position: a quick restore runs none.
    TXMLItem *offer = panel->Offer.ConstrOfferDoc.Root();
    // The index is asked first, so an offer document without a CID counts as one of another
    // position.
    const int at = offer->IndexOfName(QStringLiteral("CID"));
    if (at < 0 || offer->SubItems(at)->AsInteger() != PositionID)
        return texts;
    for (int k = 0; k < PositionTextCount; ++k)
        texts << panel->Offer.TextTable.TrailerCell(FirstPositionTextRow + k);
    return texts;
}

// Created on the first call and kept until the program ends, which lets the script functions hold
// on to it.
ReportCalcBuffer &ReportCalculation()
{
    static ReportCalcBuffer buffer(CurrentPositionDocuments());
    return buffer;
}

// LoadAllOptCalcBuffer finds the stored files by the names of these data sets, and emptying goes
// by this list too. A buffer added to the module takes part in both only once it is listed here.
QList<DataSet *> SnapshotDataSets()
{
    TDM &dm = Module();
    return {dm.panes,        dm.spanels,           dm.nopanes,          dm.panesU,
            dm.spanelsU,     dm.noPanesU,          dm.calculationU_buffer, dm.calculation_buffer,
            dm.CurKompl_Buffer, dm.panes_images_buffer, dm.constructions_arc_buffer};
}
