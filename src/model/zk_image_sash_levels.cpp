// The level pipeline's sash blocks: shtulps, sash bars, the fields inside
// sashes, bead and glass openings, glazing bars.

#include "model/zk_image.h"

#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/contur_ordering.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/shtulp_prompt.h"
#include "model/work_conturs.h"

#include <algorithm>
#include <climits>

namespace {

// The blocks turn the contours of one level into those of the next, from sashes down to the panes
// cut from the glass. Block4, Block5 and Block6 read the contours the block before them stored on
// levels 4, 5 and 6, so that order must hold. Sash codes are looked up by contour position and
// decide whether a sash counts as opening, which selects the path its geometry takes. The offset
// and cut lists are working space that several steps overwrite, so a result must be read or copied
// before the next cut.
const ModelName Shtulp("Shtulp");
const ModelName FubLines("FubLines");
const ModelName FubConturs("FubConturs");
const ModelName FubSashCodes("FubSashCodes");
const ModelName FSashConturs("FSashConturs");
const ModelName NOS("NOS");
const ModelName Pres("Pres");
const ModelName ifSL("ifSL");
const ModelName ifSR("ifSR");
const ModelName ifSLL("ifSLL");
const ModelName ifSRR("ifSRR");
const ModelName IfSetShtulpAuto("IfSetShtulpAuto");

// Looks the code up by contour position, so codes and contours have to stay in the same order. A
// missing list or entry gives 0.
int SashCodeOf(const TXMLItem *Level, int Index)
{
    const TXMLItem *codes = FindItem(Level, mn::SashCodes);
    const TXMLItem *code = codes ? FindItem(codes, SKey(Index)) : nullptr;
    return code ? code->AsInteger() : 0;
}

// An existing entry is overwritten, so when several sashes fall in one region the last one written
// wins. Nos is a 1-based sash number whose sign tells the source: Block4 stores the inner sash at
// index 0 as -1 and an opening outer sash at index 0 as 1.
void SetFubCode(TXMLItem *Codes, int Region, int Code, int Nos)
{
    TXMLItem *entry = Codes->NamedItem(SKey(Region));
    entry->SetAsInteger(Code);
    SetInt(entry, NOS, Nos);
    SetBool(entry, Pres, true);
}

} // namespace

// Writes the sash twice: with SN into Offsets together with bar records, then with WF into Outer
// without them. For a sash that is not opening, one record per vertex is taken back: with 12
// written and 4 vertices the list returns to 8, and never below 0.
void TZkImage::WriteSashBars(int I, const TXMLItem *Sash, int Code, const QString &SN,
                             ChildWriter &Offsets, ChildWriter &Records, ChildWriter &Outer)
{
    ChildWriter offset(Offsets.Next(Sash->Name()));
    WriteContur(false, I, Sash, &offset, SN, QString(), &Records, nullptr, 1);
    // Only opening sashes keep bar records: a fixed one's go again.
    if (!IsOpeningSashCode(Code))
        Records.Rewind(std::max(0, Records.Written() - Sash->Count()));
    ChildWriter outer(Outer.Next(Sash->Name()));
    WriteContur(false, I, Sash, &outer, QStringLiteral("WF"), QString(), nullptr, nullptr, 1);
}

// Replaces the contents of B with the opening sashes only, so positions in B differ from those in
// the sash list. WriteContur still gets the original index j.
void TZkImage::OffsetOpeningSashes(TXMLItem *B, const QString &K)
{
    const TXMLItem *level2 = LevelItem(2);
    const TXMLItem *sashes = Item(LevelItem(2), mn::Conturs);
    ChildWriter offsets = RewriteList(B);
    for (int j = 0; j < sashes->Count(); ++j) {
        if (!IsOpeningSashCode(SashCodeOf(level2, j)))
            continue;
        const TXMLItem *sash = sashes->SubItems(j);
        ChildWriter inner(offsets.Next(sash->Name()));
        WriteContur(false, j, sash, &inner, K, QString(), nullptr, nullptr, 1);
    }
    offsets.Finish();
}

// Looks for shtulp edges in the level-1 SConturs, which must be freshly cut. With Mark, lines of
// whatever type are tried if they run in direction 1 or 3, to set the flags AskShtulps reads.
// Without Mark only lines of type 1 or 2 count, and the roles are the result.
void TZkImage::DetectShtulps(bool Mark)
{
    const WorkConturs fields = ReadWorkConturs(Item(LevelItem(1), mn::SConturs));
    TXMLItem *lines = Item(LevelItem(1), mn::Lines);
    const TXMLItem *level2 = LevelItem(2);
    const WorkConturs sashes = ReadWorkConturs(Item(LevelItem(2), mn::Conturs));
    TXMLItem *roles = Item(LevelItem(2), Shtulp);
    for (int i = 0; i < int(fields.size()); ++i) {
        const WorkContur &field = fields[std::size_t(i)];
        roles->NamedItem(SKey(i))->SetAsInteger(0);
        double ix = 0;
        double iy = 0;
        field.InnerPoint(ix, iy);
        const int k = FindWorkConturAtPoint(sashes, ix, iy);
        // The role is filed under the position of the level-2 contour found at the inner point,
        // not under the field's index i.
        TXMLItem *role = roles->NamedItem(SKey(k));
        // EnclosingSashCode of the field: the last level-2 contour holding it.
        const auto enclosingCode = [&] {
            int code = 0;
            for (int j = 0; j < int(sashes.size()); ++j) {
                if (WorkConturInContur(field, sashes[std::size_t(j)]))
                    code = SashCodeOf(level2, j);
            }
            return code;
        };
        const int n = field.Count();
        for (int j = 0; j < n; ++j) {
            const WorkVertex &vertex = field.Vertex(j);
            // LI is a 1-based line number: 3 means lines->SubItems(2). An edge with a number
            // outside the list has no line behind it and is passed over.
            const int li = vertex.Integer(mn::LI);
            if (li <= 0 || li > lines->Count())
                continue;
            TXMLItem *line = lines->SubItems(li - 1);
            const int lineType = Int(line, mn::LType);
            if (!(lineType == 1 || lineType == 2 || Mark))
                continue;
            if (Mark) {
                const int direction = LineDirection(line);
                if (direction != 1 && direction != 3)
                    continue;
            }
            // A second shtulp edge on the same sash cancels the first: role 1 or 2 becomes -1. The
            // marking pass skips this test so that later edges still set their flags.
            if (!Mark && role->AsInteger() != 0) {
                role->SetAsInteger(-1);
                continue;
            }
            // -1 means a candidate line was found but direction and sash code have not matched;
            // take replaces it on a match.
            role->SetAsInteger(-1);
            const WorkVertex &next = field.Vertex((j + 1) % n);
            const int edge = SegmentDirection(vertex.X(), vertex.Y(), next.X(), next.Y(), vertex.R());
            const int c = enclosingCode();
            const auto take = [&](int value, const ModelName &flag) {
                role->SetAsInteger(value);
                SetInt(role, mn::LI, li);
                SetBool(line, flag, true);
            };
            // In the marking pass both blocks run, so one edge can set two flags. Edge 3 with code
            // 1 sets ifSL and ifSLL, with code 9 only ifSLL; edge 1 with code 2 sets ifSRR and
            // ifSR, with code 10 only ifSRR. The role keeps the last match.
            if (lineType == 1 || lineType == 11 || Mark) {
                if (edge == 3 && (c == 1 || c == 11))
                    take(1, ifSL);
                else if (edge == 1 && (c == 2 || c == 10 || c == 12 || c == 14))
                    take(2, ifSRR);
            }
            if (lineType == 2 || lineType == 12 || Mark) {
                if (edge == 3 && (c == 1 || c == 9 || c == 11 || c == 13))
                    take(2, ifSLL);
                else if (edge == 1 && (c == 2 || c == 12))
                    take(1, ifSR);
            }
        }
    }
}

// Turns the user's answer into the line's LType. It relies on the flags from DetectShtulps(true),
// and without a prompt the lines keep their types.
void TZkImage::AskShtulps()
{
    ShtulpPrompt *prompt = CurrentShtulpPrompt();
    if (!prompt)
        return;
    TXMLItem *lines = Item(LevelItem(1), mn::Lines);
    for (int i = 0; i < lines->Count(); ++i) {
        TXMLItem *line = lines->SubItems(i);
        if (Bool(line, IfSetShtulpAuto))
            continue;
        const bool left = Bool(line, ifSL);
        const bool right = Bool(line, ifSR);
        // Each choice needs a fitting sash on both sides. Codes 1 and 2 beside the line set all
        // four flags, so left and right are both offered; 1 and 10 leave only left, 9 and 2 only
        // right, and with 9 and 10 the line is skipped.
        if (!((left && Bool(line, ifSRR)) || (right && Bool(line, ifSLL))))
            continue;
        // MarkID carries the line's ConfigID only while the question is open; both ways out set it
        // to 0 and redraw.
        SetTxt(DConfig(), mn::MarkID, Txt(line, mn::ConfigID));
        try {
            UpdateDrawing(true);
            switch (prompt->Ask(left, right)) {
            case ShtulpPrompt::LeftResult:
                SetInt(line, mn::LType, 1);
                break;
            case ShtulpPrompt::RightResult:
                SetInt(line, mn::LType, 2);
                break;
            case ShtulpPrompt::ImpostResult:
                SetInt(line, mn::LType, 0);
                break;
            default:
                break;
            }
            // Set for every answer, including those that leave LType alone, so the line is not
            // asked about again. If Ask throws, this is not reached and the question stays open
            // for a later run.
            SetBool(line, IfSetShtulpAuto, true);
        } catch (...) {
            SetInt(DConfig(), mn::MarkID, 0);
            UpdateDrawing(true);
            throw;
        }
        SetInt(DConfig(), mn::MarkID, 0);
        UpdateDrawing(true);
    }
}

// The sashes build the openings of level 3 and mark the shtulps.
void TZkImage::Block2()
{
    TXMLItem *level1 = LevelItem(1);
    TXMLItem *level2 = LevelItem(2);
    TXMLItem *level3 = LevelItem(3);
    TXMLItem *lines1 = Item(level1, mn::Lines);
    TXMLItem *sashes = Item(level2, mn::Conturs);

    CutConturs(Item(level1, mn::TSConturs), lines1, Item(level1, mn::TLines),
               QStringLiteral("W2"), Item(level1, mn::SConturs), Item(level1, mn::SConturLines));

    // The order matters. Old flags are cleared first, or a line whose sashes have changed could
    // still be asked about. The roles of the marking pass are dropped, and because an answer can
    // change LType, DetectShtulps(false) works them out afresh after the questions.
    if (FInteractive) {
        EmptyItem(Item(level2, Shtulp));
        for (int i = 0; i < lines1->Count(); ++i) {
            for (const ModelName *flag : {&ifSL, &ifSR, &ifSLL, &ifSRR})
                SetBool(lines1->SubItems(i), *flag, false);
        }
        DetectShtulps(true);
        EmptyItem(Item(level2, Shtulp));
        AskShtulps();
    }
    EmptyItem(Item(level2, Shtulp));
    DetectShtulps(false);

    ChildWriter outer = RewriteList(Item(level2, FSashConturs));
    ChildWriter inner = RewriteList(Item(level2, mn::ResultConturs));
    ChildWriter records = RewriteList(Item(level2, ModelName("ResultR2")));
    for (int i = 0; i < sashes->Count(); ++i) {
        const TXMLItem *sash = sashes->SubItems(i);
        WriteSashBars(i, sash, SashCodeOf(level2, i), QStringLiteral("W3"), inner, records, outer);
    }
    outer.Finish();
    inner.Finish();
    records.Finish();

    TXMLItem *openings = Item(level3, mn::Conturs);
    TXMLItem *numbers = Item(level3, NOS);
    EmptyItem(openings);
    EmptyItem(numbers);
    // Level 3 takes copies of the opening sashes only, and NOS maps the 1-based sash number to the
    // 1-based opening number. If the second of three sashes is fixed, NOS maps 1 to 1 and 3 to 2,
    // with no entry for 2.
    for (int j = 0; j < sashes->Count(); ++j) {
        if (!IsOpeningSashCode(SashCodeOf(level2, j)))
            continue;
        AppendCopy(openings, sashes->SubItems(j));
        numbers->NamedItem(SKey(j + 1))->SetAsInteger(openings->Count());
    }

    TXMLItem *regions = Item(level1, FubConturs);
    CutConturs(Item(level1, mn::Conturs), lines1, Item(level1, FubLines), QStringLiteral("W"), regions,
               nullptr);
    TXMLItem *regionCodes = Item(level1, FubSashCodes);
    EmptyItem(regionCodes);
    const WorkConturs sashShapes = ReadWorkConturs(sashes);
    const WorkConturs regionShapes = ReadWorkConturs(regions);
    for (int i = 0; i < int(regionShapes.size()); ++i) {
        for (int j = 0; j < int(sashShapes.size()); ++j) {
            if (WorkConturInContur(sashShapes[std::size_t(j)], regionShapes[std::size_t(i)]))
                SetFubCode(regionCodes, i, SashCodeOf(level2, j), j + 1);
        }
    }

    const WorkConturs fields = ReadWorkConturs(Item(level1, mn::Conturs));
    TXMLItem *info = Item(level1, ModelName("STVContursInfo"));
    EmptyItem(info);
    // Finds the sash vertices nearest to the ends of the field's direction-4 edges. RS, RD and RI
    // hold the code, distance and ConfigID for the edge's start, LS, LD and LI those for its end.
    // Without such an edge or a sash inside, the codes stay 0 and the distances INT_MAX.
    for (const WorkContur &field : fields) {
        TXMLItem *entry = info->New(QStringLiteral("Item"));
        SetInt(entry, ModelName("LS"), 0);
        SetInt(entry, ModelName("RS"), 0);
        SetInt(entry, ModelName("LD"), INT_MAX);
        SetInt(entry, ModelName("RD"), INT_MAX);
        const int n = field.Count();
        for (int v = 0; v < n; ++v) {
            const WorkVertex &p1 = field.Vertex(v);
            const WorkVertex &p2 = field.Vertex((v + 1) % n);
            const double x1 = p1.X(), y1 = p1.Y();
            const double x2 = p2.X(), y2 = p2.Y();
            if (SegmentDirection(x1, y1, x2, y2, p1.R()) != 4)
                continue;
            for (int k = 0; k < int(sashShapes.size()); ++k) {
                const WorkContur &sash = sashShapes[std::size_t(k)];
                if (!WorkConturInContur(sash, field))
                    continue;
                const int code = SashCodeOf(level2, k);
                for (int p = 0; p < sash.Count(); ++p) {
                    const WorkVertex &vertex = sash.Vertex(p);
                    const double px = vertex.X(), py = vertex.Y();
                    const double toStart = SegmentLength(px, py, x1, y1, 0);
                    if (Int(entry, ModelName("RD")) > toStart) {
                        SetNum(entry, ModelName("RD"), toStart);
                        SetInt(entry, ModelName("RS"), code);
                        SetTxt(entry, ModelName("RI"), vertex.Text(mn::ConfigID));
                    }
                    const double toEnd = SegmentLength(px, py, x2, y2, 0);
                    if (Int(entry, ModelName("LD")) > toEnd) {
                        SetNum(entry, ModelName("LD"), toEnd);
                        SetInt(entry, ModelName("LS"), code);
                        SetTxt(entry, mn::LI, vertex.Text(mn::ConfigID));
                    }
                }
            }
        }
    }
}

// The imposts inside sashes build the fields of level 4.
void TZkImage::Block3()
{
    TXMLItem *level1 = LevelItem(1);
    TXMLItem *level3 = LevelItem(3);
    TXMLItem *level4 = LevelItem(4);
    TXMLItem *lines = Item(level3, mn::Lines);
    TXMLItem *tConturs = Item(level3, mn::TConturs);
    TXMLItem *tLines = Item(level3, mn::TLines);
    TXMLItem *fields = Item(level3, mn::SConturs);

    // TConturs, TLines and SConturs are reused by the later passes; what lasts from this W5 pass
    // is IConturLinesDraw.
    OffsetOpeningSashes(tConturs, QStringLiteral("W5"));
    CutConturs(tConturs, lines, tLines, QStringLiteral("W5"), fields,
               Item(level3, mn::IConturLinesDraw));

    OffsetOpeningSashes(tConturs, QStringLiteral("W3"));
    RebuildLines(tConturs, lines, Item(level3, mn::IILines), QStringLiteral("W3"), true);
    CalcIConturLines(QStringLiteral("W3"));
    TXMLItem *resultL3 = Item(level3, ModelName("ResultL3"));
    EmptyItem(resultL3);
    CalcLines(lines, Item(level3, mn::IConturLines), resultL3);

    // W4 must be the last of the three passes, because the fields it leaves in SConturs are copied
    // to level 4 below.
    OffsetOpeningSashes(tConturs, QStringLiteral("W4"));
    CutConturs(tConturs, lines, tLines, QStringLiteral("W4"), fields, Item(level3, mn::SConturLines));

    // The sash codes are carried over while level 4 still holds the old fields, before the copies
    // below replace them.
    TXMLItem *level4Fields = Item(level4, mn::Conturs);
    if (FInteractive)
        CarrySashCodes(Item(level4, mn::SashCodes), Item(level4, mn::TSashCodes), fields,
                       level4Fields);
    TXMLItem *oldFields = Item(level4, mn::CConturs);
    // The old fields are saved before the new ones overwrite them, because CopyConfigIDs needs
    // both lists to hand existing IDs on.
    CopyChildren(oldFields, level4Fields);
    CopyChildren(level4Fields, fields);
    CopyConfigIDs(oldFields, level4Fields);

    CutConturs(Item(level1, mn::DConturs), lines, Item(level3, mn::DLines),
               QStringLiteral("W"), Item(level3, mn::DConturs), nullptr);

    const TXMLItem *frameLines = Item(level1, mn::Lines);
    // TLines is free after the last cut and now takes the frame's lines followed by those of level
    // 3. With 3 frame lines, the first level-3 line becomes number 4 counted from 1.
    ChildWriter allLines = RewriteList(tLines);
    for (const TXMLItem *list : {frameLines, static_cast<const TXMLItem *>(lines)}) {
        for (int i = 0; i < list->Count(); ++i)
            allLines.Copy(list->SubItems(i));
    }
    allLines.Finish();
    TXMLItem *aLines = Item(level3, ModelName("ALines"));
    TXMLItem *aConturs = Item(level3, ModelName("AConturs"));
    const TXMLItem *frameFields = Item(level1, mn::Conturs);
    RebuildLines(frameFields, tLines, aLines, QStringLiteral("W"), true);
    UpdateConturs(frameFields, tLines, aLines, aConturs, nullptr, QStringLiteral("WR"), true);
}

// The sashes inside sashes build the bead openings of level 5.
void TZkImage::Block4()
{
    TXMLItem *level2 = LevelItem(2);
    TXMLItem *level3 = LevelItem(3);
    TXMLItem *level4 = LevelItem(4);
    TXMLItem *sashes = Item(level2, mn::Conturs);
    const TXMLItem *inner = Item(level4, mn::Conturs);

    TXMLItem *regions = Item(level2, FubConturs);
    CutConturs(sashes, Item(level3, mn::Lines), Item(level2, FubLines), QStringLiteral("W"), regions,
               nullptr);
    TXMLItem *regionCodes = Item(level2, FubSashCodes);
    EmptyItem(regionCodes);
    const WorkConturs innerShapes = ReadWorkConturs(inner);
    const WorkConturs regionShapes = ReadWorkConturs(regions);
    // regionShapes was read before opening sashes are appended below, so this loop covers the cut
    // regions only.
    for (int i = 0; i < int(regionShapes.size()); ++i) {
        for (int j = 0; j < int(innerShapes.size()); ++j) {
            if (WorkConturInContur(innerShapes[std::size_t(j)], regionShapes[std::size_t(i)]))
                SetFubCode(regionCodes, i, SashCodeOf(level4, j), -(j + 1));
        }
    }
    // Each opening outer sash also joins the regions whole, with its code negated. After 2 cut
    // regions, a sash at index 0 with code 1 gets region index 2, code -1 and Nos 1. This has to
    // follow the cut, which writes the same list.
    for (int j = 0; j < sashes->Count(); ++j) {
        const int code = SashCodeOf(level2, j);
        if (!IsOpeningSashCode(code))
            continue;
        AppendCopy(regions, sashes->SubItems(j));
        SetFubCode(regionCodes, regions->Count() - 1, -code, j + 1);
    }

    ChildWriter outer = RewriteList(Item(level4, FSashConturs));
    ChildWriter offsets = RewriteList(Item(level4, mn::ResultConturs));
    ChildWriter records = RewriteList(Item(level4, ModelName("ResultR4")));
    for (int i = 0; i < inner->Count(); ++i) {
        WriteSashBars(i, inner->SubItems(i), SashCodeOf(level4, i), QStringLiteral("WR"), offsets,
                      records, outer);
    }
    outer.Finish();
    offsets.Finish();
    records.Finish();

    TXMLItem *openings = Item(LevelItem(5), mn::Conturs);
    // CalcOpeningConturs only appends to its target, so old openings would stay without this.
    EmptyItem(openings);
    CalcOpeningConturs(openings, QStringLiteral("W5"));
}

// The bead openings build the glass openings of level 6.
void TZkImage::Block5()
{
    TXMLItem *level5 = LevelItem(5);
    TXMLItem *openings = Item(level5, mn::Conturs);
    ChildWriter offsets = RewriteList(Item(level5, mn::ResultConturs));
    ChildWriter records = RewriteList(Item(level5, ModelName("ResultR5")));
    for (int i = 0; i < openings->Count(); ++i) {
        const TXMLItem *opening = openings->SubItems(i);
        ChildWriter inner(offsets.Next(opening->Name()));
        WriteContur(false, i, opening, &inner, QStringLiteral("WR"), QString(), &records, nullptr, 1);
    }
    offsets.Finish();
    records.Finish();

    TXMLItem *glass = Item(LevelItem(6), mn::Conturs);
    EmptyItem(glass);
    CalcOpeningConturs(glass, QStringLiteral("W6"));
    // Glass and openings come from separate runs of CalcOpeningConturs, so the glass is brought
    // into the order of the openings.
    SortContursBy(glass, openings);

    TXMLItem *overlay = Item(level5, ModelName("Overlay_5_2"));
    EmptyItem(overlay);
    const WorkConturs sashes = ReadWorkConturs(Item(LevelItem(2), mn::Conturs));
    const WorkConturs openingShapes = ReadWorkConturs(openings);
    // Maps each opening to the outer sash found at a point inside it. The key is the plain 0-based
    // index as text, not an SKey.
    for (int i = 0; i < int(openingShapes.size()); ++i) {
        double x = 0;
        double y = 0;
        openingShapes[std::size_t(i)].InnerPoint(x, y);
        overlay->NamedItem(QString::number(i))->SetAsInteger(FindWorkConturAtPoint(sashes, x, y));
    }
}

// The glazing bars cut the glass into panes.
void TZkImage::Block6()
{
    TXMLItem *level6 = LevelItem(6);
    TXMLItem *glass = Item(level6, mn::Conturs);
    TXMLItem *lines = Item(level6, mn::Lines);
    TXMLItem *iLines = Item(level6, mn::ILines);
    // Both calls work on ILines, so their order matters.
    RebuildLines(glass, lines, iLines, QStringLiteral("W"), true);
    CutConturs(glass, lines, iLines, QStringLiteral("WR"), Item(level6, mn::IConturs),
               Item(level6, mn::IConturLines));
}

// Appends openings from three sources and tags each: 1 for field regions in outer sashes that do
// not open, 2 plus the region's own value for regions in inner sashes that do not open, 4 for
// regions in opening inner sashes. It overwrites TConturs and SConturs on levels 1 and 4, so
// earlier cuts there are lost.
void TZkImage::CalcOpeningConturs(TXMLItem *Conturs, const QString &SN)
{
    TXMLItem *level1 = LevelItem(1);
    TXMLItem *level2 = LevelItem(2);
    TXMLItem *level4 = LevelItem(4);
    const TXMLItem *sashes = Item(level2, mn::Conturs);
    const TXMLItem *inner = Item(level4, mn::Conturs);

    TXMLItem *fieldOffsets = Item(level1, mn::TConturs);
    TXMLItem *fieldRegions = Item(level1, mn::SConturs);
    OffsetConturs(Item(level1, mn::Conturs), fieldOffsets, SN);
    CutConturs(fieldOffsets, Item(level1, mn::Lines), Item(level1, mn::TLines), SN, fieldRegions,
               Item(level1, mn::SConturLines));
    const WorkConturs sashShapes = ReadWorkConturs(sashes);
    const WorkConturs innerShapes = ReadWorkConturs(inner);
    const WorkConturs fieldRegionShapes = ReadWorkConturs(fieldRegions);
    for (int j = 0; j < int(sashShapes.size()); ++j) {
        if (IsOpeningSashCode(SashCodeOf(level2, j)))
            continue;
        const WorkContur &sash = sashShapes[std::size_t(j)];
        // With as many regions as sashes and region j inside sash j, that pair is taken and the
        // search skipped, so the sash gets one opening. Otherwise it gets every region inside it,
        // possibly several or none.
        if (sashShapes.size() == fieldRegionShapes.size()
            && WorkConturInContur(fieldRegionShapes[std::size_t(j)], sash)) {
            AppendCopy(Conturs, fieldRegions->SubItems(j))->SetAsInteger(1);
            continue;
        }
        for (int m = 0; m < int(fieldRegionShapes.size()); ++m) {
            if (WorkConturInContur(fieldRegionShapes[std::size_t(m)], sash))
                AppendCopy(Conturs, fieldRegions->SubItems(m))->SetAsInteger(1);
        }
    }

    TXMLItem *sashOffsets = Item(level4, mn::TConturs);
    TXMLItem *sashRegions = Item(level4, mn::SConturs);
    OffsetConturs(sashes, sashOffsets, SN);
    CutConturs(sashOffsets, Item(LevelItem(3), mn::Lines), Item(level4, mn::TLines), SN, sashRegions,
               Item(level4, mn::SConturLines));
    const WorkConturs sashRegionShapes = ReadWorkConturs(sashRegions);
    for (int i = 0; i < int(innerShapes.size()); ++i) {
        if (IsOpeningSashCode(SashCodeOf(level4, i)))
            continue;
        for (int m = 0; m < int(sashRegionShapes.size()); ++m) {
            const TXMLItem *region = sashRegions->SubItems(m);
            if (!WorkConturInContur(sashRegionShapes[std::size_t(m)], innerShapes[std::size_t(i)]))
                continue;
            const int value = region->Text().isEmpty() ? 0 : region->AsInteger();
            TXMLItem *copy = AppendCopy(Conturs, region);
            copy->SetAsInteger(2 + value);
            // Moves the copy from the end to its region's position m, capped at the last index.
            // With 3 openings after the append, m = 5 leaves it at index 2, while m = 0 puts it
            // first.
            Conturs->Move(copy, std::min(Conturs->Count() - 1, m));
        }
    }

    TXMLItem *innerRegions = Item(level4, ModelName("SHConturs"));
    // The level-4 offset list can be reused because the sash regions have already been cut and
    // copied.
    OffsetConturs(inner, sashOffsets, SN);
    CutConturs(sashOffsets, Item(level4, mn::Lines), Item(level4, mn::TLines), SN, innerRegions,
               Item(level4, mn::SConturLines));
    const WorkConturs innerRegionShapes = ReadWorkConturs(innerRegions);
    for (int i = 0; i < int(innerShapes.size()); ++i) {
        if (!IsOpeningSashCode(SashCodeOf(level4, i)))
            continue;
        for (int m = 0; m < int(innerRegionShapes.size()); ++m) {
            if (WorkConturInContur(innerRegionShapes[std::size_t(m)], innerShapes[std::size_t(i)]))
                AppendCopy(Conturs, innerRegions->SubItems(m))->SetAsInteger(4);
        }
    }
    SortConturs(Conturs, Bool(DConfig(), mn::NewSortAlgo));
}
