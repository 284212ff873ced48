/*
 * Keeps one construction model as a tree of ten level elements plus configuration elements, and
 * carries out the basic edits, record lookups and undo on it. Lookups go through the root and
 * repair the level order when it is broken. The vertex edits and the line deletions offered to the
 * editor follow one path: check the selection where one is needed, queue an undo copy, change the
 * tree of the current level, fix the selection, then call UpdateDrawing. Undo copies are
 * compressed on other threads and wait in a queue, so code that reads or clears the history must
 * settle that queue first. Dialogs and text measuring go to an optional view.
 */
#include "model/zk_image.h"

#include "foundation/utils/hex_base64.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "model/element_hashes.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image_view.h"
#include "platform/convert.h"

#include <QDateTime>

#include <cmath>
#include <utility>

namespace {

// The position in this array is both the level number and the place of that level among the root's
// children, so the order must not change.
const QString LevelNames[10] = {
    QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
    QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
    QStringLiteral("8"), QStringLiteral("9")};

} // namespace

TZkImage::TZkImage()
    : FData(std::make_unique<TECXMLParser>())
    , FHistory(std::make_unique<TECXMLParser>())
    , FHashes(std::make_unique<ElementHashes>())
{
    ClearDesigner();
}

// Defined here because the header only forward-declares the parser and hash types that the unique
// pointers delete. Destroying futures made by std::async also waits for compressions still
// running.
TZkImage::~TZkImage() = default;

TXMLItem *TZkImage::Root() const
{
    return FData->Root();
}

// Slots are settled from 0 upwards. When slot n is reached, the slots below already hold other
// names, so a match can only lie at n or later and moving it leaves them untouched. With children
// "0", "2", DConfig, step 1 makes "1" and moves it to slot 1, which leaves "2" in slot 2.
void TZkImage::EnsureLevels() const
{
    TXMLItem *root = Root();
    for (int n = 0; n < 10; ++n) {
        if (n < root->Count() && root->SubItems(n)->Name() == LevelNames[n])
            continue;
        const int at = root->IndexOfName(LevelNames[n], n);
        TXMLItem *level = at >= 0 ? root->SubItems(at) : root->New(LevelNames[n]);
        root->Move(level, n);
    }
}

// Needs n in 0 .. 9. The usual case costs one name comparison; only a mismatch starts the repair,
// which may add or move root children even though the method is const.
TXMLItem *TZkImage::LevelItem(int n) const
{
    TXMLItem *root = Root();
    if (n < root->Count()) {
        TXMLItem *level = root->SubItems(n);
        if (level->Name() == LevelNames[n])
            return level;
    }
    EnsureLevels();
    return root->SubItems(n);
}

TXMLItem *TZkImage::DConfig() const
{
    return Item(Root(), mn::DConfig);
}

TXMLItem *TZkImage::PParams() const
{
    return Item(Root(), mn::PParams);
}

void TZkImage::AddWarning(const QString &text)
{
    FWarnings.append(text);
}

int TZkImage::BlockRuns(int Level) const
{
    return Level >= 0 && Level < int(FBlockRuns.size()) ? FBlockRuns[std::size_t(Level)] : 0;
}

void TZkImage::ResetBlockRuns()
{
    FBlockRuns.fill(0);
}

void TZkImage::ClearDesigner()
{
    // Pending copies have to land in the history before it is cleared. Left in the queue, they
    // would be appended by the next settle and bring undo steps of the old model back.
    SettleHistory();
    FHistory->Clear();
    ClearModel();
}

void TZkImage::ClearModel()
{
    FHashes->Clear();
    TXMLItem *root = Root();
    for (const QString &name : LevelNames)
        EmptyItem(root->NamedItem(name));
    // Config is left out of this list, so the catalogue's profile configurations survive a clear.
    for (const ModelName *name : {&mn::DConfig, &mn::PParams, &mn::PConfig, &mn::SConfig})
        EmptyItem(Item(root, *name));
    EnsureLevels();

    TXMLItem *config = DConfig();
    SetInt(config, ModelName("MarginX"), 50);
    SetInt(config, ModelName("MarginY"), 50);
    SetInt(config, ModelName("ScaleValue"), 1);
    SetInt(config, ModelName("SizeDist"), 30);
    SetInt(config, ModelName("FontSizes"), 10);
    // The colours carry a full alpha byte, which puts them above the largest signed 32-bit value,
    // hence the 64-bit setter.
    Item(config, ModelName("BColor"))->SetAsInt64(0xFFC0C0C0LL);
    Item(config, ModelName("PColor"))->SetAsInt64(0xFF808080LL);
    Item(config, ModelName("FColor"))->SetAsInt64(0xFFFFFFFFLL);
    Item(config, mn::PFColor)->SetAsInt64(0xFFA6CAF0LL);
    SetBool(config, ModelName("DivSizes"), true);
    SetInt(config, ModelName("MaxLevel"), 100);
    SetBool(config, mn::NewSortAlgo, true);
    SetBool(config, ModelName("NewRedAlgo"), true);

    FLevel = 0;
    FUmst = 1.0;
    FDefLineName.clear();
}

TXMLItem *TZkImage::GetConfigRecord(const TXMLItem *Item) const
{
    return ConfigRecord(Int(Item, mn::ConfigID));
}

TXMLItem *TZkImage::ConfigRecord(int ConfigID) const
{
    return RecordIn(PParams(), ConfigID);
}

// Falls back to the plain Config element when there are no construction types, when level 1 has no
// entry for the item's NOR, or when that entry's ID is not positive. The entry is looked up in
// level 1 whatever the current level is.
TXMLItem *TZkImage::GetConfigRootOfItem(const TXMLItem *Item) const
{
    // The parameter named Item hides the free function, so the global qualifier is required here
    // and in the return below.
    TXMLItem *config = ::Item(Root(), mn::Config);
    const TXMLItem *types = FindItem(config, mn::ConstrTypes);
    if (!types || types->Count() == 0)
        return config;
    const TXMLItem *levelTypes = FindItem(LevelItem(1), mn::ConstrTypes);
    const TXMLItem *type = levelTypes ? FindItem(levelTypes, SKey(Int(Item, mn::NOR))) : nullptr;
    const int id = type ? Int(type, mn::ID) : 0;
    if (id <= 0)
        return config;
    return ::Item(config, mn::FT)->NamedItem(QString::number(id));
}

// The stored index counts from 1 and 0 means no choice: 3 gives SubItems(2). An index past the end
// of the list also gives null, which the two filters below treat as no restriction. Level 9
// borrows the contours of level 1.
TXMLItem *TZkImage::GetDrawContur() const
{
    const int index = Int(DConfig(), mn::DrawConturIndex);
    if (index <= 0)
        return nullptr;
    const TXMLItem *conturs = FindItem(LevelItem(FLevel == 9 ? 1 : FLevel), mn::Conturs);
    if (!conturs || index > conturs->Count())
        return nullptr;
    return conturs->SubItems(index - 1);
}

bool TZkImage::ConturInDrawContur(const TXMLItem *Contur) const
{
    const TXMLItem *drawContur = GetDrawContur();
    return !drawContur || ConturInConturByPoint(Contur, drawContur);
}

bool TZkImage::LineInDrawContur(const TXMLItem *Line) const
{
    const TXMLItem *drawContur = GetDrawContur();
    return !drawContur || LineMidInContur(Line, drawContur);
}

// Stores the code under the contour's position in the list, so entries stay right only while the
// contour order does. Contours that overlap at the point all receive it. A code of 0 or less
// writes nothing.
void TZkImage::SetupSashCode(double X, double Y)
{
    if (FSashCode <= 0)
        return;
    TXMLItem *level = LevelItem(FLevel);
    TXMLItem *conturs = Item(level, mn::Conturs);
    TXMLItem *codes = Item(level, mn::SashCodes);
    for (int i = 0; i < conturs->Count(); ++i) {
        if (!PointInContur(conturs->SubItems(i), X, Y))
            continue;
        TXMLItem *code = codes->NamedItem(SKey(i));
        code->SetAsInteger(FSashCode);
        SetNum(code, mn::Time, DateTimeToDays(QDateTime::currentDateTime()));
    }
}

// The last enclosing contour in list order decides. If it has no code entry the result is 0, even
// when an earlier enclosing contour had one.
int TZkImage::EnclosingSashCode(const TXMLItem *Contur) const
{
    const TXMLItem *level = LevelItem(2);
    const TXMLItem *conturs = FindItem(level, mn::Conturs);
    const TXMLItem *codes = FindItem(level, mn::SashCodes);
    int code = 0;
    if (!conturs)
        return code;
    for (int j = 0; j < conturs->Count(); ++j) {
        if (ConturInConturByPoint(Contur, conturs->SubItems(j))) {
            const TXMLItem *entry = codes ? FindItem(codes, SKey(j)) : nullptr;
            code = entry ? entry->AsInteger() : 0;
        }
    }
    return code;
}

// The mode flag is lowered first and raised only once a line name is known, so a dialog that
// leaves the name empty leaves no placement pending. A level whose L<n> configuration element has
// text takes "-" as the name and skips the dialog. On level 0 without such text the old name is
// dropped, so the dialog comes up each time.
void TZkImage::AddNewLines(int H, int V)
{
    FSelectType = 0;
    FSetupLines = false;
    const TXMLItem *list = FindItem(Item(Root(), mn::Config), QLatin1Char('L') + QString::number(FLevel));
    if (list && !list->Text().isEmpty()) {
        FDefLineName = QStringLiteral("-");
    } else {
        if (FLevel == 0)
            FDefLineName.clear();
        if (FDefLineName.isEmpty()) {
            if (FView)
                FView->EditLineProperties(*this, false);
            if (FDefLineName.isEmpty())
                return;
        }
    }
    FAddXLine = H;
    FAddYLine = V;
    FSetupLines = true;
    FContinueSetup = false;
}

void TZkImage::AddNewLine(double X, double Y)
{
    FSelectType = 0;
    // Lowered before the dialog so that leaving without a name does not keep an earlier placement
    // active.
    FSetupLine = false;
    if (FDefLineName.isEmpty()) {
        if (FView)
            FView->EditLineProperties(*this, true);
        if (FDefLineName.isEmpty())
            return;
    } else {
        FDefLineName = QStringLiteral("-");
    }
    FAddXLine = X;
    FAddYLine = Y;
    FSetupLine = true;
    UpdateDrawing(true);
}

// Splits the selected edge at its middle. Selection type 2 means an edge, named by its start
// vertex, and type 1 a vertex.
void TZkImage::AddNewVertex()
{
    if (FSelectType != 2)
        return;
    SaveToHistory();
    TXMLItem *contur = Item(LevelItem(FLevel), mn::Conturs)->SubItems(FSelectContur);
    const TXMLItem *a = contur->SubItems(FSelectIndex);
    // The modulo closes the contour: the edge that starts at the last vertex ends at vertex 0.
    const TXMLItem *b = contur->SubItems((FSelectIndex + 1) % contur->Count());
    const double xa = Num(a, mn::X), ya = Num(a, mn::Y), r = Num(a, mn::R);
    const double xb = Num(b, mn::X), yb = Num(b, mn::Y);
    double x = (xa + xb) / 2;
    double y = (ya + yb) / 2;
    if (r != 0) {
        double cx = 0;
        double cy = 0;
        GetArcCenter(std::nearbyint(xa), std::nearbyint(ya), std::nearbyint(xb), std::nearbyint(yb),
                     r, cx, cy);
        // Clockwise angles about the centre, each in -pi .. pi.
        const double a1 = std::atan2(-(ya - cy), xa - cx);
        // The end angle is lifted by a full turn when it is below the start, so that the mean
        // falls on the arc between them. From 3/4 pi to -3/4 pi the end becomes 5/4 pi and the
        // middle pi; without the lift the mean would be 0, on the opposite side.
        double a2 = std::atan2(-(yb - cy), xb - cx);
        if (a2 < a1)
            a2 += 2 * M_PI;
        const double m = (a1 + a2) / 2;
        x = cx + r * std::cos(m);
        // The minus sign undoes the flip of y made when the angles were taken.
        y = cy - r * std::sin(m);
    }
    TXMLItem *vertex = contur->New(a->Name());
    SetNum(vertex, mn::X, x);
    SetNum(vertex, mn::Y, y);
    // An edge's radius is stored at its start vertex, so the new vertex needs the same radius for
    // the second half to remain an arc.
    SetNum(vertex, mn::R, r);
    contur->Move(vertex, FSelectIndex + 1);
    ++FSelectIndex;
    FSelectType = 1;
    UpdateDrawing(true);
}

void TZkImage::DeleteVertex()
{
    if (FSelectType != 1)
        return;
    SaveToHistory();
    Item(LevelItem(FLevel), mn::Conturs)->SubItems(FSelectContur)->Delete(FSelectIndex);
    // The index now refers to the following vertex or to none, so the selection is dropped.
    FSelectType = 0;
    UpdateDrawing(true);
}

void TZkImage::DeleteLine()
{
    if (FSelectType != 5)
        return;
    SaveToHistory();
    Item(LevelItem(FLevel), mn::Lines)->Delete(FSelectIndex);
    FSelectType = 0;
    UpdateDrawing(true);
}

void TZkImage::DeleteAllLines()
{
    SaveToHistory();
    EmptyItem(Item(LevelItem(FLevel), mn::Lines));
    FSelectType = 0;
    UpdateDrawing(true);
}

// Lines are assigned to a contour by their middle point, so one that merely reaches into a
// selected contour stays. Without a ContursSelect element no line is deleted.
void TZkImage::DeleteAllLinesInSelContur()
{
    SaveToHistory();
    TXMLItem *level = LevelItem(FLevel);
    const TXMLItem *conturs = Item(level, mn::Conturs);
    const TXMLItem *select = FindItem(level, mn::ContursSelect);
    TXMLItem *lines = Item(level, mn::Lines);
    for (int i = 0; select && i < conturs->Count(); ++i) {
        const TXMLItem *selected = FindItem(select, QLatin1Char('C') + QString::number(i));
        if (!selected || !selected->AsBoolean())
            continue;
        // Runs backwards because a deletion shifts the later lines down; going forwards would skip
        // the line after each deleted one.
        for (int j = lines->Count() - 1; j >= 0; --j) {
            const TXMLItem *line = lines->SubItems(j);
            double mx = 0;
            double my = 0;
            GetArcMidPoint(Num(line, mn::X1), Num(line, mn::Y1), Num(line, mn::X2), Num(line, mn::Y2),
                           Num(line, mn::R), mx, my);
            if (PointInContur(conturs->SubItems(i), mx, my))
                lines->Delete(j);
        }
    }
    FSelectType = 0;
    UpdateDrawing(true);
}

// A line stays if its middle lies in at least one frame contour of level 0; with no frames the
// whole list is emptied. No undo copy is taken here, so that is left to the caller.
void TZkImage::DeleteLinesOutsideFrame(TXMLItem *Lines)
{
    const TXMLItem *frames = Item(LevelItem(0), mn::Conturs);
    for (int j = Lines->Count() - 1; j >= 0; --j) {
        bool inside = false;
        for (int i = 0; i < frames->Count() && !inside; ++i)
            inside = LineMidInContur(Lines->SubItems(j), frames->SubItems(i));
        if (!inside)
            Lines->Delete(j);
    }
}

// The contour and vertex numbers refer to the given level, so the level is switched before they
// are stored as the selection.
void TZkImage::ShowEditBarDialog(int BLevel, int BContur, int BVertex)
{
    SetLevel(BLevel);
    FSelectContur = BContur;
    FSelectIndex = BVertex;
    FSelectType = 2;
    UpdateDrawing(true);
    if (FView)
        FView->EditBarProperties(*this);
}

// Joins AdContur into Contur along the first shared edge found, and returns false with Contur
// unchanged if there is none. The edge must run in opposite directions in the two contours, as it
// does between neighbours with the same winding.
bool TZkImage::CombineConturs(TXMLItem *Contur, const TXMLItem *AdContur) const
{
    const int n = Contur->Count();
    const int m = AdContur->Count();
    if (n == 0 || m == 0)
        return false;
    const auto same = [](const TXMLItem *p, const TXMLItem *q) {
        return SameCoord(Num(p, mn::X), Num(q, mn::X)) && SameCoord(Num(p, mn::Y), Num(q, mn::Y));
    };
    for (int i = 0; i < n; ++i) {
        const TXMLItem *start = Contur->SubItems(i);
        const TXMLItem *end = Contur->SubItems((i + 1) % n);
        for (int j = 0; j < m; ++j) {
            if (!same(start, AdContur->SubItems(j)) || !same(end, AdContur->SubItems((j - 1 + m) % m)))
                continue;
            // The two shared vertices are already present, so m - 2 are copied, starting after the
            // match. With m = 4 and j = 1, vertices 2 and 3 go in behind vertex i, and the next
            // one, the old end, coincides with vertex 0 of AdContur.
            for (int k = 0; k < m - 2; ++k) {
                TXMLItem *copy = AppendCopy(Contur, AdContur->SubItems((j + 1 + k) % m));
                Contur->Move(copy, i + 1 + k);
            }
            return true;
        }
    }
    return false;
}

// Contours and vertices are paired purely by position. The IDs are zeroed first, so where the
// contour counts differ, or a pair's vertex counts do, 0 remains instead of an ID from an
// unrelated bar.
void TZkImage::CopyConfigIDs(const TXMLItem *Old, TXMLItem *New) const
{
    for (int i = 0; i < New->Count(); ++i) {
        TXMLItem *contur = New->SubItems(i);
        for (int j = 0; j < contur->Count(); ++j)
            SetInt(contur->SubItems(j), mn::ConfigID, 0);
    }
    if (Old->Count() != New->Count())
        return;
    for (int i = 0; i < New->Count(); ++i) {
        const TXMLItem *oldContur = Old->SubItems(i);
        TXMLItem *newContur = New->SubItems(i);
        if (oldContur->Count() != newContur->Count())
            continue;
        for (int j = 0; j < newContur->Count(); ++j)
            SetInt(newContur->SubItems(j), mn::ConfigID, Int(oldContur->SubItems(j), mn::ConfigID));
    }
}

quint32 TZkImage::HashConfigRefs(quint32 Hash, const TXMLItem *Item) const
{
    const std::vector<int> ids = FHashes->ConfigRefs(Item);
    for (const int id : ids)
        Hash = HashItem(Hash, ConfigRecord(id), false);
    return Hash;
}

// The text is produced in the lambda's capture, on the calling thread. The worker then holds its
// own bytes and never touches the tree, so editing may go on at once.
void TZkImage::SaveToHistory()
{
    // The compressed form without scrambling, as SaveToBytesCompressed(0, 0, 0) gives it.
    FPendingCopies.push_back(std::async(std::launch::async, [text = FData->SaveToBytes()] {
        return StreamToBase64(CompressBytes(text, HighestCompression));
    }));
}

// Results are collected in queue order, waiting where needed, so the history stays chronological
// even if a later copy finishes compressing first.
void TZkImage::SettleHistory() const
{
    std::vector<std::future<QString>> pending = std::exchange(FPendingCopies, {});
    for (std::future<QString> &copy : pending)
        FHistory->Root()->New()->SetText(copy.get());
}

// Consumes the newest copy, so repeated calls step further back. Pending line placements and the
// selection are dropped, as they may refer to elements the restored model lacks.
void TZkImage::RestoreFromHistory()
{
    SettleHistory();
    TXMLItem *history = FHistory->Root();
    if (history->Count() == 0)
        return;
    const int last = history->Count() - 1;
    FData->LoadFromBytesCompressed(Base64ToStream(history->SubItems(last)->Text()), 0, 0, 0);
    history->Delete(last);
    FSelectType = 0;
    FSetupLine = false;
    FSetupLines = false;
    FContinueSetup = false;
    FLineAlignTo = false;
    UpdateDrawing(true);
}

int TZkImage::HistoryCount() const
{
    SettleHistory();
    return FHistory->Root()->Count();
}

void TZkImage::SetAutoScale()
{
    SetInt(DConfig(), ModelName("ScaleValue"), 1);
    UpdateDrawing(true);
}

// Gives 0 without a view, as TextWidth does, so layout code must cope with texts of no size.
double TZkImage::TextHeight(const QString &S) const
{
    return FView ? FView->TextHeight(S) : 0.0;
}

double TZkImage::TextWidth(const QString &S) const
{
    return FView ? FView->TextWidth(S) : 0.0;
}

void TZkImage::PrintSizeRec(TXMLItem *Rec)
{
    if (FView)
        FView->PrintSizeRec(*this, Rec);
}

void TZkImage::UpdateLineNor(TXMLItem *Line)
{
    SetInt(Line, mn::Nor, GetLineNor(Line));
}

// A negative Level stands for the current one. Straight lines parallel to an axis are snapped to
// whole units across their direction: a vertical line at x = 500.3 moves to 500 while its y values
// stay. Slanted lines, arcs and the three excluded alignment types keep their coordinates.
void TZkImage::UpdateLineXYbyCoors(int LI, int Level)
{
    TXMLItem *line = Item(LevelItem(Level < 0 ? FLevel : Level), mn::Lines)->SubItems(LI);
    const int alType = Int(line, mn::AlType);
    double x1 = Num(line, mn::X1), y1 = Num(line, mn::Y1);
    double x2 = Num(line, mn::X2), y2 = Num(line, mn::Y2);
    if (Num(line, mn::R) == 0 && alType != 1 && alType != 2 && alType != 10) {
        if (SameCoord(x1, x2)) {
            x1 = std::nearbyint(x1);
            x2 = std::nearbyint(x2);
            SetNum(line, mn::X1, x1);
            SetNum(line, mn::X2, x2);
        }
        if (SameCoord(y1, y2)) {
            y1 = std::nearbyint(y1);
            y2 = std::nearbyint(y2);
            SetNum(line, mn::Y1, y1);
            SetNum(line, mn::Y2, y2);
        }
    }
    // Written from the local values after any snapping, so this second set of ends agrees with X1
    // .. Y2.
    SetNum(line, mn::XN, x1);
    SetNum(line, mn::YN, y1);
    SetNum(line, mn::XK, x2);
    SetNum(line, mn::YK, y2);
}
