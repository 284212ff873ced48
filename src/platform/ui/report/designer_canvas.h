#pragma once

#include "platform/ui/report/template_element.h"

#include <QGraphicsView>

class CanvasObjectItem;

// A page of a template with its bands stacked and their objects, drawn at
// screen size. Objects are selected, moved and resized with the mouse, moved
// with the arrow keys and resized with Shift and the arrows, on a grid of
// 0.5 mm. The canvas only reports edits; the designer applies them to the
// template and shows the result.
class DesignerCanvas : public QGraphicsView {
    Q_OBJECT
public:
    // Pixels a millimetre.
    static constexpr double Zoom = 96 / 25.4;

    explicit DesignerCanvas(QWidget *parent = nullptr);
    ~DesignerCanvas() override;

    // Draws the page anew; the selection stays where its element still is.
    void ShowPage(const ReportTemplate &report, int page);
    int Page() const { return FPage; }
    // Puts an object that changed in place without drawing the page anew.
    void UpdateObject(const TemplateElement &element, const ReportObject &object);
    void Select(const TemplateElement &element);
    TemplateElement Selected() const;
    // Where an object or band is on the scene; empty when it is not shown.
    QRectF SceneRectOf(const TemplateElement &element) const;

Q_SIGNALS:
    void ElementSelected(const TemplateElement &element);
    // Millimetres in the object's band, on the grid.
    void ObjectPlaced(const TemplateElement &object, const QRectF &rect);
    void ObjectNudged(const TemplateElement &object, double dx, double dy, bool resize);
    void DeleteRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class CanvasObjectItem;
    void Placed(const CanvasObjectItem &item);
    QPointF BandOrigin(const TemplateElement &band) const;
    QGraphicsItem *ItemOf(const TemplateElement &element) const;

    int FPage = -1;
    QList<QPair<TemplateElement, QPointF>> FBandOrigins;
    bool FRebuilding = false;
};
