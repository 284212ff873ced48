/*
 * Walks the outer edges of a construction and records which profiles each one carries, taken from
 * the user's answer or, in a silent run, kept from the earlier record. Raspr and PricPr share
 * AskEdge and ApplyAnswer; a RunKind tells these which picture, dialog, catalogue and slot update
 * to use. Edges and records are matched by position alone, so the order OuterEdges returns decides
 * which record an edge gets. Once past its early checks a run ends in Vvedris, which redraws both
 * pictures from the tables and sets the shared scale.
 */
#include "pricing/classic/edge_profile_runs.h"

#include "calc/matlist/form4.h"
#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_environment.h"
#include "calc/stored/recalc_session.h"
#include "model/geometry/segment_geometry.h"
#include "model/line_model/line_model.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "pricing/classic/classic_edges.h"
#include "pricing/classic/edge_profile_dialog.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int BalconyBlock = 3;
constexpr int PenWidth = 3;
constexpr double EndAngleOfBalcony = 90;

using Answer = EdgeProfileDialog::Answer;

QString Text(DataSet &DS, const QString &Name)
{
    return DS.FieldByName(Name)->AsString();
}

double Number(DataSet &DS, const QString &Name)
{
    return DS.FieldByName(Name)->AsFloat();
}

int Integer(DataSet &DS, const QString &Name)
{
    return DS.FieldByName(Name)->AsInteger();
}

// Both coordinates within a hundredth.
bool SameCoords(LinePoint A, LinePoint B)
{
    return SameCoord(A.X, B.X) && SameCoord(A.Y, B.Y);
}

// Empties the slot's profile and stands PDS on the record of that name.
bool FindSlotProfile(const QString &NAME, SegmentProfileSlot &Slot, DataSet &PDS)
{
    // EdgeLabel passes over a slot whose ARTICUL is empty, so this clearing is enough to take the
    // slot out of the label. The other fields, such as W and L, keep their old values when no
    // record is found.
    Slot.ARTICUL.clear();
    Slot.ORName.clear();
    return !NAME.isEmpty() && PDS.Locate(QStringLiteral("NAME"), NAME, LocateOption::CaseInsensitive);
}

void TakeCommonFields(SegmentProfileSlot &Slot, DataSet &PDS)
{
    Slot.ARTICUL = Text(PDS, QStringLiteral("NAME"));
    Slot.W = Number(PDS, QStringLiteral("W"));
    Slot.DSC = Text(PDS, QStringLiteral("ZDSC"));
    Slot.RGroup = Integer(PDS, QStringLiteral("RGROUP"));
    // The catalogue counts from PP1 to PP5, the array from 0 to 4.
    for (int p = 0; p < 5; ++p)
        Slot.PP[std::size_t(p)] = Integer(PDS, QStringLiteral("PP%1").arg(p + 1));
}

void CheckRecordNumber(std::size_t Count, const char *Table)
{
    // Count is the number of records already there: 999 still allows the thousandth record, 1000
    // raises the error.
    if (Count >= std::size_t(EdgeProfileRuns::MaxRecords))
        throw ERangeError(QStringLiteral("{Слишком много кромок для таблицы} %s: %d"),
                          {QString::fromLatin1(Table), QString::number(EdgeProfileRuns::MaxRecords + 1)});
}

// Renumbers a table in edge order: record n takes the next number and
// keeps what it held before.
class TableRenumbering {
public:
    // Moves the old records aside and empties the live table, which then grows by one record for
    // each Next. Old records that are not asked for are dropped: five records and four edges leave
    // four. Construct it only when the run is certain to go on.
    TableRenumbering(std::vector<SegmentProfileRecord> &Table, const char *Name)
        : FTable(Table)
        , FEarlier(std::move(Table))
        , FName(Name)
    {
        FTable.clear();
    }

    SegmentProfileRecord &Next()
    {
        CheckRecordNumber(FTable.size(), FName);
        const std::size_t n = FTable.size();
        FTable.push_back(n < FEarlier.size() ? FEarlier[n] : SegmentProfileRecord{});
        // The reference points into the vector and may become invalid at the following Next, so
        // finish with one record before asking for another.
        return FTable.back();
    }

private:
    std::vector<SegmentProfileRecord> &FTable;
    std::vector<SegmentProfileRecord> FEarlier;
    const char *FName;
};

// What one run works with.
struct RunKind {
    QImage &Picture;
    EdgeProfileDialog &Dialog;
    DataSet &Catalogue;
    EdgeProfileRuns::SlotUpdate Update;
    // A copy, taken when the run starts; Raspr must therefore set FScale before it builds its
    // RunKind.
    double Scale;
    bool Silent;
    // Special profiles: a silent run raises a length the edge outgrew.
    bool RaiseShortLength;
};

// The answer for one edge: every slot takes the edge's length; an answered
// Set takes the dialog's profiles and length as well.
void ApplyAnswer(SegmentProfileRecord &Record, std::optional<Answer> Given, double Length, const RunKind &Kind)
{
    // After Skip in a run that asks, no branch applies and the record stays as it was, slot
    // lengths included. Remove only clears Set; the profiles and OLDW remain stored.
    for (int j = 1; j <= 3; ++j) {
        SegmentProfileSlot &slot = Record.Slots[std::size_t(j - 1)];
        if (Given == Answer::Set || Kind.Silent) {
            // In a silent run Given is empty, so the slot length follows the edge while Set and
            // the chosen profiles are left alone.
            slot.L = Length;
            if (!Kind.Silent) {
                Record.OLDW = Kind.Dialog.SpinEdit1.Value();
                Record.Set = true;
                Kind.Update(Kind.Dialog.Slot(j).Text(), Record, j, Kind.Catalogue);
            } else if (Kind.RaiseShortLength && Record.OLDW > 0 && Record.OLDW < slot.L) {
                // An OLDW of 0 means the size of the edge and must stay 0. An entered 1200 becomes
                // 1300 when the edge grows to 1300, but stays 1200 when the edge shrinks to 1100.
                Record.OLDW = slot.L;
            }
        } else if (Given == Answer::Remove) {
            Record.Set = false;
        }
    }
}

// The edge being asked is drawn red, and black again once answered.
void DrawEdge(QImage &Picture, LinePoint P1, LinePoint P2, double Scale, bool Current)
{
    // Must come before the painter, since QPainter cannot paint on a null QImage.
    EnsurePicture(Picture, EdgeProfileRuns::DefaultPictureSize);
    QPainter painter(&Picture);
    painter.setPen(QPen(Current ? Qt::red : Qt::black, PenWidth));
    painter.drawLine(PicturePoint(P1, Scale, EdgeProfileRuns::Margin), PicturePoint(P2, Scale, EdgeProfileRuns::Margin));
}

// Asks for one edge (unless the run is silent) and records the answer;
// MovesOnAnswer: the record takes the edge only when the answer is taken.
// Whether the record took the edge.
bool AskEdge(SegmentProfileRecord &Record, LinePoint P1, LinePoint P2, double Length, const RunKind &Kind,
             bool MovesOnAnswer)
{
    DrawEdge(Kind.Picture, P1, P2, Kind.Scale, true);
    std::optional<Answer> answer;
    if (!Kind.Silent)
        answer = Kind.Dialog.ShowModal();
    // A silent run has no answer, so it is tested separately here. With MovesOnAnswer set, Skip
    // and Remove leave the old coordinates in the record.
    const bool moves = !MovesOnAnswer || answer == Answer::Set || Kind.Silent;
    if (moves) {
        Record.X1 = P1.X;
        Record.Y1 = P1.Y;
        Record.X2 = P2.X;
        Record.Y2 = P2.Y;
    }
    // Called even when the record did not move, because Remove must still clear Set.
    ApplyAnswer(Record, answer, Length, Kind);
    DrawEdge(Kind.Picture, P1, P2, Kind.Scale, false);
    return moves;
}

} // namespace

EdgeProfileRuns::EdgeProfileRuns(const TLineModel &Model, const ModelDesigner &Designer,
                                 CalcEnvironment &Environment, QImage &Image2, QImage &Image3, double &Scale)
    : FModel(Model)
    , FDesigner(Designer)
    , FEnvironment(Environment)
    , FImage2(Image2)
    , FImage3(Image3)
    , FScale(Scale)
{
}

double EdgeProfileRuns::BalconyWidth() const
{
    // RadioButton3 counts for both sides. With only RadioButton1 checked and BSpinEdit2,
    // BSpinEdit6 and BSpinEdit4 at 500, 2000 and 400, the sum is 2500; with RadioButton3 it is
    // 2900.
    const bool left = FDesigner.Checked(QStringLiteral("RadioButton1")) || FDesigner.Checked(QStringLiteral("RadioButton3"));
    const bool right = FDesigner.Checked(QStringLiteral("RadioButton2")) || FDesigner.Checked(QStringLiteral("RadioButton3"));
    const int width = (left ? FDesigner.SpinValue(QStringLiteral("BSpinEdit2")) : 0)
                      + FDesigner.SpinValue(QStringLiteral("BSpinEdit6"))
                      + (right ? FDesigner.SpinValue(QStringLiteral("BSpinEdit4")) : 0);
    // Turns the entered size into model units; Raspr multiplies by the same drawing scale to get
    // the length back. Raspr calls this only after its check that the contour has a positive
    // extent.
    return width / FModel.DrawScale();
}

void EdgeProfileRuns::Raspr()
{
    DataSet &catalogue = FEnvironment.t_rassh();
    if (catalogue.IsEmpty())
        return;
    const ContourExtents extents = ContourExtentsOf(FModel);
    // This value is the divisor of the scale below, so a run with nothing to draw has to stop
    // before that.
    const double largest = std::max(extents.Right, extents.Bottom);
    if (largest <= 0)
        return;
    EnsurePicture(FImage2, DefaultPictureSize);
    // Pixels per model unit with the margin kept free on both sides: a picture 400 wide and a
    // largest extent of 1750 give (400 - 50) / 1750 = 0.2.
    FScale = (FImage2.width() - 2 * Margin) / largest;
    // The final false means that a silent extender run updates the slot lengths but does not raise
    // an entered OLDW.
    const RunKind kind{FImage2, RasprF(), catalogue, &UpdateRASSH, FScale, Recalc().ProfilesSilentRun, false};
    const double factor = FModel.DrawScale();
    // Created after the early returns, because its constructor empties the table.
    TableRenumbering table(ModelFile().AProfile, "ExtenderTable");
    for (const OuterEdge &edge : OuterEdges(FModel))
        AskEdge(table.Next(), edge.P1, edge.P2, edge.Length() * factor, kind, false);
    // The block's record follows those of the outer edges: with four edges it is the fifth.
    if (FDesigner.ModelTip() == BalconyBlock) {
        // The bottom line of the whole block, which only a taken answer
        // moves the record onto.
        SegmentProfileRecord &record = table.Next();
        const LinePoint end{BalconyWidth(), 0};
        // The end angles are written only when the record took the line; otherwise they keep what
        // the record held before.
        if (AskEdge(record, {0, 0}, end, end.X * factor, kind, true))
            record.EndAngle1 = record.EndAngle2 = EndAngleOfBalcony;
    }
    Vvedris();
}

bool EdgeProfileRuns::PricPr()
{
    DataSet &catalogue = FEnvironment.t_pricl();
    if (catalogue.IsEmpty())
        return false;
    // The scale is used as the last Raspr or Vvedris left it; this run computes none before
    // asking. The final true lets a silent run raise entered lengths that the edge outgrew.
    const RunKind kind{FImage3, PricprF(), catalogue, &UpdatePRICL, FScale, Recalc().ProfilesSilentRun, true};
    const double factor = FModel.DrawScale();
    TableRenumbering table(ModelFile().SProfile, "SpecialProfileTable");
    for (const OuterEdge &edge : OuterEdges(FModel))
        AskEdge(table.Next(), edge.P1, edge.P2, edge.Length() * factor, kind, false);
    Vvedris();
    return true;
}

void EdgeProfileRuns::Setprics(LinePoint P1, LinePoint P2, int DI, bool ASetUP, bool Barred)
{
    DataSet &catalogue = FEnvironment.t_pricl();
    if (catalogue.IsEmpty())
        return;
    EdgeProfileDialog &dialog = PricprF();
    std::vector<SegmentProfileRecord> &table = ModelFile().SProfile;
    const std::vector<OuterEdge> edges = OuterEdges(FModel);
    // Does not renumber: records keep their index, surplus ones are cut off and new ones are added
    // at the end. The cap leaves an excess of edges to the check in the loop, which raises its
    // error at index 1000, before table[n] is reached.
    table.resize(std::min(edges.size(), std::size_t(MaxRecords)));
    const double factor = FModel.DrawScale();
    for (std::size_t n = 0; n < edges.size(); ++n) {
        CheckRecordNumber(n, "SpecialProfileTable");
        const OuterEdge &edge = edges[n];
        const bool along = SameCoords(P1, edge.P1) && SameCoords(P2, edge.P2);
        const bool against = SameCoords(P1, edge.P2) && SameCoords(P2, edge.P1);
        // The search does not stop at a match, so each outer edge with these end points is
        // handled.
        if (!along && !against)
            continue;
        SegmentProfileRecord &record = table[n];
        DrawEdge(FImage3, P1, P2, FScale, true);
        dialog.ComboBox1.SetItemIndex(DI);
        // Three outcomes: true places the profile, false removes it, and empty leaves the record
        // untouched.
        std::optional<bool> place;
        if (ASetUP) {
            // The zero line written for a barred edge counts as empty too, so a profile with an
            // NDEF of 4 can be placed there again later.
            const bool emptyLine = record.X1 == record.X2 && record.Y1 == record.Y2;
            // DI counts from 0 and NDEF from 1, so the first list entry, DI 0, reads NDEF[1]. A
            // value of 4 places the profile only on a record without a line; other values place it
            // regardless.
            if (dialog.NDEF[std::size_t(DI + 1)] != 4 || emptyLine)
                place = true;
            if (Barred) {
                // Tested last so that it overrides the placement decided above.
                place = false;
                record.X1 = record.Y1 = record.X2 = record.Y2 = 0;
            }
        } else {
            const Answer answer = dialog.ShowModal();
            if (answer != Answer::Skip)
                place = answer == Answer::Set;
        }
        // The length is decided once for the edge: a kept length grows
        // with the edge, none takes the dialog's.
        const double length = dialog.SpinEdit1.Value();
        const double edgeLength = edge.Length() * factor;
        // Read before the loop overwrites OLDW. In automatic placement a kept 1200, an edge of
        // 1300 and a dialog length of 0 give 1300; with nothing kept the result is the dialog's 0,
        // meaning the edge size.
        const double keptLength = ASetUP && record.OLDW > 0 ? std::max({record.OLDW, edgeLength, length}) : length;
        for (int j = 1; j <= 3 && place; ++j) {
            if (!*place) {
                record.Set = false;
                continue;
            }
            // Coordinates are stored in the edge's own direction, even when P1 and P2 came in
            // reversed.
            record.X1 = edge.P1.X;
            record.Y1 = edge.P1.Y;
            record.X2 = edge.P2.X;
            record.Y2 = edge.P2.Y;
            // L holds the real edge length, OLDW the entered or kept one; the two may differ.
            record.Slots[std::size_t(j - 1)].L = edgeLength;
            record.OLDW = keptLength;
            record.Set = true;
            // In automatic placement slots 2 and 3 are then updated again with an empty name,
            // which clears their ARTICUL and ORName and so keeps them out of the label.
            UpdatePRICL(dialog.Slot(j).Text(), record, j, catalogue);
            // The automatic placement fills slot 1 only.
            if (ASetUP && j > 1)
                UpdatePRICL(QString(), record, j, catalogue);
        }
        DrawEdge(FImage3, P1, P2, FScale, false);
    }
    Vvedris();
}

void EdgeProfileRuns::Vvedris()
{
    const ContourExtents extents = ContourExtentsOf(FModel);
    // Guards the division below and leaves both pictures and the scale as they were.
    if (extents.Right == 0 || extents.Bottom == 0)
        return;
    EnsurePicture(FImage2, DefaultPictureSize);
    EnsurePicture(FImage3, DefaultPictureSize);
    // Computed from the width of Image2 but used for both pictures, so the two drawings share one
    // scale.
    const double scale = (FImage2.width() - 2 * Margin) / std::max(extents.Right, extents.Bottom);
    FScale = scale;
    const std::vector<OuterEdge> edges = OuterEdges(FModel);
    const ModelFileGlobals &tables = ModelFile();
    for (const auto &[picture, table] : {std::pair{&FImage2, &tables.AProfile}, std::pair{&FImage3, &tables.SProfile}}) {
        // Wipes whatever the runs drew edge by edge; edges and labels are then rebuilt from the
        // model and the tables.
        picture->fill(Qt::white);
        QPainter painter(picture);
        painter.setPen(QPen(Qt::black, PenWidth));
        for (const OuterEdge &edge : edges)
            painter.drawLine(PicturePoint(edge.P1, scale, Margin), PicturePoint(edge.P2, scale, Margin));
        const QFontMetrics metrics(painter.font());
        for (const SegmentProfileRecord &record : *table) {
            // A removed record may still hold its profiles, so Set alone decides whether a label
            // appears.
            if (!record.Set)
                continue;
            const QString label = EdgeLabel(record);
            // The place comes from the record's stored line, not from the current edge, so a
            // record has to be moved before its label follows.
            const QPoint middle = PicturePoint({(record.X1 + record.X2) / 2, (record.Y1 + record.Y2) / 2}, scale, Margin);
            // Centres the box on the line's middle: a label 60 wide and 14 high around (200, 100)
            // starts at (170, 93).
            const QRect box(middle.x() - metrics.horizontalAdvance(label) / 2, middle.y() - metrics.height() / 2,
                            metrics.horizontalAdvance(label), metrics.height());
            // The label covers the edge under it, as text on a white ground.
            painter.fillRect(box, Qt::white);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, label);
        }
    }
}

void EdgeProfileRuns::UpdateRASSH(const QString &NAME, SegmentProfileRecord &Record, int j, DataSet &PDS)
{
    SegmentProfileSlot &slot = Record.Slots[std::size_t(j - 1)];
    if (!FindSlotProfile(NAME, slot, PDS))
        return;
    TakeCommonFields(slot, PDS);
    // Extenders take ALIGN from the field Allign, special profiles from RASSH.
    slot.ALIGN = Integer(PDS, QStringLiteral("Allign"));
    Form4().GetORName(Integer(PDS, QStringLiteral("OR_ID")), QString(), slot.ORName, QString());
}

void EdgeProfileRuns::UpdatePRICL(const QString &NAME, SegmentProfileRecord &Record, int j, DataSet &PDS)
{
    SegmentProfileSlot &slot = Record.Slots[std::size_t(j - 1)];
    if (!FindSlotProfile(NAME, slot, PDS))
        return;
    TakeCommonFields(slot, PDS);
    // RES and OFFERDSC are filled only for special profiles; UpdateRASSH leaves them alone.
    slot.RES = Number(PDS, QStringLiteral("ZRES"));
    slot.ALIGN = Integer(PDS, QStringLiteral("RASSH"));
    slot.OFFERDSC = Text(PDS, QStringLiteral("OPISANIE"));
    Form4().GetORName(Integer(PDS, QStringLiteral("OR_ID")), slot.ARTICUL, slot.ORName, QString());
}

QString EdgeProfileRuns::EdgeLabel(const SegmentProfileRecord &Record)
{
    QStringList parts;
    for (const SegmentProfileSlot &slot : Record.Slots) {
        // With DSC "A" in the first slot, and ARTICUL "B 20" without a DSC in the second, the
        // parts are "A" and "B".
        if (!slot.ARTICUL.isEmpty())
            parts << (slot.DSC.isEmpty() ? slot.ARTICUL.section(QLatin1Char(' '), 0, 0) : slot.DSC);
    }
    QString label = parts.join(QLatin1Char('+'));
    // A length of 0 stands for the edge size and is left out; others are rounded to a whole
    // number, so 1200.4 gives "x1200".
    if (Record.OLDW != 0)
        label += QStringLiteral("x") + QString::number(qint64(std::nearbyint(Record.OLDW)));
    // The blanks widen the white box that Vvedris paints, leaving a gap between the text and the
    // edge line.
    return QLatin1Char(' ') + label + QLatin1Char(' ');
}
