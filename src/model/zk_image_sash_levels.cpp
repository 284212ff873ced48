// The level pipeline's sash blocks: shtulps, sash bars, the fields inside
// sashes, bead and glass openings, glazing bars.

#include "model/zk_image.h"

#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/contur_ordering.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/shtulp_prompt.h"

#include <algorithm>
#include <climits>

namespace {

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

int SashCodeOf(const TXMLItem *Level, int Index)
{
    const TXMLItem *codes = FindItem(Level, mn::SashCodes);
    const TXMLItem *code = codes ? FindItem(codes, SKey(Index)) : nullptr;
    return code ? code->AsInteger() : 0;
}

void SetFubCode(TXMLItem *Codes, int Region, int Code, int Nos)
{
    TXMLItem *entry = Codes->NamedItem(SKey(Region));
    entry->SetAsInteger(Code);
    SetInt(entry, NOS, Nos);
    SetBool(entry, Pres, true);
}

void DropLastRecords(TXMLItem *Records, int Count)
{
    for (int k = 0; k < Count && Records->Count() > 0; ++k)
        Records->Delete(Records->Count() - 1);
}

} // namespace

void TZkImage::OffsetOpeningSashes(TXMLItem *B, const QString &K)
{
    const TXMLItem *level2 = LevelItem(2);
    const TXMLItem *sashes = Item(LevelItem(2), mn::Conturs);
    EmptyItem(B);
    for (int j = 0; j < sashes->Count(); ++j) {
        if (!IsOpeningSashCode(SashCodeOf(level2, j)))
            continue;
        const TXMLItem *sash = sashes->SubItems(j);
        DrawContur(false, j, sash, B->New(sash->Name()), K, QString(), nullptr, nullptr, 1);
    }
}

void TZkImage::DetectShtulps(bool Mark)
{
    const TXMLItem *fields = Item(LevelItem(1), mn::SConturs);
    TXMLItem *lines = Item(LevelItem(1), mn::Lines);
    const TXMLItem *sashes = Item(LevelItem(2), mn::Conturs);
    TXMLItem *roles = Item(LevelItem(2), Shtulp);
    for (int i = 0; i < fields->Count(); ++i) {
        const TXMLItem *field = fields->SubItems(i);
        roles->NamedItem(SKey(i))->SetAsInteger(0);
        double ix = 0;
        double iy = 0;
        GetConturInnerPoint(field, 5, false, ix, iy);
        const int k = FindConturAtPoint(sashes, ix, iy);
        TXMLItem *role = roles->NamedItem(SKey(k));
        const int n = field->Count();
        for (int j = 0; j < n; ++j) {
            const TXMLItem *vertex = field->SubItems(j);
            const int li = Int(vertex, mn::LI);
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
            if (!Mark && role->AsInteger() != 0) {
                role->SetAsInteger(-1);
                continue;
            }
            role->SetAsInteger(-1);
            const TXMLItem *next = field->SubItems((j + 1) % n);
            const int edge = SegmentDirection(Num(vertex, mn::X), Num(vertex, mn::Y), Num(next, mn::X),
                                              Num(next, mn::Y), Num(vertex, mn::R));
            const int c = EnclosingSashCode(field);
            const auto take = [&](int value, const ModelName &flag) {
                role->SetAsInteger(value);
                SetInt(role, mn::LI, li);
                SetBool(line, flag, true);
            };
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
        if (!((left && Bool(line, ifSRR)) || (right && Bool(line, ifSLL))))
            continue;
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

    TXMLItem *outer = Item(level2, FSashConturs);
    TXMLItem *inner = Item(level2, mn::ResultConturs);
    TXMLItem *records = Item(level2, ModelName("ResultR2"));
    EmptyItem(outer);
    EmptyItem(inner);
    EmptyItem(records);
    for (int i = 0; i < sashes->Count(); ++i) {
        const TXMLItem *sash = sashes->SubItems(i);
        DrawContur(false, i, sash, inner->New(sash->Name()), QStringLiteral("W3"), QString(), records,
                   nullptr, 1);
        if (!IsOpeningSashCode(SashCodeOf(level2, i)))
            DropLastRecords(records, sash->Count());
        DrawContur(false, i, sash, outer->New(sash->Name()), QStringLiteral("WF"), QString(), nullptr,
                   nullptr, 1);
    }

    TXMLItem *openings = Item(level3, mn::Conturs);
    TXMLItem *numbers = Item(level3, NOS);
    EmptyItem(openings);
    EmptyItem(numbers);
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
    for (int i = 0; i < regions->Count(); ++i) {
        for (int j = 0; j < sashes->Count(); ++j) {
            if (ConturInConturByPoint(sashes->SubItems(j), regions->SubItems(i)))
                SetFubCode(regionCodes, i, SashCodeOf(level2, j), j + 1);
        }
    }

    const TXMLItem *fields = Item(level1, mn::Conturs);
    TXMLItem *info = Item(level1, ModelName("STVContursInfo"));
    EmptyItem(info);
    for (int i = 0; i < fields->Count(); ++i) {
        const TXMLItem *field = fields->SubItems(i);
        TXMLItem *entry = info->New(QStringLiteral("Item"));
        SetInt(entry, ModelName("LS"), 0);
        SetInt(entry, ModelName("RS"), 0);
        SetInt(entry, ModelName("LD"), INT_MAX);
        SetInt(entry, ModelName("RD"), INT_MAX);
        const int n = field->Count();
        for (int v = 0; v < n; ++v) {
            const TXMLItem *p1 = field->SubItems(v);
            const TXMLItem *p2 = field->SubItems((v + 1) % n);
            const double x1 = Num(p1, mn::X), y1 = Num(p1, mn::Y);
            const double x2 = Num(p2, mn::X), y2 = Num(p2, mn::Y);
            if (SegmentDirection(x1, y1, x2, y2, Num(p1, mn::R)) != 4)
                continue;
            for (int k = 0; k < sashes->Count(); ++k) {
                const TXMLItem *sash = sashes->SubItems(k);
                if (!ConturInConturByPoint(sash, field))
                    continue;
                const int code = SashCodeOf(level2, k);
                for (int p = 0; p < sash->Count(); ++p) {
                    const TXMLItem *vertex = sash->SubItems(p);
                    const double px = Num(vertex, mn::X), py = Num(vertex, mn::Y);
                    const double toStart = SegmentLength(px, py, x1, y1, 0);
                    if (Int(entry, ModelName("RD")) > toStart) {
                        SetNum(entry, ModelName("RD"), toStart);
                        SetInt(entry, ModelName("RS"), code);
                        SetTxt(entry, ModelName("RI"), Txt(vertex, mn::ConfigID));
                    }
                    const double toEnd = SegmentLength(px, py, x2, y2, 0);
                    if (Int(entry, ModelName("LD")) > toEnd) {
                        SetNum(entry, ModelName("LD"), toEnd);
                        SetInt(entry, ModelName("LS"), code);
                        SetTxt(entry, mn::LI, Txt(vertex, mn::ConfigID));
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

    OffsetOpeningSashes(tConturs, QStringLiteral("W5"));
    CutConturs(tConturs, lines, tLines, QStringLiteral("W5"), fields,
               Item(level3, mn::IConturLinesDraw));

    OffsetOpeningSashes(tConturs, QStringLiteral("W3"));
    TXMLItem *iiLines = Item(level3, mn::IILines);
    EmptyItem(iiLines);
    GetLines(tConturs, lines, iiLines, QStringLiteral("W3"), true);
    CalcIConturLines(QStringLiteral("W3"));
    TXMLItem *resultL3 = Item(level3, ModelName("ResultL3"));
    EmptyItem(resultL3);
    CalcLines(lines, Item(level3, mn::IConturLines), resultL3);

    OffsetOpeningSashes(tConturs, QStringLiteral("W4"));
    CutConturs(tConturs, lines, tLines, QStringLiteral("W4"), fields, Item(level3, mn::SConturLines));

    TXMLItem *level4Fields = Item(level4, mn::Conturs);
    if (FInteractive)
        CarrySashCodes(Item(level4, mn::SashCodes), Item(level4, mn::TSashCodes), fields,
                       level4Fields);
    TXMLItem *oldFields = Item(level4, mn::CConturs);
    CopyChildren(oldFields, level4Fields);
    CopyChildren(level4Fields, fields);
    CopyConfigIDs(oldFields, level4Fields);

    CutConturs(Item(level1, mn::DConturs), lines, Item(level3, mn::DLines),
               QStringLiteral("W"), Item(level3, mn::DConturs), nullptr);

    CopyChildren(tLines, Item(level1, mn::Lines));
    for (int i = 0; i < lines->Count(); ++i)
        AppendCopy(tLines, lines->SubItems(i));
    TXMLItem *aLines = Item(level3, ModelName("ALines"));
    TXMLItem *aConturs = Item(level3, ModelName("AConturs"));
    EmptyItem(aLines);
    EmptyItem(aConturs);
    const TXMLItem *frameFields = Item(level1, mn::Conturs);
    GetLines(frameFields, tLines, aLines, QStringLiteral("W"), true);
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
    for (int i = 0; i < regions->Count(); ++i) {
        for (int j = 0; j < inner->Count(); ++j) {
            if (ConturInConturByPoint(inner->SubItems(j), regions->SubItems(i)))
                SetFubCode(regionCodes, i, SashCodeOf(level4, j), -(j + 1));
        }
    }
    for (int j = 0; j < sashes->Count(); ++j) {
        const int code = SashCodeOf(level2, j);
        if (!IsOpeningSashCode(code))
            continue;
        AppendCopy(regions, sashes->SubItems(j));
        SetFubCode(regionCodes, regions->Count() - 1, -code, j + 1);
    }

    TXMLItem *outer = Item(level4, FSashConturs);
    TXMLItem *offsets = Item(level4, mn::ResultConturs);
    TXMLItem *records = Item(level4, ModelName("ResultR4"));
    EmptyItem(outer);
    EmptyItem(offsets);
    EmptyItem(records);
    for (int i = 0; i < inner->Count(); ++i) {
        const TXMLItem *contur = inner->SubItems(i);
        DrawContur(false, i, contur, offsets->New(contur->Name()), QStringLiteral("WR"), QString(),
                   records, nullptr, 1);
        if (!IsOpeningSashCode(SashCodeOf(level4, i)))
            DropLastRecords(records, contur->Count());
        DrawContur(false, i, contur, outer->New(contur->Name()), QStringLiteral("WF"), QString(),
                   nullptr, nullptr, 1);
    }

    TXMLItem *openings = Item(LevelItem(5), mn::Conturs);
    EmptyItem(openings);
    CalcOpeningConturs(openings, QStringLiteral("W5"));
}

// The bead openings build the glass openings of level 6.
void TZkImage::Block5()
{
    TXMLItem *level5 = LevelItem(5);
    TXMLItem *openings = Item(level5, mn::Conturs);
    TXMLItem *offsets = Item(level5, mn::ResultConturs);
    TXMLItem *records = Item(level5, ModelName("ResultR5"));
    EmptyItem(offsets);
    EmptyItem(records);
    for (int i = 0; i < openings->Count(); ++i) {
        const TXMLItem *opening = openings->SubItems(i);
        DrawContur(false, i, opening, offsets->New(opening->Name()), QStringLiteral("WR"), QString(),
                   records, nullptr, 1);
    }

    TXMLItem *glass = Item(LevelItem(6), mn::Conturs);
    EmptyItem(glass);
    CalcOpeningConturs(glass, QStringLiteral("W6"));
    SortContursBy(glass, openings);

    TXMLItem *overlay = Item(level5, ModelName("Overlay_5_2"));
    EmptyItem(overlay);
    const TXMLItem *sashes = Item(LevelItem(2), mn::Conturs);
    for (int i = 0; i < openings->Count(); ++i)
        overlay->NamedItem(QString::number(i))
            ->SetAsInteger(FindEnclosingContur(openings->SubItems(i), sashes));
}

// The glazing bars cut the glass into panes.
void TZkImage::Block6()
{
    TXMLItem *level6 = LevelItem(6);
    TXMLItem *glass = Item(level6, mn::Conturs);
    TXMLItem *lines = Item(level6, mn::Lines);
    TXMLItem *iLines = Item(level6, mn::ILines);
    EmptyItem(iLines);
    GetLines(glass, lines, iLines, QStringLiteral("W"), true);
    EmptyItem(iLines);
    GetLines(glass, lines, iLines, QStringLiteral("WR"), false);
    UpdateConturs(glass, lines, iLines, Item(level6, mn::IConturs),
                  Item(level6, mn::IConturLines), QStringLiteral("WR"), true);
}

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
    for (int j = 0; j < sashes->Count(); ++j) {
        if (IsOpeningSashCode(SashCodeOf(level2, j)))
            continue;
        const TXMLItem *sash = sashes->SubItems(j);
        if (sashes->Count() == fieldRegions->Count()
            && ConturInConturByPoint(fieldRegions->SubItems(j), sash)) {
            AppendCopy(Conturs, fieldRegions->SubItems(j))->SetAsInteger(1);
            continue;
        }
        for (int m = 0; m < fieldRegions->Count(); ++m) {
            if (ConturInConturByPoint(fieldRegions->SubItems(m), sash))
                AppendCopy(Conturs, fieldRegions->SubItems(m))->SetAsInteger(1);
        }
    }

    TXMLItem *sashOffsets = Item(level4, mn::TConturs);
    TXMLItem *sashRegions = Item(level4, mn::SConturs);
    OffsetConturs(sashes, sashOffsets, SN);
    CutConturs(sashOffsets, Item(LevelItem(3), mn::Lines), Item(level4, mn::TLines), SN, sashRegions,
               Item(level4, mn::SConturLines));
    for (int i = 0; i < inner->Count(); ++i) {
        if (IsOpeningSashCode(SashCodeOf(level4, i)))
            continue;
        for (int m = 0; m < sashRegions->Count(); ++m) {
            const TXMLItem *region = sashRegions->SubItems(m);
            if (!ConturInConturByPoint(region, inner->SubItems(i)))
                continue;
            const int value = region->Text().isEmpty() ? 0 : region->AsInteger();
            TXMLItem *copy = AppendCopy(Conturs, region);
            copy->SetAsInteger(2 + value);
            Conturs->Move(copy, std::min(Conturs->Count() - 1, m));
        }
    }

    TXMLItem *innerRegions = Item(level4, ModelName("SHConturs"));
    OffsetConturs(inner, sashOffsets, SN);
    CutConturs(sashOffsets, Item(level4, mn::Lines), Item(level4, mn::TLines), SN, innerRegions,
               Item(level4, mn::SConturLines));
    for (int i = 0; i < inner->Count(); ++i) {
        if (!IsOpeningSashCode(SashCodeOf(level4, i)))
            continue;
        for (int m = 0; m < innerRegions->Count(); ++m) {
            if (ConturInConturByPoint(innerRegions->SubItems(m), inner->SubItems(i)))
                AppendCopy(Conturs, innerRegions->SubItems(m))->SetAsInteger(4);
        }
    }
    SortConturs(Conturs, Bool(DConfig(), mn::NewSortAlgo));
}
