// The control form's model tab: the new-model commands and the template grid.

#include "editor/zk_image_control_f.h"

#include "editor/core/line_align.h"
#include "editor/core/model_library.h"
#include "editor/core/model_templates.h"
#include "editor/core/template_sketch.h"
#include "foundation/lang/translation.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_grid.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int ModelToolsWidth = 340;
constexpr int CellWidth = 41;
constexpr int CellHeight = 38;
// A cell's glyph is the sketch of a one-cell template this high, cut out of
// the sketch's margin but for the frame's pen.
constexpr int GlyphHeight = 30;
constexpr int SketchMargin = 50;
constexpr int GlyphCut = SketchMargin - 2;
constexpr int NameColumnWidth = 300;

// The glyph of a cell holding Text; none for a text that is no code.
QPixmap CellGlyph(const QString &Text)
{
    // The sketch is 30 + 2 * 50 = 130 pixels square. Cutting 48 from every side leaves a glyph of
    // 34 by 34, which fits a cell of 41 by 38, so a change to one of these sizes has to be checked
    // against the others.
    const int side = GlyphHeight + 2 * SketchMargin;
    const QImage sketch = DrawModelTemplate(QSize(side, side), QStringLiteral("77") + Text);
    // The null pixmap is a normal result. The delegate then leaves the cell plain white, and the
    // popup menu adds its item without an icon.
    if (sketch.isNull())
        return {};
    return QPixmap::fromImage(sketch.copy(sketch.rect().adjusted(GlyphCut, GlyphCut, -GlyphCut, -GlyphCut)));
}

// Non-empty cells show their glyph on white, raised a little.
class TemplateCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A non-empty cell bypasses the base class altogether, so selection and focus have to be drawn
    // here too. The glyph is rendered again on each paint; nothing is cached.
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        const QString text = Index.data().toString();
        if (text.isEmpty()) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        Painter->fillRect(Option.rect, Qt::white);
        const QPixmap glyph = CellGlyph(text);
        QRect place = glyph.rect();
        place.moveCenter(Option.rect.center() - QPoint(0, 2));
        Painter->drawPixmap(place.topLeft(), glyph);
        // The tint goes over the glyph, not under it: at alpha 60 of 255 the sash drawing still
        // shows through a selected cell.
        if (Option.state.testFlag(QStyle::State_Selected))
            Painter->fillRect(Option.rect, QColor(0, 120, 215, 60));
        // The current cell stays visible to the keyboard.
        if (Option.state.testFlag(QStyle::State_HasFocus)) {
            Painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
            // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and
            // height. Taking 2 off the right and bottom but 1 off the left and top therefore
            // leaves an even gap of one pixel all round.
            Painter->drawRect(Option.rect.adjusted(1, 1, -2, -2));
        }
    }
};

// A push button standing for an action: its text and state follow the action.
QPushButton *ActionPushButton(const char *Name, QAction *Action)
{
    auto *button = new QPushButton(Action->text());
    button->setObjectName(QString::fromLatin1(Name));
    button->setEnabled(Action->isEnabled());
    // The click goes through the action and not straight to a handler, so the button, a shortcut
    // and a key press share one path, and a disabled action stays inert whichever way it is
    // reached.
    QObject::connect(button, &QPushButton::clicked, Action, &QAction::trigger);
    // The button is the context object, so the connection ends with it and the lambda cannot touch
    // a deleted button. Only text and enabled state are carried over; a new icon or tooltip on the
    // action would not show.
    QObject::connect(Action, &QAction::changed, button, [button, Action] {
        button->setText(Action->text());
        button->setEnabled(Action->isEnabled());
    });
    return button;
}

QLabel *Caption(const char *Name, const QString &Text)
{
    auto *label = new QLabel(Text);
    label->setObjectName(QString::fromLatin1(Name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Builds the tool column from top to bottom. The named actions must exist beforehand, because
// their text and state are read at once while the buttons are made. The column is returned without
// a parent, so the caller has to place it in a layout or another widget.
QWidget *TZkImageControlF::BuildModelTools()
{
    auto *tools = new QWidget;
    tools->setObjectName(QStringLiteral("PanelModelTools"));
    tools->setFixedWidth(ModelToolsWidth);
    auto *panel = new QVBoxLayout(tools);
    panel->setContentsMargins(4, 4, 4, 4);
    BitBtnRectModelA = ActionPushButton("BitBtnRectModelA", Action(QStringLiteral("NewModelA")));
    BitBtnGenModel = ActionPushButton("BitBtnGenModel", Action(QStringLiteral("GenerateSnadartModelA")));
    panel->addWidget(BitBtnRectModelA);
    panel->addWidget(BitBtnGenModel);

    Panel32 = Caption("Panel32", QStringLiteral("{Поле для набора шаблона конструкции}"));
    panel->addWidget(Panel32);
    // Sets SG1, so it has to run before the grid is added to the panel on the next step.
    BuildTemplateGrid();
    panel->addWidget(SG1, 0, Qt::AlignHCenter);
    panel->addWidget(new QLabel(QStringLiteral("{Цельные импоста при создании}:")));
    RadioButtonI0 = new QRadioButton(QStringLiteral("{горизонтальные}"));
    RadioButtonI0->setObjectName(QStringLiteral("RadioButtonI0"));
    // One choice is always set from the start. TemplateGrid reads only the other button, so this
    // default means VerticalThrough is false. The two exclude each other because the layout gives
    // them the same parent.
    RadioButtonI0->setChecked(true);
    RadioButtonI1 = new QRadioButton(QStringLiteral("{вертикальные}"));
    RadioButtonI1->setObjectName(QStringLiteral("RadioButtonI1"));
    auto *through = new QHBoxLayout;
    through->addWidget(RadioButtonI0);
    through->addWidget(RadioButtonI1);
    through->addStretch();
    panel->addLayout(through);

    panel->addWidget(Caption("LabelModelBase", QStringLiteral("{База сохраненных моделей}")));
    // The stretch of 1 hands the spare height to the library list; the template grid above it has
    // a fixed size.
    panel->addWidget(BuildModelLibrary(), 1);
    panel->addWidget(Caption("LabelModelOperations", QStringLiteral("{Операции с моделями}")));
    auto *operations = new QHBoxLayout;
    operations->addWidget(ActionPushButton("BitBtn82", Action(QStringLiteral("LoadModelA"))));
    operations->addWidget(ActionPushButton("BitBtn84", Action(QStringLiteral("DeleteModelA"))));
    panel->addLayout(operations);
    return tools;
}

QWidget *TZkImageControlF::BuildModelLibrary()
{
    ds_models = new DataSource(this);
    ds_models->setObjectName(QStringLiteral("ds_models"));
    DBGrid1 = new DBGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    QTableView *view = DBGrid1->View();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setShowGrid(true);
    view->verticalHeader()->show();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    // A long name takes a second line instead of being cut.
    view->setWordWrap(true);
    view->setTextElideMode(Qt::ElideNone);
    // The one-line height, font height plus 6 pixels, becomes the lower limit before the rows
    // switch to fitting their contents. Short names keep that height and wrapped ones grow beyond
    // it.
    view->verticalHeader()->setMinimumSectionSize(view->verticalHeader()->defaultSectionSize());
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Only the names show.
    const auto columns = [this] {
        // Runs again for each data set assigned, since column settings belong to the fields of
        // that set. Without a data set there is nothing to set up, and a missing field is skipped.
        DataSet *models = ds_models->GetDataSet();
        if (!models)
            return;
        for (const QString &field : {QStringLiteral("ID"), QStringLiteral("DATA")})
            if (models->FindField(field))
                DBGrid1->SetColumnVisible(field, false);
        if (!models->FindField(QStringLiteral("NAME")))
            return;
        DBGrid1->SetColumnCaption(QStringLiteral("NAME"), TranslateText(QStringLiteral("{Наименование}")));
        DBGrid1->SetColumnWidth(QStringLiteral("NAME"), NameColumnWidth);
    };
    DBGrid1->SetDataSource(ds_models);
    connect(ds_models, &DataSource::DataSetChanged, DBGrid1, columns);
    connect(ds_models, &DataSource::DataChange, this, [this] { Run([this] { ds_modelsDataChange(); }); });
    // DataChange does not cover a click on the row that is already current, so the click is
    // handled separately and forces the preview.
    connect(view, &QAbstractItemView::clicked, this, [this] { Run([this] { DBGrid1CellClick(); }); });
    DBGrid1->SetOnCellDblClick([this](DBGrid &) { Action(QStringLiteral("LoadModelA"))->trigger(); });
    // Comes after the connections, so signals raised by the assignment already find their
    // handlers. Such a handler may reach Library, which dereferences ZkImage and ZkImageModel, so
    // both must exist by now.
    if (const ZkImageControlSession &session = ZkImageControlSessionHooks(); session.Models)
        ds_models->SetDataSet(session.Models());
    return DBGrid1;
}

// Makes a new ModelLibrary for each command, so a data set assigned later is picked up without
// further work, and nothing stored only in that object outlasts the command. Null means there is
// no data set; callers test for it and do nothing.
std::unique_ptr<ModelLibrary> TZkImageControlF::Library()
{
    DataSet *models = ds_models->GetDataSet();
    if (!models)
        return nullptr;
    return std::make_unique<ModelLibrary>(
        *models, *ZkImage, *ZkImageModel,
        [] {
            const ZkImageControlSession &session = ZkImageControlSessionHooks();
            // The hook is looked up when an ID is needed, not when the library object is made.
            // Without a hook the reserved ID is 0.
            return session.ReserveModelId ? session.ReserveModelId() : 0;
        },
        ZkImageControlSessionHooks().StartLibraryModel);
}

void TZkImageControlF::ShowPreview(bool Force)
{
    const std::unique_ptr<ModelLibrary> library = Library();
    // When PreviewCurrent declines, both the picture and its recorded kind stay, so a template
    // sketch on display is not replaced.
    if (!library || !library->PreviewCurrent(Force))
        return;
    FModelPicture = ModelPicture::StoredModel;
    DrawModelPicture();
}

// Renders from the source FModelPicture names instead of scaling the old pixmap, so lines stay
// sharp at a new size. Callers set FModelPicture first.
void TZkImageControlF::DrawModelPicture()
{
    QImage picture;
    if (FModelPicture == ModelPicture::StoredModel) {
        if (const std::unique_ptr<ModelLibrary> library = Library())
            picture = library->PreviewPicture(ZkImageModelI->size());
    } else if (FModelPicture == ModelPicture::TemplateSketch) {
        // The cells and the impost choice are read at drawing time, so a redraw after a resize
        // shows the grid as it is now, not as it was when the sketch was first requested.
        picture = DrawModelTemplate(ZkImageModelI->size(), GetModelName(TemplateGrid()));
    }
    // With no picture kind chosen, no library or a template that gives no sketch, the image is
    // null and the label keeps its previous pixmap.
    if (!picture.isNull())
        ZkImageModelI->setPixmap(QPixmap::fromImage(picture));
}

void TZkImageControlF::TabSheetModelShow()
{
    if (const std::unique_ptr<ModelLibrary> library = Library())
        library->SeedStarterModels();
}

void TZkImageControlF::ds_modelsDataChange()
{
    ShowPreview(false);
}

void TZkImageControlF::DBGrid1CellClick()
{
    ShowPreview(true);
}

void TZkImageControlF::LoadModelAExecute()
{
    const std::unique_ptr<ModelLibrary> library = Library();
    if (!library || !library->LoadPreviewed())
        return;
    // The levels are built again without the user's interaction.
    for (QWidget *sheet : {TabSheetL0, TabSheetL9}) {
        // The tab must be current before the call, because PageControl1Change builds whichever
        // level is active. The loop ends with TabSheetL9 showing.
        PageControl1->setCurrentWidget(sheet);
        PageControl1Change(nullptr);
    }
}

void TZkImageControlF::SaveModelAExecute()
{
    if (const std::unique_ptr<ModelLibrary> library = Library())
        library->SaveModel();
}

void TZkImageControlF::DeleteModelAExecute()
{
    if (const std::unique_ptr<ModelLibrary> library = Library())
        library->DeleteModel();
}

void TZkImageControlF::BuildTemplateGrid()
{
    SG1 = new QTableWidget(ModelTemplateGrid::RowCount, ModelTemplateGrid::ColumnCount);
    SG1->setObjectName(QStringLiteral("SG1"));
    SG1->horizontalHeader()->hide();
    SG1->verticalHeader()->hide();
    // The style's own minimum section size could otherwise exceed the cell constants, and the
    // fixed widget size below would no longer match the cells.
    SG1->horizontalHeader()->setMinimumSectionSize(1);
    SG1->verticalHeader()->setMinimumSectionSize(1);
    SG1->horizontalHeader()->setDefaultSectionSize(CellWidth);
    SG1->verticalHeader()->setDefaultSectionSize(CellHeight);
    SG1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SG1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SG1->setShowGrid(true);
    // Cells cannot be typed into, so their text comes only from F1Click and N1Click and is either
    // empty or a popup code.
    SG1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection is a single rectangle, so one popup choice can fill a whole block of cells.
    SG1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // A view does not take ownership of its delegate; the parent SG1 deletes it.
    SG1->setItemDelegate(new TemplateCellDelegate(SG1));
    const int frame = 2 * SG1->frameWidth();
    SG1->setFixedSize(ModelTemplateGrid::ColumnCount * CellWidth + frame,
                      ModelTemplateGrid::RowCount * CellHeight + frame);
    // Each cell gets an item at once. TemplateGrid, F1Click and N1Click dereference item() without
    // a test, so no cell may be left without one.
    for (int row = 0; row < ModelTemplateGrid::RowCount; ++row)
        for (int column = 0; column < ModelTemplateGrid::ColumnCount; ++column)
            SG1->setItem(row, column, new QTableWidgetItem);
    SG1->setToolTip(QStringLiteral("{Щелкните правой кнопкой мыши, чтобы выбрать тип открытия}"));
    SG1->setContextMenuPolicy(Qt::CustomContextMenu);
    BuildModelPopup();
    connect(SG1, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        // From the keyboard the menu opens at the current cell.
        const QPoint at = SG1->indexAt(At).isValid() ? At : SG1->visualRect(SG1->currentIndex()).center();
        // The requested point is in viewport coordinates, hence the mapping through the viewport
        // and not through SG1, whose frame would shift the menu.
        PopupMenuModels->exec(SG1->viewport()->mapToGlobal(at));
    });
    connect(SG1, &QTableWidget::cellDoubleClicked, Action(QStringLiteral("GenerateSnadartModelA")),
            &QAction::trigger);
}

bool TZkImageControlF::ModelTabKey(QWidget *Target, int Key)
{
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    if (!enter && Key != Qt::Key_Delete)
        return false;
    // Key events may come from the grid's viewport or another child, so descendants count as well
    // as the grid itself.
    if (SG1->isAncestorOf(Target) || Target == SG1) {
        if (enter)
            Action(QStringLiteral("GenerateSnadartModelA"))->trigger();
        else
            F1Click(PopupMenuModels->findChild<QAction *>(QStringLiteral("N")));
        return true;
    }
    if (DBGrid1->isAncestorOf(Target)) {
        Action(enter ? QStringLiteral("LoadModelA") : QStringLiteral("DeleteModelA"))->trigger();
        return true;
    }
    return false;
}

void TZkImageControlF::BuildModelPopup()
{
    PopupMenuModels = new QMenu(this);
    PopupMenuModels->setObjectName(QStringLiteral("PopupMenuModels"));
    struct Item {
        const char *Name;
        const char *Caption;
        int Tag;
    };
    // Tag is the code that F1Click writes into the cells. The order matters too, because the
    // submenu below pairs these rows with the names in divided by index.
    static const Item sashes[] = {
        {"F1", "{Глухая}", 16},
        {"O1", "{Откидная}", 8},
        {"V1", "{Откидная наоборот}", 4},
        {"PL1", "{Поворотная левая}", 1},
        {"PP1", "{Поворотная правая}", 2},
        {"POL1", "{Поворотно-откидная левая}", 9},
        {"POP1", "{Поворотно-откидная правая}", 10},
    };
    // Must have as many entries as sashes, in the same order: the loop below runs to the size of
    // sashes and indexes both.
    static const char *const divided[] = {"DF1", "DO1", "DV2", "DPL1", "DPP1", "DPOL1", "DPOP1"};
    const auto add = [this](QMenu *Menu, const char *Name, const QString &Caption, int Tag) {
        QAction *item = Menu->addAction(Caption);
        item->setObjectName(QString::fromLatin1(Name));
        item->setProperty("Tag", Tag);
        // Formatted as in F1Click, so the icon shows what the cell will show. Two digits is a
        // minimum width: 8 becomes "08", while 308 stays "308".
        const QPixmap glyph = CellGlyph(QStringLiteral("%1").arg(Tag, 2, 10, QLatin1Char('0')));
        if (!glyph.isNull())
            item->setIcon(QIcon(glyph));
        connect(item, &QAction::triggered, this, [this, item] { F1Click(item); });
    };
    add(PopupMenuModels, "N", QStringLiteral(" "), 0);
    for (const Item &item : sashes)
        add(PopupMenuModels, item.Name, QString::fromUtf8(item.Caption), item.Tag);
    QMenu *impost = PopupMenuModels->addMenu(QStringLiteral("{Импост в створке}"));
    impost->setObjectName(QStringLiteral("D1"));
    // The codes of divided sashes are the plain ones plus 300, so the left turning sash with code
    // 1 becomes 301 here.
    for (std::size_t i = 0; i < std::size(sashes); ++i)
        add(impost, divided[i], QString::fromUtf8(sashes[i].Caption), 300 + sashes[i].Tag);
    // Unlike the blank item "N", which empties the selected cells, this one empties the whole
    // grid.
    QAction *clear = PopupMenuModels->addAction(QStringLiteral("{Очистить}"));
    clear->setObjectName(QStringLiteral("N1"));
    connect(clear, &QAction::triggered, this, &TZkImageControlF::N1Click);
}

ModelTemplateGrid TZkImageControlF::TemplateGrid() const
{
    ModelTemplateGrid grid;
    for (int row = 0; row < ModelTemplateGrid::RowCount; ++row)
        for (int column = 0; column < ModelTemplateGrid::ColumnCount; ++column)
            grid.Cells[std::size_t(row)][std::size_t(column)] = SG1->item(row, column)->text();
    grid.VerticalThrough = RadioButtonI1->isChecked();
    return grid;
}

void TZkImageControlF::F1Click(QAction *Item)
{
    QString text = QStringLiteral("%1").arg(Item->property("Tag").toInt(), 2, 10, QLatin1Char('0'));
    // Code 0 stands for an empty cell. It is stored as empty text because the delegate tests for
    // emptiness, and "00" would be painted as a glyph.
    if (text == QLatin1String("00"))
        text.clear();
    for (const QTableWidgetSelectionRange &range : SG1->selectedRanges())
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            for (int column = range.leftColumn(); column <= range.rightColumn(); ++column)
                SG1->item(row, column)->setText(text);
    // Focus leaves the grid, so Space now presses the generate button.
    BitBtnGenModel->setFocus();
    // Has to follow the writing of the cells, since the sketch is drawn from their current text.
    ShowTemplateSketch();
}

void TZkImageControlF::N1Click()
{
    for (int row = 0; row < ModelTemplateGrid::RowCount; ++row)
        for (int column = 0; column < ModelTemplateGrid::ColumnCount; ++column)
            SG1->item(row, column)->setText(QString());
    Panel32->setText(TranslateText(QStringLiteral("{Поле для набора конфигурации модели}")));
}

void TZkImageControlF::ShowTemplateSketch()
{
    FModelPicture = ModelPicture::TemplateSketch;
    DrawModelPicture();
}

void TZkImageControlF::NewModelAExecute()
{
    NewModel(*ZkImage, *this).NewModelAExecute();
}

void TZkImageControlF::GenerateSnadartModelAExecute()
{
    // The grid is read once, so the template that passes the check is the same one that is built.
    const ModelTemplateGrid grid = TemplateGrid();
    const QString code = GetModelName(grid);
    ModelTemplate parsed;
    // The parsed data serves only as a test here; the construction is built from the grid. Testing
    // first means a rejected template leaves the current construction untouched.
    if (!ModelTemplateToData(code, parsed)) {
        MessageDlg(TranslateText(code.isEmpty() ? QStringLiteral("{В шаблоне нет ни одной заданной ячейки: выберите "
                                                                 "тип ячейки правой кнопкой мыши}")
                                                : QStringLiteral("{По этому шаблону нельзя построить конструкцию}")),
                   TMsgDlgType::mtInformation, mbOK);
        return;
    }
    NewModel(*ZkImage, *this).GenerateSnadartModelAExecute(grid);
    if (!BitBtnCalc)
        return;
    BitBtnCalc->setFocus();
    // Moves the pointer to the middle of the button as well, so the next click calculates. For a
    // button of 80 by 24 that is its point (40, 12).
    QCursor::setPos(BitBtnCalc->mapToGlobal(QPoint(BitBtnCalc->width() / 2, BitBtnCalc->height() / 2)));
}

// Finds the tab by its "Tag" property and not by position, so tabs can be reordered. The first
// match wins, and a level without a tab changes nothing. A sheet lacking the property would read
// as level 0.
void TZkImageControlF::ShowLevel(int Level)
{
    for (int i = 0; i < PageControl1->count(); ++i) {
        QWidget *sheet = PageControl1->widget(i);
        if (sheet->property("Tag").toInt() != Level)
            continue;
        PageControl1->setCurrentWidget(sheet);
        // Passing the tab widget as sender makes this count as the user's switch, unlike the
        // nullptr calls after a library load.
        PageControl1Change(PageControl1);
        return;
    }
}

void TZkImageControlF::LineAlign(int Kind)
{
    ::LineAlign(*ZkImage).Align(Kind);
}

void TZkImageControlF::AlignStvImpostUP()
{
    ::LineAlign(*ZkImage).AlignStvImpostUP();
}
