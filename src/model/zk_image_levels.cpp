// The level pipeline: raising Level derives each level from the ones below,
// skipping the blocks whose inputs did not change; the frame and impost blocks.

#include "model/zk_image.h"

#include "model/element_hashes.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/model_tree.h"
#include "model/work_conturs.h"

#include <QRandomGenerator>

namespace {

const ModelName RConturs("RConturs");
const ModelName RConturLines("RConturLines");
const ModelName DimConturs("DimConturs");
const ModelName DimConturs_OLD("DimConturs_OLD");
const ModelName TConturLines("TConturLines");
const QString WRKey = QStringLiteral("WR");

// Block0 asks this of rebuilt fields: one vertex whose ConfigID reads as 0 is enough to have level
// 1 configured early.
bool HasVertexWithoutConfig(const TXMLItem *Conturs)
{
    for (int i = 0; i < Conturs->Count(); ++i) {
        const TXMLItem *contur = Conturs->SubItems(i);
        for (int v = 0; v < contur->Count(); ++v) {
            if (Int(contur->SubItems(v), mn::ConfigID) == 0)
                return true;
        }
    }
    return false;
}

// An absent child is not an error, so callers can clear a list without checking for it first.
void DeleteChild(TXMLItem *Parent, const ModelName &Name)
{
    const int index = Parent->IndexOfUpperName(Name.Upper);
    if (index >= 0)
        Parent->Delete(index);
}

} // namespace

// With FollowRefs the records that the item refers to are hashed in as well, each result seeding
// the next. An edited record thus changes the hash although its id in the item stays the same.
// References inside the records are not followed.
quint32 TZkImage::HashItem(quint32 Seed, const TXMLItem *Item, bool FollowRefs) const
{
    if (!FollowRefs)
        return FHashes->Hash(Seed, Item);
    const std::vector<int> *refs = nullptr;
    quint32 hash = FHashes->Hash(Seed, Item, &refs);
    // A copy: hashing the records may let the remembered hashes start afresh.
    const std::vector<int> ids = *refs;
    for (const int id : ids)
        hash = HashItem(hash, ConfigRecord(id), false);
    return hash;
}

// Hashes what the block of a level reads. The Cache of a lower level is part of it, so a new hash
// there changes the hashes above in turn. Levels 5 and 6 both build on the Cache of level 4.
quint32 TZkImage::CalcLevelHash(int Level)
{
    const auto level = [this](int n) { return LevelItem(n); };
    quint32 h = 7;
    const auto add = [&](int n, const ModelName &name) { h = HashItem(h, Item(level(n), name), true); };
    switch (Level) {
    case 0:
        add(0, mn::Conturs);
        add(0, mn::Lines);
        break;
    case 1:
        add(0, mn::Cache);
        add(1, mn::Conturs);
        add(1, mn::Lines);
        break;
    case 2:
        add(1, mn::Cache);
        add(2, mn::Conturs);
        add(2, mn::SashCodes);
        break;
    case 3:
        add(2, mn::Cache);
        add(3, mn::Conturs);
        add(3, mn::Lines);
        break;
    case 4:
        add(3, mn::Cache);
        add(4, mn::Conturs);
        add(4, mn::SashCodes);
        break;
    case 5:
        add(4, mn::Cache);
        break;
    case 6:
        add(4, mn::Cache);
        add(6, mn::Lines);
        break;
    default:
        // A random value practically never equals a stored hash, so an unlisted level counts as
        // changed.
        return QRandomGenerator::global()->bounded(0x7FFFFFFF);
    }
    return h;
}

// Raising the level runs one block per step, going from 1 to 3 runs blocks 1 and 2. Lowering runs
// none and only sets FLevel. Values other than 0 to 6 and 9 are ignored.
void TZkImage::SetLevel(int Value)
{
    if (!((Value >= 0 && Value <= 6) || Value == 9))
        return;
    FSelectType = 0;
    FSetupLine = false;
    FSetupLines = false;
    FMoveVertex = false;
    FLineAlignTo = false;
    for (int i = FLevel + 1; i <= Value; ++i) {
        const int L = FLevel;
        TXMLItem *level = LevelItem(L);
        // Level 0 gets no line list here, and the later use of lines is guarded by the same L > 0
        // test.
        TXMLItem *lines = L > 0 ? Item(level, mn::Lines) : nullptr;
        if (lines)
            UpdateLinesNor(lines);
        SetConfig();
        if (FInteractive && L > 0)
            DeleteLinesOutsideFrame(lines);
        DeleteChild(level, mn::ContursSelect);
        RunBlock(L);
        FDefLineName.clear();
        // FLevel advances only after the block, because CalcIConturLines and the division code use
        // it to pick the level they work on. If a block throws, FLevel stays at the level whose
        // block failed.
        FLevel = i;
    }
    FLevel = Value;
    FDefLineName.clear();
    UpdateDrawing(true);
}

void TZkImage::UpdateLinesNor(TXMLItem *Lines)
{
    if (Lines->Count() == 0)
        return;
    // The fields come from level 1 whatever level the lines belong to, and are read once for the
    // whole list. Without a field list the lines are matched against an empty one.
    const TXMLItem *fieldList = FindItem(LevelItem(1), mn::Conturs);
    const WorkConturs fields = fieldList ? ReadWorkConturs(fieldList) : WorkConturs();
    for (int j = 0; j < Lines->Count(); ++j)
        SetInt(Lines->SubItems(j), mn::Nor, LineNorIn(fields, Lines->SubItems(j)));
}

// Skips the block when its inputs still give the stored hash. The hash is taken again after the
// run, since blocks write into their own inputs, as Block1 does with the MType marks; a hash from
// before would not match next time. The levels 7 and 8 passed on the way to 9 have no block.
void TZkImage::RunBlock(int L)
{
    if (L < 0 || L > 6)
        return;
    TXMLItem *cache = Item(LevelItem(L), mn::Cache);
    const qint64 stored = cache->Text().isEmpty() ? 0 : cache->AsInt64();
    if (stored == qint64(CalcLevelHash(L)))
        return;
    // Counts only real runs, not the skipped ones.
    ++FBlockRuns[std::size_t(L)];
    switch (L) {
    case 0: Block0(); break;
    case 1: Block1(); break;
    case 2: Block2(); break;
    case 3: Block3(); break;
    case 4: Block4(); break;
    case 5: Block5(); break;
    case 6: Block6(); break;
    default: break;
    }
    // Only a block that ran to its end stores its hash, so a failed one runs again.
    Item(LevelItem(L), mn::Cache)->SetAsInt64(qint64(CalcLevelHash(L)));
}

// Writes one offset contour to B for each contour of A, in the same order, so callers can pair the
// two lists by index. K names the width to offset by.
void TZkImage::OffsetConturs(const TXMLItem *A, TXMLItem *B, const QString &K)
{
    ChildWriter offsets = RewriteList(B);
    for (int i = 0; i < A->Count(); ++i) {
        const TXMLItem *contur = A->SubItems(i);
        ChildWriter inner(offsets.Next(contur->Name()));
        WriteContur(false, i, contur, &inner, K, QString(), nullptr, nullptr, 1);
    }
    offsets.Finish();
}

// Offsets the lines by width K against the contours of A, records these offset lines in T, and
// cuts A along them into the regions R. Strips go to S if it is given, with CutKey naming the
// width used to recognise them. T is overwritten, so it must not hold anything still needed.
int TZkImage::CutConturs(const TXMLItem *A, TXMLItem *L, TXMLItem *T, const QString &K, TXMLItem *R,
                         TXMLItem *S, const QString &CutKey)
{
    const WorkConturs conturs = ReadWorkConturs(A);
    std::vector<TXMLItem *> lines;
    for (int i = 0; i < L->Count(); ++i)
        lines.push_back(L->SubItems(i));
    std::vector<OffsetLine> offsets;
    GetWorkLines(&conturs, lines, offsets, K, false);
    ChildWriter offsetList = RewriteList(T);
    WriteOffsetLines(offsetList, offsets);
    WorkConturs regions;
    WorkConturs strips;
    const int dropped = UpdateWorkConturs(conturs, {lines.begin(), lines.end()}, CutsOf(offsets), regions,
                                          S ? &strips : nullptr, CutKey);
    WriteWorkConturs(R, regions);
    if (S)
        WriteWorkConturs(S, strips);
    return dropped;
}

// X and Y hold the width and height of a field here, not a position; the corner is in XMIN and
// YMIN. Block0 takes this once before and once after rebuilding the fields, for
// RescaleChangedFields to compare.
void TZkImage::WriteDimConturs(TXMLItem *Target) const
{
    const TXMLItem *fields = FindItem(LevelItem(1), mn::Conturs);
    for (int i = 0; fields && i < fields->Count(); ++i) {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        GetConturBounds(fields->SubItems(i), minX, minY, maxX, maxY, false);
        TXMLItem *entry = Target->NamedItem(QLatin1Char('C') + QString::number(i));
        SetNum(entry, mn::X, maxX - minX);
        SetNum(entry, mn::Y, maxY - minY);
        SetNum(entry, mn::XMIN, minX);
        SetNum(entry, mn::YMIN, minY);
    }
}

// Codes are stored under the index of their contour, and a rebuild changes the indices. Each new
// contour takes the code of the old one it matches, so two halves of old field 0 can both get code
// 0. It must run while OldConturs still holds the previous contours.
void TZkImage::CarrySashCodes(TXMLItem *SashCodes, TXMLItem *TSashCodes, const TXMLItem *NewConturs,
                              const TXMLItem *OldConturs)
{
    CopyChildren(TSashCodes, SashCodes);
    TSashCodes->SetText(SashCodes->Text());
    EmptyItem(SashCodes);
    for (int i = 0; i < NewConturs->Count(); ++i) {
        for (int j = 0; j < OldConturs->Count(); ++j) {
            if (!ConturInConturByPoint(NewConturs->SubItems(i), OldConturs->SubItems(j)))
                continue;
            const TXMLItem *old = FindItem(TSashCodes, SKey(j));
            TXMLItem *code = SashCodes->NamedItem(SKey(i));
            // When several old contours match, each one clears what the one before it left, so the
            // last match decides.
            EmptyItem(code);
            if (old) {
                code->SetText(old->Text());
                MergeValues(code, old);
            }
        }
    }
}

// Stretches the lines inside a field whose size changed, so that they keep their relative place.
// Needs both size lists and the previous fields in CConturs, so Block0 calls it before deleting
// them.
void TZkImage::RescaleChangedFields()
{
    TXMLItem *level0 = LevelItem(0);
    const TXMLItem *oldDims = Item(level0, DimConturs_OLD);
    const TXMLItem *newDims = Item(level0, DimConturs);
    // Fields are paired by index, which means nothing once their number has changed.
    if (oldDims->Count() != newDims->Count())
        return;
    const TXMLItem *oldFields = Item(LevelItem(1), mn::CConturs);
    for (int i = 0; i < newDims->Count(); ++i) {
        const TXMLItem *oldDim = oldDims->SubItems(i);
        const TXMLItem *newDim = newDims->SubItems(i);
        const double oldX = Num(oldDim, mn::X), oldY = Num(oldDim, mn::Y);
        const double newX = Num(newDim, mn::X), newY = Num(newDim, mn::Y);
        if (oldX == newX && oldY == newY)
            continue;
        // A former size of 0 gives the factor 1 instead of a division by zero.
        const double kx = oldX != 0 ? newX / oldX : 1;
        const double ky = oldY != 0 ? newY / oldY : 1;
        if (kx == 1 && ky == 1)
            continue;
        if (i >= oldFields->Count())
            continue;
        const WorkContur oldField = WorkContur::Copy(oldFields->SubItems(i));
        const double oldMinX = Num(oldDim, mn::XMIN), oldMinY = Num(oldDim, mn::YMIN);
        const double newMinX = Num(newDim, mn::XMIN), newMinY = Num(newDim, mn::YMIN);
        for (int n = 1; n <= 9; ++n) {
            TXMLItem *lines = Item(LevelItem(n), mn::Lines);
            for (int j = 0; j < lines->Count(); ++j) {
                TXMLItem *line = lines->SubItems(j);
                double mx = 0;
                double my = 0;
                GetLineMidPoint(line, mx, my);
                // Lines still have their former coordinates, so they are tested against the former
                // outline.
                if (!oldField.Contains(mx, my))
                    continue;
                // For a field that went from minimum 0 and width 1000 to minimum 100 and width
                // 1200, kx is 1.2 and X = 500 becomes 500 * 1.2 + 100 = 700.
                for (const ModelName *x : {&mn::X1, &mn::X2})
                    SetNum(line, *x, (Num(line, *x) - oldMinX) * kx + newMinX);
                for (const ModelName *y : {&mn::Y1, &mn::Y2})
                    SetNum(line, *y, (Num(line, *y) - oldMinY) * ky + newMinY);
                UpdateLineXYbyCoors(j, n);
            }
        }
    }
}

// The frame builds the fields of level 1.
void TZkImage::Block0()
{
    TXMLItem *level0 = LevelItem(0);
    TXMLItem *level1 = LevelItem(1);
    TXMLItem *frames = Item(level0, mn::Conturs);
    TXMLItem *lines = Item(level0, mn::Lines);

    // Deleting the list first removes entries of fields that no longer exist, since
    // WriteDimConturs only fills entries by name and RescaleChangedFields compares the counts.
    DeleteChild(level0, DimConturs_OLD);
    WriteDimConturs(Item(level0, DimConturs_OLD));

    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < frames->Count(); ++i) {
        TXMLItem *contur = frames->SubItems(i);
        // The first contour starts the box and the later ones extend it, so it ends up around the
        // whole frame.
        GetConturBounds(contur, minX, minY, maxX, maxY, i > 0);
        for (int j = 0; j < contur->Count(); ++j)
            SetTxt(contur->SubItems(j), mn::VConfigID, Txt(contur->SubItems(j), mn::ConfigID));
    }
    TXMLItem *params = Item(level0, mn::Params);
    SetNum(params, mn::XMIN, minX);
    SetNum(params, mn::YMIN, minY);
    SetNum(params, mn::XMAX, maxX);
    SetNum(params, mn::YMAX, maxY);

    TXMLItem *tLines = Item(level0, mn::TLines);
    // The flag applies to this RebuildLines call alone and is cleared on an exception too, so that
    // later width calculations do not see it.
    FRoundLineW = true;
    try {
        RebuildLines(frames, lines, tLines, QStringLiteral("W0"), true);
    } catch (...) {
        FRoundLineW = false;
        throw;
    }
    FRoundLineW = false;
    TXMLItem *rConturs = Item(level0, RConturs);
    TXMLItem *rConturLines = Item(level0, RConturLines);
    UpdateConturs(frames, lines, tLines, rConturs, rConturLines, QStringLiteral("WR"), true);
    for (int i = 0; i < lines->Count(); ++i) {
        const TXMLItem *line = lines->SubItems(i);
        if (Num(GetConfigRecord(line), mn::W0) != 0)
            continue;
        // A line with a W0 of zero gets its strip by hand: two vertices, out along the line with r
        // and back with -r. The index as its value matches the way UpdateWorkConturs marks strips.
        TXMLItem *strip = rConturLines->New(QStringLiteral("Item"));
        strip->SetAsInteger(i);
        const double r = Num(line, mn::R);
        TXMLItem *a = strip->New(QStringLiteral("Item"));
        SetNum(a, mn::X, Num(line, mn::X1));
        SetNum(a, mn::Y, Num(line, mn::Y1));
        SetNum(a, mn::R, r);
        TXMLItem *b = strip->New(QStringLiteral("Item"));
        SetNum(b, mn::X, Num(line, mn::X2));
        SetNum(b, mn::Y, Num(line, mn::Y2));
        SetNum(b, mn::R, -r);
    }

    // CalcIConturLines starts from TConturs and leaves the cut result in it, so the frames go in
    // as a copy. CalcLines then needs the strips it wrote.
    CopyChildren(Item(level0, mn::TConturs), frames);
    CalcIConturLines(QStringLiteral("W0"));
    TXMLItem *result = Item(level0, ModelName("ResultL0"));
    EmptyItem(result);
    CalcLines(lines, Item(level0, mn::IConturLines), result);

    TXMLItem *fields = Item(level1, mn::Conturs);
    TXMLItem *oldFields = Item(level1, mn::CConturs);
    // The former fields are kept before the list is emptied: CopyConfigIDs and
    // RescaleChangedFields both read them below.
    CopyChildren(oldFields, fields);
    EmptyItem(fields);
    // A frame no more than 1 wide or high produces no fields.
    if (maxX - minX > 1 && maxY - minY > 1) {
        for (int n = 0; n < rConturs->Count(); ++n) {
            TXMLItem *field = AppendCopy(fields, rConturs->SubItems(n));
            for (int v = 0; v < field->Count(); ++v) {
                // LI numbers left by the lines of level 0 would look like imposts of level 1,
                // which Block1 counts through LI. NOR records the index of the field.
                SetInt(field->SubItems(v), mn::LI, 0);
                SetInt(field->SubItems(v), mn::NOR, n);
            }
        }
    }
    CopyConfigIDs(oldFields, fields);
    // New fields take their profile records now, as the prologue of level 1
    // would give them (its line records first, so the numbers come out the
    // same): their inner contours below need the widths.
    if (HasVertexWithoutConfig(fields)) {
        UpdateLinesNor(Item(level1, mn::Lines));
        ConfigureLevel(1, QString());
    }

    TXMLItem *inner = Item(level1, mn::TConturs);
    OffsetConturs(fields, inner, QStringLiteral("W5"));
    // Vertices are paired by index, so a field is given its inner corners only where both the list
    // and the contour kept their counts.
    if (inner->Count() == fields->Count()) {
        for (int i = 0; i < fields->Count(); ++i) {
            TXMLItem *field = fields->SubItems(i);
            const TXMLItem *offset = inner->SubItems(i);
            if (field->Count() != offset->Count())
                continue;
            for (int v = 0; v < field->Count(); ++v) {
                SetTxt(field->SubItems(v), ModelName("X_1"), Txt(offset->SubItems(v), mn::X));
                SetTxt(field->SubItems(v), ModelName("Y_1"), Txt(offset->SubItems(v), mn::Y));
            }
        }
    }

    DeleteChild(level0, DimConturs);
    WriteDimConturs(Item(level0, DimConturs));
    RescaleChangedFields();

    // These lists only serve as working storage during the block; CConturs has to last until the
    // rescaling is done.
    DeleteChild(level1, mn::TConturs);
    DeleteChild(level1, mn::CConturs);
    DeleteChild(level0, mn::TLines);
    DeleteChild(level0, RConturs);
}

// The imposts build the sash fields of level 2.
void TZkImage::Block1()
{
    TXMLItem *level1 = LevelItem(1);
    TXMLItem *level2 = LevelItem(2);
    TXMLItem *fields = Item(level1, mn::Conturs);
    TXMLItem *lines = Item(level1, mn::Lines);
    const ModelName *marks[6] = {&mn::MType1, &mn::MType1X, &mn::MType1Y,
                                 &mn::MType2, &mn::MType2X, &mn::MType2Y};

    for (int i = 0; i < lines->Count(); ++i) {
        SetInt(lines->SubItems(i), mn::MType1, 0);
        SetInt(lines->SubItems(i), mn::MType2, 0);
    }

    // The profile marks are cleared before this copy is made, so they start from 0 in it. The copy
    // goes to RebuildLines and WriteContur in place of the real lines.
    TXMLItem *tLines = Item(level1, mn::TLines);
    CopyChildren(tLines, lines);
    TXMLItem *dLines = Item(level1, mn::DLines);
    RebuildLines(fields, tLines, dLines, QStringLiteral("W"), true);
    // No strip list is passed, so the bars' strips stay among the regions of DConturs.
    UpdateConturs(fields, lines, dLines, Item(level1, mn::DConturs), nullptr,
                  QStringLiteral("WR"), true);

    ChildWriter resultConturs = RewriteList(Item(level1, mn::ResultConturs));
    ChildWriter resultR1 = RewriteList(Item(level1, ModelName("ResultR1")));
    for (int i = 0; i < fields->Count(); ++i) {
        const TXMLItem *field = fields->SubItems(i);
        ChildWriter inner(resultConturs.Next(field->Name()));
        WriteContur(false, i, field, &inner, QStringLiteral("WR"), QStringLiteral("W1"), &resultR1,
                    tLines, 1);
    }
    resultConturs.Finish();
    resultR1.Finish();
    // The marks must be fetched here, because the CutConturs call below overwrites tLines with
    // offset lines.
    for (int i = 0; i < lines->Count() && i < tLines->Count(); ++i) {
        for (const ModelName *mark : marks)
            SetTxt(lines->SubItems(i), *mark, Txt(tLines->SubItems(i), *mark));
    }

    TXMLItem *tConturs = Item(level1, mn::TConturs);
    TXMLItem *ttConturs = Item(level1, ModelName("TTConturs"));
    EmptyItem(ttConturs);
    OffsetConturs(fields, tConturs, QStringLiteral("W5"));
    CutConturs(tConturs, lines, tLines, QStringLiteral("W5"), ttConturs,
               Item(level1, mn::IConturLinesDraw), QStringLiteral("W5"));

    // tConturs is used again, now with the W1 offsets, and has to hold them when CalcIConturLines
    // starts from it.
    OffsetConturs(fields, tConturs, QStringLiteral("W1"));
    RebuildLines(tConturs, lines, Item(level1, mn::IILines), QStringLiteral("W1"), true);
    CalcIConturLines(QStringLiteral("W1"));
    TXMLItem *resultL1 = Item(level1, ModelName("ResultL1"));
    EmptyItem(resultL1);
    CalcLines(lines, Item(level1, mn::IConturLines), resultL1);

    TXMLItem *tsConturs = Item(level1, mn::TSConturs);
    TXMLItem *sConturs = Item(level1, mn::SConturs);
    OffsetConturs(fields, tsConturs, QStringLiteral("W2"));
    const int skipped = CutConturs(tsConturs, lines, tLines, QStringLiteral("W2"), sConturs,
                                   Item(level1, mn::SConturLines), QStringLiteral("W2"));
    SetInt(level1, ModelName("SkipConturs"), skipped);

    // CCount is the number of sash field edges a line has made. LI counts lines from 1, hence li -
    // 1; a line with one sash field on either side ends with 2.
    for (int i = 0; i < lines->Count(); ++i)
        SetInt(lines->SubItems(i), ModelName("CCount"), 0);
    for (int i = 0; i < sConturs->Count(); ++i) {
        const TXMLItem *contur = sConturs->SubItems(i);
        for (int v = 0; v < contur->Count(); ++v) {
            const int li = Int(contur->SubItems(v), mn::LI);
            if (li <= 0 || li > lines->Count())
                continue;
            TXMLItem *count = Item(lines->SubItems(li - 1), ModelName("CCount"));
            count->SetAsInteger(count->AsInteger() + 1);
        }
    }

    TXMLItem *sashFields = Item(level2, mn::Conturs);
    // Has to come before sashFields is overwritten, as it matches the new contours against the
    // previous ones.
    if (FInteractive)
        CarrySashCodes(Item(level2, mn::SashCodes), Item(level2, mn::TSashCodes), sConturs,
                       sashFields);
    TXMLItem *oldSashFields = Item(level2, mn::CConturs);
    // The previous sash fields are set aside so that CopyConfigIDs can hand their record ids on to
    // the new ones.
    CopyChildren(oldSashFields, sashFields);
    CopyChildren(sashFields, sConturs);
    CopyConfigIDs(oldSashFields, sashFields);
}

// Cuts the contours in TConturs of the current level by one line after another and collects each
// line's strip. The order of the lines matters, since each one cuts what the earlier ones left.
// Without lines only the strip list is cleared.
void TZkImage::CalcIConturLines(const QString &SN)
{
    TXMLItem *level = LevelItem(FLevel);
    TXMLItem *lines = Item(level, mn::Lines);
    TXMLItem *stripsOut = Item(level, mn::IConturLines);
    TXMLItem *tLines = Item(level, mn::TLines);
    TXMLItem *iLines = Item(level, mn::ILines);
    TXMLItem *tConturs = Item(level, mn::TConturs);
    TXMLItem *iConturs = Item(level, mn::IConturs);
    TXMLItem *strips = Item(level, TConturLines);
    ChildWriter stripWriter = RewriteList(stripsOut);
    if (lines->Count() == 0) {
        stripWriter.Finish();
        return;
    }
    // The working lists stay in memory from line to line; the tree gets them
    // as the last line leaves them.
    WorkConturs work = ReadWorkConturs(tConturs);
    WorkConturs regions;
    WorkConturs lineStrips;
    std::vector<OffsetLine> offsets;
    for (int i = 0; i < lines->Count(); ++i) {
        TXMLItem *line = lines->SubItems(i);
        // Its strip between the WR sides, then the cut by its SN sides.
        for (const bool strip : {true, false}) {
            // Cleared for each pass, so after the loop offsets holds just the last line's SN
            // sides, which is what ILines receives.
            offsets.clear();
            GetWorkLines(&work, {line}, offsets, strip ? WRKey : SN, false);
            // Both passes cut the same work list. The regions of the strip pass are discarded when
            // the second call clears them, so only the SN cut reaches the next line.
            UpdateWorkConturs(work, {line}, CutsOf(offsets), regions, &lineStrips, WRKey);
            if (strip && lineStrips.size() == 1) {
                TXMLItem *kept = stripWriter.Next(lineStrips.front().Name());
                lineStrips.front().WriteTo(kept);
                kept->SetAsInteger(i);
            }
        }
        work = std::move(regions);
    }
    stripWriter.Finish();
    ChildWriter lastLine = RewriteList(tLines);
    lastLine.Copy(lines->SubItems(lines->Count() - 1));
    lastLine.Finish();
    ChildWriter offsetList = RewriteList(iLines);
    WriteOffsetLines(offsetList, offsets);
    WriteWorkConturs(strips, lineStrips);
    WriteWorkConturs(iConturs, work);
    // TConturs ends up equal to IConturs, so its starting contours are gone after this call.
    CopyChildren(tConturs, iConturs);
}
