/*
 * Stores, previews, loads and deletes whole model documents as blobs in a table, and fills an
 * empty table with ready-made models. A starter model is built in a temporary image through level,
 * line and binding calls, then takes the same path as a user's save: reserve an ID, append a
 * record, apply. On the way back the current record is first read into the preview image, and
 * LoadPreviewed hands that document to the working image, so PreviewCurrent has to run before it.
 */
#include "editor/core/model_library.h"

#include "editor/core/line_align.h"
#include "editor/core/new_model.h"
#include "editor/core/offscreen_view.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QScopeGuard>

#include <utility>
#include <vector>

namespace {

const QString IdField = QStringLiteral("ID");
const QString NameField = QStringLiteral("NAME");
const QString DataField = QStringLiteral("DATA");
const ModelName DP("DP");

// The selection type of a whole line; the mouse editing uses 3 and 4 for its two ends.
constexpr int SelectedLine = 5;
// Binding kinds of the starter models' lines.
constexpr int AlignLeft = 1;
constexpr int AlignRight = 3;
constexpr int AlignIntoJoint = 11;

// R belongs to the edge that starts at this vertex. The arched model gives 800 at (0, 1200), so
// its top edge, running to (1200, 1200), is an arc while the other edges stay straight.
struct Vertex {
    double X, Y, R = 0;
};

struct Segment {
    double X1, Y1, X2, Y2;
};

// A starter model: its frame, division lines on one level bound in turn
// (always the first line of the level, which moves to the end when bound),
// an opened sash and a sash impost bound to the frame above.
struct StarterModel {
    const char *Name;
    std::vector<Vertex> Frame;
    int LineLevel;
    std::vector<Segment> Lines;
    // Entry i binds line i: the builder picks the first line each time, and the one just bound has
    // moved to the end.
    std::vector<int> Aligns;
    int SashContur; // -1: no sash opens
    int SashCode;
    bool SashImpost;
    Segment Impost;
};

const std::vector<StarterModel> &StarterModels()
{
    // In the model with two windows the line at x 100 is bound to the right, where the nearest
    // upright edge is at 1000, and the line at x 2000 to the left, where it is at 1700.
    static const std::vector<StarterModel> models = {
        {"ББ окно справа",
         {{0, 0}, {0, 2100}, {2100, 2100}, {2100, 700}, {700, 700}, {700, 0}},
         0, {{1000, 2000, 1000, 800}}, {AlignLeft}, 0, 9, true, {100, 500, 600, 500}},
        {"ББ окно слева",
         {{0, 700}, {0, 2100}, {2100, 2100}, {2100, 0}, {1400, 0}, {1400, 700}},
         0, {{1000, 2000, 1000, 800}}, {AlignRight}, 1, 10, true, {1500, 500, 2000, 500}},
        {"ББ два окна",
         {{0, 700}, {0, 2100}, {2700, 2100}, {2700, 700}, {1700, 700}, {1700, 0}, {1000, 0}, {1000, 700}},
         0, {{100, 2000, 100, 800}, {2000, 2000, 2000, 800}}, {AlignRight, AlignLeft}, 1, 9, true,
         {1100, 500, 1600, 500}},
        {"Арка с импостом",
         {{0, 0}, {0, 1200, 800}, {1200, 1200}, {1200, 0}},
         1, {{100, 500, 900, 500}}, {AlignIntoJoint}, -1, 0, false, {}},
    };
    return models;
}

TXMLItem *AddLine(TZkImage &Image, int Level, const Segment &S)
{
    TXMLItem *line = Item(Image.LevelItem(Level), mn::Lines)->New();
    SetNum(line, mn::X1, S.X1);
    SetNum(line, mn::Y1, S.Y1);
    SetNum(line, mn::X2, S.X2);
    SetNum(line, mn::Y2, S.Y2);
    return line;
}

void SelectFirstLine(TZkImage &Image)
{
    Image.SetSelectType(SelectedLine);
    Image.SetSelectIndex(0);
}

// Builds the model into Image, an empty construction with its Config set.
void BuildStarterModel(TZkImage &Image, const StarterModel &Model)
{
    // Built off screen, yet its bound lines must move as each redraw asks:
    // the division onto the joint before the frames under it are made, the
    // sash impost onto the frame it is bound to (which also gives the impost
    // its drawn ends).
    OffscreenView view;
    // The view is a local object while Image outlives this function. The guard is declared after
    // the view, so it runs first and Image never holds a pointer to a destroyed view, even after
    // an exception.
    Image.SetView(&view);
    const auto detach = qScopeGuard([&Image] { Image.SetView(nullptr); });
    TXMLItem *frame = Item(Item(Image.LevelItem(0), mn::Conturs), QStringLiteral("0"));
    for (const Vertex &v : Model.Frame) {
        TXMLItem *vertex = frame->New();
        SetNum(vertex, mn::X, v.X);
        SetNum(vertex, mn::Y, v.Y);
        SetNum(vertex, mn::R, v.R);
    }
    Image.UpdateDrawing(true);
    if (Model.LineLevel != Image.Level())
        Image.SetLevel(Model.LineLevel);
    std::vector<TXMLItem *> lines;
    for (const Segment &s : Model.Lines)
        lines.push_back(AddLine(Image, Model.LineLevel, s));
    Image.UpdateDrawing(true);
    // Imposts take their profile by default; the windows' division lines
    // name theirs at the end.
    if (Model.LineLevel > 0)
        for (TXMLItem *line : lines)
            SetInt(Image.GetConfigRecord(line), DP, 1);
    for (int kind : Model.Aligns) {
        // Align works on the selection, so the line has to be selected anew before each call.
        SelectFirstLine(Image);
        LineAlign(Image).Align(kind);
    }
    if (Model.SashContur >= 0)
        Item(Item(Image.LevelItem(2), mn::SashCodes), SKey(Model.SashContur))->SetAsInteger(Model.SashCode);
    if (Model.SashImpost) {
        Image.SetLevel(3);
        TXMLItem *impost = AddLine(Image, 3, Model.Impost);
        Image.UpdateDrawing(true);
        SetInt(Image.GetConfigRecord(impost), DP, 1);
        SelectFirstLine(Image);
        LineAlign(Image).AlignStvImpostUP();
    }
    Image.SetLevel(9);
    NameFrameDivisions(Image);
}

bool Confirmed(const QString &Question)
{
    return MessageDlg(Question, TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOk;
}

} // namespace

// Keeps references to the table and both images, which must therefore outlive the library; the two
// callbacks are moved in.
ModelLibrary::ModelLibrary(DataSet &Models, TZkImage &Image, TZkImage &Preview, ReserveId Reserve,
                           BeforeLoad Prepare)
    : FModels(Models)
    , FImage(Image)
    , FPreview(Preview)
    , FReserve(std::move(Reserve))
    , FPrepare(std::move(Prepare))
{
}

// Raising here keeps an unusable number out of the table, because both callers reserve the ID
// before they append a record.
int ModelLibrary::NewId() const
{
    const int id = FReserve();
    if (id <= 0)
        throw EDatabaseError(QStringLiteral("{Не удалось получить номер новой модели}"));
    return id;
}

void ModelLibrary::Apply()
{
    FModels.ApplyUpdates(-1);
}

bool ModelLibrary::CurrentHasModel() const
{
    // The order matters: the field is read only after the table is known to be open and to have a
    // record.
    return FModels.Active() && !FModels.IsEmpty() && !FModels.FieldByName(DataField)->AsBytes().isEmpty();
}

void ModelLibrary::SeedStarterModels()
{
    // Only an empty library is seeded: every record of a library in use is
    // its user's, whatever its name.
    if (!FModels.Active() || !FModels.IsEmpty())
        return;
    const TXMLItem *config = FindItem(FImage.Root(), mn::Config);
    FModels.DisableControls();
    // Undoes the line above when the function is left, also when NewId raises halfway through the
    // models.
    const EnableControlsOnExit enable(FModels);
    const auto store = [&](const QString &Name, const std::function<void(TZkImage &)> &Build) {
        // Reserved before anything is built, so a refusal appends no record for this model.
        const int id = NewId();
        TZkImage image;
        image.ClearDesigner();
        if (config)
            Item(image.Root(), mn::Config)->CopyFrom(config);
        Build(image);
        AppendRecord(FModels, [&] {
            FModels.FieldByName(IdField)->SetAsInteger(id);
            FModels.FieldByName(NameField)->SetAsString(Name);
            SaveToBlob(*image.Data(), *FModels.FieldByName(DataField), 0, 0, 0);
        });
        Apply();
    };
    for (const StarterModel &model : StarterModels())
        store(QString::fromUtf8(model.Name), [&model](TZkImage &image) { BuildStarterModel(image, model); });
    TECXMLParser windows;
    windows.LoadFromFile(QStringLiteral(":/models/starter_models.xml"));
    for (int i = 0; i < windows.Root()->Count(); ++i) {
        TXMLItem *window = windows.Root()->SubItems(i);
        store(window->NamedItem(QStringLiteral("Name"))->Text(), [window](TZkImage &image) {
            TXMLItem *levels = window->NamedItem(QStringLiteral("Model"));
            // The name of a stored level node is its number: a node named 3 is copied into level
            // 3.
            for (int level = 0; level < levels->Count(); ++level)
                image.LevelItem(levels->SubItems(level)->Name().toInt())->CopyFrom(levels->SubItems(level));
            image.SetLevel(9);
            NameFrameDivisions(image);
        });
    }
    FModels.First();
}

bool ModelLibrary::PreviewCurrent(bool Force)
{
    if (FModels.State() != DataSetState::Browse || FModels.IsEmpty())
        return false;
    // Asked before Force is looked at, so the comparison with the last previewed record takes
    // place on forced loads too.
    const bool changed = CurrentIDChanged(FModels, IdField);
    if ((!changed && !Force) || !CurrentHasModel())
        return false;
    LoadFromBlob(*FPreview.Data(), *FModels.FieldByName(DataField), 0, 0, 0);
    return true;
}

QImage ModelLibrary::PreviewPicture(QSize Area) const
{
    QImage picture(Area, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without a view the result stays this plain white.
    picture.fill(Qt::white);
    if (ZkImageView *view = FPreview.View())
        view->GetModelDraw(FPreview, picture, 9, 25, 25, 8, 10, 0, -1, false, false, false, false);
    return picture;
}

bool ModelLibrary::LoadPreviewed()
{
    if (!CurrentHasModel())
        return false;
    if (!Confirmed(TranslateText(QStringLiteral("{Загрузить модель из базы?}"))))
        return false;
    // Prepare is optional, and calling an empty std::function would throw.
    if (FPrepare)
        FPrepare();
    // The profile configuration is the user's current choice, not the stored one.
    const TXMLItem *config = FindItem(FImage.Root(), mn::Config);
    // Remembered as a flag because config points into the tree that LoadFromBytes replaces and
    // must not be used after it. The contents wait in a parser of their own, and Config is looked
    // up again in the new tree.
    const bool keep = config != nullptr;
    TECXMLParser kept;
    if (keep)
        kept.Root()->CopyFrom(config);
    FImage.Data()->LoadFromBytes(FPreview.Data()->SaveToBytes());
    if (keep)
        Item(FImage.Root(), mn::Config)->CopyFrom(kept.Root());
    return true;
}

void ModelLibrary::SaveModel()
{
    // Taken before the question because the suggested name ends in the number; ID 12 suggests a
    // name ending in 12. If the user cancels, the number stays reserved and no record is written.
    const int id = NewId();
    QString name = TranslateText(QStringLiteral("{Модель} ")) + QString::number(id);
    if (!InputQuery(TranslateText(QStringLiteral("{Ввод}")), TranslateText(QStringLiteral("{Введите наименование модели}")),
                    name))
        return;
    AppendRecord(FModels, [&] {
        FModels.FieldByName(IdField)->SetAsInteger(id);
        FModels.FieldByName(NameField)->SetAsString(name);
        SaveToBlob(*FImage.Data(), *FModels.FieldByName(DataField), 0, 0, 0);
    });
    Apply();
}

void ModelLibrary::DeleteModel()
{
    if (!FModels.Active() || FModels.IsEmpty())
        return;
    const QString name = FModels.FieldByName(NameField)->AsString();
    if (!Confirmed(FillPlaceholders(TranslateText(QStringLiteral("{Удалить модель \"%s\" из базы}?")), {name})))
        return;
    FModels.Delete();
    Apply();
}
