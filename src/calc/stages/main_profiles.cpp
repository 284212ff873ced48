/*
 * Turns the result lines of one stage (frames, sashes, sashes in sashes or beads) into profile
 * rows. MainProfiles takes each line through a Piece, whose length, angles and ends the steps
 * change in turn: arc and merge additions, end allowances, registration of the calculation element
 * and its pieces, then the rows. Beads skip the allowances and the registration and take the cells
 * that the frame stage left in RCells, so frames have to be calculated before them. Once all lines
 * are done, a last step gives the rows of lines merged into an arc the arc's element names.
 */
#include "calc/stages/main_profiles.h"

#include "calc/stages/arc_joins.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/product/contour_cache.h"
#include "calc/product/calc_variables.h"
#include "calc/matlist/form4.h"
#include "calc/stages/glass_units.h"
#include "calc/stages/hinge_sides.h"
#include "calc/product/product_constrs.h"
#include "calc/stages/profile_pieces.h"
#include "calc/stages/profile_rows.h"
#include "data/settings/access_passwords.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>

namespace {

const ModelName CI("CI");
const ModelName OR1("OR1");
const ModelName Merged("Merged");
const ModelName MergedA("MergedA");
const ModelName MergedB("MergedB");
const ModelName MergedAA("MergedAA");
const ModelName MergedBA("MergedBA");
const ModelName MergedAL("MergedAL");
const ModelName MergedBL("MergedBL");
const ModelName AxisDist1("AXIS_DIST1");
const ModelName AxisDist2("AXIS_DIST2");
const ModelName TN1("TN1");
const ModelName TN2("TN2");
const ModelName W5("W5");
const ModelName ArticulsID("ARTICULS_ID");
const ModelName LAxis("LAxis");
const ModelName SLineIndex("SLineIndex");
const ModelName LenL("LenL");
const ModelName IDS("IDS");
const ModelName SASHEX("SASHEX");
const ModelName NOP("NOP");

const QString BendName = QStringLiteral("гиб арки");
const QString ListSeparator = QStringLiteral(", ");

double Radians(double Degrees)
{
    return Degrees * M_PI / 180;
}

QString Join(const QString &List, const QString &Item)
{
    return List.isEmpty() ? Item : List + ListSeparator + Item;
}

// Inside a sash (level value 2 or 3 of the opening) or in the frame, by the
// caption of the pane: plain, sandwich, 32 mm or 40 mm sandwich.
BeadKind BeadKindOf(const QString &Caption, bool InSash)
{
    if (!Caption.contains(QLatin1Char('p')))
        return InSash ? SashBead : FrameBead;
    // Any Latin lower-case p in the caption means a sandwich. p40 is tested before p32 and wins
    // where both occur; a p with neither gives the general sandwich kind.
    if (Caption.contains(QLatin1String("p40")))
        return InSash ? SashSandwich40Bead : FrameSandwich40Bead;
    if (Caption.contains(QLatin1String("p32")))
        return InSash ? SashSandwich32Bead : FrameSandwich32Bead;
    return InSash ? SashSandwichBead : FrameSandwichBead;
}

// One piece of a stage: the line's values as the steps change them.
struct Piece {
    TXMLItem *Line = nullptr;
    QString ProfileName;
    QString Type;
    double L = 0;
    // The length before Extend adds its allowances; bead pieces leave it at 0.
    double AxisLength = 0;
    double A1 = 0, A2 = 0, R = 0;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0; // moved out by the end extensions
    // NOR, NOS and NOP count from one, and 0 means the piece belongs to no sash or pane. A sash in
    // a sash has a negative NOS.
    int NOR = 0, NOS = 0, NOP = 0, PIR = 0;
    // Set when the panel's frame or sash article is -1. In this class it only keeps the bend row
    // from being written.
    bool Fictitious = false;
    QString Cells;
    QString Names;
};

class MainProfiles {
public:
    explicit MainProfiles(const MainProfileStage &Stage)
        : S(Stage)
        , FState(Calc())
    {
        // Settings 4 and 5 and ArcMaxLL are read once for the whole stage; SV comes from the
        // record profsys stands on at that moment.
        const CalcEnvironment &environment = FState.Environment();
        FArcAddition = environment.Settings().Integer(4);
        FArcMaxLength = environment.Settings().Integer(5);
        FArcMaxLL = Num(environment.GlobalConfigDoc().Root(), QStringLiteral("ArcMaxLL"));
        FSV = environment.profsys().FieldByName(QStringLiteral("SV"))->AsFloat();
    }

    void Run();

private:
    bool FrameOrSash() const { return S.StageKind != MainProfileStage::Beads; }
    TXMLItem *Line(int i) const { return S.ResultLines->SubItems(i); }

    void HandleLine(TXMLItem *Line);
    bool TakeBead(Piece &P, int Contour);
    void CheckRadius(const Piece &P) const;
    void Extend(Piece &P) const;
    void Elements(Piece &P);
    QString Makes(const Piece &P) const;
    bool HiddenByShtulp(const Piece &P) const;
    bool SplitArc(const Piece &P) const;
    void WriteRows(const Piece &P, bool Split);
    ProfileRowData Row(const Piece &P, const QString &Name) const;
    void WriteBend(const Piece &P);
    void MergeArcElements();

    // Held by reference, so the stage must outlive this object.
    const MainProfileStage &S;
    CalcState &FState;
    double FArcAddition = 0;
    double FArcMaxLength = 0;
    double FArcMaxLL = 0;
    double FSV = 0;
};

void MainProfiles::Run()
{
    // Beads are passed as 5, the other stages by their own enum value.
    MarkArcJoins(S.ResultLines, S.StageKind == MainProfileStage::Beads ? 5 : S.StageKind);
    for (int i = 0; i < S.ResultLines->Count(); ++i)
        HandleLine(Line(i));
    // Has to wait for the loop, because it compares the IDS texts that Elements writes and the
    // rows made from them.
    MergeArcElements();
}

void MainProfiles::HandleLine(TXMLItem *L)
{
    const CalcPanelState &panel = FState.Panel().State();
    Piece P;
    P.Line = L;
    P.PIR = S.PIR;
    P.ProfileName = ResultLineProfileName(L);

    const int contour = Int(L, CI);
    // The model counts from zero and the rows from one. Contour 2 gives NOS 3 for a sash, NOS -3
    // for a sash in a sash and NOP 3 for a bead.
    P.NOR = Int(L, mn::NOR) + 1;
    switch (S.StageKind) {
    case MainProfileStage::Sashes:
        P.NOS = contour + 1;
        P.Fictitious = panel.SashArticleID == -1;
        break;
    case MainProfileStage::SashesInSashes:
        P.NOS = -(contour + 1);
        P.Fictitious = panel.SashArticleID == -1;
        break;
    case MainProfileStage::Beads:
        P.NOP = contour + 1;
        break;
    default:
        P.Fictitious = panel.FrameArticleID == -1;
        break;
    }
    // The bead replaces the profile name taken from the line and the PIR of the stage, so it is
    // settled before anything else uses them.
    if (S.StageKind == MainProfileStage::Beads && !TakeBead(P, contour))
        return;

    if (SkipFictitiousLine(L))
        return;

    P.A1 = Num(L, mn::A1);
    P.A2 = Num(L, mn::A2);
    P.X1 = Num(L, mn::X1);
    P.Y1 = Num(L, mn::Y1);
    P.X2 = Num(L, mn::X2);
    P.Y2 = Num(L, mn::Y2);
    P.R = Num(L, mn::R);
    P.Type = PieceDirection(P.X1, P.Y1, P.X2, P.Y2);
    P.L = Num(L, mn::L);
    if (P.R != 0) {
        P.Type = QStringLiteral("$");
        // Bead arcs get the addition here, frame and sash arcs further down with type ^, so each
        // arc gets it once.
        if (!FrameOrSash())
            P.L += FArcAddition;
        if (!panel.FBox1)
            CheckRadius(P);
        // A straight neighbour merged into the arc adds its length, and its angle becomes the end
        // angle of the whole: MergedB stands for the start and A1, MergedA for the end and A2.
        if (Int(L, MergedB) == 1) {
            P.A1 = Num(L, MergedBA);
            P.L += Num(L, MergedBL);
        }
        if (Int(L, MergedA) == 1) {
            P.A2 = Num(L, MergedAA);
            P.L += Num(L, MergedAL);
        }
    }

    if (FrameOrSash()) {
        if (P.R != 0) {
            P.Type = QStringLiteral("^");
            P.L += FArcAddition;
        }
        // Kept before Extend lengthens the piece, since the profile piece is registered with both
        // lengths.
        P.AxisLength = P.L;
        Extend(P);
        SetNum(L, LenL, P.L);
        Elements(P);
    } else {
        // The frame stage stores its cells under the negated product number, so the same key is
        // used here.
        P.Cells = FState.RCells[-P.NOR];
    }
    // Comes after Elements on purpose: the hidden side keeps its element and pieces and only its
    // profile rows are left out.
    if (S.StageKind == MainProfileStage::Sashes && HiddenByShtulp(P))
        return;
    // Only type ^ can split, so a bead arc stays in one row however long it is.
    WriteRows(P, P.Type == QLatin1String("^") && SplitArc(P));
}

// The bead of the opening's pane, or false when the opening has none or the
// line is bent into its arc.
bool MainProfiles::TakeBead(Piece &P, int Contour)
{
    // Level 5 holds one flag per opening, named N and the contour index, so N0 set means the first
    // opening has no bead.
    const TXMLItem *withoutBead = FindItem(FState.Product().LevelItem(5), NOP);
    if ((withoutBead && Bool(withoutBead, ModelName(QLatin1Char('N') + QString::number(Contour)))) ||
        Bool(P.Line, Merged))
        return false;
    const int level = S.Conturs->SubItems(Contour)->AsInteger();
    const bool inSash = level == 2 || level == 3;
    const BeadKind kind = BeadKindOf(FState.PaneCaptions[P.NOP], inSash);
    const BeadSlot &slot = FState.Panel().State().BeadSlots[size_t(kind)];
    // A local copy, because AssignPaneBeads is handed it as a variable while the panel's slot has
    // to stay as it is. Only the two plain kinds go through that call; sandwich beads keep the
    // slot's article and object.
    QString article = slot.Article;
    P.ProfileName = slot.Object;
    if (kind == FrameBead || kind == SashBead)
        AssignPaneBeads(P.NOP, article, P.ProfileName);
    P.PIR = inSash ? 0 : 1;
    TXMLItem *used = FState.UsedBeadsDoc.Root();
    bool known = false;
    // The document lists each article once, so a known name is not added again.
    for (int i = 0; i < used->Count() && !known; ++i)
        known = used->SubItems(i)->NamedItem(QStringLiteral("Name"))->Text() == article;
    if (!known)
        used->New()->NamedItem(QStringLiteral("Name"))->SetText(article);
    return true;
}

// A radius below the system's least, or too small for the chord, cannot be
// bent; the refusal counts only while refusals are reported.
void MainProfiles::CheckRadius(const Piece &P) const
{
    const double radius = std::abs(P.R);
    const double chord = std::hypot(P.X2 - P.X1, P.Y2 - P.Y1);
    const bool tooSmall = radius < S.MinRadius && !FloatsNear(radius, S.MinRadius);
    // A chord cannot exceed the diameter: with chord 1000 a radius of 450 spans only 900 and is
    // refused, while 500, the half circle, passes. The sign of R plays no part.
    const bool underChord = 2 * radius < chord && !FloatsNear(2 * radius, chord);
    if (tooSmall || underChord)
        RefuseRadius(Txt(P.Line, mn::NAME));
}

// Each allowance lengthens the piece and moves its end outward along it.
void MainProfiles::Extend(Piece &P) const
{
    const TXMLItem *L = P.Line;
    const double axis = Num(L, mn::AXIS_DIST);
    const int t1 = Int(L, mn::T1), t2 = Int(L, mn::T2);
    // Dividing this by the sine of the end angle gives exactly SV at 45 degrees. With SV 3, a
    // square end gets about 2.12.
    const double weld = FSV * std::cos(Radians(45));
    const auto add = [&P](double Amount, bool AtStart) {
        // Measured again on each call because the call before may have moved an end. With both
        // ends on one point there is no direction, so only L grows.
        const double length = std::hypot(P.X2 - P.X1, P.Y2 - P.Y1);
        P.L += Amount;
        if (length == 0)
            return;
        const double dx = (P.X2 - P.X1) / length * Amount, dy = (P.Y2 - P.Y1) / length * Amount;
        if (AtStart) {
            P.X1 -= dx;
            P.Y1 -= dy;
        } else {
            P.X2 += dx;
            P.Y2 += dy;
        }
    };
    // A sharp end needs the extra reach of the axis distance: 60 at 45 degrees adds 60. Ends of 90
    // degrees or more get none.
    if (P.A1 < 90)
        add(axis / std::tan(Radians(P.A1)), true);
    if (P.A2 < 90)
        add(axis / std::tan(Radians(P.A2)), false);
    // For joint 4 the distance is measured along the slanted end: 10 stays 10 at 90 degrees and
    // becomes about 14.14 at 45.
    if (t1 == 4)
        add(Num(L, AxisDist1) / std::abs(std::sin(Radians(180 - P.A1))), true);
    if (t2 == 4)
        add(Num(L, AxisDist2) / std::abs(std::sin(Radians(180 - P.A2))), false);
    // Joint 1 adds the weld share unless TN1 or TN2 is set for that end. It comes on top of the
    // axis allowance for a sharp end.
    if (t1 == 1 && !Bool(L, TN1))
        add(weld / std::sin(Radians(P.A1)), true);
    if (t2 == 1 && !Bool(L, TN2))
        add(weld / std::sin(Radians(P.A2)), false);
}

// The accessories of the piece: items of type 3 of its sash, or of the
// sashes inside its frame.
QString MainProfiles::Makes(const Piece &P) const
{
    // The named counters are shared, so without this the accessories of the piece before would be
    // counted again.
    ClearNamedCounters();
    const int contour = Int(P.Line, CI);
    const bool frame = S.StageKind == MainProfileStage::Frames;
    WalkItemSnapshot([&](const DataSet &Row) {
        if (Row.FieldByName(QStringLiteral("TIP"))->AsInteger() != 3)
            return;
        const int par1 = Row.FieldByName(QStringLiteral("PAR1"))->AsInteger();
        const QString mat = Row.FieldByName(QStringLiteral("MAT"))->AsString();
        QString name;
        if (frame) {
            const TXMLItem *sashes = FindItem(FState.Product().LevelItem(2), mn::Conturs);
            // PAR1 is a sash number from one, hence the bounds and the minus one below. Items with
            // 0, a negative number or one past the last sash do not count for a frame.
            if (par1 < 1 || !sashes || par1 > sashes->Count() || contour >= S.Conturs->Count())
                return;
            if (!ProductContours().InConturByPoint(sashes->SubItems(par1 - 1), S.Conturs->SubItems(contour)))
                return;
            GetItemShortName(mat, name);
        } else {
            // NOS is negative for a sash in a sash, so its items are found only under the same
            // negative number.
            if (par1 != P.NOS)
                return;
            GetItemGroupName(mat, name);
        }
        CountNamedItem(name);
    });
    QString makes;
    NamedCountersToText(ListSeparator, makes);
    return makes;
}

void MainProfiles::Elements(Piece &P)
{
    TXMLItem *L = P.Line;
    const QString makes = Makes(P);
    SetProductParams(Int(L, mn::NOR));
    const int contour = Int(L, CI);
    const bool sashPiece = S.StageKind != MainProfileStage::Frames;
    const bool horizontal = FloatsNear(Num(L, mn::Y1), Num(L, mn::Y2));
    const int colour = sashPiece ? FState.ColorSideA : FState.ColorSideB;
    TXMLItem *keys = FState.ImpostScratchDoc.Root();
    TXMLItem *groups = FState.CellCounts.Root()->NamedItem(QStringLiteral("All"));
    QString element;
    // All copies share the one calculation element made for the first, but each copy has its own
    // cell and profile piece.
    for (int copy = 1; copy <= FState.ProductQty; ++copy) {
        // Lines of the same contour and copy meet at one key, so they share a cell number. The
        // number is the key's place in the document: with letter R, the third key gives (R3).
        const QString key = S.KeyPrefix + QLatin1Char('_') + QString::number(contour) + QLatin1Char('_') +
                            QString::number(copy);
        if (keys->IndexOfName(key) < 0)
            keys->New(key);
        const int n = keys->IndexOfName(key) + 1;
        const QString cell = QLatin1Char('(') + S.CellLetter + QString::number(n) + QLatin1Char(')');
        if (groups->IndexOfName(cell) < 0)
            groups->New(cell);
        const int group = groups->IndexOfName(cell) + 1;
        FState.SetCountItem(S.CellLetter, n, copy);
        if (copy == 1) {
            element = FState.NextElementName();
            TXMLItem *props = FState.ElementProps.Root()->NamedItem(element);
            props->NamedItem(QStringLiteral("WR"))->SetAsFloat(Num(L, mn::WR));
            props->NamedItem(QStringLiteral("W5S"))->SetAsFloat(Num(L, W5));
            props->NamedItem(QStringLiteral("LR"))->SetAsFloat(Num(L, mn::L));
            props->NamedItem(QStringLiteral("Merged"))->SetAsInteger(Int(L, Merged));
            props->NamedItem(QStringLiteral("MergedAL"))->SetAsFloat(Num(L, MergedAL));
            props->NamedItem(QStringLiteral("MergedBL"))->SetAsFloat(Num(L, MergedBL));
            const bool sashInvert = S.StageKind == MainProfileStage::SashesInSashes && FState.ProductHasTSash;
            // The element and its hinge sides take the ends moved by Extend, while the pieces
            // below take the line's own coordinates.
            RegisterCalcElement(element, Int(L, mn::ConfigID), P.X1, P.Y1, P.X2, P.Y2, P.R, 0, S.GPT, P.L, makes,
                                QString(), P.NOR, P.NOS, sashInvert);
            HingeSidePiece hinge;
            // The stage may come without group words, and then the prefix is empty.
            hinge.ObjectPrefix = S.GroupWords && S.GroupWords->Count() > 0 ? S.GroupWords->SubItems(0)->Text()
                                                                           : QString();
            hinge.ElementName = element;
            hinge.ModelLines = S.Lines;
            hinge.Angle1 = P.A1;
            hinge.Angle2 = P.A2;
            hinge.Width = Num(L, W5);
            hinge.CrossLines = S.FubLines;
            hinge.OrientContours = S.FubConturs;
            hinge.SideContours = S.FubConturs;
            hinge.SashCodes = S.FubSashCodes;
            hinge.X1 = P.X1;
            hinge.Y1 = P.Y1;
            hinge.X2 = P.X2;
            hinge.Y2 = P.Y2;
            hinge.Length = P.L;
            hinge.SashNumber = P.NOS;
            hinge.ObjectID = Int(L, OR1);
            hinge.ArticleID = Int(L, ArticulsID);
            CheckHingeSides(hinge);
        }
        ProfilePieceInput piece;
        piece.Q = copy;
        piece.Element = element;
        piece.CT = colour;
        piece.CutLength = std::round(P.L);
        piece.CelNo = cell;
        piece.X1 = Num(L, mn::X1);
        piece.Y1 = Num(L, mn::Y1);
        piece.X2 = Num(L, mn::X2);
        piece.Y2 = Num(L, mn::Y2);
        piece.SashPiece = sashPiece;
        piece.Horizontal = horizontal;
        piece.SecondLength = std::round(P.AxisLength);
        piece.Prof = P.ProfileName;
        RegisterProfilePiece(group, piece, S.FubLines);
        P.Cells = Join(P.Cells, cell);
        // The element name is added once per copy, so with a quantity of 2 the IDS text holds it
        // twice.
        P.Names = Join(P.Names, element);
    }
    SetTxt(L, IDS, P.Names);
    // Every line of the frame or sash writes this entry anew, and the last one stands. Sashes in
    // sashes store no cells.
    if (S.StageKind == MainProfileStage::Frames)
        FState.RCells[-P.NOR] = P.Cells;
    else if (S.StageKind == MainProfileStage::Sashes)
        FState.SCells[P.NOS] = P.Cells;
}

// A sash side along a shtulp that the sash covers is cut with the shtulp.
bool MainProfiles::HiddenByShtulp(const Piece &P) const
{
    // The index counts from one; 0 or less means the side lies along no shtulp.
    const int index = Int(P.Line, SLineIndex);
    if (index <= 0)
        return false;
    const TXMLItem *shtulps = FindItem(FState.Product().LevelItem(1), ModelName("ResultL1"));
    if (!shtulps || index > shtulps->Count())
        return false;
    const TXMLItem *shtulp = shtulps->SubItems(index - 1);
    // A zero here means the sash does not cover the shtulp, so its side keeps its own rows.
    if (Int(shtulp, SASHEX) == 0)
        return false;
    const int direction = SegmentDirection(Num(P.Line, mn::X1), Num(P.Line, mn::Y1), Num(P.Line, mn::X2),
                                           Num(P.Line, mn::Y2), P.R);
    const int type = Int(shtulp, mn::LType);
    // Only one side of the sash is hidden for each kind of shtulp: direction 3 for line kind 1,
    // direction 1 for line kind 2.
    return (type == 1 && direction == 3) || (type == 2 && direction == 1);
}

// An arc longer than can be bent in one is made in two halves.
bool MainProfiles::SplitArc(const Piece &P) const
{
    // The flags act as factors, so a merged length counts only on an end that is really merged.
    const double merged =
        Num(P.Line, MergedBL) * Int(P.Line, MergedB) + Num(P.Line, MergedAL) * Int(P.Line, MergedA);
    // Two limits apply: the arc without its merged straights, and the whole piece. With limits
    // 3000 and 6000 and addition 100, a piece of 3500 stays whole if 500 of it is merged, since
    // 3000 is within 3100. With nothing merged it is split.
    return FArcMaxLength + FArcAddition < P.L - merged || FArcAddition + std::max(FArcMaxLL, FArcMaxLength) < P.L;
}

ProfileRowData MainProfiles::Row(const Piece &P, const QString &Name) const
{
    ProfileRowData row;
    row.Name = Name;
    row.Type = P.Type;
    row.L = P.L;
    // This is the LAxis stored on the line, not the AxisLength kept in the piece.
    row.LAxis = Num(P.Line, LAxis);
    row.A1 = P.A1;
    row.A2 = P.A2;
    row.R = P.R;
    row.Q = 1;
    row.IDS = P.Names;
    row.CELLS = P.Cells;
    row.PIR = P.PIR;
    row.NOR = P.NOR;
    row.NOS = P.NOS;
    row.NOP = P.NOP;
    row.T1 = Int(P.Line, mn::T1);
    row.T2 = Int(P.Line, mn::T2);
    row.TN1 = Int(P.Line, TN1);
    row.TN2 = Int(P.Line, TN2);
    row.Articuls_ID = Int(P.Line, ArticulsID);
    return row;
}

void MainProfiles::WriteBend(const Piece &P)
{
    ProfileRowData bend;
    bend.Name = BendName;
    bend.Type = P.Type;
    bend.R = P.R;
    // The bend is counted as work, not as material, so it has square ends and length 1 whatever
    // the arc measures.
    bend.A1 = bend.A2 = 90;
    bend.L = 1;
    bend.Q = 1;
    bend.NOP = P.NOP;
    bend.NOS = P.NOS;
    bend.NOR = P.NOR;
    bend.PIR = P.PIR;
    bend.CELLS = P.Cells;
    bend.IDS = P.Names;
    AddProfileRow(S.RoleText, bend);
}

void MainProfiles::WriteRows(const Piece &P, bool Split)
{
    // Each name gets a row of its own with the same measures: the profile, then every group word,
    // and for beads also the object name found through OR5_ID.
    QStringList names{P.ProfileName};
    for (int i = 0; S.GroupWords && i < S.GroupWords->Count(); ++i)
        names << S.GroupWords->SubItems(i)->Text();
    if (S.StageKind == MainProfileStage::Beads) {
        QString beadObject;
        const QString fallback = FState.Panel().State().ProfileSystemPrefix + QStringLiteral("штапик");
        Form4().GetORName(FState.Environment().profsys().FieldByName(QStringLiteral("OR5_ID"))->AsInteger(),
                          fallback, beadObject, QString());
        names << beadObject;
    }
    // Beads and fictitious pieces get no bend row.
    const bool bent = FrameOrSash() && P.R != 0 && !P.Fictitious;
    if (Split) {
        ProfileRowData half = Row(P, QString());
        // Each half gets half the length, half the arc addition once more, and a joint share of SV
        // over cos 45. With SV 3, L 4000 and addition 100 that is 4.24 + 2000 + 50 = 2054.24.
        half.L = FSV / std::cos(Radians(45)) + P.L / 2 + FArcAddition / 2;
        half.LAxis /= 2;
        for (const QString &name : names) {
            half.Name = name;
            // The cut in the middle is square, so each half keeps one end angle of the arc and has
            // 90 at the other.
            half.A1 = P.A1;
            half.A2 = 90;
            AddProfileRow(S.RoleText, half);
            half.A1 = 90;
            half.A2 = P.A2;
            AddProfileRow(S.RoleText, half);
        }
        // With the call at the end of the method a split arc gets two bend rows, one for each
        // half.
        if (bent)
            WriteBend(P);
    } else {
        for (const QString &name : names)
            AddProfileRow(S.RoleText, Row(P, name));
    }
    if (bent)
        WriteBend(P);
}

// A straight piece bent into an arc carries the arc's elements.
void MainProfiles::MergeArcElements()
{
    TXMLItem *rows = FState.ProfileRowsDoc.Root()->NamedItem(QStringLiteral("Profiles"));
    const auto retarget = [rows](const QString &From, const QString &To) {
        // Rows without elements have an empty IDS, so an empty text to look for would match all of
        // them.
        if (From.isEmpty())
            return;
        for (int k = 0; k < rows->Count(); ++k) {
            TXMLItem *ids = rows->SubItems(k)->NamedItem(QStringLiteral("IDS"));
            // The whole text has to match, which works because a line's IDS and its rows are
            // filled from the same list of names.
            if (ids->Text() == From)
                ids->SetText(To);
        }
    };
    for (int i = 0; i < S.ResultLines->Count(); ++i) {
        const TXMLItem *arc = Line(i);
        if (Num(arc, mn::R) == 0)
            continue;
        const int before = NeighbourInContour(S.ResultLines, i, -1);
        const int after = NeighbourInContour(S.ResultLines, i, 1);
        // A neighbour equal to the arc itself means there is no other line on that side, so
        // nothing can have been merged.
        if (before == i || after == i)
            continue;
        // MergedB belongs to the line before the arc and MergedA to the one after, matching the
        // ends they lengthen in HandleLine.
        if (Int(arc, MergedB) == 1)
            retarget(Txt(Line(before), IDS), Txt(arc, IDS));
        if (Int(arc, MergedA) == 1)
            retarget(Txt(Line(after), IDS), Txt(arc, IDS));
    }
}

} // namespace

void CalcFrameSashBeadProfiles(const MainProfileStage &Stage)
{
    MainProfiles(Stage).Run();
}
