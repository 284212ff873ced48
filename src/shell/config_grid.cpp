/*
 * Keeps a small fixed grid whose cells hold symbol texts and are drawn as pictures. The
 * constructor renders one picture per symbol into FPictures, and both the context menu's icons and
 * SymbolDelegate take them from there. A menu choice runs SetSelectedCells, which only changes the
 * item's text; the delegate turns that text into a picture at the next paint. The cell's text is
 * therefore the only state, and CellText reads it back.
 */
#include "shell/config_grid.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int ColumnCount = 5;
constexpr int RowCount = 4;
constexpr int CellWidth = 41;
constexpr int CellHeight = 38;

// A sash symbol's pictogram: the sash outline with the lines that meet at
// its hinge side ("P" turns on a side, "O" tilts on the bottom, "V" hangs
// from the top, "PO" turns and tilts); a "D" symbol is the door form.
QImage SymbolImage(const QString &Symbol)
{
    // The leading "D" only selects the frame and is cut off before the lines are chosen: "DPOL"
    // draws the lines of "POL" in the narrow frame. "F" and "DF" match none of the tests below and
    // keep a bare outline.
    const bool door = Symbol.startsWith(QLatin1Char('D'));
    const QString kind = door ? Symbol.mid(1) : Symbol;
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    // The half-pixel offsets put a line one pixel wide squarely on a pixel row or column; on whole
    // coordinates antialiasing would smear it over two.
    const QRectF r = door ? QRectF(6.5, 1.5, 11, 21) : QRectF(2.5, 2.5, 19, 19);
    painter.drawRect(r);
    const QPointF c = r.center();
    const auto hinge = [&](QPointF From1, QPointF From2, QPointF Apex) {
        painter.drawLine(From1, Apex);
        painter.drawLine(From2, Apex);
    };
    if (kind == QLatin1String("PL") || kind == QLatin1String("POL"))
        hinge(r.topRight(), r.bottomRight(), QPointF(r.left(), c.y()));
    if (kind == QLatin1String("PP") || kind == QLatin1String("POP"))
        hinge(r.topLeft(), r.bottomLeft(), QPointF(r.right(), c.y()));
    // "POL" and "POP" match here as well as in one of the tests above, so they get both pairs of
    // lines, while "PL" and "PP" get one.
    if (kind == QLatin1String("O") || kind.startsWith(QLatin1String("PO")))
        hinge(r.topLeft(), r.topRight(), QPointF(c.x(), r.bottom()));
    if (kind == QLatin1String("V"))
        hinge(r.bottomLeft(), r.bottomRight(), QPointF(c.x(), r.top()));
    // Doors get a thicker line under the frame, 2 units longer at each side: from x 4.5 to 19.5 at
    // y 23, still inside the 24-pixel image.
    if (door) {
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(QPointF(r.left() - 2, r.bottom() + 0.5), QPointF(r.right() + 2, r.bottom() + 0.5));
    }
    return image;
}

// Draws a non-empty cell white with its symbol's picture, centred
// horizontally and 2 pixels above the middle.
class SymbolDelegate : public QStyledItemDelegate {
public:
    explicit SymbolDelegate(TConfigGrid *Grid)
        : QStyledItemDelegate(Grid)
        , FGrid(Grid)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data().toString();
        if (text.isEmpty()) {
            // Empty cells keep the standard painting with its selection colour. A cell with a
            // symbol is filled white instead and shows no selection highlight.
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->fillRect(option.rect, Qt::white);
        const QImage picture = FGrid->SymbolPicture(text);
        // A text that is not a known symbol leaves a plain white cell.
        if (picture.isNull())
            return;
        // In a rectangle of 40 by 37 pixels, a 24-pixel picture starts 8 pixels in and 4 down, as
        // 13 / 2 - 2 gives 4 in whole numbers.
        const QPoint corner(option.rect.left() + (option.rect.width() - picture.width()) / 2,
                            option.rect.top() + (option.rect.height() - picture.height()) / 2 - 2);
        painter->drawImage(corner, picture);
    }

private:
    TConfigGrid *FGrid;
};

} // namespace

const QStringList &TConfigGrid::Symbols()
{
    // The order matters: CreateMenu puts entries 0 to 6 in the main menu and 7 to 13 in the "D"
    // submenu. A new symbol means changing those bounds too.
    static const QStringList symbols{
        QStringLiteral("F"),  QStringLiteral("O"),  QStringLiteral("V"),   QStringLiteral("PL"), QStringLiteral("PP"),
        QStringLiteral("POL"), QStringLiteral("POP"), QStringLiteral("DF"), QStringLiteral("DO"), QStringLiteral("DV"),
        QStringLiteral("DPL"), QStringLiteral("DPP"), QStringLiteral("DPOL"), QStringLiteral("DPOP")};
    return symbols;
}

TConfigGrid::TConfigGrid(QWidget *parent)
    : QTableWidget(RowCount, ColumnCount, parent)
{
    setObjectName(QStringLiteral("SG1"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The minimum is lowered first, lest a larger one set by the style override the cell sizes
    // below.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(CellWidth);
    verticalHeader()->setDefaultSectionSize(CellHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    // The scroll bars are off, so the widget must fit all cells exactly: 5 * 41 = 205 pixels wide,
    // plus the frame on both sides.
    setFixedSize(ColumnCount * CellWidth + 2 * frameWidth(), RowCount * CellHeight + 2 * frameWidth());
    setItemDelegate(new SymbolDelegate(this));
    // Every cell gets an item at once, because CellText, SetSelectedCells and ClearCells use
    // item() without a null check.
    for (int row = 0; row < RowCount; ++row)
        for (int column = 0; column < ColumnCount; ++column)
            setItem(row, column, new QTableWidgetItem);
    // The pictures have to be ready before CreateMenu, which takes its icons from FPictures.
    for (const QString &symbol : Symbols())
        FPictures.insert(symbol, SymbolImage(symbol));
    CreateMenu();
    setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, hence the mapping through
    // viewport().
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { PopupMenu->popup(viewport()->mapToGlobal(At)); });
}

void TConfigGrid::CreateMenu()
{
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    const auto entry = [this](QMenu *Menu, const QString &Symbol) {
        QAction *action = Menu->addAction(QIcon(QPixmap::fromImage(FPictures.value(Symbol))), Symbol);
        connect(action, &QAction::triggered, this, [this, Symbol] { SetSelectedCells(Symbol); });
    };
    for (int i = 0; i < 7; ++i)
        entry(PopupMenu, Symbols()[i]);
    QMenu *doors = PopupMenu->addMenu(QStringLiteral("D"));
    for (int i = 7; i < 14; ++i)
        entry(doors, Symbols()[i]);
    // The blank entry empties the selected cells only; the entry after it empties the whole grid.
    connect(PopupMenu->addAction(QStringLiteral(" ")), &QAction::triggered, this, [this] { SetSelectedCells({}); });
    connect(PopupMenu->addAction(QStringLiteral("Очистить")), &QAction::triggered, this, &TConfigGrid::ClearCells);
}

// Row must be 0 to 3 and Column 0 to 4, since item() gives null outside the grid.
QString TConfigGrid::CellText(int Row, int Column) const
{
    return item(Row, Column)->text();
}

void TConfigGrid::SetSelectedCells(const QString &Symbol)
{
    const QModelIndexList cells = selectionModel()->selectedIndexes();
    for (const QModelIndex &cell : cells)
        item(cell.row(), cell.column())->setText(Symbol);
    // With nothing selected, the symbol goes to the current cell, if there is one.
    if (cells.isEmpty() && currentItem())
        currentItem()->setText(Symbol);
}

void TConfigGrid::ClearCells()
{
    for (int row = 0; row < RowCount; ++row)
        for (int column = 0; column < ColumnCount; ++column)
            item(row, column)->setText(QString());
}

void TConfigGrid::mousePressEvent(QMouseEvent *event)
{
    // Any button makes the cell current; inside the selection the range
    // stays for the menu to fill.
    const QModelIndex cell = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton || !cell.isValid()) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    // NoUpdate moves the current cell without touching the selected range. Outside the range,
    // setCurrentCell follows the view's selection rules, so the menu then acts on the clicked
    // cell.
    if (selectionModel()->isSelected(cell))
        selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    else
        setCurrentCell(cell.row(), cell.column());
}
