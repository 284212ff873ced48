// The fittings price grid: five grids of sash height bands by width bands,
// each cell a calculation object whose price shows on its button.
#include "catalogue/fittings_grid.h"
#include "catalogue/ui/config_f.h"
#include "data/dmc/dmc.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Where the limits and cells stand on a grid's panel.
constexpr int LimitWidth = 72;
constexpr int LimitHeight = 24;
// A column step of 76 leaves 4 pixels between boxes 72 wide, and a row step of 27 leaves 3 between
// boxes 24 high.
constexpr int ColumnStep = 76;
constexpr int RowStep = 27;
constexpr int FirstColumn = 90;
// The width limits stand in a row of their own at y 8 to 32, so the first band starts one row step
// lower, at 8 + 27 = 35.
constexpr int FirstRow = 8 + RowStep;

// The object name is the limit's key: CreateFS reads the stored value by it and SaveFS stores
// under it. The panel owns the box.
QSpinBox *NewLimit(QWidget *Panel, const QString &Name, int Left, int Top)
{
    auto *limit = new QSpinBox(Panel);
    limit->setObjectName(Name);
    // A spin box clamps what it is given and stops at 99 by default, so the range has to be set
    // before CreateFS fills in stored sizes.
    limit->setRange(0, 10000);
    limit->setGeometry(Left, Top, LimitWidth, LimitHeight);
    return limit;
}

} // namespace

// Makes the name field, the tabs and the limits, but no price buttons; CreateFS adds those, and it
// needs the widgets made here to exist already.
void TConfigF::BuildFittingsGrid(QWidget *Page)
{
    using namespace FittingsGrid;
    auto *layout = new QVBoxLayout(Page);
    auto *name = new QFormLayout;
    LabeledEdit2 = new QLineEdit(Page);
    LabeledEdit2->setObjectName(QStringLiteral("LabeledEdit2"));
    name->addRow(QStringLiteral("{Название фурнитуры}"), LabeledEdit2);
    layout->addLayout(name);
    auto *grids = new QTabWidget(Page);
    grids->setObjectName(QStringLiteral("PageControlFS"));
    layout->addWidget(grids, 1);
    // CreateFS finds the panels through its own copy of this list, so both must hold the same
    // names in the same order.
    const char *panels[] = {"PanelP", "PanelO", "PanelPO", "PanelS1", "PanelS2"};
    const char *captions[] = {"{Поворотная}", "{Откидная}", "{Поворотно-Откидная}", "{Штульповая рабочая}",
                              "{Штульповая}"};
    for (int g = 1; g <= Grids; ++g) {
        auto *panel = new QWidget(grids);
        panel->setObjectName(QString::fromLatin1(panels[g - 1]));
        panel->setMinimumSize(FirstColumn + Columns * ColumnStep, FirstRow + Rows * RowStep);
        grids->addTab(panel, QString::fromUtf8(captions[g - 1]));
        // The limits of band 0 are the lower edges of the first bands.
        NewLimit(panel, WidthName(g, 0), 0, 0)->hide();
        // Hidden boxes are still children of the panel, so they are loaded and saved together with
        // the visible ones.
        NewLimit(panel, HeightName(g, 0), 0, 0)->hide();
        for (int j = 1; j <= Columns; ++j)
            NewLimit(panel, WidthName(g, j), FirstColumn + (j - 1) * ColumnStep, 8);
        // Band 1 stands at y 35, band 2 at 62, and so on down the left edge.
        for (int k = 1; k <= Rows; ++k)
            NewLimit(panel, HeightName(g, k), 8, FirstRow + (k - 1) * RowStep);
    }
}

// The visibility of the tab is the only flag for a grid in use; while it is hidden, CreateFS and
// SaveFS do nothing.
bool TConfigF::FittingsGridShown() const
{
    QWidget *page = findChild<QWidget *>(QStringLiteral("TabFS"));
    return page && PageControlGlobal->isTabVisible(PageControlGlobal->indexOf(page));
}

// The grid counts as stored when goods has a record named after the first width limit of grid 1.
// The filter goes off first, since a filtered-out record would not be found.
void TConfigF::ShowFittingsGridIfStored()
{
    DMC->goods->SetFiltered(false);
    if (!DMC->goods->Locate(QStringLiteral("MAT_NAME"), FittingsGrid::WidthName(1, 1), {LocateOption::CaseInsensitive}))
        return;
    QWidget *page = findChild<QWidget *>(QStringLiteral("TabFS"));
    // The tab has to be visible before CreateFS is called, or CreateFS returns at once.
    PageControlGlobal->setTabVisible(PageControlGlobal->indexOf(page), true);
    CreateFS();
}

// Can be called again: it rereads the limits and the name, overwriting unsaved input, keeps the
// buttons already made and refreshes the prices.
void TConfigF::CreateFS()
{
    using namespace FittingsGrid;
    if (!FittingsGridShown())
        return;
    const FittingsGridStore store(*DMC);
    QWidget *page = findChild<QWidget *>(QStringLiteral("TabFS"));
    for (QSpinBox *limit : page->findChildren<QSpinBox *>()) {
        // A limit with nothing stored keeps the value it shows.
        if (const std::optional<int> value = store.Limit(limit->objectName()))
            limit->setValue(*value);
    }
    LabeledEdit2->setText(store.FittingsName());
    const char *panels[] = {"PanelP", "PanelO", "PanelPO", "PanelS1", "PanelS2"};
    for (int g = 1; g <= Grids; ++g) {
        auto *panel = page->findChild<QWidget *>(QString::fromLatin1(panels[g - 1]));
        for (int i = 1; i <= Rows; ++i) {
            for (int j = 1; j <= Columns; ++j) {
                const QString name = CellName(g, i, j);
                if (panel->findChild<QPushButton *>(name))
                    continue;
                // Every grid lines its cells up with the limits of the first.
                const QRect row = page->findChild<QSpinBox *>(HeightName(1, i))->geometry();
                // Positions are relative to the parent panel, and the limits have the same places
                // on each panel, so the rectangles of grid 1 fit the others. The cell in row 2,
                // column 3 gets left 90 + 2 * 76 = 242 and top 35 + 27 = 62.
                const QRect column = page->findChild<QSpinBox *>(WidthName(1, j))->geometry();
                auto *button = new QPushButton(QStringLiteral("-"), panel);
                button->setObjectName(name);
                button->setGeometry(column.left(), row.top(), column.width(), row.height());
                // A child added to a parent that is already on screen stays hidden until it is
                // shown explicitly.
                button->show();
                connect(button, &QPushButton::clicked, this, [this, button] { Guarded([this, button] { FBtnClick(button); }); });
            }
        }
    }
    for (int g = 1; g <= Grids; ++g)
        UpdateFBtn(QString(Letter(g)));
}

// Refreshes the buttons whose names begin with the prefix: a grid's letter takes the grid, a full
// cell name takes that cell and others whose names start the same.
void TConfigF::UpdateFBtn(const QString &Prefix)
{
    const FittingsGridStore store(*DMC);
    QWidget *page = findChild<QWidget *>(QStringLiteral("TabFS"));
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        if (!button->objectName().startsWith(Prefix))
            continue;
        // Without a result the button stays as it was, which for a new one is a plain dash.
        const std::optional<FittingsGridStore::Price> price = store.ObjectPrice(button->objectName());
        if (!price)
            continue;
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
        // Bold marks a cell that gave a result. An unpriced one goes blank, while 1234.5 shows as
        // 1234.50.
        button->setText(price->Priced ? QString::number(price->Value, 'f', 2) : QString());
    }
}

void TConfigF::FBtnClick(QPushButton *Button)
{
    DataSet &objects = *DMC->goods;
    objects.SetFiltered(false);
    // Locate moves goods to the cell's object, so the ID read next belongs to it. If there is no
    // such object, no editor opens.
    if (objects.Locate(QStringLiteral("MAT_NAME"), Button->objectName(), {LocateOption::CaseInsensitive}))
        EditObjectOf(objects.FieldByName(QStringLiteral("ID"))->AsInteger());
    // The registered editor is modal, so this runs after it closes and picks up the changed price.
    UpdateFBtn(Button->objectName());
}

void TConfigF::SaveFS()
{
    // Skipping a hidden grid keeps its unfilled limits from being stored.
    if (!FittingsGridShown())
        return;
    QHash<QString, int> limits;
    for (QSpinBox *limit : findChild<QWidget *>(QStringLiteral("TabFS"))->findChildren<QSpinBox *>())
        limits.insert(limit->objectName(), limit->value());
    FittingsGridStore(*DMC).Save(LabeledEdit2->text(), limits);
    CountWrite();
}
