/*
 * Spreads the pieces of the chosen constructions over cut jobs that hold a limited number of
 * cells. Run walks one work list once per split group, filters each item by combination and order
 * mark, and hands the rest to PlacePieces, which fills the last job and closes and opens jobs as
 * cells run out. FCounters carries the open job's cell use from one construction to the next, and
 * FJobs.back() is the job being filled. The world has to locate a construction before its facts or
 * calculation are asked for.
 */
#include "cut_job_preparation.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstdlib>

std::vector<WorkItem> BuildWorkList(const std::vector<WorkItem> &Constructions, bool Antitender)
{
    if (!Antitender)
        return Constructions;
    // Each pass takes one piece from every construction that still has some, and a pass that finds
    // none ends the loop. A with Q 2 and B with Q 1 give A piece 0, B piece 0, A piece 1. Only the
    // copy is counted down, so the caller's quantities stay as they were.
    std::vector<WorkItem> remaining = Constructions;
    std::vector<WorkItem> work;
    for (bool changed = true; changed;) {
        changed = false;
        for (WorkItem &item : remaining) {
            if (item.Q <= 0)
                continue;
            work.push_back({item.OrderID, item.ConstructionID, 1, item.QB});
            --item.Q;
            ++item.QB;
            changed = true;
        }
    }
    return work;
}

int FitPortion(int CellCount, const CellCounters &Used, const PieceCells &Piece, int Remaining)
{
    int best = std::min(CellCount - Used.Frames, CellCount - Used.Sashes);
    int fit = 0;
    for (int j = 1; j <= Remaining; ++j) {
        const int m = std::max(Used.Frames + Piece.FrameContours * j, Used.Sashes + Piece.Sashes * j);
        // The distance is absolute, so m <= CellCount is what keeps an overfull job out. With 25
        // cells, 20 frames and 18 sashes used, and 1 contour and 2 sashes a piece, three pieces
        // reach 24 (distance 1); four reach 26, also distance 1, and are refused.
        if (std::abs(CellCount - m) <= best && m <= CellCount) {
            fit = j;
            best = std::abs(CellCount - m);
        }
    }
    return fit;
}

CutJobPreparation::CutJobPreparation(PreparationWorld &World, PreparationOptions Options)
    : FWorld(World), FOptions(std::move(Options))
{
    for (const SplitValues &values : FOptions.Combinations)
        FCheckedFullNames << FullName(values);
}

QStringList CutJobPreparation::GroupKeys() const
{
    QStringList keys;
    for (const SplitValues &values : FOptions.Combinations) {
        const QString key = GetItemName(FOptions.Split, values);
        if (!keys.contains(key))
            keys << key;
    }
    return keys;
}

bool CutJobPreparation::IsCombinationSelected(const QString &FullName) const
{
    // A prefix is enough: a name is selected when some checked full name begins with it, not the
    // other way round.
    return std::any_of(FCheckedFullNames.begin(), FCheckedFullNames.end(),
                       [&FullName](const QString &Checked) { return Checked.startsWith(FullName); });
}

bool CutJobPreparation::Run(const std::vector<WorkItem> &Constructions)
{
    FWorld.Stage(QStringLiteral("1-1"));
    const std::vector<WorkItem> work = BuildWorkList(Constructions, FOptions.Antitender);
    FWorld.Stage(QStringLiteral("1-2"));
    for (const QString &key : GroupKeys()) {
        FWorld.Stage(QStringLiteral("1-2"));
        // full counters: the group's first construction opens a job
        FCounters.Frames = FCounters.Sashes = FOptions.CellCount;
        for (const WorkItem &item : work) {
            FWorld.Stage(QStringLiteral("1-3"));
            if (!FWorld.Locate(item.OrderID, item.ConstructionID))
                throw Exception(QStringLiteral("Ошибка выделения конструкции! Необходимо запустить процесс еще раз!"));
            FWorld.Stage(QStringLiteral("1-4"));
            const ConstructionFacts facts = FWorld.Facts();
            const QString itemKey = FOptions.OneJob ? QStringLiteral("*") : GetItemName(FOptions.Split, facts.Split);
            // With OneJob the group key no longer filters, but a combination that is not selected
            // is still left out.
            if (!(itemKey == key || FOptions.OneJob) || !IsCombinationSelected(FullName(facts.Split)))
                continue;
            const MarkChoice choice = CheckMarked(item, facts);
            if (choice == MarkChoice::Skip)
                continue;
            if (choice == MarkChoice::Stop) {
                CloseOptGroup();
                return false;
            }
            PlacePieces(item, facts, key);
        }
        // The first pass has already taken the items of all groups; a second would place them
        // again.
        if (FOptions.OneJob)
            break;
    }
    FWorld.Stage(QStringLiteral("1-18"));
    CloseOptGroup();
    FWorld.Stage(QStringLiteral("1-19"));
    return true;
}

CutJobPreparation::MarkChoice CutJobPreparation::CheckMarked(const WorkItem &Item, const ConstructionFacts &Facts)
{
    const QString profile = QString::number(std::abs(FOptions.OptProfile));
    // A confirmed order is kept in FClearedOrders, so its other constructions pass without a
    // second question.
    if (FClearedOrders.contains(Item.OrderID) || !Facts.HasMarkField || !Facts.ZRes3.contains(profile))
        return MarkChoice::Place;
    // Tested before NoMarkWarning, so skipping wins when both are set.
    if (FOptions.SkipMarked)
        return MarkChoice::Skip;
    if (FOptions.NoMarkWarning)
        return MarkChoice::Place;
    if (!FWorld.ConfirmMarkedOrder(Facts.OrderNo))
        return MarkChoice::Stop;
    FClearedOrders.insert(Item.OrderID);
    return MarkChoice::Place;
}

void CutJobPreparation::PlacePieces(const WorkItem &Item, const ConstructionFacts &Facts, const QString &Key)
{
    int remaining = Item.Q;
    int placed = 0;
    const int calculatedQty = FWorld.Calculate(Item.Q);
    FRepeatedPortion = false;
    while (remaining > 0) {
        const PieceCells piece = FWorld.Cells();
        // With room for 5 pieces and 8 left, 5 go into this job; the next pass gets 0, opens a job
        // and places the other 3 from piece QB + 5. Having no job yet counts as having no room.
        const int fit = FJobs.empty() ? 0 : FitPortion(FOptions.CellCount, FCounters, piece, remaining);
        remaining -= fit;
        // The fit is tested with FrameContours, while the counter grows by Constructions, and only
        // for a product.
        const int frames = piece.IsProduct ? piece.Constructions * fit : 0;
        FCounters.Frames += frames;
        FCounters.Sashes += piece.Sashes * fit;
        FCounters.Imposts += piece.Imposts * fit;
        FCounters.Shtulps += piece.Shtulps * fit;
        FCounters.Nets += piece.Nets * fit;
        FWorld.Stage(QStringLiteral("1-5"));
        if (fit > 0) {
            // Taken anew on each pass, because OpenJob appends to FJobs and may move its elements.
            CutJob &job = FJobs.back();
            if (!job.OrderNumbers.contains(Facts.OrderNo))
                job.OrderNumbers << Facts.OrderNo;
            FWorld.JobChanged(job);
            FWorld.Stage(QStringLiteral("1-6"));
            // The calculation made before the loop serves only when the full quantity goes into
            // the job that was already open. A smaller or later portion, or one placed after
            // CloseOptGroup set the flag, is calculated for itself.
            if (fit != calculatedQty || FRepeatedPortion)
                FWorld.CalculatePortion(fit, Item.QB + placed);
            FWorld.Stage(QStringLiteral("1-7"));
            if (int(job.Entries.size()) >= CutJob::MaxEntries)
                throw ERangeError(QStringLiteral("{Слишком много позиций в задании} %s"), {job.Name});
            job.Entries.push_back({Item.OrderID, Item.ConstructionID, fit, Facts.OrderNo, Facts.Position, Item.QB + placed});
            job.Pieces += frames;
            job.Sashes += piece.Sashes * fit;
            FWorld.PlacePortion(job, job.Entries.back(), FCounters);
            FWorld.JobChanged(job);
            FRepeatedPortion = true;
            placed += fit;
        }
        FWorld.Stage(QStringLiteral("1-15"));
        if (fit == 0 && remaining > 0) {
            // a piece larger than an empty job would open jobs without end
            if (piece.FrameContours > FOptions.CellCount || piece.Sashes > FOptions.CellCount)
                throw Exception(QStringLiteral("{Изделие не помещается в одно задание: рам или створок больше, чем "
                                               "ячеек}!\r\r%s-%s"),
                                {Facts.OrderNo, Facts.Position});
            FWorld.Stage(QStringLiteral("1-16"));
            // Closing comes first, since it works on FJobs.back(). It also zeroes the counters, so
            // after the size test above at least one piece fits on the next pass and the loop
            // moves on.
            CloseOptGroup();
            OpenJob(Key);
            FWorld.Stage(QStringLiteral("1-17"));
        }
    }
}

void CutJobPreparation::CloseOptGroup()
{
    FCounters = {};
    FRepeatedPortion = true;
    // The size equals the number OpenJob gave the last job, so the job closes under the name it
    // was opened with.
    const int closing = int(FJobs.size());
    FWorld.CloseJob(FJobs.empty() ? nullptr : &FJobs.back(),
                    PreparationJobName(FOptions.BatchName, FOptions.FirstCut, closing));
}

void CutJobPreparation::OpenJob(const QString &Key)
{
    const int number = int(FJobs.size()) + 1;
    if (number > MaxCutJobs)
        throw ERangeError(QStringLiteral("{Слишком много заданий в партии}: %s"), {QString::number(number)});
    CutJob job;
    job.Number = number;
    job.SerialNumber = JobSerialNumber(FOptions.FirstCut, number);
    job.Name = PreparationJobName(FOptions.BatchName, FOptions.FirstCut, number);
    job.Key = Key;
    // Stored before the world is told, so JobOpened receives the element kept in FJobs and not the
    // local that was moved from.
    FJobs.push_back(std::move(job));
    FWorld.JobOpened(FJobs.back());
}
