#pragma once

#include <QLayout>

// Lays a page out as its content with a column of buttons: the buttons
// stand beside the content where the page is wide enough for the content's
// minimum and the buttons' whole width, else under it. The page's minimum
// is that of the buttons under the content, so a narrow window squeezes no
// button.
class PageButtonsLayout : public QLayout {
public:
    // The layout owns the two parts, as child layouts.
    PageButtonsLayout(QWidget *Page, QLayout *Content, QLayout *Buttons);

    // Whether the buttons stand beside the content at that page width.
    bool Beside(int Width) const;

    void addItem(QLayoutItem *Item) override;
    int count() const override;
    QLayoutItem *itemAt(int Index) const override;
    QLayoutItem *takeAt(int Index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &Rect) override;
    Qt::Orientations expandingDirections() const override;

private:
    int Gap() const;
    QSize WithMargins(QSize Size) const;

    QLayoutItem *FContent;
    QLayoutItem *FButtons;
};
