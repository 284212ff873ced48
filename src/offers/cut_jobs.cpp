/*
 * Moves the offcuts and used bars of cut jobs between the jobs and the remnant stock, and keeps
 * the job flags in step with the stock. MoveJob runs in a fixed order: claim the flags, read the
 * job document, test each take-out, post the stock changes while their immediate apply is off,
 * apply them together, and commit the claim last. An exception at an earlier step skips the
 * commit, so the flags roll back. MoveOffcutsToStock does the single move for both the test and
 * the real pass, and works on the current row and filter of the shared stock set.
 */
#include "offers/cut_jobs.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/scramble_buffer.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"
#include "offers/offer_updates.h"
#include "platform/dataset/field.h"
#include "platform/dataset/reconcile_record.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"

#include <QFile>
#include <QScopeGuard>
#include <QSet>

#include <limits>
#include <utility>

namespace {

int IntOf(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QLatin1String(Name))->AsInteger();
}

int IntOf(TXMLItem *Item, const char *Name)
{
    return Item->NamedItem(QLatin1String(Name))->AsInteger();
}

QString TextOf(TXMLItem *Item, const char *Name)
{
    return Item->NamedItem(QLatin1String(Name))->Text();
}

// Which stock moves of a job apply now, from its flags.
struct JobMoves {
    bool Produced = false;
    bool Used = false;
    bool ProducedOut = false; // offcuts taken out of the stock
    bool UsedOut = false;     // used bars taken out of the stock
};

// The flags tell what has been done already. STOREREC 0 with ProducedDir 1 puts offcuts in,
// STOREREC 1 with -1 takes them out; GETREC works the other way round, as used bars leave the
// stock first. A direction of 0 matches neither case, so that half is skipped.
JobMoves MovesOf(const DataSet &Jobs, int ProducedDir, int UsedDir)
{
    const int stored = IntOf(Jobs, "STOREREC");
    const int taken = IntOf(Jobs, "GETREC");
    JobMoves moves;
    moves.Produced = (ProducedDir == 1 && stored == 0) || (ProducedDir == -1 && stored == 1);
    moves.Used = (UsedDir == -1 && taken == 0) || (UsedDir == 1 && taken == 1);
    moves.ProducedOut = moves.Produced && ProducedDir == -1;
    moves.UsedOut = moves.Used && UsedDir == -1;
    return moves;
}

// A job's flags set in the cutting database before its stock moves, each
// only where it still holds what the job list read: the update keeps the
// row locked until the moves are applied and the claim commits, so a job's
// offcuts move once whatever other stations do. Not committed, it rolls back.
class StoredFlagClaim {
public:
    StoredFlagClaim(FbConnection &Cutting, int JobID) : FTransaction(Cutting), FJobID(JobID)
    {
        FTransaction.StartTransaction();
    }
    // false when another station changed the flag first
    bool Take(const QString &Flag, int From, int To)
    {
        // A column name cannot be a statement parameter, so it is joined into the text; it comes
        // from the fixed names MoveJob passes. A NULL flag counts as 0.
        FbStatement update(FTransaction, QStringLiteral("update cuts set ") + Flag +
                                             QStringLiteral(" = ? where id = ? and coalesce(") + Flag +
                                             QStringLiteral(", 0) = ?"));
        update.SetParam(0, To);
        update.SetParam(1, FJobID);
        update.SetParam(2, From);
        update.Execute();
        // No row matches when the flag no longer holds From or the job is gone.
        return update.RowsAffected() == 1;
    }
    void Commit() { FTransaction.Commit(); }

private:
    FbTransaction FTransaction;
    int FJobID;
};

// The stock's own apply-at-once handlers, taken off while one job's moves
// are gathered, and the gathering switched on.
class GatheredStockMoves {
public:
    GatheredStockMoves(DataSet &Stock, bool &Gather)
        : FStock(Stock), FGather(Gather), FAfterPost(Stock.Events().AfterPost),
          FAfterDelete(Stock.Events().AfterDelete)
    {
        FStock.Events().AfterPost = nullptr;
        FStock.Events().AfterDelete = nullptr;
        FGather = true;
    }
    // Runs on exceptions too, so the stock gets its handlers back and later single changes are
    // applied at once again.
    ~GatheredStockMoves()
    {
        FGather = false;
        FStock.Events().AfterPost = FAfterPost;
        FStock.Events().AfterDelete = FAfterDelete;
    }
    GatheredStockMoves(const GatheredStockMoves &) = delete;
    GatheredStockMoves &operator=(const GatheredStockMoves &) = delete;

private:
    DataSet &FStock;
    bool &FGather;
    DataSetNotifyEvent FAfterPost;
    DataSetNotifyEvent FAfterDelete;
};

EDatabaseError NotReadable(const QString &JobName, const QString &Detail)
{
    return EDatabaseError(QStringLiteral("{Документ оптимизации %s не читается}"), {JobName}, Detail);
}

} // namespace

void LoadCutJobDocument(TECXMLParser &Document, QByteArray Packed, const QString &JobName, const CutJobKeys &Keys)
{
    try {
        if (!Packed.isEmpty()) {
            // Scrambling was the outer layer, so it comes off before the text is inflated. An
            // empty block skips both steps and goes to the parser as it is.
            UnscrambleBuffer(Packed.data(), Packed.size(), Keys.Start, Keys.Mult, Keys.Add);
            Packed = InflateXMLText(Packed);
        }
        Document.LoadFromBytes(Packed);
    } catch (const Exception &error) {
        // Unpacking and parsing failures become one error that names the job and keeps the cause
        // as its detail.
        throw NotReadable(JobName, error.Message());
    }
}

void LoadCutJobDocumentFile(TECXMLParser &Document, const QString &FileName, const QString &JobName,
                            const CutJobKeys &Keys)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {FileName, file.errorString()});
    // A file longer than the bounds holds no packed text within them: its
    // first bytes do not unpack, or unpack past them.
    LoadCutJobDocument(Document, file.read(XMLTextBounds{}.MaxBytes + 1), JobName, Keys);
}

void LabelCutJobColumns(DataSet &Jobs)
{
    const std::pair<const char *, const char *> labels[] = {{"PID", "{Партия}"},
                                                            {"SN", "{№ п/п}"},
                                                            {"ZDATE", "{Дата}"},
                                                            {"GETREC", "{Взяты со склада}"},
                                                            {"STOREREC", "{Положены на склад}"}};
    for (const auto &[name, label] : labels) {
        // A column missing from the set is skipped.
        if (Field *field = Jobs.FindField(QLatin1String(name)))
            field->SetDisplayLabel(TranslateText(QString::fromUtf8(label)));
    }
}

CutJobs::CutJobs(TDM &DM)
    : FDM(DM)
{
}

void CutJobs::DeleteJobs(const QList<Bookmark> &Rows)
{
    DataSet &jobs = *FDM.CUTS;
    for (const Bookmark row : Rows) {
        // A row may have gone since the selection was made; it is passed over without an error.
        if (!jobs.BookmarkValid(row))
            continue;
        jobs.GotoBookmark(row);
        jobs.Delete();
        // Applied job by job, so a refusal raises here before the next row is touched.
        ApplyOrRaise(FDM, jobs);
    }
}

void CutJobs::MoveCutJobRemnants(const QList<Bookmark> &Rows, int ProducedDir, int UsedDir)
{
    DataSet &jobs = *FDM.CUTS;
    for (const Bookmark row : Rows) {
        if (!jobs.BookmarkValid(row))
            continue;
        jobs.GotoBookmark(row);
        MoveJob(ProducedDir, UsedDir);
    }
}

void CutJobs::MoveJob(int ProducedDir, int UsedDir)
{
    DataSet &jobs = *FDM.CUTS;
    // the flags as stored: another station may have moved the job meanwhile
    jobs.RefreshRecord();
    JobMoves moves = MovesOf(jobs, ProducedDir, UsedDir);
    if (!moves.Produced && !moves.Used)
        return;
    // Both flags are claimed in this one transaction, so they commit or roll back together. It
    // stays open until the stock has been applied.
    StoredFlagClaim claim(FDM.Module().Transaction(dbCutting).Connection(), IntOf(jobs, "ID"));
    // The new value follows the direction: 1 after putting the offcuts in, 0 after taking them
    // out.
    if (moves.Produced)
        moves.Produced = claim.Take(QStringLiteral("STOREREC"), IntOf(jobs, "STOREREC"), ProducedDir == 1 ? 1 : 0);
    // Here taking the used bars out sets 1 and returning them sets 0.
    if (moves.Used)
        moves.Used = claim.Take(QStringLiteral("GETREC"), IntOf(jobs, "GETREC"), UsedDir == -1 ? 1 : 0);
    // A half whose claim failed must also leave the take-out test, or the job could be refused for
    // a move it will not make.
    moves.ProducedOut = moves.ProducedOut && moves.Produced;
    moves.UsedOut = moves.UsedOut && moves.Used;
    // Both claims were lost: nothing moves, and the refresh shows the flags the other station
    // stored.
    if (!moves.Produced && !moves.Used) {
        jobs.RefreshRecord();
        return;
    }
    const QByteArray packed =
        FbSelectValue(FDM.Module().Transaction(dbCutting), QStringLiteral("select b1 from cuts where id = ?"),
                      {IntOf(jobs, "ID")})
            .toByteArray();
    const QString jobName = jobs.FieldByName(QStringLiteral("NAME"))->AsString();
    TECXMLParser document;
    LoadCutJobDocument(document, packed, jobName);
    TXMLItem *settings = document.Root()->NamedItem(QStringLiteral("Settings"));
    const QString partName = TextOf(settings, "PartName");
    const int optProfile = IntOf(settings, "OptProfile");
    const int workshop = IntOf(settings, "ManID");
    TXMLItem *items = document.Root()->NamedItem(QStringLiteral("OptData"));

    // Runs Move for every bar of every profile of the job, in order.
    const auto forEachBar = [items](const auto &Move) {
        for (int i = 0; i < items->Count(); ++i) {
            TXMLItem *item = items->SubItems(i);
            TXMLItem *bars = item->NamedItem(QStringLiteral("Bars"));
            for (int b = 0; b < bars->Count(); ++b)
                Move(item, bars->SubItems(b));
        }
    };
    // The cell number is dropped, as the job has no use for it. IDs and colours come from the
    // profile item, while the workshop and part name are common to the job.
    const auto move = [&](bool CheckOnly, TXMLItem *Item, int Length, int QtyDelta) {
        int cell = 0;
        return MoveOffcutsToStock(CheckOnly, IntOf(Item, "ID"), Length, cell, partName, TextOf(Item, "Color_Side"),
                                  TextOf(Item, "Color_Name"), optProfile, workshop, QtyDelta);
    };
    // Names the profile, colour, length and pieces, so the user can find the remnant in the stock.
    // It throws, so a caller does not continue after it.
    const auto refuse = [this](const QString &What, TXMLItem *Item, int Length, int Qty) {
        throw Exception(What + u'\r' + Goods(IntOf(Item, "ID")).Name + u' ' + TextOf(Item, "Color_Name") + u' '
                        + TextOf(Item, "Color_Side") + u' ' + QString::number(Length) + QStringLiteral("мм. ")
                        + QString::number(Qty) + QStringLiteral("шт."));
    };

    // A count of bars below 0 is no count, and the moves negate it.
    const auto quantity = [&jobName](TXMLItem *Bar) {
        const int qty = IntOf(Bar, "QTY");
        if (qty < 0)
            throw NotReadable(jobName, QStringLiteral("QTY ") + QString::number(qty));
        return qty;
    };

    // nothing moves unless the stock can serve every take-out of the job
    forEachBar([&](TXMLItem *Item, TXMLItem *Bar) {
        const int qty = quantity(Bar);
        if (moves.ProducedOut) {
            // A bar can leave two offcuts. A length of 0 or less counts as a successful move, so a
            // bar with one offcut or none passes.
            for (const char *name : {"RecLength1", "RecLength2"}) {
                const int length = IntOf(Bar, name);
                if (!move(true, Item, length, -qty))
                    refuse(QStringLiteral("Невозможно вернуть сформированные остатки: "), Item, length, qty);
            }
        }
        // Only bars of TYPE 1 take part in the used half; the others leave the stock as it is.
        if (moves.UsedOut && IntOf(Bar, "TYPE") == 1 && !move(true, Item, IntOf(Bar, "Length"), -qty))
            refuse(QStringLiteral("Невозможно взять использованные остатки: "), Item, IntOf(Bar, "Length"), qty);
    });
    {
        // Spans both the posting and the apply. Without it each posted row would go to the
        // database alone and could not be undone with the rest of the job.
        const GatheredStockMoves gathered(*FDM.ostprofiles, FGatherMoves);
        // Bars of one length checked one at a time can together ask for more
        // than the stock holds: such a move undoes the job's gathered changes.
        const auto moveOrRefuse = [&](const QString &What, TXMLItem *Item, int Length, int QtyDelta) {
            // With one piece of 800 in stock and two bars that each need one, both tests pass, but
            // the second real move finds nothing and is refused. The delta is negative then, so it
            // is negated for the message.
            if (!move(false, Item, Length, QtyDelta))
                refuse(What, Item, Length, -QtyDelta);
        };
        try {
            forEachBar([&](TXMLItem *Item, TXMLItem *Bar) {
                const int qty = quantity(Bar);
                if (moves.Produced) {
                    // The direction gives the sign: 3 bars with ProducedDir -1 give a delta of -3
                    // for each of the two lengths.
                    for (const char *name : {"RecLength1", "RecLength2"})
                        moveOrRefuse(QStringLiteral("Невозможно вернуть сформированные остатки: "), Item,
                                     IntOf(Bar, name), qty * ProducedDir);
                }
                if (moves.Used && IntOf(Bar, "TYPE") == 1)
                    moveOrRefuse(QStringLiteral("Невозможно взять использованные остатки: "), Item,
                                 IntOf(Bar, "Length"), qty * UsedDir);
            });
        } catch (...) {
            // Discards the changes posted so far, which would otherwise go out with the next apply
            // of the stock. The rethrow then lets the claim roll back.
            FDM.ostprofiles->CancelUpdates();
            throw;
        }
        // Must come before the claim commits: if the stock refuses, the exception skips the commit
        // and the flags stay as they were.
        ApplyJobMoves(jobName);
    }
    claim.Commit();
    // The flags were changed by a direct statement, so the job list has to read them again.
    jobs.RefreshRecord();
}

// Works on the current row, which the caller has already matched. A row of 2 with a delta of -2 is
// posted as 0 and then deleted; with -1 it stays with 1 piece.
bool CutJobs::ChangeStockQuantity(int QtyDelta)
{
    DataSet &stock = *FDM.ostprofiles;
    // Added in 64 bits, so 2147483647 plus 1 raises the range error instead of overflowing. There
    // is no check for a result below 0: callers must not take more than the row holds.
    const qint64 pieces = qint64(IntOf(stock, "ZQTY")) + QtyDelta;
    if (pieces > std::numeric_limits<int>::max())
        throw ERangeError(QStringLiteral("{Число вне допустимого диапазона: %s}"), {QString::number(pieces)});
    stock.Edit();
    stock.FieldByName(QStringLiteral("ZQTY"))->SetAsInteger(int(pieces));
    stock.Post();
    ApplyStockChange();
    if (IntOf(stock, "ZQTY") != 0)
        return false;
    stock.Delete();
    ApplyStockChange();
    return true;
}

void CutJobs::ApplyStockChange()
{
    // While a job is gathered the change stays posted in the set, for ApplyJobMoves to send.
    if (!FGatherMoves)
        ApplyOrRaise(FDM, *FDM.ostprofiles);
}

void CutJobs::ApplyJobMoves(const QString &JobName)
{
    DataSet &stock = *FDM.ostprofiles;
    // No dialog for each row: the job's moves are refused as one.
    const ReconcileErrorEvent handler = std::exchange(
        stock.Events().OnReconcileError,
        [](DataSet &, const EReconcileError &, UpdateKind, ReconcileRecord &) { return ReconcileAction::Abort; });
    // Puts the usual handler back however the apply ends.
    const auto restore = qScopeGuard([&stock, &handler] { stock.Events().OnReconcileError = handler; });
    try {
        // all or nothing: one refusal undoes the whole apply
        stock.ApplyUpdates(0);
    } catch (const EUpdateRefused &refusal) {
        // The refused changes must leave the set, or the next apply would send them again. The
        // server's text goes along as the detail.
        stock.CancelUpdates();
        throw EDatabaseError(QStringLiteral("{Остатки оптимизации %s не перемещены: склад отказал в изменении}"),
                             {JobName}, refusal.Message());
    } catch (...) {
        // Failures of another kind, such as a lost connection, clear the set too but keep their
        // own error.
        stock.CancelUpdates();
        throw;
    }
}

// Reads a goods record once and keeps it as long as this object lives, so later catalogue changes
// are not seen. An unknown ID is remembered as well, with an empty name, no colour cutting and no
// cell group.
const CutJobs::ProfileGoods &CutJobs::Goods(int ProfileID)
{
    if (const auto found = FGoods.constFind(ProfileID); found != FGoods.constEnd())
        return *found;
    FbStatement query(FDM.Module().Transaction(dbCatalogue),
                      QStringLiteral("select mat_name, optct, optlamafter, optrwmans, recno from goods where id = ?"));
    query.SetParam(0, ProfileID);
    query.Execute();
    ProfileGoods goods;
    if (query.Fetch()) {
        goods.Name = query.Value(0).toString();
        goods.CutByColour = query.Value(1).toInt() != 0;
        goods.LaminatedAfter = query.Value(2).toInt() != 0;
        // Only the value 1 shares remnants between workshops, while the two flags above accept any
        // value but 0.
        goods.SharedRemnants = query.Value(3).toInt() == 1;
        goods.CellGroup = query.Value(4).toInt();
    }
    return *FGoods.insert(ProfileID, goods);
}

// Returns the lowest free number from 1 up: with cells 1, 2 and 4 taken it gives 3. It scans the
// rows the set shows, so the caller must switch the filter off first, or cells of other profiles
// would look free. It also moves the current row.
int CutJobs::FreeCell(int CellGroup, int WorkshopID)
{
    DataSet &stock = *FDM.ostprofiles;
    QSet<int> taken;
    for (stock.First(); !stock.Eof(); stock.Next()) {
        const ProfileGoods &goods = Goods(IntOf(stock, "PID"));
        // Another workshop's row blocks its cell only when its profile shares remnants.
        if (goods.CellGroup == CellGroup && (IntOf(stock, "MANID") == WorkshopID || goods.SharedRemnants))
            taken.insert(IntOf(stock, "NoCel"));
    }
    int cell = 1;
    while (taken.contains(cell))
        ++cell;
    return cell;
}

// A put-in with a cell group gets a new row in a free cell. Other moves look for rows with the
// same profile, colour, length and, unless shared, workshop. If none fits, a put-in adds a row and
// a take-out fails.
bool CutJobs::MoveOffcutsToStock(bool CheckOnly, int ProfileID, int Length, int &CellNo, const QString &PartName,
                                 const QString &ColorSide, const QString &ColorName, int OptProfile, int WorkshopID,
                                 int QtyDelta)
{
    CellNo = 0;
    // There is no offcut of such a length, so there is nothing to move and the answer is yes.
    if (Length <= 0)
        return true;
    DataSet &stock = *FDM.ostprofiles;
    // The scans below walk through the whole set; without this the stock window would follow each
    // step. The guard switches the controls on again at each return and on exceptions.
    stock.DisableControls();
    const auto enable = qScopeGuard([&stock] { stock.EnableControls(); });
    const ProfileGoods &goods = Goods(ProfileID);
    // only a profile cut by colour before its lamination keeps its colour
    const bool coloured = goods.CutByColour && !goods.LaminatedAfter;
    // Other profiles are stored with empty colour names, and the search uses the same values, so
    // their remnants match whatever colour the job had.
    const QString colorName = coloured ? ColorName : QString();
    const QString colorSide = coloured ? ColorSide : QString();
    // Take-outs skip this even in a cell group, as they have to find existing rows.
    if (QtyDelta > 0 && goods.CellGroup > 0) {
        stock.SetFiltered(false);
        CellNo = FreeCell(goods.CellGroup, WorkshopID);
    }

    if (CellNo == 0) {
        // the stock window keeps showing this profile's rows afterwards
        stock.SetFilter(QStringLiteral("PID=") + QString::number(ProfileID));
        stock.SetFiltered(true);
        const auto sameRemnant = [&] {
            // The profile is compared although the filter already asks for it. Colours ignore
            // case.
            return IntOf(stock, "PID") == ProfileID
                   && stock.FieldByName(QStringLiteral("ColorName"))->AsString().compare(colorName, Qt::CaseInsensitive) == 0
                   && stock.FieldByName(QStringLiteral("SideName"))->AsString().compare(colorSide, Qt::CaseInsensitive) == 0
                   && IntOf(stock, "ZVALUE") == Length && (goods.SharedRemnants || IntOf(stock, "MANID") == WorkshopID);
        };
        for (stock.First(); !stock.Eof(); stock.Next()) {
            // Takes the first row that can bear the whole change. For a take-out of 3 from rows of
            // 2 and 5, the first would fall to -1 and is passed over; the second ends at 2.
            if (!sameRemnant() || qint64(IntOf(stock, "ZQTY")) + QtyDelta < 0)
                continue;
            if (!CheckOnly)
                ChangeStockQuantity(QtyDelta);
            return true;
        }
        if (QtyDelta < 0) {
            // Numbered cells keep each put-in in a row of its own: a take-out
            // that no row covers alone takes from several, in their order.
            qint64 available = 0;
            // The sum comes first, so that a shortage is reported before a row changes. A row
            // below 0 counts as none and does not reduce the sum.
            for (stock.First(); !stock.Eof(); stock.Next()) {
                if (sameRemnant())
                    available += qMax(0, IntOf(stock, "ZQTY"));
            }
            if (available < -QtyDelta)
                return false;
            if (CheckOnly)
                return true;
            // For 5 pieces from rows of 2, 2 and 3, the first two are emptied and deleted and the
            // third keeps 2.
            int left = -QtyDelta;
            stock.First();
            while (left > 0 && !stock.Eof()) {
                // A row that does not match, or holds nothing, yields 0 or less and is just
                // stepped over.
                const int taken = sameRemnant() ? qMin(left, IntOf(stock, "ZQTY")) : 0;
                left -= qMax(0, taken);
                // A deleted row has already made its successor current; another Next would skip
                // that one.
                if (taken <= 0 || !ChangeStockQuantity(-taken))
                    stock.Next();
            }
            return true;
        }
    }
    if (QtyDelta < 0)
        return false;
    // A put-in can be stored in a new row, so the test needs no more.
    if (CheckOnly)
        return true;
    stock.Append();
    stock.FieldByName(QStringLiteral("ID"))->SetAsInteger(FDM.Module().ReserveOId(QStringLiteral("ostprofiles"), 1));
    stock.FieldByName(QStringLiteral("PID"))->SetAsInteger(ProfileID);
    stock.FieldByName(QStringLiteral("ZVALUE"))->SetAsInteger(Length);
    stock.FieldByName(QStringLiteral("ColorName"))->SetAsString(colorName);
    stock.FieldByName(QStringLiteral("SideName"))->SetAsString(colorSide);
    // Only the size of OptProfile is stored; its sign is dropped.
    stock.FieldByName(QStringLiteral("Profile"))->SetAsInteger(qAbs(OptProfile));
    // A shared remnant is written without a workshop, which the search above does not compare for
    // it either.
    if (!goods.SharedRemnants)
        stock.FieldByName(QStringLiteral("MANID"))->SetAsInteger(WorkshopID);
    if (CellNo > 0)
        stock.FieldByName(QStringLiteral("NoCel"))->SetAsInteger(CellNo);
    stock.FieldByName(QStringLiteral("ZREM"))->SetAsString(PartName);
    stock.FieldByName(QStringLiteral("ZQTY"))->SetAsInteger(QtyDelta);
    stock.Post();
    ApplyStockChange();
    // A move of 0 pieces that matched no row leaves no empty remnant in the stock.
    if (QtyDelta == 0) {
        stock.Delete();
        ApplyStockChange();
    }
    return true;
}

QList<CutReportEntry> CutJobs::ReportEntries() const
{
    QList<CutReportEntry> entries;
    DataSet &reports = *FDM.Reports;
    // With the report list closed the menu is simply empty.
    if (!reports.Active())
        return entries;
    // The walk below moves the current row, so it is remembered; 0 stands for an empty list.
    const Bookmark current = reports.IsEmpty() ? 0 : reports.GetBookmark();
    for (reports.First(); !reports.Eof(); reports.Next()) {
        const int id = IntOf(reports, "ID");
        // Both ends count: reports 39 and 69 enter by their ID, while 38 or 70 needs the
        // ExecuteAfterOpt mark.
        if ((id >= 39 && id <= 69) || IntOf(reports, "ExecuteAfterOpt") != 0)
            entries.append({id, QString::number(id) + u' ' + reports.FieldByName(QStringLiteral("NAME"))->AsString()});
    }
    if (reports.BookmarkValid(current))
        reports.GotoBookmark(current);
    return entries;
}
