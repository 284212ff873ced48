#pragma once

#include "calc_fixture.h"
#include "classic_drawing_fixture.h"
#include "designer/classic/classic_drawing_context.h"
#include "designer/designer_seams.h"
#include "editor/drawing_test_support.h"
#include "fixture_panel.h"

#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

// The calculation fixture's classic window (models/classic_window.xml) in the
// program's calculation state: the line model with its points and design
// lines, the region marks, the drawing state of the last calculation (bead
// offsets, colours, glass texts), its glass units and its sash, with the
// fixture's environment, panel and a recording designer bound. Destroying it
// returns the calculation state and the classic drawing to a fresh program's.
class ClassicWindowTest : public ::testing::Test {
protected:
    ClassicWindowTest();
    ~ClassicWindowTest() override;

    // Reads the window into the calculation state.
    void LoadClassicWindow();
    // The whole construction as a rectangle of W x H drawing units: the
    // outline alone, no openings or lines; the model's scale UnitK.
    void SetRectangle(double W, double H, double UnitK = 1);

    // The designer's redraw: a picture of W x H, margins 30, sizes and
    // glazed openings shown.
    static ClassicDrawingParams Redraw(int W = 493, int H = 493);
    // Draws on the recording canvas; the picture size asked, empty when the
    // drawing left the picture alone.
    QSize Record(const ClassicDrawingParams &Params);
    // The texts written, blanks around them trimmed.
    QStringList Texts() const;

    CalcFixture Fixture;
    FixtureDesigner Designer;
    // The tables of points and design lines the line model reads.
    struct ClassicDrawing Tables;
    ClassicDrawingContext Context;
    RecordingCanvas Canvas;
};
