// A whole run of one model: loading it from the input, the sheet loop with
// the commit of each sheet, the final decoding and the totals.

#include "production/gen_model.h"

#include "foundation/utils/date_format.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The part orders of the copies: descending by two keys.
enum class PartOrder { AreaThenShorter, ShorterThenArea, LongerThenShorter };

// Copies 1 to 9 get the first order, 10 to 18 the second, 19 to 27 the third, and 28 starts over.
PartOrder OrderOfCopy(int copy)
{
    return PartOrder((copy - 1) / 9 % 3);
}

// A part's size rounded up to whole millimetres; a size no integer holds is refused.
int WholeSize(double size, int row)
{
    // 600.2 becomes 601, so a part never gets less room than it needs. The range test is written
    // as a negation so that a NaN, which fails every comparison, is refused too.
    const double whole = std::ceil(size);
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()))
        throw ERangeError(QStringLiteral("{Строка %d: размер детали вне допустимого диапазона}"), {QString::number(row)});
    return int(whole);
}

// A sheet the decoder cannot measure is refused with its row.
void CheckSheetSize(int x, int y, const QString &set, std::size_t index)
{
    // Only the upper limit is checked here. Sizes below 1 pass and get quantity 0 in
    // GetInitialData. The index counts from 0, the row in the message from 1.
    for (const auto &[size, field] : {std::pair{x, "X"}, std::pair{y, "Y"}}) {
        if (size > TGenModel::MaxSheetSide)
            throw ERangeError(QStringLiteral("{Набор %s, строка %d: значение %s вне допустимого диапазона}"),
                              {set, QString::number(index + 1), QString::fromLatin1(field)});
    }
}

// Copies 1 to 3 get half the genome length, 4 to 6 get 1, 7 to 9 get 0, then it repeats, so the
// nine copies sharing a part order cover all three depths. Execute gives worse sheets back only at
// depth 0.
int DepthOfCopy(int copy)
{
    static constexpr int depths[3] = {TGenModel::GenomeLength / 2, 1, 0};
    return depths[(copy - 1) / 3 % 3];
}

} // namespace

// Brings the model to its starting state and loads sheets, then parts. NoCopy must be set before
// the call, since it selects the search depth and the part order. The material name has to be
// settled before the sheets are read, because it filters both sheet sources.
void TGenModel::GetInitialData(const CutInput &input)
{
    Settings = UnitCutSettings();
    ContrFinds = RestartLimit;
    StoreToExMode = StoreToBufferMode = MinStripMode = false;
    Figures.Clear();
    SetColLists(0);
    CurNLValue = 0;
    NRot = Settings.NoRotation;
    CFindExcelents = Settings.PickSheetMode;
    CurrecMode = 1;
    LeftCuts = 0;
    CurRecValue = false;
    TUseMat = TUseCuts = TLeftO = TLeftOK = TotalP = TotalPO = TotalPM = 0;
    Params = input.Params;
    MatName.clear();
    if (input.Params.Open) {
        MatName = input.Params.MAT;
        FirstStockNo = input.Params.NoOst;
    }
    if (MatName.isEmpty())
        MatName = input.MaterialText;
    IntParOpt = Settings.PairMode;
    for (int i = 1; i <= RecalcPane.Last(); ++i)
        RecalcPane[i] = false;
    SloW = true;
    MinRecSize = Settings.MinRemnantX;
    MinRecSize1 = Settings.MinRemnantY;
    RDepth = DepthOfCopy(NoCopy);

    std::vector<Pane> sheets;
    if (input.UseStock) {
        auto addStock = [&](const CutStockRow &row) {
            if (row.NAME != MatName)
                return;
            // The position is taken from the row's address, so the message names the right row
            // even when the stock is walked from its end.
            CheckSheetSize(row.X, row.Y, QStringLiteral("store"), std::size_t(&row - input.Stock.data()));
            Pane sheet;
            sheet.x = row.X;
            sheet.y = row.Y;
            sheet.zrem = row.ZREM;
            sheet.t = 1;
            sheet.defect = row.Defect;
            sheet.cel = row.CEL;
            sheet.zqty = row.ZQTY;
            sheets.push_back(sheet);
        };
        if (input.StockFromEnd)
            std::for_each(input.Stock.rbegin(), input.Stock.rend(), addStock);
        else
            std::for_each(input.Stock.begin(), input.Stock.end(), addStock);
    }
    if (!input.IgnoreSheetList) {
        for (const CutSheetRow &row : input.Sheets) {
            // A listed sheet without a name fits every material, whereas a stock row must match by
            // name.
            if (!row.Name.isEmpty() && row.Name != MatName)
                continue;
            CheckSheetSize(row.X, row.Y, QStringLiteral("curpanes"), std::size_t(&row - input.Sheets.data()));
            Pane sheet;
            sheet.x = row.X;
            sheet.y = row.Y;
            sheet.zqty = row.ZQTY;
            sheet.t = row.Rec;
            sheets.push_back(sheet);
        }
    }
    _MaxW = _MaxH = 0;
    for (Pane &sheet : sheets) {
        _MaxW = std::max(_MaxW, sheet.x);
        _MaxH = std::max(_MaxH, sheet.y);
        // A sheet without a usable size stays in the list, but quantity 0 keeps PickSheet from
        // choosing it.
        if (sheet.x < 1 || sheet.y < 1)
            sheet.zqty = 0;
    }
    SetSheets(sheets);
    // One past the last sheet means that none has any quantity.
    PanesI = colpanes + 1;
    for (int k = 1; k <= colpanes; ++k) {
        if (Panes[k].zqty >= 1) {
            PanesI = k;
            break;
        }
    }

    const int count = int(input.Parts.size());
    for (auto *list : {&Cuts, &CurCuts, &CurCuts1})
        list->SetLast(count);
    FCuts.SetLast(count);
    for (int c = 1; c <= count; ++c) {
        const CutPartRow &row = input.Parts[size_t(c - 1)];
        const int zor = std::clamp(row.ZOR, 0, 2);
        const int x = WholeSize(row.X, c), y = WholeSize(row.Y, c);
        // A part smaller than 1 in either direction is dropped through its quantity. A negative
        // ZQTY passes unchanged and marks the part as optional for DoOptRec.
        const int quantity = x < 1 || y < 1 ? 0 : row.ZQTY;
        Cuts[c] = {x, y, quantity, row.DrawNo, zor};
        FCut &part = FCuts[c];
        part = FCut{};
        part.id = row.ID;
        part.zqty = quantity;
        part.fno = row.DrawNo;
        part.zor = zor;
        // The exact size is kept here and the rounded one in Cuts. UngroupResult and DecodeResults
        // round this value up again and cast it to int, relying on the range check WholeSize has
        // made.
        part.x = row.X;
        part.y = row.Y;
        part.zrem = row.ZREM;
        part.zrem1 = row.ZREM1;
        part.zrem2 = row.ZREM2;
        part.zrem3 = row.ZREM3;
        part.zrem4 = row.ZREM4;
        part.zrem5 = row.ZREM5;
        part.CT = row.ZCT;
        part.CC = row.ZCC;
        part.Name = row.Name;
        part.No = row.ZNO;
        part.POS = row.ZPOS;
        part.qi = row.ZQTYI;
        part.fig = row.ZFIG;
        part.pr = std::clamp(row.ZPR, -100, 100);
    }
    // The order matters: a divisor of 1 lets GroupEPanes move whole quantities, colcuts must cover
    // all rows for it, and the pieces are counted before quantities are summed.
    CurCutsDIV = 1;
    FColCuts = count;
    colcuts = count;
    CountPieces();
    GroupEPanes();
    // parts without pieces behind the others, keeping the order of both
    if (count > 0)
        std::stable_partition(&Cuts[1], &Cuts[1] + count, [](const CutEntry &part) { return part.zqty >= 1; });
    // After the partition this is the number of parts with pieces, so sorting and searching leave
    // out the emptied and optional entries behind them.
    colcuts = 0;
    for (int c = 1; c <= count; ++c) {
        if (Cuts[c].zqty >= 1)
            colcuts = c;
    }
    SortParts();
}

// The copy's order, descending; a stable sort gives the order of the
// neighbour exchanges repeated until none is left.
void TGenModel::SortParts()
{
    // Without parts there is no Cuts[1] whose address could be taken.
    if (colcuts < 1)
        return;
    const PartOrder order = OrderOfCopy(NoCopy);
    auto keys = [order](const CutEntry &part) {
        // The product is formed in double because two int sides can overflow: 50000 x 50000 is
        // already beyond a 32-bit int.
        const double area = double(part.x) * double(part.y);
        const double shorter = std::min(part.x, part.y), longer = std::max(part.x, part.y);
        // For parts of 1000 x 500 and 700 x 700, the area order puts the first ahead (500000
        // against 490000), the shorter side the second (700 against 500), and the longer side the
        // first again.
        switch (order) {
        case PartOrder::AreaThenShorter:
            return std::make_pair(area, shorter);
        case PartOrder::ShorterThenArea:
            return std::make_pair(shorter, area);
        case PartOrder::LongerThenShorter:
            break;
        }
        return std::make_pair(longer, shorter);
    };
    std::stable_sort(&Cuts[1], &Cuts[1] + colcuts,
                     [&](const CutEntry &a, const CutEntry &b) { return keys(a) > keys(b); });
}

void TGenModel::Report(void (TGenModelObserver::*event)(TGenModel &))
{
    if (Observer)
        (Observer->*event)(*this);
}

void TGenModel::SetGauge(int colour)
{
    if (Observer)
        Observer->GaugeColour(*this, colour);
}

// Returns the first sheet with quantity left that has not failed and whose t equals CurrecMode, or
// 0 if there is none; sheets are numbered from 1.
int TGenModel::PickSheet() const
{
    for (int k = 1; k <= colpanes; ++k) {
        if (Panes[k].zqty > 0 && !PFail[k] && Panes[k].t == CurrecMode)
            return k;
    }
    return 0;
}

// Repeats the layout of the last sheet entry as often as sheets and parts allow, and returns the
// number of pieces taken. With 2 pieces of a part on the sheet and 5 left, the third repetition
// would reach -1 and is undone, so zqty is 2, the result 4, and 1 piece remains.
int TGenModel::CommitSheet()
{
    const int e = fcollists;
    PanesI = PanesNo[e];
    zqty[e] = 0;
    const int genes = std::min(GenomeLength, CurrQtyOfCuts);
    bool placed = false;
    for (int k = 1; k <= genes && !placed; ++k)
        placed = Tins[e][k];
    // An empty layout never overdraws a part, so without this exit the loop below would use up the
    // whole stock of the sheet.
    if (!placed)
        return 0;
    int committed = 0;
    while (Panes[PanesI].zqty >= CurCutsDIV && !Terminated()) {
        ++zqty[e];
        Panes[PanesI].zqty -= CurCutsDIV;
        int counted = 0;
        bool overdrawn = false;
        for (int k = 1; k <= genes; ++k) {
            if (!Tins[e][k])
                continue;
            CutEntry &part = Cuts[ListGenom[e][k].noi];
            part.zqty -= CurCutsDIV;
            // The loop goes on after an overdraft so that every placed gene has been charged once;
            // the undo then adds the same amount back for each of them.
            overdrawn = overdrawn || part.zqty < 0;
            ++counted;
        }
        if (overdrawn) {
            --zqty[e];
            Panes[PanesI].zqty += CurCutsDIV;
            for (int k = 1; k <= genes; ++k) {
                if (Tins[e][k])
                    Cuts[ListGenom[e][k].noi].zqty += CurCutsDIV;
            }
            break;
        }
        committed += counted;
    }
    CurrQtyOfCuts -= committed;
    return committed;
}

// Reverses CommitSheet for entry e, giving back pieces, the open count and the sheets. It reads
// the entry's genes and zqty, so it must run before the entry is dropped.
void TGenModel::ReturnPieces(int e)
{
    const int genes = std::min(GenCutsQty[e], GenomeLength);
    for (int k = 1; k <= genes; ++k) {
        if (!Tins[e][k])
            continue;
        Cuts[ListGenom[e][k].noi].zqty += zqty[e] * CurCutsDIV;
        CurrQtyOfCuts += zqty[e] * CurCutsDIV;
    }
    Pane &sheet = Panes[PanesNo[e]];
    sheet.zqty = std::abs(sheet.zqty) + zqty[e];
}

// A later sheet of the same stock that got a better mark goes first; the
// worse one is given back for a new search.
void TGenModel::GiveBackWorseSheets()
{
    // Repeats because a sheet that has moved forward may also beat the one now before it.
    while (fcollists > 1) {
        const int e = fcollists;
        const Pane &before = Panes[PanesNo[e - 1]], &last = Panes[PanesNo[e]];
        if (!(ListF[e] > 0 && (PanesNo[e - 1] == PanesNo[e] || CFindExcelents) && before.t == last.t
              && CompareMarks(ListMark[e - 1], ListMark[e])))
            return;
        // After the exchange the worse sheet is the last entry, so lowering the count removes
        // exactly that one.
        ChangeLists(e - 1, e);
        ReturnPieces(e);
        SetColLists(e - 1);
        Report(&TGenModelObserver::SheetsChanged);
        // With pieces back in the pool, a sheet that failed before may take some again.
        ClearPFails();
        PanesI = PickSheet();
    }
}

// Works out the leftover count, lets DoOptRec fill the sheets, then decodes each one again to add
// up the used areas and collect the usable remnants.
void TGenModel::DecodeResults()
{
    for (int i = 1; i <= FColCuts; ++i)
        CurCuts1[i] = {int(std::ceil(FCuts[i].x)), int(std::ceil(FCuts[i].y)), FCuts[i].zqty, FCuts[i].fno, 0};
    // Counted before DoOptRec, so optional pieces do not lower it; optional rows have negative
    // quantities and add 0. With 10 pieces ordered and 3 on a sheet cut twice, 4 are left.
    LeftCuts = 0;
    for (int i = 1; i <= FColCuts; ++i)
        LeftCuts += std::max(0, CurCuts1[i].zqty);
    for (int e = 1; e <= fcollists; ++e) {
        const int genes = std::min(GenCutsQty[e], GenomeLength);
        for (int k = 1; k <= genes; ++k)
            LeftCuts -= Tins[e][k] ? zqty[e] : 0;
    }
    // Must come before the loop, since it can change both the genes and the number of sheet
    // entries.
    DoOptRec();
    TotalColLists = fcollists;
    CRecCuts = 0;
    for (int e = 1; e <= fcollists; ++e) {
        PanesI = PanesNo[e];
        CurrQtyOfCuts = GenCutsQty[e];
        MinW = 0;
        UseGenom(ListGenom[e], TCRC[e], Tins[e], 1, PanesNo[e], false);
        const Pane &sheet = Panes[PanesI];
        TUseMat += double(sheet.x) * double(sheet.y) * zqty[e];
        const int genes = std::min(GenCutsQty[e], GenomeLength);
        for (int k = 1; k <= genes; ++k) {
            if (Tins[e][k]) {
                const CutEntry &part = Cuts[ListGenom[e][k].noi];
                TUseCuts += double(part.x) * double(part.y) * zqty[e];
            }
        }
        for (int n = 1; n <= colpane; ++n) {
            const FreeRect &r = FreeRects[n];
            const int width = r.x2 - r.x1, height = std::abs(r.y2) - r.y1;
            if (!isRecUse(width, height))
                continue;
            // One entry stands for a remnant on all repetitions of its sheet, with zqty[e] as its
            // count.
            RecCuts.SetLast(++CRecCuts);
            RecCuts[CRecCuts] = {e, width, height, zqty[e], 0, r.x1, r.y1, r.x2, std::abs(r.y2), QString()};
            TLeftO += double(width) * double(height) * zqty[e];
            TLeftOK += double(width) * double(height) * zqty[e];
        }
    }
}

// The ratios are relative to the cut area: 4000000 of sheets and 3200000 of cuts give a TotalP of
// 0.25. TotalPM is the same figure without the last sheet entry, and is 0 when that was the only
// one.
void TGenModel::CalcTotals()
{
    double S = 0, stock = 0, P = 0, U = 0;
    {
        const int all = fcollists;
        // The guard sits in an inner block so that the full count is back before the second sum.
        const auto restore = qScopeGuard([this, all] { SetColLists(all); });
        SetColLists(std::max(all - 1, 0));
        CalcRecyclers(S, stock, P, U);
        TotalPM = (S - P) / P;
    }
    CalcRecyclers(S, stock, P, U);
    TotalP = (S - P) / P;
    TotalPO = (S - P - U) / P;
}

// Adds one sheet entry per pass, searches a layout for it and commits it, until no pieces or no
// sheets are left. GetInitialData must have run before.
void TGenModel::Execute()
{
    SetColLists(0);
    Finished = false;
    SetGauge(ColourSkyBlue);
    TotalColLists = -1;
    LeftCuts = 0;
    ClearPFails();
    while (CurrQtyOfCuts > 0 && !Terminated()) {
        PanesI = PickSheet();
        if (PanesI == 0) {
            // Sheets with t 1 are used first. When none is left the mode changes to 0 once, and
            // the next empty pick ends the loop.
            if (CurrecMode == 1) {
                CurrecMode = 0;
                continue;
            }
            break;
        }
        SetColLists(fcollists + 1);
        const int e = fcollists;
        // An entry marked in RecalcPane keeps the sheet already set for it while that has stock.
        // CommitSheet then sets PanesI to the sheet really used, so a failure is noted against the
        // right one.
        if (!(RecalcPane[e] && Panes[PanesNo[e]].zqty >= 1))
            PanesNo[e] = PanesI;
        zqty[e] = 1;
        Report(&TGenModelObserver::SheetAdded);
        ClearTemplates();
        CurNLValue = 0;
        StoreToExMode = true;
        FindPane();
        StoreToExMode = false;
        if (CommitSheet() > 0) {
            if (RDepth == 0)
                GiveBackWorseSheets();
        } else {
            // Without the mark PickSheet would offer the same sheet forever, and the cleared
            // RecalcPane stops a preset sheet from being tried again. Marks survive a success, as
            // fewer pieces remain then, until GiveBackWorseSheets returns some.
            PFail[PanesI] = true;
            RecalcPane[fcollists] = false;
            SetColLists(fcollists - 1);
            Report(&TGenModelObserver::SheetsChanged);
        }
        if (Terminated())
            break;
    }
    // Also runs after a stop, so the sheets found so far refer to their rows, though they get no
    // totals.
    UngroupResult();
    if (Terminated())
        return;
    DecodeResults();
    CalcTotals();
    SetGauge(ColourGreen);
}

void TGenModel::StoreToXML(TECXMLParser &document, const QString &startFolder) const
{
    TXMLItem *root = document.Root();
    root->Clear();
    root->SetName(QStringLiteral("GlarimoOptResult"));
    root->NamedItem(QStringLiteral("OptMode"))->SetAsBoolean(GOptMode);
    root->NamedItem(QStringLiteral("FDir"))->SetText(startFolder);
    // The offer date takes the place of a missing offer name, both as part name and as the last
    // folder.
    const QString partName = !Params.Offer.isEmpty() ? Params.Offer : Params.OfferDate.toString(QStringLiteral("dd.MM.yyyy"));
    root->NamedItem(QStringLiteral("PartName"))->SetText(partName);
    // startFolder is joined without a separator, so it has to end with one.
    root->NamedItem(QStringLiteral("DefaultPartDir"))
        ->SetText(startFolder + QStringLiteral("GLOPT/")
                  + FormatMonthYear(Params.OfferDate)
                  + QLatin1Char('/') + partName + QLatin1Char('/'));
}
