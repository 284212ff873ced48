/*
 * Turns the form's keys and commands into calls on one shared TZkImage, which holds all the state:
 * zoom, selection, armed tools and sash code. KeyDown is a chain in which the first matching step
 * wins, so the order of its tests decides what a key means for the current selection. Pictures
 * take one path: ExportPicture draws, ExportPng encodes, and SavePicture and CopyPicture pass the
 * bytes on.
 */
#include "editor/core/editor_control.h"

#include "editor/core/mouse_editing.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/picture_helpers.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/whole_file.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>

namespace {

// The direction codes of SegmentDirection that the arrow keys choose.
constexpr int RunsUp = 1;
constexpr int RunsRight = 2;
constexpr int RunsDown = 3;
constexpr int RunsLeft = 4;
// A digit picked the edge itself: no edge runs this way.
constexpr int NoDirection = 99;

// Other modifier bits, such as the keypad one, are masked out, while Ctrl+Shift+Z and Ctrl+Alt+Z
// do not match.
bool ExactlyCtrl(Qt::KeyboardModifiers Modifiers)
{
    return (Modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
}

// An arrow names a side of the contour, and the result is the way that side runs when the outline
// goes clockwise: the left side runs up, the top right, the right side down and the bottom left. 0
// means that the key is no arrow.
int ArrowDirection(int Key)
{
    switch (Key) {
    case Qt::Key_Left:
        return RunsUp;
    case Qt::Key_Up:
        return RunsRight;
    case Qt::Key_Right:
        return RunsDown;
    case Qt::Key_Down:
        return RunsLeft;
    default:
        return 0;
    }
}

bool IsArrow(int Key)
{
    return ArrowDirection(Key) != 0;
}

// Each side is clamped by itself, so the proportions can change: 50 x 20000 becomes 100 x 10000.
QSize ClampedPictureSize(QSize Size)
{
    const auto side = [](int Value) {
        return std::clamp(Value, EditorControl::MinPictureSide, EditorControl::MaxPictureSide);
    };
    return {side(Size.width()), side(Size.height())};
}

} // namespace

bool EditorControl::IncMST()
{
    // A step of 0.25 is exact in binary, so a zoom that starts on a quarter step meets the limits
    // exactly and does not overshoot them.
    if (FImage.UMst() >= MaxZoom)
        return false;
    FImage.SetUMst(FImage.UMst() + ZoomStep);
    FImage.UpdateDrawing(true);
    return true;
}

bool EditorControl::DecMST()
{
    if (FImage.UMst() <= MinZoom)
        return false;
    FImage.SetUMst(FImage.UMst() - ZoomStep);
    FImage.UpdateDrawing(true);
    return true;
}

void EditorControl::DeleteSelection()
{
    if (FImage.SelectType() == 1)
        FImage.DeleteVertex();
    // The type is read again after DeleteVertex, so this test sees the selection as that call left
    // it.
    if (FImage.SelectType() == 5)
        FImage.DeleteLine();
}

void EditorControl::Undo()
{
    FImage.RestoreFromHistory();
}

bool EditorControl::KeyDown(int Key, Qt::KeyboardModifiers Modifiers)
{
    const bool keypad = Modifiers.testFlag(Qt::KeypadModifier);
    // The zoom keys are consumed even at the limit, where the zoom itself stays unchanged.
    if (keypad && Key == Qt::Key_Minus) {
        DecMST();
        return true;
    }
    if (keypad && Key == Qt::Key_Plus) {
        IncMST();
        return true;
    }
    if (Key == Qt::Key_Delete) {
        DeleteSelection();
        return true;
    }
    if (Key == Qt::Key_Z && ExactlyCtrl(Modifiers)) {
        Undo();
        return true;
    }
    // With no tool armed, Esc goes on to the steps below.
    if (Key == Qt::Key_Escape && DisarmTool())
        return true;
    const int type = FImage.SelectType();
    if (type >= 3 && type <= 5 && IsArrow(Key)) {
        const int dx = Key == Qt::Key_Left ? -1 : Key == Qt::Key_Right ? 1 : 0;
        const int dy = Key == Qt::Key_Down ? -1 : Key == Qt::Key_Up ? 1 : 0;
        ZkMouseEditing(FImage).MoveLine(dx, dy);
        return true;
    }
    if (type == 2) {
        int direction = ArrowDirection(Key);
        // Digits are used directly as point indexes: on a contour of 4 points 1, 2 and 3 select an
        // edge, while 4 is turned down and leaves direction at 0. NoDirection is not 0, so a
        // picked edge shares the redraw below without being replaced.
        if (!keypad && Key >= Qt::Key_1 && Key <= Qt::Key_9) {
            // An edge the contour does not have is not selected.
            const int edge = Key - Qt::Key_0;
            if (edge < SelectedConturSize()) {
                FImage.SetSelectIndex(edge);
                direction = NoDirection;
            }
        }
        if (direction != 0) {
            SelectEdgeRunning(direction);
            FImage.UpdateDrawing(true);
            return true;
        }
    }
    // Both property calls are made in turn, and the key is still reported as not consumed.
    if (Key == Qt::Key_Space && FImage.View()) {
        FImage.View()->EditBarProperties(FImage);
        FImage.View()->EditLineProperties(FImage, true);
    }
    return false;
}

bool EditorControl::DisarmTool()
{
    // ContinueSetup does not count as an armed tool, but it is cleared along with the others.
    const bool armed = FImage.SetupLine() || FImage.SetupLines() || FImage.LineAlignTo() || FImage.MoveVertex() ||
                       FImage.SetupDeleteContur() || FImage.SetupConstrType();
    if (!armed)
        return false;
    FImage.SetSetupLine(false);
    FImage.SetSetupLines(false);
    FImage.SetContinueSetup(false);
    FImage.SetLineAlignTo(false);
    FImage.SetMoveVertex(false);
    FImage.SetSetupDeleteContur(false);
    FImage.SetSetupConstrType(false);
    FImage.UpdateDrawing(true);
    return true;
}

int EditorControl::SelectedConturSize() const
{
    const TXMLItem *conturs = FindItem(FImage.LevelItem(FImage.Level()), mn::Conturs);
    const int c = FImage.SelectContur();
    if (!conturs || c < 0 || c >= conturs->Count())
        return 0;
    return conturs->SubItems(c)->Count();
}

void EditorControl::SelectEdgeRunning(int Direction)
{
    // A count above 0 also proves that Conturs exists and that the selected index is in range, so
    // both are used below without a check.
    const int count = SelectedConturSize();
    if (count == 0)
        return;
    const TXMLItem *contur =
        FindItem(FImage.LevelItem(FImage.Level()), mn::Conturs)->SubItems(FImage.SelectContur());
    // There is no early exit, so the last match wins; with no match the selected index stays. The
    // radius is passed as 0, so an arc is judged by its chord.
    for (int i = 0; i < count; ++i) {
        const TXMLItem *a = contur->SubItems(i);
        const TXMLItem *b = contur->SubItems((i + 1) % count);
        if (SegmentDirection(Num(a, mn::X), Num(a, mn::Y), Num(b, mn::X), Num(b, mn::Y), 0) == Direction)
            FImage.SetSelectIndex(i);
    }
}

void EditorControl::Divide(bool Vertical, int Parts)
{
    // Parts pieces need one line fewer: 4 parts take 3 lines. The lower limit of 2 is checked in
    // AskAndDivide, not here.
    if (Vertical)
        FImage.AddNewLines(0, Parts - 1);
    else
        FImage.AddNewLines(Parts - 1, 0);
}

void EditorControl::AskAndDivide(bool Vertical)
{
    QString answer = QStringLiteral("4");
    if (!InputQuery(TranslateText(QStringLiteral("{Введите количество частей}")), QString(), answer))
        return;
    const int parts = WholeNumber(answer);
    if (parts < 2)
        throw ERangeError(QStringLiteral("{Количество частей должно быть не меньше 2}"));
    Divide(Vertical, parts);
}

void EditorControl::ApplySashCode(int Code)
{
    FImage.SetSashCode(Code);
    if (!FImage.SashPopUP)
        return;
    // The code must be set before this call and is reset only afterwards; without a pending popup
    // it stays set for a later click.
    FImage.SetupSashCode(FImage.LastClickX, FImage.LastClickY);
    FImage.SetSashCode(0);
    FImage.SashPopUP = false;
    FImage.UpdateDrawing(true);
}

void EditorControl::SetDisplaySwitch(const QString &Key, bool On)
{
    FImage.DConfig()->NamedItem(Key)->SetAsBoolean(On);
    FImage.UpdateDrawing(true);
}

QImage EditorControl::ExportPicture(QSize Size) const
{
    if (!FImage.View())
        throw Exception(QStringLiteral("{Изображение конструкции недоступно}"));
    QImage picture(ClampedPictureSize(Size), QImage::Format_RGB32);
    picture.fill(Qt::white);
    FImage.View()->GetModelDraw(FImage, picture, 9, 0, 0, 8, 10, 0, -1, false, false, false, false);
    return picture;
}

QByteArray EditorControl::ExportPng(QSize Size) const
{
    QByteArray stream;
    BitmapToStream(ExportPicture(Size), stream);
    return stream;
}

void EditorControl::SavePicture(const QString &FileName, QSize Size) const
{
    if (FileName.isEmpty())
        return;
    // The picture is encoded completely before the file is touched, so a failed export leaves the
    // file alone.
    const QByteArray png = ExportPng(Size);
    SaveWholeFile(FileName, png);
}

void EditorControl::CopyPicture(QSize Size) const
{
    QImage picture;
    // Reading the PNG back gives the clipboard the same picture that SavePicture writes.
    picture.loadFromData(ExportPng(Size), "PNG");
    QGuiApplication::clipboard()->setImage(picture);
}

int EditorControl::WholeNumber(const QString &Text)
{
    bool ok = false;
    // Spaces around the number are accepted, but "3.5", an empty text or a value beyond the int
    // range raises the error, which quotes the text as typed.
    const int value = Text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%s' is not a valid integer value"), {Text});
    return value;
}
