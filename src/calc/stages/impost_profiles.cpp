/*
 * Turns the result lines of imposts and shtulps into calculated elements, IMPOST entries and
 * profile rows. ProductImpostStage picks the product parts, texts and line types for one kind of
 * stage; CalcImpostProfiles walks its result lines and gives those of a wanted LType to
 * ImpostStageRun::Line. There the line is placed in its frame and sash, registered as an element,
 * passed to CheckHingeSides for machining, and then described by properties, an entry and rows.
 * Lookups over all lines of the stage are built on first use and kept in the run object, so one
 * run serves one stage.
 */
#include "calc/stages/impost_profiles.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/product/contour_cache.h"
#include "calc/product/calc_variables.h"
#include "calc/matlist/form4.h"
#include "calc/matlist/group_margins.h"
#include "calc/stages/hinge_sides.h"
#include "calc/product/product_constrs.h"
#include "calc/stages/profile_pieces.h"
#include "calc/stages/profile_rows.h"
#include "data/settings/access_passwords.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <cmath>

namespace {

const ModelName OR1("OR1");
const ModelName SMS("SMS");
const ModelName Index("Index");
const ModelName KU1("KU1");
const ModelName KU2("KU2");
const ModelName W5("W5");
const ModelName CI("CI");
const ModelName ARTICULS_ID("ARTICULS_ID");
const ModelName LenL("LenL");
const ModelName NOS("NOS");
const ModelName ProfileType("ProfileType");
const ModelName IsImpost("IsImpost");

const QString Separator = QStringLiteral(", ");

// A frame or sash of the list: 1 + the index of the first contour holding
// the point, 0 for none.
int NumberAt(const TXMLItem *Conturs, double X, double Y)
{
    return Conturs ? ProductContours().FindAtPoint(Conturs, X, Y) + 1 : 0;
}

int FrameOfLine(const TXMLItem *Conturs, const TXMLItem *Line)
{
    double x = 0, y = 0;
    GetLineMidPoint(Line, x, y);
    return NumberAt(Conturs, x, y);
}

// The sash side of a frame impost: whether the sash hangs on it (HOI) or
// closes on it (ROI), by the sash's code and the direction of its edge.
struct SashSides {
    bool Hinged = false; // HOI
    bool Closing = false; // ROI
    bool Any = false;    // SOI
};

bool OneOf(int Value, std::initializer_list<int> Values)
{
    return std::find(Values.begin(), Values.end(), Value) != Values.end();
}

// Adds one sash edge to what is known of a line. Flags are only ever switched on, so several edges
// on the same line add up: code 1 sets Hinged at direction 1 and Closing at direction 3, and at
// direction 2 neither.
void MarkSashSide(int Code, int Direction, SashSides &Sides)
{
    // per code: the edge direction that hangs the sash, and the one that closes it
    int hinged = 0, closing = 0;
    if (OneOf(Code, {1, 9, 11, 13})) {
        hinged = 1;
        closing = 3;
    } else if (OneOf(Code, {2, 10, 12, 14})) {
        hinged = 3;
        closing = 1;
    } else if (Code == 8) {
        hinged = 4;
        closing = 2;
    } else if (Code == 4) {
        hinged = 2;
        closing = 4;
    }
    // Set for any edge, including those of codes that have no hinge direction above.
    Sides.Any = true;
    Sides.Hinged = Sides.Hinged || (hinged && Direction == hinged);
    Sides.Closing = Sides.Closing || (closing && Direction == closing);
}

// The sash sides of each model line (by its LI, 1-based) from the opening
// sash contours.
std::unordered_map<int, SashSides> SashSidesByLine(const ImpostStage &Stage)
{
    std::unordered_map<int, SashSides> byLine;
    if (!Stage.SideContours || !Stage.SashCodes)
        return byLine;
    for (int k = 0; k < Stage.SideContours->Count(); ++k) {
        const int code = Int(Stage.SashCodes, QLatin1Char('S') + QString::number(k));
        if (!IsOpeningSashCode(code))
            continue;
        const TXMLItem *contur = Stage.SideContours->SubItems(k);
        const ConturPoints points = ProductContours().Points(contur);
        for (int j = 0; j < int(points.size()); ++j) {
            const ConturVertex &a = points[size_t(j)];
            const ConturVertex &b = points[size_t((j + 1) % int(points.size()))];
            // Vertex j and sub-item j must describe the same edge, since the geometry comes from
            // one and LI from the other. Edges of two sashes on one impost share an entry.
            MarkSashSide(code, SegmentDirection(a.X, a.Y, b.X, b.Y, a.R), byLine[Int(contur->SubItems(j), mn::LI)]);
        }
    }
    return byLine;
}

// Node names the attribute holding an index into NodeLines; a line there with T = 0 counts as
// frame. An index outside the list means that the end does not meet a frame.
bool NodeMeetsFrame(const ImpostStage &Stage, const TXMLItem *ModelLine, const ModelName &Node)
{
    const int at = Int(ModelLine, Node);
    if (!Stage.NodeLines || at < 0 || at >= Stage.NodeLines->Count())
        return false;
    return Int(Stage.NodeLines->SubItems(at), mn::T) == 0;
}

// A vertical impost running from frame to frame.
bool FrameToFrameVertical(const ImpostStage &Stage, const TXMLItem *ModelLine)
{
    return NodeMeetsFrame(Stage, ModelLine, mn::V1) && NodeMeetsFrame(Stage, ModelLine, mn::V2) &&
           FloatsNear(Num(ModelLine, mn::X1), Num(ModelLine, mn::X2));
}

// An end of the model line standing on a threshold profile.
bool EndOnThreshold(const TXMLItem *ModelLine, const ModelName &Config)
{
    // The end's configuration number leads to the record C + number in PParams; an empty number or
    // a missing record means no threshold.
    const QString id = Txt(ModelLine, Config);
    if (id.isEmpty())
        return false;
    const TXMLItem *record = FindItem(Calc().Product().PParams(), QLatin1Char('C') + id);
    return record && Int(record, ProfileType) == 7 && !Bool(record, IsImpost);
}

// A threshold under an impost refuses an interactive calculation; a stored
// construction being recalculated, or an opened lock 8, only warns.
void CheckThreshold()
{
    const QString text = QStringLiteral("{Импост не может устанавливаться на порог}!");
    if (!AccessGranted(8) && !Calc().StoredRecalculation)
        RaiseCalcError(TranslateText(text));
    AddCalcWarning(text);
}

// The shtulp's sash (its number, 0 when none) and the length of the sash
// piece it is mounted on, less the line's SMS.
int ShtulpSash(int Position, const TXMLItem *Line, double &L)
{
    CalcState &state = Calc();
    const TXMLItem *roles = ProductLevelItem(2, QStringLiteral("Shtulp"));
    const int sashes = ProductLevelItem(2, QStringLiteral("Conturs"))->Count();
    // Sashes are numbered from 1 here and from 0 in the S keys, and LI is 1-based too: the line at
    // Position 4 looks for LI 5, and a hit on S2 returns 3.
    int nos = 0;
    for (int k = 0; k < sashes && nos == 0; ++k) {
        const TXMLItem *role = FindItem(roles, QLatin1Char('S') + QString::number(k));
        if (role && role->AsInteger() == 1 && Int(role, mn::LI) == Position + 1)
            nos = k + 1;
    }
    if (nos == 0)
        return 0;
    const int code = Int(ProductLevelItem(2, QStringLiteral("SashCodes")), QLatin1Char('S') + QString::number(nos - 1));
    const CalcPanelState &panel = state.Panel().State();
    const TXMLItem *pieces = ProductLevelItem(2, QStringLiteral("ResultR2"));
    for (int i = 0; i < pieces->Count(); ++i) {
        const TXMLItem *piece = pieces->SubItems(i);
        if (Int(piece, CI) + 1 != nos)
            continue;
        const int direction = LineDirection(piece);
        // Codes from the panel say which direction of sash piece carries the shtulp. When no piece
        // fits, L is unchanged; when several do, the last one counts.
        if ((direction == 1 && panel.ShtulpRightCodes.contains(code)) ||
            (direction == 3 && panel.ShtulpLeftCodes.contains(code)))
            L = Num(piece, mn::L) - Num(Line, SMS);
    }
    return nos;
}

// Works through the lines of one stage. The cached lookups below are tied to that stage's lists,
// so they would be stale if the lists changed during the run.
class ImpostStageRun {
public:
    explicit ImpostStageRun(const ImpostStage &Stage)
        : S(Stage)
    {
    }
    void Line(int Position, TXMLItem *Line);

private:
    void CountPosition(const TXMLItem *ModelLine, int LineIndex, int NOR, TXMLItem *Props);
    ImpostJoints Joints(const TXMLItem *Line, int LineIndex);
    SashSides FindSashSides(int LineIndex);

    // A reference: the ImpostStage has to outlive the run.
    const ImpostStage &S;
    // The model lines of each frame, in order, found once for the stage.
    std::optional<std::unordered_map<int, std::vector<int>>> FFrameLines;
    std::optional<std::unordered_map<int, SashSides>> FSashSides;
    // The joint segments and sash sides of the stage's level, read on first use.
    std::optional<ImpostJointIndex> FJoints;
    TXMLItem FNone; // a sash level's imposts meet no sash contours
};

// Line is an item of ResultLines and Position its index there. NOR, NOS and LenL are written back
// into it. A fictitious line leaves before anything is registered.
void ImpostStageRun::Line(int Position, TXMLItem *Line)
{
    CalcState &state = Calc();
    const QString name = ResultLineProfileName(Line);
    if (SkipFictitiousLine(Line))
        return;
    const double x1 = Num(Line, mn::X1), y1 = Num(Line, mn::Y1), x2 = Num(Line, mn::X2), y2 = Num(Line, mn::Y2);
    const double r = Num(Line, mn::R);
    const double a1 = Num(Line, mn::A1), a2 = Num(Line, mn::A2);
    double l = Num(Line, mn::L);
    QString type = PieceDirection(x1, y1, x2, y2);
    if (r != 0) {
        type = QStringLiteral("^");
        l += state.Environment().Settings().Integer(4);
        const double least = state.Environment().profsys().FieldByName(QStringLiteral("MINRI"))->AsFloat();
        // The absolute value is compared, and a radius equal to the least one passes even with
        // rounding: at 500, a radius of 500 is accepted and -400 refused. FBox1 switches the check
        // off.
        if (!state.Panel().State().FBox1 && std::abs(r) < least && !FloatsNear(std::abs(r), least))
            RefuseRadius(Txt(Line, mn::NAME));
    }

    double mx = 0, my = 0;
    GetArcMidPoint(x1, y1, x2, y2, r, mx, my);
    const int nor = NumberAt(S.FrameConturs, mx, my);
    int nos = 0;
    // ShtulpSash may also replace l, so this has to come before l is registered, passed to
    // CheckHingeSides and written to the rows. A frame impost keeps nos 0.
    if (S.Kind == ImpostStageKind::SashImposts)
        nos = NumberAt(S.SashConturs, mx, my);
    else if (S.Kind == ImpostStageKind::Shtulps)
        nos = ShtulpSash(Position, Line, l);
    SetInt(Line, mn::NOR, nor);
    SetInt(Line, NOS, nos);
    // RCells is read with the negated frame number, so frame 2 uses index -2; a sash number takes
    // precedence.
    const QString cells = nos > 0 ? state.SCells[nos] : state.RCells[-nor];

    SetProductParams(nor - 1);
    const QString element = state.NextElementName();
    // CheckHingeSides files direction and turn only for a name it finds in CalcElements, so
    // registration comes first.
    RegisterCalcElement(element, Int(Line, mn::ConfigID), x1, y1, x2, y2, r, 0, 2, l, QString(), QString(), nor, 0,
                        false);
    const double wr = Num(Line, mn::WR), w5 = Num(Line, W5);
    HingeSidePiece piece;
    piece.ObjectPrefix = S.GroupWord;
    piece.ElementName = element;
    piece.ModelLines = S.Lines;
    piece.Angle1 = a1;
    piece.Angle2 = a2;
    piece.Width = w5 + wr;
    piece.CrossLines = S.CrossLines;
    piece.OrientContours = S.OrientContours;
    piece.SideContours = S.SideContours;
    piece.SashCodes = S.SashCodes;
    piece.X1 = x1;
    piece.Y1 = y1;
    piece.X2 = x2;
    piece.Y2 = y2;
    piece.Length = l;
    piece.Orient = true;
    piece.SashNumber = nos;
    piece.ObjectID = Int(Line, OR1);
    piece.ArticleID = Int(Line, ARTICULS_ID);
    // This can raise for two sashes hinged on the piece; at that point the line has no IMPOST
    // entry and no profile rows yet.
    CheckHingeSides(piece);
    SetNum(Line, LenL, l);

    const int lineIndex = Int(Line, Index);
    const TXMLItem *modelLine = S.Lines->SubItems(lineIndex);
    TXMLItem *props = state.ElementProps.Root()->NamedItem(element);
    CountPosition(modelLine, lineIndex, nor, props);
    const SashSides sides =
        S.Kind == ImpostStageKind::FrameImposts ? FindSashSides(lineIndex) : SashSides();
    // Only lines with LType 0 are tested, and one end on a threshold is enough.
    const bool onThreshold = Int(modelLine, mn::LType) == 0 &&
                             (EndOnThreshold(modelLine, mn::V1Config) || EndOnThreshold(modelLine, mn::V2Config));
    if (onThreshold)
        CheckThreshold();
    props->NamedItem(QStringLiteral("IOP"))->SetAsBoolean(onThreshold);
    props->NamedItem(QStringLiteral("HOI"))->SetAsBoolean(sides.Hinged);
    props->NamedItem(QStringLiteral("ROI"))->SetAsBoolean(sides.Closing);
    props->NamedItem(QStringLiteral("SOI"))->SetAsBoolean(sides.Any);
    // With WR 35 and W5 20 on the line, these become 70 and 55; the second equals the width given
    // to CheckHingeSides.
    props->NamedItem(QStringLiteral("WR"))->SetAsFloat(2 * wr);
    props->NamedItem(QStringLiteral("W5S"))->SetAsFloat(w5 + wr);

    const QString ids = ElementCopies(element);
    TXMLItem *entry = state.CalcXML.Root()->NamedItem(QStringLiteral("IMPOSTS"))->New(QStringLiteral("IMPOST"));
    entry->NamedItem(QStringLiteral("X1"))->SetAsFloat(x1);
    entry->NamedItem(QStringLiteral("Y1"))->SetAsFloat(y1);
    entry->NamedItem(QStringLiteral("X2"))->SetAsFloat(x2);
    entry->NamedItem(QStringLiteral("Y2"))->SetAsFloat(y2);
    entry->NamedItem(QStringLiteral("NOR"))->SetAsInteger(nor);
    entry->NamedItem(QStringLiteral("NAME"))->SetText(name);
    entry->NamedItem(QStringLiteral("L"))->SetAsFloat(l);
    entry->NamedItem(QStringLiteral("NOS"))->SetAsInteger(nos);
    entry->NamedItem(QStringLiteral("CELS"))->SetText(cells);
    entry->NamedItem(QStringLiteral("IDS"))->SetText(ids);

    const ImpostJoints joints = Joints(Line, lineIndex);
    ProfileRowData row;
    row.Name = name;
    row.Type = type;
    row.AlType = Int(Line, mn::AlType);
    row.SOM1 = joints.CrossAtStart;
    row.SOM2 = joints.CrossAtEnd;
    row.ARC1 = Num(Line, mn::LR1) != 0;
    row.ARC2 = Num(Line, mn::LR2) != 0;
    row.KU1 = Int(Line, KU1);
    row.KU2 = Int(Line, KU2);
    row.T1 = Int(Line, mn::T1);
    row.T2 = Int(Line, mn::T2);
    row.SNM1 = joints.SashCornersAtStart;
    row.SNM2 = joints.SashCornersAtEnd;
    row.TOM1 = joints.StartJoints;
    row.TOM2 = joints.EndJoints;
    row.NOS = nos;
    row.NOR = nor;
    row.PIR = S.PIR;
    row.CELLS = cells;
    row.IDS = ids;
    row.R = r;
    row.A1 = a1;
    row.A2 = a2;
    row.L = l;
    AddProfileRow(S.RoleText, row);
    // The same data goes out twice, once under the profile's name and once under the group word
    // shared by the stage.
    row.Name = S.GroupWord;
    AddProfileRow(S.RoleText, row);
    // An arch adds one more row for the bend. Length 1 and square ends make it independent of the
    // arch's length.
    if (type == QLatin1String("^")) {
        ProfileRowData bend;
        bend.Name = QStringLiteral("гиб арки");
        bend.Type = type;
        bend.AlType = row.AlType;
        bend.NOS = nos;
        bend.NOR = nor;
        bend.PIR = 1;
        bend.CELLS = cells;
        bend.IDS = ids;
        bend.R = r;
        bend.A1 = 90;
        bend.A2 = 90;
        bend.L = 1;
        AddProfileRow(S.RoleText, bend);
    }
    // Each end is counted by itself: StartJoints 1 and EndJoints 2 raise both counters by one,
    // other values raise neither.
    for (const int joined : {joints.StartJoints, joints.EndJoints}) {
        state.TJointCount += joined == 1;
        state.XJointCount += joined == 2;
    }
}

// Places the line among the lines of its frame. With verticals at 400, 800 and 1200 from frame to
// frame and one horizontal, the line at 800 gets NV 2, QV 3, QI 4 and, outside a sash stage, TQI
// 4.
void ImpostStageRun::CountPosition(const TXMLItem *ModelLine, int LineIndex, int NOR, TXMLItem *Props)
{
    const bool inSash = S.Kind == ImpostStageKind::SashImposts;
    if (!FFrameLines) {
        FFrameLines.emplace();
        for (int j = 0; j < S.Lines->Count(); ++j)
            (*FFrameLines)[FrameOfLine(S.FrameConturs, S.Lines->SubItems(j))].push_back(j);
    }
    // nv, qv and qi start at 1 for the line itself, which the loop then skips; total counts it
    // when it is met.
    int nv = 1, qv = 1, qi = 1, total = 0;
    for (const int j : (*FFrameLines)[NOR]) {
        const TXMLItem *other = S.Lines->SubItems(j);
        ++total;
        if (j == LineIndex)
            continue;
        ++qi;
        if (FrameToFrameVertical(S, other)) {
            ++qv;
            nv += Num(other, mn::X1) < Num(ModelLine, mn::X1);
        }
    }
    if (!inSash && FrameToFrameVertical(S, ModelLine)) {
        Props->NamedItem(QStringLiteral("NV"))->SetAsInteger(nv);
        Props->NamedItem(QStringLiteral("QV"))->SetAsInteger(qv);
        Props->NamedItem(QStringLiteral("QI"))->SetAsInteger(qi);
    }
    // One of the two carries the count and the other is 0, depending on whether the stage is for
    // sashes.
    Props->NamedItem(QStringLiteral("TQI"))->SetAsInteger(inSash ? 0 : total);
    Props->NamedItem(QStringLiteral("TQIS"))->SetAsInteger(inSash ? total : 0);
}

SashSides ImpostStageRun::FindSashSides(int LineIndex)
{
    if (!FSashSides)
        FSashSides = SashSidesByLine(S);
    // The map is keyed by LI, which starts at 1, while LineIndex starts at 0. A line no opening
    // sash touches gets all three flags false.
    const auto found = FSashSides->find(LineIndex + 1);
    return found == FSashSides->end() ? SashSides() : found->second;
}

ImpostJoints ImpostStageRun::Joints(const TXMLItem *Line, int LineIndex)
{
    if (!FJoints) {
        // Sash imposts are matched with the segments of level 2, other lines with those of level
        // 1. KU1 and KU2 come from the result line, not from the model line.
        const bool inSash = S.Kind == ImpostStageKind::SashImposts;
        TXMLItem *segments = ProductLevelItem(inSash ? 2 : 1, QStringLiteral("FubLines"));
        TXMLItem *codes = inSash ? &FNone : ProductLevelItem(1, QStringLiteral("FubSashCodes"));
        TXMLItem *conturs = inSash ? &FNone : ProductLevelItem(1, QStringLiteral("FubConturs"));
        FJoints.emplace(segments, codes, conturs);
    }
    return FJoints->Count(Int(Line, KU1), Int(Line, KU2), S.Lines, LineIndex);
}

} // namespace

ImpostStage ProductImpostStage(ImpostStageKind Kind)
{
    ImpostStage stage;
    stage.Kind = Kind;
    const auto part = [](int Level, const char *Name) { return ProductLevelItem(Level, QString::fromLatin1(Name)); };
    stage.FrameConturs = part(1, "Conturs");
    switch (Kind) {
    case ImpostStageKind::FrameImposts:
        stage.RoleText = QStringLiteral("Основной профиль - ИМПОСТ В РАМЕ");
        stage.GroupWord = QStringLiteral("импост");
        stage.PIR = 1;
        stage.OrientContours = part(1, "FubConturs");
        stage.SideContours = stage.OrientContours;
        stage.SashCodes = part(1, "FubSashCodes");
        stage.CrossLines = part(1, "FubLines");
        stage.LineKinds = {0};
        break;
    // No contours, sash codes or crossing lines are set here; CheckHingeSides skips the steps that
    // need them when they are null.
    case ImpostStageKind::Shtulps:
        stage.RoleText = QStringLiteral("Основной профиль - ШТУЛЬП");
        stage.GroupWord = QStringLiteral("штульп");
        stage.PIR = 1;
        stage.LineKinds = {1, 2};
        break;
    case ImpostStageKind::SashImposts:
        stage.RoleText = QStringLiteral("Основной профиль - ИМПОСТ В СТВОРКЕ");
        stage.GroupWord = QStringLiteral("импост");
        stage.CrossLines = part(2, "FubLines");
        stage.SashConturs = part(2, "Conturs");
        stage.LineKinds = {0, 1, 2};
        break;
    }
    // Frame imposts and shtulps read the same lists of level 1, and LineKinds alone keeps them
    // apart: 0 for the first, 1 and 2 for the second.
    const int level = Kind == ImpostStageKind::SashImposts ? 3 : 1;
    stage.NodeLines = part(level, "IILines");
    stage.Lines = part(level, "Lines");
    stage.ResultLines = part(level, level == 3 ? "ResultL3" : "ResultL1");
    return stage;
}

// Gives two sets of sash codes, even ones first and odd ones second. Without TwoTurnTiltSashes the
// codes 9, 10, 13 and 14 are left out.
ShtulpCodeSets ShtulpSashCodes(bool TwoTurnTiltSashes)
{
    if (TwoTurnTiltSashes)
        return {{2, 10, 12, 14}, {1, 9, 11, 13}};
    return {{2, 12}, {1, 11}};
}

void CalcImpostProfiles(const ImpostStage &Stage)
{
    ImpostStageRun run(Stage);
    // i counts the skipped lines too, because ShtulpSash compares Position + 1 with the line
    // numbers stored for the sashes.
    for (int i = 0; i < Stage.ResultLines->Count(); ++i) {
        TXMLItem *line = Stage.ResultLines->SubItems(i);
        if (Stage.LineKinds.contains(Int(line, mn::LType)))
            run.Line(i, line);
    }
}
