/*
 * Builds a new construction straight into the model's numbered levels, from a dialog shape or a
 * template grid. Each builder calls StartModel, appends the frame outline to level 0 and redraws;
 * divisions, sash codes and imposts of the higher levels come after that redraw. FImage carries
 * the data and the current selection, while FHost switches level tabs and aligns whichever line is
 * selected at that moment, so a line is added, redrawn, selected and aligned in that order. The
 * template path ends on level 9, where ChangeSizes then walks the list of sizes.
 */
#include "editor/core/new_model.h"

#include "editor/core/main_size_dialog.h"
#include "editor/core/model_templates.h"
#include "editor/core/query_size.h"
#include "model/geometry/contur_containment.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <QScopeGuard>
#include <QStringLiteral>

#include <algorithm>
#include <cmath>

namespace {

// Tags of the dialog's tabs.
constexpr int RectangleTag = 0;
constexpr int PolygonTag = 2;
constexpr int BalconyTag = 3;
constexpr int ArchTag = 4;
constexpr int CircleTag = 6;

// Kinds of the line alignment commands used here.
constexpr int AlignIntoJoint = 11;
constexpr int AlignToLeftSide = 21;
constexpr int AlignToRightSide = 23;

// Selection type of a line. The select index then counts in the lines of the current level, so the
// level has to be set before a line is selected and aligned.
constexpr int SelectedLine = 5;

const ModelName DP("DP");
const ModelName DName("DName");
const ModelName Sizes("Sizes");
const ModelName SizeP("P");
const ModelName SizeL("L");
const ModelName SizeML("ML");

int Spin(const MainSizeDialog &Dialog, const char *Name)
{
    return Dialog.SpinValue(QString::fromLatin1(Name));
}

// Halves go to the even neighbour in the default rounding mode: 466.5 gives 466 and 467.5 gives
// 468.
int Nearest(double Value)
{
    return int(std::nearbyint(Value));
}

// Summed height of the template's model rows 1 .. Row (1 = bottom).
int RowsHeight(int Row)
{
    // The table starts with the bottom row at index 0. Row = 0 therefore gives 0, and
    // RowsHeight(Row - 1) is the lower edge of model row Row.
    int height = 0;
    for (int i = 0; i < Row; ++i)
        height += TemplateRowHeights[std::size_t(i)];
    return height;
}

int RowHeight(int Row)
{
    return TemplateRowHeights[std::size_t(Row) - 1];
}

// A cell of the template as the generator's walk meets it: its number and
// the point 350 mm right of its left edge at a third of the row's height.
struct TemplateCell {
    int Number;
    int X;
    int Y;
};

// Every cell, model rows from the top down and cells from right to left.
template <class Visit>
void WalkCells(const ModelTemplate &Data, Visit &&Visitor)
{
    const int W = Data.MaxCells * TemplateCellWidth;
    for (int i = Data.Rows; i >= 1; --i) {
        // i counts rows from the bottom, the template's own tables count them from the top: with
        // three rows, i = 3 reads gridRow 1.
        const int gridRow = Data.Rows - i + 1;
        const int n = Data.RowCells[std::size_t(gridRow)];
        const int y = RowsHeight(i - 1) + RowHeight(i) / 3;
        // Starting half a cell width beyond the right edge lets the first step land inside the
        // last cell. With W = 1400 and n = 3 the step is 467 and x takes 1283, 816 and 349, one
        // point in each of the cells divided at 467 and 934.
        int x = W + TemplateCellWidth / 2;
        for (int position = n; position >= 1; --position) {
            x -= Nearest(double(W) / n);
            Visitor(TemplateCell{Data.RowStart[std::size_t(gridRow)] + position, x, y});
        }
    }
}

// The caller redraws once after a batch of seeds; nothing is updated here.
void AddSeed(TXMLItem *Lines, int XN, int YN, int XK, int YK)
{
    TXMLItem *line = Lines->New();
    SetInt(line, mn::XN, XN);
    SetInt(line, mn::YN, YN);
    SetInt(line, mn::XK, XK);
    SetInt(line, mn::YK, YK);
}

// Every row has as many cells as the first.
bool RowsEven(const ModelTemplate &Data)
{
    // Row 1 is the measure for the others, so a template of a single row is even without a
    // comparison.
    for (int row = 2; row <= Data.Rows; ++row)
        if (Data.RowCells[std::size_t(row)] != Data.RowCells[1])
            return false;
    return true;
}

} // namespace

// Returns a reference so that the session can assign the function in place. The static is created
// on the first call, whichever code makes it.
std::function<void(bool)> &InitNewCalcHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

// Only lines already in level 0 are named, so a builder has to call this after it has added its
// last frame division.
void NameFrameDivisions(TZkImage &Image)
{
    const TXMLItem *divisions = Item(Image.LevelItem(0), mn::Lines);
    for (int i = 0; i < divisions->Count(); ++i)
        SetTxt(Image.GetConfigRecord(divisions->SubItems(i)), DName, QStringLiteral("p_h"));
}

NewModel::NewModel(TZkImage &Image, NewModelHost &Host)
    : FImage(Image)
    , FHost(Host)
{
}

// The hook runs before the designer is cleared, and level 0 is shown before any frame vertex is
// added. Input that may be refused has to be checked ahead of this call, as BuildArch does,
// because the previous construction is cleared here.
void NewModel::StartModel()
{
    if (InitNewCalcHook())
        InitNewCalcHook()(true);
    FHost.ShowLevel(0);
    FImage.ClearDesigner();
}

// Appends to contour 0, so the order of the calls is the order of the outline. R bends the edge
// from this vertex to the next one; the default 0 leaves that edge straight.
void NewModel::AddFrameVertex(double X, double Y, double R)
{
    TXMLItem *frame = Item(Item(FImage.LevelItem(0), mn::Conturs), QStringLiteral("0"));
    TXMLItem *vertex = frame->New();
    SetNum(vertex, mn::X, X);
    SetNum(vertex, mn::Y, Y);
    SetNum(vertex, mn::R, R);
}

// The new line goes to the end of the level's list, which is why callers find it at Count() - 1.
// Redrawing is left to them.
TXMLItem *NewModel::AddLine(int Level, double X1, double Y1, double X2, double Y2)
{
    TXMLItem *line = Item(FImage.LevelItem(Level), mn::Lines)->New();
    SetNum(line, mn::X1, X1);
    SetNum(line, mn::Y1, Y1);
    SetNum(line, mn::X2, X2);
    SetNum(line, mn::Y2, Y2);
    return line;
}

// The profile is kept in the line's config record, not on the line item itself.
void NewModel::SetLineProfile(TXMLItem *Line, int Value)
{
    SetInt(FImage.GetConfigRecord(Line), DP, Value);
}

void NewModel::SelectLine(int Index)
{
    FImage.SetSelectType(SelectedLine);
    FImage.SetSelectIndex(Index);
}

void NewModel::NewModelAExecute()
{
    MainSizeDialog *dialog = CurrentMainSizeDialog();
    if (!dialog)
        return;
    // Cleared before the dialog opens, so a cancel also leaves the default line name empty.
    FImage.SetDefLineName(QString());
    if (!dialog->ShowModal())
        return;
    switch (dialog->ActiveTag()) {
    case RectangleTag:
        BuildRectangle(*dialog);
        break;
    case BalconyTag:
        BuildBalcony(*dialog);
        break;
    case PolygonTag:
        BuildPolygon(*dialog);
        break;
    case ArchTag:
        BuildArch(*dialog);
        break;
    case CircleTag:
        BuildCircle(*dialog);
        break;
    // An unlisted tab builds nothing and keeps the present construction, since StartModel is
    // called by the builders only.
    default:
        break;
    }
}

void NewModel::BuildRectangle(const MainSizeDialog &Dialog)
{
    const int W = Spin(Dialog, "RSpinEdit2");
    const int H = Spin(Dialog, "RSpinEdit1");
    StartModel();
    // The outline starts at the lower left corner and goes up, right and down again; y grows
    // upwards.
    AddFrameVertex(0, 0);
    AddFrameVertex(0, H);
    AddFrameVertex(W, H);
    AddFrameVertex(W, 0);
    FImage.UpdateDrawing(true);
    FHost.ShowLevel(1);
}

// K is the radius, so K = 500 puts the two vertices at x = 0 and x = 1000. Their distance is
// exactly twice the radius, which makes each edge a half circle; the second one closes back to the
// first vertex.
void NewModel::BuildCircle(const MainSizeDialog &Dialog)
{
    const int K = Spin(Dialog, "KSpinEdit1");
    StartModel();
    // Two half circles.
    AddFrameVertex(0, K, K);
    AddFrameVertex(2 * K, K, K);
    FImage.UpdateDrawing(true);
    FHost.ShowLevel(1);
}

void NewModel::BuildPolygon(const MainSizeDialog &Dialog)
{
    StartModel();
    AddFrameVertex(Spin(Dialog, "MSpinEdit3"), Spin(Dialog, "MSpinEdit4"), Spin(Dialog, "MSpinEdit10"));
    AddFrameVertex(Spin(Dialog, "MSpinEdit1"), Spin(Dialog, "MSpinEdit2"), Spin(Dialog, "MSpinEdit13"));
    // The extra points go between the two fixed ones above and the two fixed ones below, because
    // the outline follows the order of adding. A count of 2 reads _1SP1 to _3SP2 and gives six
    // vertices.
    const int points = Spin(Dialog, "MSpinEdit9");
    for (int i = 1; i <= points; ++i) {
        const QString n = QString::number(i);
        AddFrameVertex(Dialog.SpinValue(QStringLiteral("_1SP") + n),
                       Dialog.SpinValue(QStringLiteral("_2SP") + n),
                       Dialog.SpinValue(QStringLiteral("_3SP") + n));
    }
    AddFrameVertex(Spin(Dialog, "MSpinEdit7"), Spin(Dialog, "MSpinEdit8"), Spin(Dialog, "MSpinEdit11"));
    AddFrameVertex(Spin(Dialog, "MSpinEdit5"), Spin(Dialog, "MSpinEdit6"), Spin(Dialog, "MSpinEdit12"));
    FImage.UpdateDrawing(true);
    FHost.ShowLevel(1);
}

void NewModel::BuildArch(const MainSizeDialog &Dialog)
{
    const int W = Spin(Dialog, "ASpinEdit2");
    const int height = Spin(Dialog, "ASpinEdit1");
    int S = Spin(Dialog, "ASpinEdit3");
    // Refused before anything is cleared: without a rise there is no arc.
    if (W <= 0 || height <= 0 || S < 0 || height - S <= 0)
        throw Exception(QStringLiteral("{Арка должна иметь подъём и размеры больше нуля}!"));
    // An arch higher than a half circle is a half circle on taller sides.
    if (W / 2.0 < height - S)
        S = height - W / 2;
    const double rise = height - S;
    // Radius from chord and rise: W = 1000 and a rise of 400 give (1000000 + 640000) / 8 / 400 =
    // 512.5. At a rise of 500, the cap for this width, the result is 500, a half circle.
    const double R = (double(W) * W + 4 * rise * rise) / 8 / rise;

    StartModel();
    // With S = 0 the sides have no length, so their corners are left out: the outline is then only
    // this vertex and the arc's start at (0, 0), whose edge returns here.
    AddFrameVertex(W, 0);
    if (S > 0)
        AddFrameVertex(0, 0);
    AddFrameVertex(0, S, R);
    if (S > 0)
        AddFrameVertex(W, S);
    FImage.UpdateDrawing(true);
    FImage.SetLevel(1);
    if (S > 0 && Dialog.Checked(QStringLiteral("ACheckBox1"))) {
        TXMLItem *impost = AddLine(1, 0, S / 2.0, W, S / 2.0);
        FImage.UpdateDrawing(true);
        SetLineProfile(impost, 1);
        // The impost is the first line on level 1 of the new construction, and level 1 is already
        // current, so index 0 means it. The alignment acts on this selection.
        SelectLine(0);
        FHost.LineAlign(AlignIntoJoint);
    }
    FHost.ShowLevel(1);
}

void NewModel::BuildBalcony(const MainSizeDialog &Dialog)
{
    const bool both = Dialog.Checked(QStringLiteral("RadioButton3"));
    const bool left = both || Dialog.Checked(QStringLiteral("RadioButton1"));
    const bool right = both || Dialog.Checked(QStringLiteral("RadioButton2"));
    const int Dw = Spin(Dialog, "BSpinEdit6"), Dh = Spin(Dialog, "BSpinEdit5");
    const int Lw = left ? Spin(Dialog, "BSpinEdit2") : 0, Lh = left ? Spin(Dialog, "BSpinEdit1") : 0;
    const int Rw = right ? Spin(Dialog, "BSpinEdit4") : 0, Rh = right ? Spin(Dialog, "BSpinEdit3") : 0;
    const int H = std::max({Dh, Lh, Rh});
    const int W = Lw + Dw + Rw;

    StartModel();
    // Door and windows share their top edge at H and hang down from it. A door of 700 x 2100 with
    // a left window of 900 x 1400 gives (0, 2100), (1600, 2100), (1600, 0), (900, 0), (900, 700)
    // and (0, 700). A side without a window adds no vertices, which avoids edges of zero width.
    AddFrameVertex(0, H);
    AddFrameVertex(W, H);
    if (Rw > 0) {
        AddFrameVertex(W, H - Rh);
        AddFrameVertex(Lw + Dw, H - Rh);
    }
    AddFrameVertex(Lw + Dw, H - Dh);
    AddFrameVertex(Lw, H - Dh);
    if (Lw > 0) {
        AddFrameVertex(Lw, H - Lh);
        AddFrameVertex(0, H - Lh);
    }
    FImage.UpdateDrawing(true);

    const TXMLItem *frameLines = Item(FImage.LevelItem(0), mn::Lines);
    // A division line in each window, moved to the door's side.
    if (Lw > 0) {
        AddLine(0, Lw / 2.0, H, Lw / 2.0, H - Lh);
        FImage.UpdateDrawing(true);
        // The division just added is the last in the list. Its index depends on whether the other
        // window exists, so it is taken from the count after the add.
        SelectLine(frameLines->Count() - 1);
        FHost.LineAlign(AlignToRightSide);
    }
    if (Rw > 0) {
        AddLine(0, Lw + Dw + Rw / 2.0, H, Lw + Dw + Rw / 2.0, H - Rh);
        FImage.UpdateDrawing(true);
        SelectLine(frameLines->Count() - 1);
        FHost.LineAlign(AlignToLeftSide);
    }

    TXMLItem *sashCodes = Item(FImage.LevelItem(2), mn::SashCodes);
    // The door's contour is taken as number 0 when nothing stands to its left and as number 1
    // behind a left window. The two codes open to opposite sides.
    if (Lw < 1)
        Item(sashCodes, SKey(0))->SetAsInteger(9);
    else
        Item(sashCodes, SKey(1))->SetAsInteger(10);

    FImage.SetLevel(3);
    TXMLItem *impost = AddLine(3, Lw, H - Dh / 2.0, Lw + Dw, H - Dh / 2.0);
    FImage.UpdateDrawing(true);
    SetLineProfile(impost, 1);
    SelectLine(0);
    FHost.AlignStvImpostUP();

    FImage.SetLevel(9);
    NameFrameDivisions(FImage);
    FHost.ShowLevel(9);
}

void NewModel::GenerateSnadartModelAExecute(const ModelTemplateGrid &Grid)
{
    FImage.SetDefLineName(QString());
    ModelTemplate data;
    if (!ModelTemplateToData(GetModelName(Grid), data))
        return;
    // Uprights through the whole height need the same number of cells in each row. Rows of 2 and 3
    // cells, for instance, fall back to being divided row by row.
    if (data.VFlag && !RowsEven(data))
        data.VFlag = false;
    GenerateTemplate(data);
    // The sizes come from level 9, which GenerateTemplate shows as its last step, so the order of
    // these calls matters. Both types of chain 1 are asked before chain 0.
    ChangeSizes(1, 1);
    ChangeSizes(2, 1);
    ChangeSizes(1, 0);
    ChangeSizes(2, 0);
}

void NewModel::GenerateTemplate(const ModelTemplate &Data)
{
    StartModel();
    const int H = RowsHeight(Data.Rows);
    const int W = Data.MaxCells * TemplateCellWidth;
    AddFrameVertex(0, 0);
    AddFrameVertex(0, H);
    AddFrameVertex(W, H);
    AddFrameVertex(W, 0);
    FImage.UpdateDrawing(true);

    FHost.ShowLevel(1);
    TXMLItem *lines = Item(FImage.LevelItem(1), mn::Lines);
    if (!Data.VFlag) {
        // Full-width horizontals come first, then each row gets its own uprights, so the rows may
        // differ in their number of cells.
        for (int i = 1; i < Data.Rows; ++i)
            AddSeed(lines, 0, RowsHeight(i), W, RowsHeight(i));
        for (int i = Data.Rows; i >= 1; --i) {
            const int n = Data.RowCells[std::size_t(Data.Rows - i + 1)];
            const int mid = RowsHeight(i - 1) + RowHeight(i) / 2;
            int x = 0;
            for (int k = 1; k < n; ++k) {
                // The step is rounded before it is summed, just as in WalkCells, so the divisions
                // and the probing points shift together.
                x += Nearest(double(W) / n);
                AddSeed(lines, x, mid - 1, x, mid + 2);
            }
        }
    } else {
        // Here the uprights come first, as stubs at half the height, and each column is then
        // crossed by its own horizontal stubs.
        for (int k = 1; k < Data.MaxCells; ++k) {
            const int x = Nearest(double(W) / Data.MaxCells * k);
            AddSeed(lines, x, H / 2 - 1, x, H / 2 + 1);
        }
        for (int c = Data.MaxCells; c >= 1; --c) {
            const int x = (c - 1) * TemplateCellWidth + TemplateCellWidth / 2;
            for (int i = Data.Rows - 1; i >= 1; --i)
                AddSeed(lines, x - 1, RowsHeight(i), x + 1, RowsHeight(i));
        }
    }
    const auto fixed = [&Data](const TemplateCell &Cell) {
        return Data.Codes[std::size_t(Cell.Number)] == 16;
    };
    const auto divided = [&Data](const TemplateCell &Cell) {
        return Data.Flags[std::size_t(Cell.Number)];
    };
    // Only fixed cells get their dividing line on level 1. The opening ones wait for level 3, so
    // that their sash is still one contour when its code is set on level 2.
    WalkCells(Data, [&](const TemplateCell &Cell) {
        if (divided(Cell) && fixed(Cell))
            AddSeed(lines, Cell.X - 1, Cell.Y, Cell.X + 1, Cell.Y);
    });
    FImage.UpdateDrawing(true);

    FHost.ShowLevel(2);
    const TXMLItem *sashes = Item(FImage.LevelItem(2), mn::Conturs);
    TXMLItem *sashCodes = Item(FImage.LevelItem(2), mn::SashCodes);
    WalkCells(Data, [&](const TemplateCell &Cell) {
        if (fixed(Cell))
            return;
        // The order of the contours need not match the template's cell numbers, so the cell's
        // inner point finds its contour. When no contour holds the point, the code is dropped.
        const int contur = FindConturAtPoint(sashes, Cell.X, Cell.Y);
        if (contur >= 0)
            Item(sashCodes, SKey(contur))->SetAsInteger(Data.Codes[std::size_t(Cell.Number)]);
    });

    FHost.ShowLevel(3);
    TXMLItem *sashLines = Item(FImage.LevelItem(3), mn::Lines);
    WalkCells(Data, [&](const TemplateCell &Cell) {
        if (divided(Cell) && !fixed(Cell))
            AddSeed(sashLines, Cell.X - 1, Cell.Y, Cell.X + 1, Cell.Y);
    });
    FImage.UpdateDrawing(true);
    FHost.ShowLevel(9);
}

void NewModel::ChangeSizes(int T, int P)
{
    // A redraw while a size is asked, and the accepted size's own, rebuild the
    // list: it is read again each time and the asked record held apart.
    for (int i = 0; i < Item(FImage.LevelItem(9), Sizes)->Count(); ++i) {
        const TXMLItem *listed = Item(FImage.LevelItem(9), Sizes)->SubItems(i);
        if (Int(listed, mn::T) != T || Int(listed, SizeP) != P)
            continue;
        HeldSizeRecord size(listed);
        // The copied record dies at the end of each pass, so the shared pointer to it is cleared
        // on every way out, also when applying the size throws. The guard is declared after the
        // copy and thus runs before the copy is destroyed.
        const auto forget = qScopeGuard([] { QuerySize().Record = nullptr; });
        // A cancel skips only this size and the loop goes on to the next match.
        if (QuerySize(Nearest(Num(size.Get(), SizeL)), Nearest(Num(size.Get(), SizeML)), size.Get()))
            FImage.ChangeSizeOk(1);
    }
}
