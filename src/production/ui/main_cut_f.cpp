/*
 * Builds the sheet-cutting dialog and links its widgets to Runner. A start reads the page through
 * PageInput; CutPainExecute keeps that input in FInput, copies it to the data module if there is
 * one and starts Runner, which reports back through the view overrides at the end. Clicks on the
 * model gauges choose the result Runner selects. The pages have to be built before the menus,
 * because the popup menus attach to the grids the pages create.
 */
#include "production/ui/main_cut_f.h"

#include "production/ui/named.h"

#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"
#include "foundation/xml/ecxml_parser.h"
#include "offers/ui/command_action.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"
#include "platform/save_file_name.h"
#include "platform/whole_file.h"
#include "production/cut_input_loader.h"
#include "production/cut_settings.h"
#include "production/gld_file.h"
#include "production/gen_model.h"
#include "production/real_waste.h"
#include "production/ui/det_info_f.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// With 27 models this gives three bands of nine, each band taking two layout rows: gauges above,
// times below.
constexpr int GaugesPerRow = 9;
constexpr int MainColour = 0x00FF00; // green, as BGR

QLabel *Panel(const char *Name, const QString &Caption, QWidget *Parent)
{
    auto *panel = new QLabel(Caption, Parent);
    panel->setObjectName(QLatin1String(Name));
    panel->setFrameShape(QFrame::Panel);
    panel->setAlignment(Qt::AlignCenter);
    return panel;
}

// A grid of the data module's list (none without a session).
DBGrid *MainCutGrid(const char *Name, DataSet *List, QWidget *Parent)
{
    auto *grid = new DBGrid(Parent);
    grid->setObjectName(QLatin1String(Name));
    auto *source = new DataSource(grid);
    source->SetDataSet(List);
    grid->SetDataSource(source);
    return grid;
}

// A model colour (BGR) as a style sheet colour.
QString CssColour(int bgr)
{
    // The lowest byte is red, the reverse of the usual RGB order: 0x0080FF gives red 255, green
    // 128, blue 0, so "#ff8000".
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF).name();
}

} // namespace

// Runner is declared before the widget members, so it is constructed with a reference to this
// window while none of the widgets below exists yet. The buttons and panels start as children of
// the window and move under a page when that page's layout takes them.
TMainCut::TMainCut(QWidget *Parent)
    : QDialog(Parent)
    , PageControl1(new QTabWidget(this))
    , CutPain(Named<QAction>("CutPain", QStringLiteral("Раскрой"), this))
    , LoadParams(Named<QAction>("LoadParams", QString(), this))
    , LoadFromFileA(Named<QAction>("LoadFromFileA", QStringLiteral("Загрузить"), this))
    , SaveToFileA(Named<QAction>("SaveToFileA", QStringLiteral("Сохранить"), this))
    , DetInfoA(Named<QAction>("DetInfoA", QStringLiteral("Детальная информация о раскрое"), this))
    , Panel25(Panel("Panel25", QStringLiteral("Расположение деталей на листе"), this))
    , Image1(Panel("Image1", QString(), this))
    , PanelPF(Panel("PanelPF", QString(), this))
    , PanelPO(Panel("PanelPO", QString(), this))
    , PanelPQ(Panel("PanelPQ", QString(), this))
    , Panel16(Panel("Panel16", QStringLiteral("% отхода"), this))
    , Panel15(Panel("Panel15", QStringLiteral("Лист : отход"), this))
    , Panel34(Panel("Panel34", QStringLiteral("Расчет"), this))
    , Button1(Named<QPushButton>("Button1", QStringLiteral("{Результат в XML}"), this))
    , Button2(Named<QPushButton>("Button2", QStringLiteral("{Моделей в работе}"), this))
    , Button3(Named<QPushButton>("Button3", QStringLiteral("Раскрой"), this))
    , BitBtn1(Named<QPushButton>("BitBtn1", QStringLiteral("Выход"), this))
    , BitBtn2(Named<QPushButton>("BitBtn2", QStringLiteral("Раскрой"), this))
    , GaugeMain(new QProgressBar(this))
    , ListBox1(new QListWidget(this))
{
    setObjectName(QStringLiteral("MainCut"));
    setWindowTitle(QStringLiteral("Раскрой листов"));
    resize(800, 550);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    GaugeMain->setObjectName(QStringLiteral("GaugeMain"));
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // The tab order matters: ShowRunPage selects the run page by index 1. The data and stock pages
    // also create the three grids MakeMenus dereferences.
    PageControl1->addTab(MakeDataPage(), QStringLiteral("Данные"));
    PageControl1->addTab(MakeRunPage(), QStringLiteral("Раскрой"));
    PageControl1->addTab(MakeStockPage(), QStringLiteral("Склад"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    addActions({CutPain, LoadParams, LoadFromFileA, SaveToFileA, DetInfoA});
    MakeMenus(layout);

    ConnectCommand(CutPain, this, [this] { CutPainExecute(PageInput()); });
    connect(BitBtn2, &QPushButton::clicked, CutPain, &QAction::trigger);
    // DM is looked up when the action fires, not when it is connected, so the stock offered for
    // saving is that of the current data module.
    ConnectCommand(SaveToFileA, this, [this] { SaveToFileAExecute(DM ? DM->store : nullptr); });
    // The buttons run as commands too: a failure is shown, not thrown into the event loop.
    const std::pair<QPushButton *, void (TMainCut::*)()> buttons[]
        = {{Button1, &TMainCut::Button1Click}, {Button2, &TMainCut::Button2Click}, {Button3, &TMainCut::Button3Click}};
    for (const auto &[button, click] : buttons) {
        auto *command = new QAction(button);
        // The init capture copies click, since a structured binding cannot be captured by its
        // plain name before C++20.
        ConnectCommand(command, this, [this, click = click] { (this->*click)(); });
        connect(button, &QPushButton::clicked, command, &QAction::trigger);
    }
    connect(ListBox1, &QListWidget::itemClicked, this, &TMainCut::CheckListBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last, when the pages, menus and their captions are all in place.
    TranslateForm(this);
}

TMainCut::~TMainCut()
{
    // Runner is a member, so its own destructor runs after this body and starts with no model
    // selected.
    Runner.SelectedModel = nullptr;
}

// The menus and popup menus hold every action of the window; those without
// a handler do nothing.
void TMainCut::MakeMenus(QVBoxLayout *Layout)
{
    // The action belongs to the window and gets an object name but no connection. An entry that
    // gains a handler needs its pointer kept, as MakeCutA is, or a lookup by that name.
    const auto idle = [this](const QString &Name, const QString &Caption) {
        auto *action = new QAction(Caption, this);
        action->setObjectName(Name);
        return action;
    };
    auto *menus = new QMenuBar(this);
    menus->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = menus->addMenu(QStringLiteral("Файл"));
    file->addActions({LoadFromFileA, SaveToFileA,
        idle(QStringLiteral("LoadFromTaskA"), QStringLiteral("Загрузить из задания Brelmox")),
        idle(QStringLiteral("LoadProfilesFromTaskA"), QStringLiteral("Загрузить профили из задания Brelmox"))});
    file->addSeparator();
    for (int n = 1; n <= 4; ++n)
        file->addAction(idle(QStringLiteral("ImportA%1").arg(n), QStringLiteral("Импорт №%1").arg(n)));
    for (int n = 1; n <= 4; ++n)
        file->addAction(idle(QStringLiteral("ExportA%1").arg(n), QStringLiteral("Экспорт №%1").arg(n)));
    file->addActions({idle(QStringLiteral("ExportPLCA"), QStringLiteral("Экспорт PLC")),
        idle(QStringLiteral("SaveCompInfoA"), QStringLiteral("Сохранить данные о компьютере"))});
    QMenu *operations = menus->addMenu(QStringLiteral("Операции"));
    // Kept in a member because EnableMakeCut switches it later.
    MakeCutA = idle(QStringLiteral("MakeCutA"), QStringLiteral("Изготовить раскрой"));
    operations->addActions({CutPain, DetInfoA, MakeCutA});
    QMenu *stock = menus->addMenu(QStringLiteral("Склад"));
    stock->addActions({idle(QStringLiteral("StockA"), QStringLiteral("Остатки")),
        idle(QStringLiteral("StockUpA"), QStringLiteral("Вверх")),
        idle(QStringLiteral("StockDownA"), QStringLiteral("Вниз")),
        idle(QStringLiteral("StockTopA"), QStringLiteral("До конца вверх")),
        idle(QStringLiteral("StockBottomA"), QStringLiteral("До конца вниз")),
        idle(QStringLiteral("StockDragA"), QStringLiteral("Перетащить")),
        idle(QStringLiteral("StockAreaA"), QStringLiteral("Площадь"))});
    QMenu *settings = menus->addMenu(QStringLiteral("Настройки"));
    settings->addActions({idle(QStringLiteral("CutParamsA"), QStringLiteral("Параметры раскроя")), LoadParams});
    QMenu *reports = menus->addMenu(QStringLiteral("Отчеты"));
    reports->addActions({idle(QStringLiteral("PrintA"), QStringLiteral("Печать")),
        idle(QStringLiteral("LabelsA"), QStringLiteral("Этикетки")),
        idle(QStringLiteral("ReportDesignerA"), QStringLiteral("Дизайнер отчетов")),
        idle(QStringLiteral("ReportEditorA"), QStringLiteral("Редактор отчетов")),
        idle(QStringLiteral("ReportExportA"), QStringLiteral("Экспорт")),
        idle(QStringLiteral("ReportImportA"), QStringLiteral("Импорт"))});
    menus->addAction(idle(QStringLiteral("AboutA"), QStringLiteral("О программе")));
    // QDialog has no menu bar of its own, so the layout places it above the tabs.
    Layout->setMenuBar(menus);
    // The grids' popup menus.
    const QStringList edits = {QStringLiteral("Добавить"), QStringLiteral("Удалить"), QStringLiteral("Очистить")};
    // The grid pointers are copied into this table when it is built. PopupMenu1 has four entries,
    // the print entry ahead of the three shared ones; the other two have just the shared ones.
    const struct {
        const char *Name;
        QStringList Captions;
        DBGrid *Grid;
    } popups[] = {{"PopupMenu1", QStringList{QStringLiteral("Печать")} + edits, DBGrid2},
        {"PopupMenu2", edits, DBGrid1}, {"PopupMenu3", edits, DBGrid3}};
    for (const auto &entry : popups) {
        auto *popup = new QMenu(this);
        popup->setObjectName(QLatin1String(entry.Name));
        for (const QString &caption : entry.Captions)
            popup->addAction(caption);
        // In a table view the clicks on cells reach the viewport, not the view, so the policy and
        // signal are set there. The signal's point is in viewport coordinates and must be mapped
        // by that same widget, or the menu would open shifted by the headers.
        QWidget *cells = entry.Grid->View()->viewport();
        cells->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(cells, &QWidget::customContextMenuRequested, popup,
            [popup, cells](const QPoint &at) { popup->popup(cells->mapToGlobal(at)); });
    }
}

QWidget *TMainCut::MakeDataPage()
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet1"));
    // The lists are bound once, when the page is built. A data module that appears later is not
    // picked up by these grids.
    DBGrid1 = MainCutGrid("DBGrid1", DM ? DM->curpanes : nullptr, page);
    DBGrid2 = MainCutGrid("DBGrid2", DM ? DM->cuttings : nullptr, page);
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ComboBox1 = new QComboBox(page);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    DBLookupComboBox1 = new DBLookupComboBox(page);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    CheckBox1 = Named<QCheckBox>("CheckBox1", QStringLiteral("Использовать склад остатков"), page);
    CheckBox3 = Named<QCheckBox>("CheckBox3", QStringLiteral("Брать остатки с конца"), page);
    // Checked from the start, so PageInput reports StockFromEnd as true until the user clears it.
    CheckBox3->setChecked(true);
    CheckBox2 = Named<QCheckBox>("CheckBox2", QStringLiteral("Нумерация остатков"), page);
    SpinEdit1 = new QSpinBox(page);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, 999999);
    // Room for twice seven digits, where the largest value, 999999, has six; the rest leaves space
    // for the arrows and frame.
    SpinEdit1->setMinimumWidth(SpinEdit1->fontMetrics().horizontalAdvance(QStringLiteral("9999999")) * 2);
    CheckBoxNoList = Named<QCheckBox>("CheckBoxNoList", QStringLiteral("{Без списка листов}"), page);
    LabelGP = Panel("LabelGP", QString(), page);
    LabelGP->setFrameShape(QFrame::NoFrame);

    auto *material = new QLabel(QStringLiteral("{Материал}"), page);
    material->setBuddy(Edit1);
    auto *settings = new QGridLayout;
    settings->addWidget(material, 0, 0);
    settings->addWidget(Edit1, 0, 1);
    settings->addWidget(DBLookupComboBox1, 0, 2);
    settings->addWidget(ComboBox1, 0, 3);
    settings->addWidget(CheckBox1, 1, 0, 1, 2);
    settings->addWidget(CheckBox3, 1, 2);
    settings->addWidget(CheckBoxNoList, 1, 3);
    settings->addWidget(CheckBox2, 2, 0);
    settings->addWidget(SpinEdit1, 2, 1, Qt::AlignLeft);
    settings->addWidget(LabelGP, 2, 3);
    auto *grids = new QHBoxLayout;
    // Stretch factors 2 and 3 give the first grid about two fifths of the width and the second
    // about three fifths.
    grids->addWidget(DBGrid1, 2);
    grids->addWidget(DBGrid2, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(settings);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget *TMainCut::MakeStockPage()
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet3"));
    DBGrid3 = MainCutGrid("DBGrid3", DM ? DM->store : nullptr, page);
    ListBox2 = new QListWidget(page);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(DBGrid3, 3);
    layout->addWidget(ListBox2, 1);
    return page;
}

QWidget *TMainCut::MakeRunPage()
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *Panel33 = new QWidget(page);
    Panel33->setObjectName(QStringLiteral("Panel33"));
    auto *grid = new QGridLayout(Panel33);
    for (int i = 0; i < TCutRunner::ModelCount; ++i) {
        // Names count from 2 while tooltips count from 1: the first model is Gauge2 and Label2
        // with tooltip 1. SelectResult undoes this shift by subtracting 2, so both have to change
        // together.
        const QString number = QString::number(i + 2);
        auto *gauge = new QProgressBar(Panel33);
        gauge->setObjectName(QStringLiteral("Gauge") + number);
        gauge->setTextVisible(false);
        // A fresh QProgressBar holds -1, one below its minimum. Setting 0 makes ModelGauges report
        // position 0 before any run.
        gauge->setValue(0);
        gauge->setFixedSize(36, 12);
        gauge->setToolTip(QString::number(i + 1));
        auto *label = new QLabel(QStringLiteral("00:00:00"), Panel33);
        label->setObjectName(QStringLiteral("Label") + number);
        label->setAlignment(Qt::AlignCenter);
        label->setToolTip(QString::number(i + 1));
        // Neither a progress bar nor a label has a clicked signal, so eventFilter picks the mouse
        // events out instead.
        for (QWidget *widget : {static_cast<QWidget *>(gauge), static_cast<QWidget *>(label)})
            widget->installEventFilter(this);
        // Integer division comes first, then doubling: i = 10 gives 10 / 9 * 2 = 2, so its gauge
        // sits in row 2, column 1 and its label in row 3 beneath.
        const int row = i / GaugesPerRow * 2;
        grid->addWidget(gauge, row, i % GaugesPerRow, Qt::AlignCenter);
        grid->addWidget(label, row + 1, i % GaugesPerRow);
        // Stored by zero-based index, so the view methods reach copy n at n - 1.
        Gauges[size_t(i)] = gauge;
        Labels[size_t(i)] = label;
    }
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {Button1, Button2, Button3})
        buttons->addWidget(button);
    auto *left = new QVBoxLayout;
    left->addWidget(Panel25);
    left->addWidget(Image1, 1);
    left->addLayout(buttons);
    left->addWidget(GaugeMain);
    left->addWidget(Panel34);
    left->addWidget(Panel33);
    auto *right = new QVBoxLayout;
    right->addWidget(Panel15);
    right->addWidget(ListBox1, 1);
    for (QLabel *panel : {PanelPF, PanelPO, PanelPQ, Panel16})
        right->addWidget(panel);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 3);
    layout->addLayout(right, 1);
    return page;
}

// Reacts to the release of any mouse button. The event is still handed on to the base class, so
// the widget's own handling goes on. A double click arrives as release, double click, release and
// so selects the same model repeatedly.
bool TMainCut::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonRelease || Event->type() == QEvent::MouseButtonDblClick)
        SelectResult(Watched);
    return QDialog::eventFilter(Watched, Event);
}

CutInput TMainCut::PageInput() const
{
    // The switches and the material text below replace whatever the chosen source held; everything
    // else, such as parts and sheets, comes from the data module or the last start.
    CutInput input = DM ? ReadCutInput(*DM) : FInput;
    input.UseStock = CheckBox1->isChecked();
    input.StockFromEnd = CheckBox3->isChecked();
    input.IgnoreSheetList = CheckBoxNoList->isChecked();
    input.MaterialText = Edit1->text();
    return input;
}

void TMainCut::CutPainExecute(const CutInput &Input)
{
    // Stored first because the later steps use the member: the argument may be a temporary, as
    // from PageInput, whereas FInput lives as long as the window. CheckResult and
    // SaveToFileAExecute read the same copy.
    FInput = Input;
    // The material text is replaced only for an input with Params.Open set; otherwise what the
    // user typed stays.
    if (Input.Params.Open)
        Edit1->setText(Input.Params.MAT);
    if (DM)
        WriteCutInput(FInput, *DM);
    Runner.Start(FInput);
}

void TMainCut::Button1Click()
{
    if (!Runner.SelectedModel)
        return;
    TECXMLParser document;
    // currentPath() normally ends without a slash, so one is added to make it a directory prefix.
    Runner.SelectedModel->StoreToXML(document, QDir::currentPath() + QLatin1Char('/'));
    document.Show();
}

void TMainCut::Button2Click()
{
    MessageDlg(QString::number(Runner.ModelsToFinish), TMsgDlgType::mtInformation, mbOK);
}

void TMainCut::Button3Click()
{
    // The caption of CutPain serves as the state: the translated "{Стоп}" makes this button stop
    // the runner without asking, any other text leads to the start question. ShowActionCaption
    // must therefore receive exactly this translation while a run can be stopped.
    if (CutPain->text() == TranslateText(QStringLiteral("{Стоп}"))) {
        Runner.Stop();
        return;
    }
    if (MessageDlg(
            TranslateText(QStringLiteral("{Начать оптимизацию?}")), TMsgDlgType::mtConfirmation, mbYes | mbCancel)
        != mrYes)
        return;
    CutPainExecute(PageInput());
}

void TMainCut::CheckListBox1Click()
{
    if (ListBox1->count() == 0)
        return;
    // Without a current item the last line is taken. The count check above guarantees there is
    // one.
    QListWidgetItem *item = ListBox1->currentItem() ? ListBox1->currentItem() : ListBox1->item(ListBox1->count() - 1);
    Panel25->setText(item->text());
}

// Cancelling the file name or the overwrite question ends the method before anything is written.
// Answering no to the stock question does not cancel; it only leaves the stock out. The text is
// built from FInput, the input last started, not from the page's current state.
void TMainCut::SaveToFileAExecute(DataSet *Store)
{
    const QString fileName
        = GetFileNameForSave(QStringLiteral("*.gld"), QStringLiteral("Glarimo Data files"), QString());
    if (fileName.isEmpty())
        return;
    if (QFileInfo::exists(fileName)
        && MessageDlg(TranslateText(QStringLiteral("{Файл существует. Перезаписать?}")), TMsgDlgType::mtWarning,
               mbYes | mbCancel)
            != mrYes)
        return;
    const bool withStock
        = MessageDlg(TranslateText(QStringLiteral("{Сохранить склад?}")), TMsgDlgType::mtWarning, mbYes | mbNo)
        == mrYes;
    // The success message follows the write, so an exception from the write skips it.
    SaveWholeFile(fileName, GldFileText(FInput, UnitCutSettings(), withStock ? Store : nullptr));
    MessageDlg(TranslateText(QStringLiteral("{Файл сохранен.}")), TMsgDlgType::mtInformation, mbOK);
}

void TMainCut::SelectResult(QObject *Sender)
{
    // "Gauge" and "Label" both have five letters, so the number starts at index 5: "Label28" gives
    // 28 and model index 26. A name without a number there gives 0, which the range check rejects.
    // A slot with no model yet is ignored too.
    const int k = Sender->objectName().mid(5, 10).toInt();
    if (k < 2 || k > TCutRunner::ModelCount + 1 || !Runner.GenModels[size_t(k - 2)])
        return;
    Runner.Select(*Runner.GenModels[size_t(k - 2)]);
}

// False also when no model is selected. The result is compared with FInput, so FInput has to be
// the input that model was cut from.
bool TMainCut::CheckResult()
{
    if (!Runner.SelectedModel)
        return false;
    TDetInfoF detail(FInput, RealWaste::CheckCutResult(*Runner.SelectedModel, FInput), this);
    return detail.ReportResult();
}

std::vector<std::pair<int, int>> TMainCut::ModelGauges() const
{
    std::vector<std::pair<int, int>> gauges;
    for (const QProgressBar *gauge : Gauges)
        gauges.emplace_back(gauge->value() - gauge->minimum(), gauge->maximum());
    return gauges;
}

void TMainCut::ShowActionCaption(const QString &caption)
{
    // Both texts change together, since Button3Click decides by the action's text while the user
    // sees the button's.
    CutPain->setText(caption);
    Button3->setText(caption);
}

void TMainCut::ShowDebugInfo(const QString &text)
{
    Panel15->setText(text);
}

void TMainCut::ShowGaugePanel(const QString &text)
{
    Panel34->setText(text);
}

void TMainCut::ShowWindowCaption(const QString &text)
{
    setWindowTitle(text);
}

void TMainCut::ShowModelLabel(int copy, const QString &text)
{
    // copy counts from 1 and must lie in 1 to ModelCount: copy 1 is Labels[0], the widget named
    // Label2.
    Labels[size_t(copy - 1)]->setText(text);
}

void TMainCut::SetModelLabelBold(int copy, bool bold)
{
    // Works on a copy of the current font, so family and size survive and only the weight changes.
    QFont font = Labels[size_t(copy - 1)]->font();
    font.setBold(bold);
    Labels[size_t(copy - 1)]->setFont(font);
}

void TMainCut::ShowModelGauge(int copy, int colour, int maximum)
{
    QProgressBar *gauge = Gauges[size_t(copy - 1)];
    // If the bar's value lies above the new maximum, Qt resets the bar to its empty state.
    gauge->setMaximum(maximum);
    gauge->setStyleSheet(QStringLiteral("QProgressBar { background: %1; }").arg(CssColour(colour)));
    // Keeps the colour as the original BGR number, which could otherwise only be parsed back from
    // the style sheet.
    gauge->setProperty("Colour", colour);
}

void TMainCut::ShowMainGauge(int maximum, int position)
{
    // The maximum goes first because QProgressBar ignores a value outside its range: going from a
    // maximum of 100 to 150 of 200, the value 150 would be dropped if set first.
    GaugeMain->setMaximum(maximum);
    GaugeMain->setValue(position);
}

int TMainCut::MainGaugeColour() const
{
    return MainColour;
}

void TMainCut::ShowResultLines(const QStringList &lines)
{
    ListBox1->clear();
    ListBox1->addItems(lines);
    // Selects the newest line, if there is one. Setting the row in code does not emit itemClicked,
    // so Panel25 keeps its text until the user clicks.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(ListBox1->count() - 1);
}

void TMainCut::AddResultLine(const QString &line)
{
    ListBox1->addItem(line);
    ListBox1->setCurrentRow(ListBox1->count() - 1);
}

void TMainCut::ShowWaste(const QString &withRemnants, const QString &withoutRemnants, const QString &areas)
{
    // Mind the pairing: the figure with remnants goes to PanelPO, the one without to PanelPF.
    PanelPO->setText(withRemnants);
    PanelPF->setText(withoutRemnants);
    PanelPQ->setText(areas);
}

void TMainCut::SetGridsReadOnly(bool readOnly)
{
    // Covers the two grids of the data page; the stock grid, DBGrid3, keeps its state.
    DBGrid1->SetReadOnly(readOnly);
    DBGrid2->SetReadOnly(readOnly);
}

bool TMainCut::IsWindowVisible() const
{
    return isVisible();
}

void TMainCut::ShowRunPage()
{
    // Index 1 is the second tab added in the constructor; reordering the tabs means changing this
    // too.
    PageControl1->setCurrentIndex(1);
}

void TMainCut::Beep()
{
    QApplication::beep();
}

void TMainCut::EnableMakeCut(bool enabled)
{
    // Valid only once the constructor has run MakeMenus, which creates the action.
    MakeCutA->setEnabled(enabled);
}
