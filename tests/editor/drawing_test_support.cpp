/*
 * Records canvas calls for the drawing tests and loads fixture models for them. Each primitive
 * goes through Record, which stores the current pen, brush and font colour, and the caller then
 * adds its own geometry or text. Tests read the list directly or filter it by kind, in drawing
 * order.
 */
#include "drawing_test_support.h"

#include "common/test_support.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/errors.h"

// The reference points into Ops and is valid only until the next primitive is recorded, so callers
// fill it in at once.
CanvasOp &RecordingCanvas::Record(CanvasOp::Kind What)
{
    // Thrown before anything is stored, so a failed primitive leaves no entry.
    if (Failing)
        throw Exception(QStringLiteral("canvas failure"));
    CanvasOp op;
    op.What = What;
    op.PenColor = PenColor();
    op.PenWidth = PenWidth();
    op.PenStyle = PenStyle();
    op.FillColor = FillColor();
    op.FillStyle = FillStyle();
    op.FontColor = FontColor();
    Ops.push_back(op);
    return Ops.back();
}

void RecordingCanvas::TextOut(QPointF At, double A, const QString &S)
{
    CanvasOp &op = Record(CanvasOp::Text);
    op.Points = {At};
    op.Angle = A;
    op.S = S;
}

void RecordingCanvas::FillBox(const QRectF &Box, const QTransform &Matrix)
{
    CanvasOp &op = Record(CanvasOp::Box);
    op.Rect = Box;
    op.Matrix = Matrix;
}

void RecordingCanvas::TextInBox(const QRectF &Box, const QTransform &Matrix, const QString &S)
{
    CanvasOp &op = Record(CanvasOp::BoxText);
    op.Rect = Box;
    op.Matrix = Matrix;
    op.S = S;
}

std::vector<CanvasOp> RecordingCanvas::OfKind(CanvasOp::Kind What) const
{
    std::vector<CanvasOp> ops;
    for (const CanvasOp &op : Ops) {
        if (op.What == What)
            ops.push_back(op);
    }
    return ops;
}

std::unique_ptr<TZkImage> RaiseFixtureModel(const QString &Name)
{
    TECXMLParser model;
    model.LoadFromFile(FixturePath(QStringLiteral("calc/models/") + Name + QStringLiteral(".xml")));
    TECXMLParser config;
    config.LoadFromFile(FixturePath(QStringLiteral("calc/config.xml")));
    auto image = std::make_unique<TZkImage>();
    for (int i = 0; i < model.Root()->Count(); ++i) {
        const TXMLItem *part = model.Root()->SubItems(i);
        bool isLevel = false;
        const int level = part->Name().toInt(&isLevel);
        // A part whose name is a number, such as 1, fills that level; others go to the root item
        // of the same name.
        TXMLItem *target = isLevel ? image->LevelItem(level) : image->Root()->NamedItem(part->Name());
        target->CopyFrom(part);
    }
    image->Root()->NamedItem(QStringLiteral("Config"))->CopyFrom(config.Root());
    // Comes last, when the levels and Config are already in place.
    image->SetLevel(9);
    return image;
}
