/*
 * Runs the designer window on FTemplate, a working copy of the report's template, while FReport
 * receives that copy on open, save and preview. Structural edits pass through Change, which keeps
 * the former template in FUndo; ShowTemplate then refills the widgets, though moving or resizing
 * an object updates just its canvas item and the property table. Select keeps the tree, the canvas
 * and the property table on the same element. FFilling is set while code fills widgets, so that
 * their change signals are not taken for edits by the user. DesignReport is the way in and runs
 * the window modally.
 */
#include "platform/ui/report/report_designer.h"

#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/report/report.h"
#include "platform/report/report_data_source.h"
#include "platform/report/report_errors.h"
#include "platform/ui/report/designer_canvas.h"
#include "platform/ui/report/pascal_highlighter.h"
#include "platform/ui/report/report_file_dialog.h"
#include "platform/ui/report/script_run_guard.h"
#include "platform/ui/report/template_properties.h"
#include "platform/script/script_engine.h"
#include "platform/whole_file.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString TemplateDescription = QStringLiteral("{Шаблон отчета}");
const QString TemplateMask = QStringLiteral("*.fr3");
constexpr std::size_t UndoDepth = 100;
// Role 0 of a tree item is its display text, so the element needs a user role here, unlike on the
// canvas items.
constexpr int ElementRole = Qt::UserRole;

QString Tr(const char *text)
{
    return Exception::Translate(QString::fromUtf8(text));
}

// Both arguments are filled in by one call, so a percent sign with a digit in a name is not taken
// for a place marker.
QString TreeText(const QString &name, const QString &kind)
{
    return name.isEmpty() ? kind : QStringLiteral("%1 (%2)").arg(name, kind);
}

// The first name of the kind's name and a number that the template does not hold.
QString FreeName(const ReportTemplate &report, const QString &stem)
{
    // Names are gathered from the whole template and compared in lower case. If memo1 and Memo2
    // exist, the stem Memo gives Memo3.
    QSet<QString> names;
    for (int page = 0; page < report.Pages.size(); ++page)
        for (const TemplateElement &band : PageBands(report, page))
            for (const ReportObject &object : FindBand(report, band)->Objects)
                names.insert(object.Name.toLower());
    for (int number = 1;; ++number)
        if (const QString name = stem + QString::number(number); !names.contains(name.toLower()))
            return name;
}

// Sizes are in millimetres, and the object starts at the top left corner of its band. The line has
// height 0, which the canvas draws as a horizontal line.
ReportObject NewObject(ReportObjectKind kind)
{
    ReportObject object;
    object.Kind = kind;
    switch (kind) {
    case ReportObjectKind::Memo: object.Rect = QRectF(0, 0, 40, 6); break;
    case ReportObjectKind::Picture: object.Rect = QRectF(0, 0, 20, 20); break;
    case ReportObjectKind::Line: object.Rect = QRectF(0, 0, 40, 0); break;
    case ReportObjectKind::Barcode:
        object.Rect = QRectF(0, 0, 40, 15);
        object.BarcodeKind = QStringLiteral("Code128");
        break;
    case ReportObjectKind::Shape: object.Rect = QRectF(0, 0, 20, 20); break;
    }
    return object;
}

} // namespace

// The widgets are built and connected before they are filled, so ShowTemplate relies on FFilling
// to keep the filling from counting as an edit. SetModified comes after it and gives the window
// its first title.
ReportDesignerForm::ReportDesignerForm(Report &report, ReportDesignerHooks hooks, QWidget *parent)
    : QDialog(parent), FReport(report), FHooks(std::move(hooks)), FTemplate(report.Template())
{
    setObjectName(QStringLiteral("ReportDesignerForm"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    OpenA = AddAction(bar, "OpenA", "{Открыть}", QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveA = AddAction(bar, "SaveA", "{Сохранить}", QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveAsA = AddAction(bar, "SaveAsA", "{Сохранить как}");
    bar->addSeparator();
    UndoA = AddAction(bar, "UndoA", "{Отменить}", QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Has no shortcut: the Delete key is handled by the canvas, so it keeps its usual meaning in
    // the script editor and the property cells.
    DeleteA = AddAction(bar, "DeleteA", "{Удалить}");
    bar->addSeparator();
    InsertMemoA = AddAction(bar, "InsertMemoA", "{Текст}");
    InsertPictureA = AddAction(bar, "InsertPictureA", "{Рисунок}");
    InsertLineA = AddAction(bar, "InsertLineA", "{Линия}");
    InsertBarcodeA = AddAction(bar, "InsertBarcodeA", "{Штрихкод}");
    bar->addSeparator();
    PreviewA = AddAction(bar, "PreviewA", "{Просмотр}", QKeySequence(Qt::CTRL | Qt::Key_P));

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter"));
    layout->addWidget(splitter, 1);

    auto *left = new QSplitter(Qt::Vertical, splitter);
    left->setObjectName(QStringLiteral("LeftSplitter"));
    ObjectTree = new QTreeWidget(left);
    ObjectTree->setObjectName(QStringLiteral("ObjectTree"));
    ObjectTree->setHeaderLabels({Tr("{Объекты}")});
    PropertyTable = new QTableWidget(0, 2, left);
    PropertyTable->setObjectName(QStringLiteral("PropertyTable"));
    PropertyTable->setHorizontalHeaderLabels({Tr("{Свойство}"), Tr("{Значение}")});
    PropertyTable->verticalHeader()->hide();
    PropertyTable->verticalHeader()->setDefaultSectionSize(PropertyTable->fontMetrics().height() + 8);
    PropertyTable->setWordWrap(false);
    PropertyTable->horizontalHeader()->setStretchLastSection(true);
    PropertyTable->setSelectionBehavior(QAbstractItemView::SelectItems);

    Tabs = new QTabWidget(splitter);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Canvas = new DesignerCanvas(Tabs);
    Tabs->addTab(Canvas, Tr("{Страница}"));
    Tabs->addTab(CreateScriptPage(), Tr("{Код}"));
    splitter->addWidget(CreateSidePanel());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({250, 790, 240});

    connect(OpenA, &QAction::triggered, this, &ReportDesignerForm::Open);
    connect(SaveA, &QAction::triggered, this, [this] { Save(false); });
    connect(SaveAsA, &QAction::triggered, this, [this] { Save(true); });
    connect(UndoA, &QAction::triggered, this, &ReportDesignerForm::Undo);
    connect(DeleteA, &QAction::triggered, this, &ReportDesignerForm::DeleteSelection);
    connect(InsertMemoA, &QAction::triggered, this, [this] { InsertObject(ReportObjectKind::Memo); });
    connect(InsertPictureA, &QAction::triggered, this, [this] { InsertObject(ReportObjectKind::Picture); });
    connect(InsertLineA, &QAction::triggered, this, [this] { InsertObject(ReportObjectKind::Line); });
    connect(InsertBarcodeA, &QAction::triggered, this, [this] { InsertObject(ReportObjectKind::Barcode); });
    connect(PreviewA, &QAction::triggered, this, &ReportDesignerForm::Preview);
    connect(ObjectTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!FFilling && item)
            Select(TemplateElement::FromVariant(item->data(0, ElementRole)));
    });
    // An invalid element means that none or several items are selected on the canvas. The designer
    // then keeps its own selection, which may be a page, for which the canvas has no item.
    connect(Canvas, &DesignerCanvas::ElementSelected, this, [this](const TemplateElement &element) {
        if (!FFilling && element.IsValid())
            Select(element);
    });
    connect(Canvas, &DesignerCanvas::ObjectPlaced, this, &ReportDesignerForm::PlaceObject);
    connect(Canvas, &DesignerCanvas::ObjectNudged, this, &ReportDesignerForm::NudgeObject);
    connect(Canvas, &DesignerCanvas::DeleteRequested, this, &ReportDesignerForm::DeleteSelection);
    connect(PropertyTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!FFilling)
            PropertyEdited(item->row());
    });

    FillFunctions();
    ShowTemplate();
    SetModified(false);
    resize(1280, 800);
}

ReportDesignerForm::~ReportDesignerForm() = default;

QAction *ReportDesignerForm::AddAction(QToolBar *bar, const char *name, const char *text, const QKeySequence &key)
{
    QAction *action = bar->addAction(Tr(text));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    return action;
}

QWidget *ReportDesignerForm::CreateScriptPage()
{
    auto *page = new QWidget(Tabs);
    page->setObjectName(QStringLiteral("ScriptPage"));
    auto *layout = new QVBoxLayout(page);
    ScriptEdit = new QPlainTextEdit(page);
    ScriptEdit->setObjectName(QStringLiteral("ScriptEdit"));
    ScriptEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ScriptEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The highlighter belongs to the document, which deletes it.
    new PascalHighlighter(ScriptEdit->document());
    layout->addWidget(ScriptEdit, 1);
    auto *row = new QHBoxLayout;
    CheckScriptButton = new QPushButton(Tr("{Проверить}"), page);
    CheckScriptButton->setObjectName(QStringLiteral("CheckScriptButton"));
    row->addWidget(CheckScriptButton);
    ScriptMessage = new QLabel(page);
    ScriptMessage->setObjectName(QStringLiteral("ScriptMessage"));
    ScriptMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(ScriptMessage, 1);
    layout->addLayout(row);
    connect(CheckScriptButton, &QPushButton::clicked, this, &ReportDesignerForm::CheckScript);
    // Typing goes straight into the working copy and adds no step to FUndo, so the template is not
    // copied at each key press. The guard leaves out text that ShowTemplate puts in.
    connect(ScriptEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (FFilling)
            return;
        FTemplate.Script = ScriptEdit->toPlainText();
        SetModified(true);
    });
    return page;
}

QWidget *ReportDesignerForm::CreateSidePanel()
{
    auto *side = new QTabWidget(this);
    side->setObjectName(QStringLiteral("SideTabs"));
    DataTree = new QTreeWidget(side);
    DataTree->setObjectName(QStringLiteral("DataTree"));
    DataTree->setHeaderHidden(true);
    side->addTab(DataTree, Tr("{Данные}"));
    auto *functions = new QWidget(side);
    auto *layout = new QVBoxLayout(functions);
    layout->setContentsMargins(0, 0, 0, 0);
    FunctionTree = new QTreeWidget(functions);
    FunctionTree->setObjectName(QStringLiteral("FunctionTree"));
    FunctionTree->setHeaderHidden(true);
    layout->addWidget(FunctionTree, 1);
    FunctionInfo = new QLabel(functions);
    FunctionInfo->setObjectName(QStringLiteral("FunctionInfo"));
    FunctionInfo->setWordWrap(true);
    FunctionInfo->setMinimumHeight(80);
    FunctionInfo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    FunctionInfo->setTextFormat(Qt::PlainText);
    layout->addWidget(FunctionInfo);
    side->addTab(functions, Tr("{Функции}"));
    connect(FunctionTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // Category rows have no parent and clear the text; a function shows its signature and,
        // below it, the description kept in its tool tip.
        FunctionInfo->setText(item && item->parent() ? item->text(0) + QStringLiteral("\n\n") + item->toolTip(0)
                                                     : QString());
    });
    return side;
}

// The edit works on a copy, so one that returns false leaves the template, the undo list and the
// modified mark as they were, even if it had already changed something. Steps are whole templates,
// and the 101st pushes out the oldest. Showing the result is left to the caller.
bool ReportDesignerForm::Change(const std::function<bool(ReportTemplate &)> &edit)
{
    ReportTemplate changed = FTemplate;
    if (!edit(changed))
        return false;
    FUndo.push_back(std::move(FTemplate));
    if (FUndo.size() > UndoDepth)
        FUndo.erase(FUndo.begin());
    FTemplate = std::move(changed);
    UndoA->setEnabled(true);
    SetModified(true);
    return true;
}

void ReportDesignerForm::PlaceObject(const TemplateElement &object, const QRectF &rect)
{
    Change([&](ReportTemplate &report) {
        // The comma expression assigns the rectangle and then yields true; a missing object yields
        // false and no undo step is made.
        ReportObject *target = FindObject(report, object);
        return target && (target->Rect = rect, true);
    });
    // Puts the dragged item on the stored, snapped rectangle. ShowTemplate must not be called
    // here: it clears the scene, and this slot may be running inside that item's mouse release.
    if (const ReportObject *placed = FindObject(FTemplate, object))
        Canvas->UpdateObject(object, *placed);
    FillProperties();
}

void ReportDesignerForm::NudgeObject(const TemplateElement &object, double dx, double dy, bool resize)
{
    const ReportObject *current = FindObject(FTemplate, object);
    if (!current)
        return;
    QRectF rect = current->Rect;
    // Resizing stops at 0, so a width of 0.5 mm reduced by 0.5 becomes 0 and stays there on the
    // next key press. Moving keeps the size.
    if (resize)
        rect.setSize(QSizeF(qMax(0.0, SnapMillimetres(rect.width() + dx)), qMax(0.0, SnapMillimetres(rect.height() + dy))));
    else
        rect.moveTopLeft(QPointF(SnapMillimetres(rect.left() + dx), SnapMillimetres(rect.top() + dy)));
    PlaceObject(object, rect);
}

// A rejected text leaves the template unchanged, and the queued ShowTemplate puts the stored value
// back into the cell.
void ReportDesignerForm::PropertyEdited(int row)
{
    const QString name = PropertyTable->item(row, 0)->text();
    const QString text = PropertyTable->item(row, 1)->text();
    if (!Change([&](ReportTemplate &report) { return SetElementProperty(report, FSelection, name, text); }))
        MessageDlg(FillPlaceholders(Tr("{Неверное значение свойства %s}"), {name}), TMsgDlgType::mtError, mbOK);
    // The table item that called must outlive this signal.
    QMetaObject::invokeMethod(this, &ReportDesignerForm::ShowTemplate, Qt::QueuedConnection);
}

void ReportDesignerForm::InsertObject(ReportObjectKind kind)
{
    // For a selected object this is the band that holds it. With a page selected the first band of
    // the page on the canvas is used, and a page without bands takes no object.
    TemplateElement band = FSelection.Band();
    if (!band.IsBand()) {
        const QList<TemplateElement> bands = PageBands(FTemplate, qMax(0, Canvas->Page()));
        if (bands.isEmpty())
            return;
        band = bands.front();
    }
    // Stays -1 when the band is not found; Change then keeps no undo step and the selection is
    // left alone.
    int index = -1;
    Change([&](ReportTemplate &report) {
        ReportBand *target = FindBand(report, band);
        if (!target)
            return false;
        ReportObject object = NewObject(kind);
        object.Name = FreeName(report, ObjectKindName(kind));
        target->Objects.append(std::move(object));
        index = int(target->Objects.size()) - 1;
        return true;
    });
    if (index < 0)
        return;
    // The band's path with an object index names the new object; it is set before ShowTemplate so
    // that the refill selects it.
    band.Object = index;
    FSelection = band;
    ShowTemplate();
}

void ReportDesignerForm::DeleteSelection()
{
    // Copied because the path is still needed after the edit, to choose the next selection.
    const TemplateElement element = FSelection;
    const bool deleted = Change([&](ReportTemplate &report) {
        if (element.IsObject()) {
            ReportBand *band = FindBand(report, element.Band());
            // The index is checked against the current list, and the comma expression turns the
            // removal into a true result.
            return band && element.Object < band->Objects.size() && (band->Objects.removeAt(element.Object), true);
        }
        // Pages are not deleted here.
        if (!element.IsBand())
            return false;
        ReportPage *page = FindPage(report, element);
        // Bands is a path of indices. A path of one index names a band in the page's own list; {2,
        // 0} names the first band inside the page's third band, so its owner is found with {2}.
        // Nested bands and objects go with the band that holds them.
        if (element.Bands.size() == 1)
            return page && element.Bands[0] < page->Bands.size() && (page->Bands.removeAt(element.Bands[0]), true);
        TemplateElement parent = element;
        parent.Bands.removeLast();
        ReportBand *owner = FindBand(report, parent);
        const auto index = std::size_t(element.Bands.last());
        return owner && index < owner->Bands.size() && (owner->Bands.erase(owner->Bands.begin() + qsizetype(index)), true);
    });
    if (!deleted)
        return;
    // Indices behind the deleted element move down by one, so the old path could now name its
    // neighbour. The selection goes to the band of a deleted object or to the page of a deleted
    // band.
    FSelection = element.IsObject() ? element.Band() : TemplateElement{element.Page, {}, -1};
    ShowTemplate();
}

// The current template is dropped, so an undone step can't be brought back. The result counts as
// modified even if it equals the saved file, and ShowTemplate deals with a selection that no
// longer exists.
void ReportDesignerForm::Undo()
{
    if (FUndo.empty())
        return;
    FTemplate = std::move(FUndo.back());
    FUndo.pop_back();
    SetModified(true);
    ShowTemplate();
}

// Compiles the script of the working copy, unsaved changes included, with the template's variables
// set in the engine beforehand. Returns whether it compiled; on an error the script tab comes to
// the front with the cursor at the reported place.
bool ReportDesignerForm::CheckScript()
{
    ScriptEngine &engine = FReport.Engine();
    for (const ReportVariable &variable : FTemplate.Variables)
        engine.SetVariable(variable.Name, ScriptValue::FromVariant(variable.Value));
    // Splitting at line breaks keeps the engine's lines in step with the editor's blocks: line n,
    // counted from 1, is block n - 1.
    engine.SetLines(FTemplate.Script.split(QLatin1Char('\n')));
    if (engine.Compile()) {
        ScriptMessage->setText(Tr("{Ошибок не найдено}"));
        return true;
    }
    Tabs->setCurrentWidget(ScriptEdit->parentWidget());
    ScriptMessage->setText(
        FillPlaceholders(Tr("{Строка %d, столбец %d}: %s"),
                         {QString::number(engine.ErrorLine()), QString::number(engine.ErrorColumn()), engine.ErrorMessage()}));
    const QTextBlock block = ScriptEdit->document()->findBlockByNumber(qMax(0, engine.ErrorLine() - 1));
    if (block.isValid()) {
        QTextCursor cursor(block);
        // Columns also count from 1, so column 5 moves the cursor 4 characters. A block's length
        // includes its end mark, so the limit of length - 1 is the end of the text and the cursor
        // can't slip into the next line.
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                            qBound(0, engine.ErrorColumn() - 1, int(block.length()) - 1));
        ScriptEdit->setTextCursor(cursor);
    }
    ScriptEdit->setFocus();
    return false;
}

void ReportDesignerForm::Preview()
{
    // Comes before the hook, so that both the hook and the run work on the edited template, saved
    // or not.
    FReport.SetTemplate(FTemplate);
    try {
        if (FHooks.BeginDoc)
            FHooks.BeginDoc(FReport);
        // Lives to the end of the try block, so it covers the preparation but not the preview
        // window.
        ScriptRunGuard guard(FReport.Engine());
        FReport.PrepareReport();
    } catch (const Exception &error) {
        ShowError(error);
        return;
    }
    ShowPreparedReport(FReport.Prepared(), Exception::Translate(FReport.Variable(QStringLiteral("ReportName")).toString()), FHooks.Preview,
                       this);
}

bool ReportDesignerForm::OpenFile(const QString &fileName)
{
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("{Не удалось открыть файл %s}"), {fileName}, file.errorString());
        const QByteArray bytes = file.readAll();
        // Read into a local first: if this throws, the template, file name, undo list and
        // selection of the open document all remain.
        ReportTemplate read = ReadReportTemplate(bytes);
        FTemplate = std::move(read);
        // The bytes are kept as read, so that saving an unchanged template writes the same file
        // and not a newly generated one.
        FReadBytes = bytes;
    } catch (const Exception &error) {
        ShowError(error);
        return false;
    }
    FFileName = fileName;
    // The undo steps and the selection path belong to the former template and mean nothing in this
    // one.
    FUndo.clear();
    FSelection = {};
    FReport.SetTemplate(FTemplate);
    ShowTemplate();
    // Comes after FFileName is set because the title shows the name. It leaves FReadBytes in
    // place; a call with true would clear it.
    SetModified(false);
    return true;
}

bool ReportDesignerForm::SaveFile(const QString &fileName)
{
    try {
        // The first edit clears FReadBytes, so after a change this and later saves write the
        // template anew, even once FModified is false again.
        SaveWholeFile(fileName, !FModified && !FReadBytes.isEmpty() ? FReadBytes : WriteReportTemplate(FTemplate));
    } catch (const Exception &error) {
        ShowError(error);
        return false;
    }
    // Reached after a successful write, so a failed save keeps the old name and the modified mark.
    FFileName = fileName;
    FReport.SetTemplate(FTemplate);
    SetModified(false);
    return true;
}

void ReportDesignerForm::Open()
{
    const QString fileName = AskReportFileName(this, ReportFileMode::Open, TemplateDescription, TemplateMask, FFileName);
    if (!fileName.isEmpty())
        OpenFile(fileName);
}

bool ReportDesignerForm::Save(bool askName)
{
    QString fileName = FFileName;
    // A new template has no name yet and asks for one even on a plain save. An empty answer means
    // the dialog was cancelled, and the result is false.
    if (askName || fileName.isEmpty())
        fileName = AskReportFileName(this, ReportFileMode::Save, TemplateDescription, TemplateMask, FFileName);
    return !fileName.isEmpty() && SaveFile(fileName);
}

// Clicks in the tree and on the canvas, and each ShowTemplate, end here.
void ReportDesignerForm::Select(const TemplateElement &element)
{
    FSelection = element;
    // The canvas holds the items of one page, so the right page must be shown before the element
    // can be selected on it.
    if (element.IsValid() && element.Page != Canvas->Page())
        Canvas->ShowPage(FTemplate, element.Page);
    // Both calls below can fire selection signals that lead back to this method.
    FFilling = true;
    Canvas->Select(element);
    if (QTreeWidgetItem *item = TreeItemOf(element))
        ObjectTree->setCurrentItem(item);
    FFilling = false;
    FillProperties();
    DeleteA->setEnabled(element.IsObject() || element.IsBand());
}

// Brings the widgets in line with FTemplate after an edit, an undo or an opened file. Callers set
// FSelection first if another element is to be selected.
void ReportDesignerForm::ShowTemplate()
{
    FFilling = true;
    // Setting the text resets the cursor and the editor's own undo history, so it is done only
    // when the script differs.
    if (ScriptEdit->toPlainText() != FTemplate.Script)
        ScriptEdit->setPlainText(FTemplate.Script);
    FillTree();
    FillData();
    const int page = FSelection.IsValid() ? FSelection.Page : qMax(0, Canvas->Page());
    // Holds the page within the template: if page 2 was shown and two pages remain, page 1 is
    // shown. Without pages the result is -1, which leaves the canvas empty.
    Canvas->ShowPage(FTemplate, qMin(page, int(FTemplate.Pages.size()) - 1));
    FFilling = false;
    // An undo may have removed the selected element. The selection then falls back to the first
    // page, or to an invalid element if there are no pages.
    const bool known = FSelection.IsObject() ? FindObject(FTemplate, FSelection) != nullptr
                       : FSelection.IsBand() ? FindBand(FTemplate, FSelection) != nullptr
                                             : FindPage(FTemplate, FSelection) != nullptr;
    Select(known ? FSelection : TemplateElement{FTemplate.Pages.isEmpty() ? -1 : 0, {}, -1});
    UndoA->setEnabled(!FUndo.empty());
}

void ReportDesignerForm::FillTree()
{
    ObjectTree->clear();
    for (int page = 0; page < FTemplate.Pages.size(); ++page) {
        auto *pageItem = new QTreeWidgetItem(ObjectTree, {TreeText(FTemplate.Pages[page].Name, Tr("{Страница}"))});
        pageItem->setData(0, ElementRole, TemplateElement{page, {}, -1}.ToVariant());
        // Bands come after the band that holds them.
        QHash<QList<int>, QTreeWidgetItem *> parents;
        for (const TemplateElement &element : PageBands(FTemplate, page)) {
            // The path without its last index names the owner: {2, 0} hangs below the item stored
            // for {2}, and {2} directly below the page.
            const QList<int> owner = element.Bands.first(element.Bands.size() - 1);
            QTreeWidgetItem *parent = owner.isEmpty() ? pageItem : parents.value(owner);
            const ReportBand &band = *FindBand(FTemplate, element);
            auto *bandItem = new QTreeWidgetItem(parent, {TreeText(band.Name, BandKindName(band.Kind))});
            bandItem->setData(0, ElementRole, element.ToVariant());
            parents.insert(element.Bands, bandItem);
            for (int i = 0; i < band.Objects.size(); ++i) {
                TemplateElement object = element;
                object.Object = i;
                auto *item = new QTreeWidgetItem(bandItem, {TreeText(band.Objects[i].Name, ObjectKindName(band.Objects[i].Kind))});
                item->setData(0, ElementRole, object.ToVariant());
            }
        }
    }
    ObjectTree->expandAll();
}

// Compares the same variant that FillTree stored. Without a match Select leaves the tree's current
// item as it is.
QTreeWidgetItem *ReportDesignerForm::TreeItemOf(const TemplateElement &element) const
{
    const QVariant key = element.ToVariant();
    for (QTreeWidgetItemIterator it(ObjectTree); *it; ++it)
        if ((*it)->data(0, ElementRole) == key)
            return *it;
    return nullptr;
}

void ReportDesignerForm::FillProperties()
{
    // The old value is put back at the end, so a call made during a larger fill does not switch
    // the guard off too early. Without the guard each new cell would look like an edit.
    const bool filling = std::exchange(FFilling, true);
    const QList<TemplateProperty> properties = ElementProperties(FTemplate, FSelection);
    PropertyTable->setRowCount(int(properties.size()));
    for (int row = 0; row < properties.size(); ++row) {
        auto *name = new QTableWidgetItem(properties[row].Name);
        // The name can't be edited, as PropertyEdited reads it back to know which property to set.
        name->setFlags(Qt::ItemIsEnabled);
        PropertyTable->setItem(row, 0, name);
        PropertyTable->setItem(row, 1, new QTableWidgetItem(properties[row].Value));
    }
    FFilling = filling;
}

// Data sources come from the report, but variables come from the working copy, so variables
// brought back by an undo show up here.
void ReportDesignerForm::FillData()
{
    DataTree->clear();
    for (const ReportDataSource *source : FReport.DataSources()) {
        auto *item = new QTreeWidgetItem(DataTree, {source->UserName()});
        for (const QString &field : source->FieldNames())
            new QTreeWidgetItem(item, {field});
    }
    auto *variables = new QTreeWidgetItem(DataTree, {Tr("{Переменные}")});
    for (const ReportVariable &variable : FTemplate.Variables)
        new QTreeWidgetItem(variables, {variable.Name});
    DataTree->expandAll();
}

// Filled once by the constructor, since the list comes from the script engine and not from the
// template.
void ReportDesignerForm::FillFunctions()
{
    FunctionTree->clear();
    for (const ScriptFunctionCategory &category : FReport.Engine().FunctionCategories()) {
        auto *group = new QTreeWidgetItem(FunctionTree, {category.name.isEmpty() ? Tr("{Без категории}") : category.name});
        for (const ScriptFunctionInfo &function : category.functions) {
            auto *item = new QTreeWidgetItem(group, {function.signature});
            item->setToolTip(0, function.description);
        }
    }
}

void ReportDesignerForm::SetModified(bool modified)
{
    FModified = modified;
    // The bytes read from the file no longer match the template, and SaveFile must not write them
    // back.
    if (modified)
        FReadBytes.clear();
    const QString name = FFileName.isEmpty() ? Tr("{Новый шаблон}") : QFileInfo(FFileName).fileName();
    setWindowTitle(Tr("{Дизайнер отчетов}") + QStringLiteral(" — ") + name + (modified ? QStringLiteral(" *") : QString()));
}

void DesignReport(Report &report, const ReportDesignerHooks &hooks, QWidget *parent)
{
    try {
        // Runs before the window is built, because its constructor copies the template and reads
        // the functions and data sources that the hook may set up. If the hook throws, the error
        // is shown and no window opens.
        if (hooks.BeginDoc)
            hooks.BeginDoc(report);
    } catch (const Exception &error) {
        ShowError(error);
        return;
    }
    ReportDesignerForm form(report, hooks, parent);
    form.exec();
}
