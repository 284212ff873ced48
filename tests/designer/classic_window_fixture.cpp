/*
 * Puts the shared calculation state into a known shape for the classic drawing and records what
 * the drawing writes. The constructor binds the environment, panel, designer and tables; after
 * that a test fills the line model, either from the model file or as a bare rectangle. It then
 * passes the parameters built by Redraw to Record and reads the canvas, for instance through
 * Texts. Calc(), ClassicDrawing() and ModelFile() outlive a test, so the destructor has to clear
 * what the loading left in them.
 */
#include "classic_window_fixture.h"

#include "calc/document/calc_document.h"
#include "calc/matlist/form4.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "designer/classic/classic_drawing.h"
#include "designer/classic_drawing_state.h"
#include "designer/designer_seams.h"
#include "fixture_tables.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <cmath>

// The context holds a pointer to the same line model that the loaders fill, so a window loaded
// later is drawn without building the context again.
ClassicWindowTest::ClassicWindowTest()
    : Context{ClassicDrawing(), &Calc().LineModel}
{
    CalcState &calc = Calc();
    calc.BindEnvironment(&Fixture.Environment());
    calc.BindPanel(&Fixture.Panel());
    Designer.Tip = 0;
    calc.BindDesigner(&Designer);
    calc.LineModel.SetPoints(&Tables.Points);
    calc.LineModel.SetDesignLines(&Tables.Lines);
}

ClassicWindowTest::~ClassicWindowTest()
{
    // This body runs before the members are destroyed, so the state is reset while the bound
    // tables, panel and designer still exist.
    ClassicDrawing() = {};
    ModelFile().AProfile.clear();
    ModelFile().SProfile.clear();
    ModelFile().Regions.clear();
    ReturnCalcStateToFresh();
}

void ClassicWindowTest::LoadClassicWindow()
{
    const FixtureFile file(QStringLiteral("models/classic_window.xml"));
    TXMLItem *root = &file.Root();
    CalcState &calc = Calc();
    TLineModel &model = calc.LineModel;
    const TXMLItem *image = FindItem(root, QStringLiteral("ImgParam"));
    model.SetDrawScale(Num(image, QStringLiteral("Scale")));
    model.SetXG(Num(image, QStringLiteral("XG")));
    model.SetYG(Num(image, QStringLiteral("YG")));
    LoadModelLines(Designer, root);
    DataSet &lines = Tables.Lines;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        // Reads the record the table stands on at the moment of the call, so one lambda serves
        // every step of the loop.
        const auto value = [&](const char *Name) { return lines.FieldByName(QLatin1String(Name))->AsFloat(); };
        lines.Edit();
        // LL is derived from the two ends rather than read from the file: ends (0, 0) and (300,
        // 400) give 500.
        lines.FieldByName(QStringLiteral("LL"))
            ->SetAsFloat(std::hypot(value("X2") - value("X1"), value("Y2") - value("Y1")));
        lines.Post();
    }

    const TXMLItem *widths = FindItem(root, QStringLiteral("ClassicWidths"));
    model.SetClassicWidthDefault(Num(widths, QStringLiteral("Default")));
    model.SetClassicWidthLine(Num(widths, QStringLiteral("Line")));
    model.SetClassicWidthSpecial(Num(widths, QStringLiteral("Special")));
    model.SetClassicWidthShtulp(Num(widths, QStringLiteral("Shtulp")));

    RestoreCalcStateFromXML(FindItem(root, QStringLiteral("DrawPrms")));
    LoadPanesFromXML(FindItem(root, QStringLiteral("Panes")), StoredCalcFigures{});
    for (int i = 1; i <= calc.PaneCount; ++i)
        calc.CalcPanes[i].PaneType = GetPaneKind(i);
    const TXMLItem *sashes = FindItem(root, QStringLiteral("Sashes"));
    calc.SashCount = sashes->SubItemCount();
    // The sash table counts from 1 and the XML entries from 0, so entry 0 fills record 1.
    for (int i = 1; i <= calc.SashCount; ++i) {
        const TXMLItem *entry = sashes->SubItems(i - 1);
        SashRecord &sash = calc.SashTable[i];
        sash.NOS = Int(entry, QStringLiteral("NOS"));
        sash.W = Num(entry, QStringLiteral("W"));
        sash.H = Num(entry, QStringLiteral("H"));
    }
}

void ClassicWindowTest::SetRectangle(double W, double H, double UnitK)
{
    TLineModel &model = Calc().LineModel;
    model.SetDrawScale(UnitK);
    // XG and YG are scaled while the outline below stays in drawing units: W = 1000 with UnitK =
    // 0.5 gives XG = 500 and a corner at 1000. The outline repeats its first vertex to close
    // itself.
    model.SetXG(W * UnitK);
    model.SetYG(H * UnitK);
    model.SetCConturR(0);
    model.SetCContur(0);
    model.SetCConturS(0);
    model.SetLineCount(0);
    model.SetLinedCount(0);
    model.Regions(0) = {{0, 0, 0, 0}, {W, 0, 90, 0}, {W, H, 90, 0}, {0, H, 90, 0}, {0, 0, 0, 0}};
}

ClassicDrawingParams ClassicWindowTest::Redraw(int W, int H)
{
    ClassicDrawingParams p;
    p.PictureWidth = W;
    p.PictureHeight = H;
    p.MarginLeft = p.MarginRight = p.MarginTop = p.MarginBottom = 30;
    p.FontSize = 8;
    p.UnitFontSize = 8;
    p.ShowSizes = true;
    p.ShowGlazedOpenings = true;
    p.OutlineColor = Qt::black;
    p.DetailColor = QColor(0x80, 0x80, 0x80);
    p.WideMargins = true;
    return p;
}

QSize ClassicWindowTest::Record(const ClassicDrawingParams &Params)
{
    QSize size;
    // Dropping the earlier operations lets a test record several times and see just the last
    // drawing. If the drawing never asks for a canvas, the callback does not run and size stays
    // empty.
    Canvas.Ops.clear();
    DrawConstruction(Context, Params, [&](QSize Size) -> ZkCanvas * {
        size = Size;
        return &Canvas;
    });
    return size;
}

QStringList ClassicWindowTest::Texts() const
{
    QStringList texts;
    for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Text))
        texts << op.S.trimmed();
    return texts;
}
