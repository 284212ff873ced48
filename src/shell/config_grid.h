#pragma once

#include <QHash>
#include <QImage>
#include <QTableWidget>

class QMenu;

// The configuration grid of the model-selection window: 5 by 4 cells, each
// holding one sash symbol or nothing, filled through its context menu. What
// it holds is not used outside the window.
class TConfigGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TConfigGrid(QWidget *parent = nullptr);

    // The seven plain sash symbols, then their seven "D" variants.
    static const QStringList &Symbols();

    QMenu *PopupMenu = nullptr;

    // The picture drawn in a cell holding Symbol; null for other texts.
    QImage SymbolPicture(const QString &Symbol) const { return FPictures.value(Symbol); }
    QString CellText(int Row, int Column) const;
    // Writes Symbol into every selected cell; an empty one empties them.
    void SetSelectedCells(const QString &Symbol);
    // Empties all twenty cells.
    void ClearCells();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void CreateMenu();

    QHash<QString, QImage> FPictures;
};
