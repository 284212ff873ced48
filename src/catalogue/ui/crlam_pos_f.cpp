/*
 * Offers the lamination options and, for the objects selected in the catalogue list, makes
 * laminated variants with substitution links. N64Click runs the dialog, turns the grid selection
 * into IDs and hands each ID with each ticked option to CreateVariants, which calls
 * CreateLamPosition once or once per ticked colour. The boxes are found by object name, so those
 * names are the link between the dialog and the code that reads it. The work goes through datasets
 * shared in DMC and moves their cursors, so rows are remembered by ID and not by position.
 */
#include "catalogue/ui/crlam_pos_f.h"

#include "catalogue/record_objects.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/edit_object_f.h"
#include "catalogue/ui/id_list_boxes.h"
#include "catalogue/ui/object_refs.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/progress_f.h"
#include "foundation/ui/translate_form.h"
#include "foundation/ui/v_db_grid.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/dialog_buttons.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// For fields the dataset must have, since the result is dereferenced untested; CreateLamPosition
// uses FindField where a field may be missing.
Field &F(DataSet &Data, const char *Name)
{
    return *Data.FieldByName(QString::fromLatin1(Name));
}

// The dialog's boxes in the order they are laid out.
const char *const LaidOut[] = {"CheckBoxN", "CheckBoxV", "CheckBoxDW", "CheckBoxND", "CheckBoxVD",
                               "CheckBoxDM", "CheckBoxD", "CheckBoxNV", "CheckBoxVDM", "CheckBoxNDM"};

// Compares the text of the names, not the pointers; a name that LamOptions lacks gives a box
// without a caption.
QString CaptionOf(const char *Box)
{
    for (const LamOption &option : LamOptions()) {
        if (qstrcmp(option.Box, Box) == 0)
            return QString::fromUtf8(option.Caption);
    }
    return QString();
}

} // namespace

TCrlamPosF::TCrlamPosF(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CrlamPosF"));
    setWindowTitle(QStringLiteral("{Параметры создания объектов замены для ламинации}"));
    resize(520, 420);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *kinds = new QGroupBox(QStringLiteral("{Ламинация}"), this);
    kinds->setObjectName(QStringLiteral("GroupBoxLam"));
    auto *column = new QVBoxLayout(kinds);
    for (const char *name : LaidOut) {
        auto *box = new QCheckBox(CaptionOf(name), kinds);
        box->setObjectName(QString::fromLatin1(name));
        column->addWidget(box);
    }
    column->addStretch();
    row->addWidget(kinds);
    auto *colours = new QGroupBox(QStringLiteral("{ Цвета }"), this);
    colours->setObjectName(QStringLiteral("GroupBoxColors"));
    SBCOLORS = new QScrollArea(colours);
    SBCOLORS->setObjectName(QStringLiteral("SBCOLORS"));
    (new QVBoxLayout(colours))->addWidget(SBCOLORS);
    row->addWidget(colours, 1);
    layout->addLayout(row, 1);
    CheckBox7 = new QCheckBox(QStringLiteral("{Разбить позиции по цветам}"), this);
    CheckBox7->setObjectName(QStringLiteral("CheckBox7"));
    layout->addWidget(CheckBox7);
    const DialogButtons buttons = AddDialogButtons(this, QStringLiteral("{Отмена}"));
    layout->addLayout(buttons.Row);
    // Runs before the colour boxes are loaded, so it works on the fixed captions alone.
    TranslateForm(this);
    LoadIdListInScrollBox(this, SBCOLORS, IdListKind::LamPositions, false, QString());
}

// findChild searches nested children too, so the box is found inside its group; an unknown name
// gives null, which N64Click tests.
QCheckBox *TCrlamPosF::Option(const char *Name) const
{
    return findChild<QCheckBox *>(QString::fromLatin1(Name));
}

void CreateLamPosition(int ID, const QString &S, bool K, const QString &C)
{
    DataSet &objects = *DMC->goods;
    // Locate also makes the source row current, and the name and the copied values are read from
    // that row. An ID that is not found ends the call with nothing created.
    if (!objects.Locate(QStringLiteral("ID"), ID))
        return;
    const QString name = F(objects, "MAT_NAME").AsString() + S;
    int variant = FindObjectID(name);
    if (variant == 0) {
        // The values are taken out as text first, so filling the copy no longer depends on where
        // the cursor of goods stands.
        QList<QPair<QString, QString>> values;
        for (int i = 0; i < objects.FieldCount(); ++i) {
            const Field *field = objects.Fields().At(i);
            if (field->Kind() == FieldKind::Data)
                values.append({field->FieldName(), field->AsString()});
        }
        TEditObjectF editor(DMC->Module());
        DataSet &copy = *editor.goods;
        copy.Append();
        for (const auto &[field, value] : values) {
            Field *target = copy.FindField(field);
            // An empty value is skipped, which leaves the field as Append made it instead of
            // storing an empty text.
            if (target && target->Kind() == FieldKind::Data && !value.isEmpty())
                target->SetAsString(value);
        }
        variant = DMC->Module().ReserveGID(QStringLiteral("goods"));
        // The loop above has copied the source's ID and name as well, so these assignments must
        // follow it. The article is built from the copied one for the same reason.
        F(copy, "ID").SetAsInteger(variant);
        F(copy, "GoodP_IN").Clear();
        F(copy, "MAT_NAME").SetAsString(name);
        F(copy, "ARTICUL").SetAsString(LamVariantArticle(F(copy, "ARTICUL").AsString(), S, K));
        if (!K) {
            F(copy, "OptCT").SetAsInteger(1);
            F(copy, "OptCC").SetAsInteger(1);
        }
        editor.LoadGood(-1);
        editor.Save();
    }
    // The link is added for a reused variant as well as for a new one: G_PID is the source object,
    // G_ID the variant that replaces it under the condition.
    DataSet &links = *DMC->Links;
    links.Append();
    F(links, "ID").SetAsInteger(DMC->Module().ReserveGID(QStringLiteral("links")));
    F(links, "G_PID").SetAsInteger(ID);
    F(links, "G_ID").SetAsInteger(variant);
    F(links, "ConfExpr").SetAsString(C);
    F(links, "ZTYPE").SetAsInteger(1);
    links.Post();
    links.ApplyUpdates(0);
    DMC->GoodsSmartRefresh();
}

namespace {

// Without CheckBox7 one variant serves the option. With it, suffix S and a ticked colour Red of
// code 5 give the suffix "S Red" and the condition followed by " И [Цвет]=5"; no ticked colour
// means no variant.
void CreateVariants(const TCrlamPosF &Dialog, int ID, const QString &Suffix, const QString &Condition)
{
    if (!Dialog.CheckBox7->isChecked()) {
        CreateLamPosition(ID, Suffix, false, Condition);
        return;
    }
    DataSet &types = *DMC->LamTypes;
    // LamTypes is read to its end before the first variant is made, so creating objects cannot
    // disturb this walk.
    QList<QPair<QString, int>> colours;
    for (types.First(); !types.Eof(); types.Next()) {
        const int code = F(types, "CODE").AsInteger();
        const auto *box = Dialog.findChild<QCheckBox *>(QStringLiteral("ColorT") + F(types, "ID").AsString());
        // The condition compares the colour's code, so a row without a positive code is passed
        // over even when ticked.
        if (code > 0 && box && box->isChecked())
            colours.append({F(types, "NAME").AsString(), code});
    }
    for (const auto &[colour, code] : colours)
        CreateLamPosition(ID, Suffix + QLatin1Char(' ') + colour, true,
                          Condition + QStringLiteral(" И [Цвет]=") + QString::number(code));
}

} // namespace

// Cancelling returns before the selection or the form is touched.
void N64Click(TConfigF &Window)
{
    TCrlamPosF dialog(&Window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    DataSet &objects = *DMC->goods;
    TvDBGrid &grid = *Window.VDBGrid1;
    // IDs are kept because the run moves and refreshes goods.
    QList<int> ids;
    for (const Bookmark bookmark : grid.SelectedRows()) {
        if (objects.BookmarkValid(bookmark)) {
            objects.GotoBookmark(bookmark);
            ids << F(objects, "ID").AsInteger();
        }
    }
    // The selection is rebuilt row by row below, as each object is finished and can still be
    // located.
    grid.ClearSelectedRows();
    LockFormControls(&Window);
    TProgressF &progress = *Window.ProGressFF;
    progress.Pr1->setRange(0, int(ids.size()));
    progress.Pr1->setValue(0);
    progress.show();
    // Hides the progress window and unlocks the form on any way out, an exception included.
    const auto restore = qScopeGuard([&Window, &progress] {
        progress.hide();
        UnlockFormControls(&Window);
    });
    for (const int id : ids) {
        for (const LamOption &option : LamOptions()) {
            const QString suffix = Window.LaminationSuffix(option.Suffix);
            const QCheckBox *box = dialog.Option(option.Box);
            if (box && box->isChecked() && !suffix.isEmpty())
                CreateVariants(dialog, id, suffix, QString::fromUtf8(option.Condition));
        }
        if (objects.Locate(QStringLiteral("ID"), id))
            grid.SelectBookmark(objects.GetBookmark(), true);
        progress.Pr1->setValue(progress.Pr1->value() + 1);
        // Lets the progress bar repaint during the loop; it also delivers user input, which is why
        // the controls were locked first.
        QCoreApplication::processEvents();
    }
    MessageDlg(TranslateText(QStringLiteral("{Операция выполнена}")), TMsgDlgType::mtInformation, mbOK);
}
