#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

class ClassicCandidateLine;
class DesignerWindow;
class QPainter;
class TLineModel;
struct RasbInValues;

// What one classic drawing is asked to draw (DrawConstruction).
struct ClassicDrawingParams {
    int PictureWidth = 0;
    int PictureHeight = 0;
    int MarginLeft = 0;
    int MarginRight = 0;
    int MarginTop = 0;
    int MarginBottom = 0;
    int FontSize = 8;
    int UnitFontSize = 0; // the text unit is measured in it; 0: FontSize
    bool ShowSizes = true;
    bool ShowGlazedOpenings = true;
    bool ShowUnglazedOpenings = false;
    bool Reserved = false;
    bool ImpostFromSashSizes = false;
    QColor OutlineColor = Qt::black;
    QColor DetailColor = QColor(0x80, 0x80, 0x80);
    double TextUnitDivisor = 1.0;
    int LabelFontSize = 0; // the glass labels; 0: FontSize
    bool WideMargins = false;
};

// One dimension of the classic drawing (DrawDimensionLine). Coordinates are
// drawing units of the line model; Offset is in pixels.
struct DimensionLineParams {
    int FontSize = 8; // its absolute value; negative: bold
    QColor Colour = Qt::black;
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    double Value = 0; // 0 draws nothing, -1 shows "   ?   "
    double Offset = 0;
    bool SkipShared = false;
    bool DrawLines = true;
    bool RecordLabel = false;
    int PartNumber = 0;
};

// A mouse event on the classic picture, in the picture's pixels.
struct ClassicMouseEvent {
    Qt::MouseButton Button = Qt::NoButton;
    Qt::KeyboardModifiers Modifiers;
    bool DoubleClick = false;
    QPoint Position;
};

// What the size dialog TEnterSZ shows for one segment and what it gives back.
struct SegmentSizeRequest {
    int Total = 0;      // the dialog's result global before it runs
    int Minimum = 0;
    double RatioX = 0;  // line length per drawing unit of X extent; 0 when undefined
    double RatioY = 0;
    int SpinMaximum = 0;
    int SpinMinimum = 0;
    int SpinValue = 0;
    QString Caption;    // the label over the spin edit, translated
};
struct SegmentSizeAnswer {
    bool Accepted = false;
    int Value = 0;
};

// The designer window's calls into the classic builder, the classic drawing,
// the conversions and the classic dialogs, which live in their own units.
// Each unit fills its slot when it starts; an empty slot does nothing (the
// classic face then shows its panels and a white picture). Tests put spies in.
struct DesignerSeams {
    // --- the classic drawing ---------------------------------------------
    // Draws the classic construction on Image, resizing its bitmap; a model of
    // the graphic editor leaves Image as it is.
    std::function<void(QImage &Image, const ClassicDrawingParams &Params)> DrawConstruction;
    // One dimension on the canvas, in the transform the last drawing left.
    std::function<void(QPainter &Canvas, const DimensionLineParams &Params)> DrawDimensionLine;
    // The circular arc from (X1, Y1) to (X2, Y2), pixels, signed radius R in
    // pixels, counter-clockwise from its first point, with the canvas's pen.
    std::function<void(QPainter &Canvas, double X1, double Y1, double X2, double Y2, double R)> DrawElipse;
    // The glass regions 1..RegionCount with their sashes and opening marks
    // onto Picture, the Marked ones marked (the opening-type editor's drawing).
    std::function<void(QImage &Picture, int RegionCount, const QList<int> &Marked)> RisovSost;

    // --- the classic builder -----------------------------------------------
    // The region search: openings appended after the CContur ones that exist;
    // it also sets the opening-type editor's EditedOpening to 1.
    std::function<void(TLineModel &Model)> FindUgols;
    std::function<void(DesignerWindow &Window, const ClassicMouseEvent &Event)> Image1MouseDown;
    std::function<void(DesignerWindow &Window, const ClassicMouseEvent &Event)> Image1MouseUp;
    std::function<void(DesignerWindow &Window, const ClassicMouseEvent &Event)> FormMouseMove;
    // The candidate line of the tool through (X / 3, Y / 3) drawing units.
    std::function<void(DesignerWindow &Window, int Tool, double X, double Y)> Movef;
    // The builder's tools by their action names (X_line, y_line, C_line,
    // C_arc, Canceld) and the segment button SpeedButton4.
    std::function<void(DesignerWindow &Window, const QString &Command)> ToolCommand;
    // The builder's marks over the picture whose bitmap's corner is at
    // Origin; the candidate line only while the mouse moves are handled.
    std::function<void(QPainter &Painter, QPoint Origin, bool WithCandidate)> PaintOverlay;
    // Key-down and key-up of the window (key preview); true when it took the key.
    std::function<bool(DesignerWindow &Window, int Key, Qt::KeyboardModifiers Modifiers)> FormKeyDown;
    // The shtulp set-up (SetupShtulpExecute).
    std::function<void(DesignerWindow &Window)> SetupShtulp;
    // The impost command (AddImpExecute).
    std::function<void(DesignerWindow &Window)> AddImp;
    // The window's candidate line, which the impost command places and the
    // conversion moves; none until the builder provides one.
    std::function<ClassicCandidateLine *(DesignerWindow &Window)> CandidateLine;

    // --- the classic dialogs -----------------------------------------------
    // The opening-type editor Form2: the opening it shows, and its modal run
    // (its close sets the window's stage and may run the calculate command).
    std::function<void(int Opening)> SetEditedOpening;
    std::function<void(DesignerWindow &Window)> ShowOpeningTypes;
    // The size dialog TEnterSZ, made and freed for each prompt.
    std::function<SegmentSizeAnswer(const SegmentSizeRequest &Request)> EnterSZ;
    // The glass division dialog RasbIn over Values; true when it closed with OK.
    std::function<bool(RasbInValues &Values)> ShowRasbIn;

    // --- the conversions ----------------------------------------------------
    // Classic model into the graphic editor; ConvertADS re-points the additions.
    std::function<void(DesignerWindow &Window, bool ConvertADS)> ConvertToNewDesigner;
    // Graphic editor into the classic model; raises when it refuses.
    std::function<void(DesignerWindow &Window)> ConvertToOldDesigner;
};

// The program's seams.
DesignerSeams &ClassicSeams();
