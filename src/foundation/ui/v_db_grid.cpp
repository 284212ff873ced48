/*
 * Puts sort and search buttons into the grid's column titles and carries the column layout from
 * one run to the next. The header class draws the buttons and finds the one under the mouse; the
 * work goes back to the grid, which sorts through the data set's index or opens the field search.
 * The sorted picture is worked out from that same index, so no separate sort state has to be kept
 * in step. The layout is loaded at the first show and written in the destructor, with Saved as the
 * gate between them.
 */
#include "foundation/ui/v_db_grid.h"

#include "foundation/ui/find_key_f.h"
#include "foundation/ui/registry_layout_store.h"
#include "platform/errors.h"
#include "platform/ui/data_set_model.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTextStream>

namespace {

// The values are also multipliers in the pixel sums below: sort starts 20 pixels left of the
// title's right edge and search 40, so renumbering them moves the buttons.
enum TitleButton { NoButton = 0, SortButton = 1, SearchButton = 2 };

// An 18 pixel button with 2 pixels free above and below: 2 + 18 + 2 = 22.
constexpr int TitleHeight = 22;

// The title row: each title draws its sort and search buttons at its right
// edge; button n takes the 18 pixels that start 20·n pixels left of the
// edge, from 2 to 20 pixels below the top, when the title has room for it.
class TvDBGridTitle : public QHeaderView {
public:
    // The header keeps a plain reference to the grid, so it must not outlive it.
    explicit TvDBGridTitle(TvDBGrid &grid)
        : QHeaderView(Qt::Horizontal, &grid)
        , FGrid(grid)
    {
        setMouseTracking(true);
        setMinimumHeight(TitleHeight);
        setSectionsClickable(true);
        setSectionsMovable(true);
        setHighlightSections(false);
        // Titles start at the left, so that the buttons at the right keep clear of them.
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    int FNowButton = NoButton; // the button under the mouse
    int FNowColumn = -1;

    // Works in viewport coordinates, so the result follows horizontal scrolling. A title at 100
    // with width 80 ends at 180: sort starts at 160 and search at 140.
    QRect ButtonRect(int column, int button) const
    {
        const int right = sectionViewportPosition(column) + sectionSize(column);
        return QRect(right - 20 * button, 2, 18, 18);
    }

    // The comparison is strict: a text width of 50 needs a title of at least 72 pixels for sort
    // and 92 for search, so a narrowing title loses search first.
    bool ButtonShown(int column, int button) const
    {
        const QString title = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        return sectionSize(column) > TitleTextWidth(title) + 1 + 20 * button;
    }

    int TitleTextWidth(const QString &title) const
    {
        return fontMetrics().horizontalAdvance(title) + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    }

    // Sets column even when it returns NoButton; it is negative when the point is on no title.
    // ButtonShown is asked here as in paintSection, so a button that is not drawn cannot be hit.
    int ButtonAt(const QPoint &at, int &column) const
    {
        column = logicalIndexAt(at);
        if (column < 0)
            return NoButton;
        for (int button : {SortButton, SearchButton})
            if (ButtonShown(column, button) && ButtonRect(column, button).contains(at))
                return button;
        return NoButton;
    }

protected:
    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        size.setHeight(std::max(size.height(), TitleHeight));
        return size;
    }

    // A title sized to its contents has room for both buttons beside its text.
    QSize sectionSizeFromContents(int column) const override
    {
        QSize size = QHeaderView::sectionSizeFromContents(column);
        const QString title = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // The 2 gets past the strict test in ButtonShown: a text width of 50 gives 50 + 2 + 40 =
        // 92, and 92 > 91 shows the search button.
        size.setWidth(std::max(size.width(), TitleTextWidth(title) + 2 + 20 * SearchButton));
        return size;
    }

    void paintSection(QPainter *painter, const QRect &rect, int column) const override
    {
        // Keeps painter changes made by the base class from reaching the button drawing below.
        painter->save();
        QHeaderView::paintSection(painter, rect, column);
        painter->restore();
        // Local statics load at the first paint, when the application object that QPixmap needs
        // already exists.
        static const QPixmap sorted(QStringLiteral(":/icons/sdown.png"));
        static const QPixmap unsorted(QStringLiteral(":/icons/snone.png"));
        static const QPixmap search(QStringLiteral(":/icons/search.png"));
        for (int button : {SortButton, SearchButton}) {
            if (!ButtonShown(column, button))
                continue;
            const QRect box = ButtonRect(column, button).translated(0, rect.top());
            if (FNowColumn == column && FNowButton == button) {
                QStyleOptionButton option;
                option.rect = box;
                option.state = QStyle::State_Enabled | (FPressed ? QStyle::State_Sunken : QStyle::State_Raised);
                style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, painter, this);
            }
            const QPixmap &picture = button == SearchButton ? search : FGrid.ColumnSorted(column) ? sorted : unsorted;
            painter->drawPixmap(box.left() + 1, box.top() + 1, picture);
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        QHeaderView::mouseMoveEvent(event);
        int column = -1;
        const int button = ButtonAt(event->position().toPoint(), column);
        // Repaints only when the mouse comes to another button or title, not at every move.
        if (button != FNowButton || column != FNowColumn) {
            FNowButton = button;
            FNowColumn = column;
            viewport()->update();
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // Set before the repaint, so that the button under the mouse is drawn sunken; other mouse
        // buttons leave it raised.
        FPressed = event->button() == Qt::LeftButton;
        FNowButton = ButtonAt(event->position().toPoint(), FNowColumn);
        viewport()->update();
        QHeaderView::mousePressEvent(event);
    }

    // The title click (the grid's own) runs first, then the button under the mouse.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        FPressed = false;
        int column = -1;
        // The hit is worked out before the base handler runs, because a title click handler could
        // move or resize columns and so shift the buttons under the mouse.
        const int button = ButtonAt(event->position().toPoint(), column);
        QHeaderView::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton || column < 0)
            return;
        if (button == SortButton)
            FGrid.GridOnButton1Click(column);
        else if (button == SearchButton)
            FGrid.GridOnButton2Click(column);
        viewport()->update();
    }

    void leaveEvent(QEvent *event) override
    {
        // Without this reset the last button would stay highlighted after the mouse has left the
        // titles.
        FNowButton = NoButton;
        FNowColumn = -1;
        viewport()->update();
        QHeaderView::leaveEvent(event);
    }

private:
    TvDBGrid &FGrid;
    // True while the left button is held down; paintSection uses it only for the button under the
    // mouse.
    bool FPressed = false;
};

// Whether the key is one of the index's field names.
bool IndexHasKey(const QString &index, const QString &key)
{
    // Compares whole names: "NAME;CODE" holds "code" but not "COD".
    return index.split(QLatin1Char(';')).contains(key, Qt::CaseInsensitive);
}

bool CtrlHeld()
{
    return QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
}

} // namespace

TvDBGrid::TvDBGrid(QWidget *parent)
    : DBGrid(parent)
{
    SetTitleHeader(new TvDBGridTitle(*this));
}

TvDBGrid::~TvDBGrid()
{
    // A grid that was never shown has not loaded its layout, so saving it would overwrite the kept
    // one with defaults.
    if (GetDataSource() && Saved)
        SaveParamsToRegistry();
}

QString TvDBGrid::RegKey() const
{
    // Built from the object names of the window and the grid, so both must be set before the first
    // show and stay the same until the grid is destroyed. Grids with equal names in equally named
    // windows share one key.
    return QStringLiteral("\\Software\\Qel\\Inf\\") + ProgramFileName() + QLatin1Char('\\') + window()->objectName() +
           QLatin1Char('\\') + objectName();
}

QString TvDBGrid::LayoutFileName() const
{
    return QDir::current().filePath(window()->objectName() + QLatin1Char('_') + objectName() + QStringLiteral(".ini"));
}

void TvDBGrid::showEvent(QShowEvent *event)
{
    DBGrid::showEvent(event);
    // Loading waits for the first show, when the grid sits in its window and RegKey can use the
    // window's name. Later shows skip it, so changes made by the user stay.
    if (!Saved)
        LoadParamsFromRegisrty();
}

// An empty result means that the column cannot be sorted. For a field that is not a data field,
// "_NAME" gives "NAME" when the data set has such a field; otherwise its key fields are used.
QString TvDBGrid::SortKey(int column) const
{
    const Field *field = Model()->FieldAt(column);
    if (!field)
        return {};
    if (field->Kind() == FieldKind::Data)
        return field->FieldName();
    const QString name = field->FieldName();
    if (name.startsWith(QLatin1Char('_')) && field->Owner()->FindField(name.mid(1)))
        return name.mid(1);
    return field->KeyFields();
}

// Only lookup fields are led to the field without "_"; unlike SortKey, the fallback is the
// column's own field, not its key fields.
QString TvDBGrid::SearchField(int column) const
{
    const Field *field = Model()->FieldAt(column);
    if (!field)
        return {};
    const QString name = field->FieldName();
    if (field->Kind() == FieldKind::Lookup && name.startsWith(QLatin1Char('_')) && field->Owner()->FindField(name.mid(1)))
        return name.mid(1);
    return name;
}

bool TvDBGrid::ColumnSorted(int column) const
{
    const DataSet *dataSet = GetDataSet();
    const QString key = SortKey(column);
    return dataSet && !key.isEmpty() && IndexHasKey(dataSet->IndexFieldNames(), key);
}

void TvDBGrid::GridOnButton1Click(int column)
{
    DataSet *dataSet = GetDataSet();
    const QString key = SortKey(column);
    if (NotChangeSort || !dataSet || key.isEmpty())
        return;
    ClearSelectedRows();
    const Field *idField = dataSet->FindField(QStringLiteral("id"));
    const QString id = idField ? idField->AsString() : QString();
    const QString previous = dataSet->IndexFieldNames();
    QString index;
    // With Ctrl, "NAME" and the key "CODE" give "NAME;CODE", and a key already present changes
    // nothing. Without Ctrl, a click on NAME turns "NAME" into "id", but "NAME;CODE" into "NAME",
    // because the whole index is compared.
    if (CtrlHeld() && !previous.isEmpty())
        index = IndexHasKey(previous, key) ? previous : previous + QLatin1Char(';') + key;
    else
        index = previous.compare(key, Qt::CaseInsensitive) == 0 ? QStringLiteral("id") : key;
    // An index the data set refuses with an exception is replaced by the previous one, so the grid
    // keeps its old order.
    try {
        dataSet->SetIndexFieldNames(index);
    } catch (const Exception &) {
        dataSet->SetIndexFieldNames(previous);
    }
    // Returns to the record that was current before sorting. The filter is switched off and put
    // back to its earlier state first, so Locate runs with the same filter setting as before the
    // click.
    if (!id.isEmpty()) {
        const bool filtered = dataSet->Filtered();
        dataSet->SetFiltered(false);
        dataSet->SetFiltered(filtered);
        dataSet->Locate(QStringLiteral("id"), id);
    }
    // The rows and the titles are separate viewports; the titles need the repaint for their sort
    // pictures.
    View()->viewport()->update();
    View()->horizontalHeader()->viewport()->update();
}

void TvDBGrid::GridOnButton2Click(int column)
{
    const Field *field = Model()->FieldAt(column);
    DataSet *dataSet = GetDataSet();
    if (!field || !dataSet)
        return;
    if (CtrlHeld()) {
        View()->setColumnWidth(column, View()->horizontalHeader()->fontMetrics().horizontalAdvance(
                                           field->DisplayLabel() + QStringLiteral("WW")));
        return;
    }
    FindKeyInField(*dataSet, SearchField(column), field->DisplayLabel());
}

// The registry part runs in a lambda so that its early returns still lead to the layout file and
// to setting Saved.
void TvDBGrid::LoadParamsFromRegisrty()
{
    const RegistryLayoutStore store;
    const QString key = RegKey();
    // A missing or unreadable value ends the registry part where it stands.
    [&] {
        if (!store.KeyExists(key)) {
            // Nothing kept yet: the columns fit their titles and values.
            SizeVisibleColumnsToContents();
            return;
        }
        auto number = [&](const QString &name, int &value) {
            bool ok = false;
            value = store.Value(key, name).toInt(&ok);
            return ok;
        };
        // Fills the positions from left to right. With A, B, C stored at 2, 0, 1, the order
        // becomes B, A, C and then B, C, A. Each search starts again at 0 because a move shifts
        // the columns behind it.
        for (int position = 0; position < ColumnCount(); ++position)
            for (int at = 0; at < ColumnCount(); ++at) {
                const QString name = ColumnField(at)->FieldName();
                int stored = 0;
                if (!number(QStringLiteral("P_") + name, stored))
                    return;
                if (stored == position) {
                    MoveColumn(name, position);
                    break;
                }
            }
        for (int at = 0; at < ColumnCount(); ++at) {
            const Field *field = ColumnField(at);
            int width = 0;
            if (!number(QStringLiteral("W_") + field->FieldName(), width))
                return;
            SetColumnWidth(field->FieldName(), width);
            // Visibility is not kept in the registry; it is taken from the field each time.
            SetColumnVisible(field->FieldName(), field->Visible());
        }
        DataSet *dataSet = GetDataSet();
        if (NotChangeSort || !dataSet)
            return;
        // Read before the index changes, then looked up in "id", so staying on the same record
        // relies on the first field holding the id.
        const QVariant first = dataSet->FieldCount() > 0 ? dataSet->Fields().At(0)->Value() : QVariant();
        try {
            dataSet->SetIndexFieldNames(store.Value(key, QStringLiteral("Index")));
            if (dataSet->FindField(QStringLiteral("id")))
                dataSet->Locate(QStringLiteral("id"), first);
        } catch (const Exception &) {
        }
    }();
    LoadLayoutFile();
    Saved = true;
}

void TvDBGrid::LoadLayoutFile()
{
    QFile file(LayoutFileName());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream lines(&file);
    int position = 0;
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("//")))
            continue;
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        const QString name = (comma < 0 ? line : line.left(comma)).trimmed();
        bool widthOk = false;
        const int width = comma < 0 ? 0 : line.mid(comma + 1).trimmed().toInt(&widthOk);
        for (int at = 0; at < ColumnCount(); ++at) {
            const Field *field = ColumnField(at);
            if (field->FieldName().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // The position advances only for names that are found. The lines "NAME,120", "OLD,50"
            // and "CODE" put NAME first with width 120 and CODE second with its width unchanged,
            // when there is no OLD column.
            MoveColumn(field->FieldName(), position++);
            if (widthOk)
                SetColumnWidth(field->FieldName(), width);
            break;
        }
    }
}

void TvDBGrid::SaveParamsToRegistry()
{
    const DataSet *dataSet = GetDataSet();
    if (!Saved || !dataSet)
        return;
    LayoutStore::Values values;
    for (int position = 0; position < ColumnCount(); ++position) {
        const QString name = ColumnField(position)->FieldName();
        values.append({QStringLiteral("W_") + name, QString::number(ColumnWidth(name))});
        // Positions count from 0 in the current column order, which is how LoadParamsFromRegisrty
        // compares them.
        values.append({QStringLiteral("P_") + name, QString::number(position)});
    }
    values.append({QStringLiteral("Index"), dataSet->IndexFieldNames()});
    RegistryLayoutStore().SetValues(RegKey(), values);
}
