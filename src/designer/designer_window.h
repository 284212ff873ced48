#pragma once

#include "calc/model_file/model_designer.h"
#include "model/line_model/line_geometry.h"

#include <QImage>

#include <array>
#include <functional>

class CalcPanel;
class CalcState;
class DesignerFace;
class TXMLItem;
struct ClassicDrawingParams;

// The designer window's calls out of its own subsystem: the calculation
// panel's commands that the calculation's panel interface lacks and the two
// calculation entries. The session fills the panel's; the calculation's
// default to the program's own; tests put spies in.
struct DesignerLinks {
    std::function<void()> AddToOffer;    // the panel's AddToOfferA
    std::function<void()> ShowPanel;     // the panel shown modally
    std::function<void()> ResetCalcState;
    std::function<void(TXMLItem *Config, bool DistinctTypes)> BuildSystemConfig;
    std::function<void(int Topic)> ShowHelp; // the help topic of that number
    std::function<void()> PrizeCC;     // the panel's PrizeCC: cost and price
    std::function<void()> MakeBalRecA; // the panel's balcony impost levelling
    // The panel's model tab and its check box of several construction types shown.
    std::function<void()> ShowModelControls;
    // The built-in drawing and glass-unit reports of the construction, shown.
    std::function<void()> ShowDrawingReport;
    std::function<void()> ShowPanesReport;
    DesignerLinks();
};

// The designer window's logic: the choice of its face when it is activated
// for a construction, the calculate commands of both faces, the close and
// exit buttons, the close query, the conversion double click, the classic
// picture's redraw and the segment size prompt. It is the designer the
// calculation, the model reader and the stored-construction loader see.
class DesignerWindow : public ModelDesigner {
public:
    // The classic picture's bitmap.
    static constexpr int PictureSide = 493;
    // Every classic drawing unit is 3 pixels, 5 pixels in from the corner.
    static constexpr double RedrawZoom = 3.0;
    static constexpr int RedrawMargin = 5;
    static constexpr int GraphicEditor = 7;
    static constexpr int FixedGlazing = 16;
    // DesignerStage.
    static constexpr int StageDrawing = 0;
    static constexpr int StageCalculation = 1;
    static constexpr int StageOpeningsSet = 2;

    DesignerWindow(DesignerFace &Face, CalcState &Calc);
    ~DesignerWindow() override;
    DesignerWindow(const DesignerWindow &) = delete;
    DesignerWindow &operator=(const DesignerWindow &) = delete;

    DesignerLinks Links;

    // --- the window's fields ---------------------------------------------------
    bool FrmActivated = false;
    int DesignerStage = StageDrawing;
    int GlazingBarMode = 0;
    // The glazing bar the manual division draws.
    QString GlazingBarName;
    double GlazingBarWidth = 0;
    double GlazingBarTorc = 0;
    int SashLinesMode = 0;
    // The radius of the next impost AddImp places (drawing units, 0 straight).
    double ImpostRadius = 0;
    int ConstructionFlag = 0;
    // The orders window's mode while it changes or reloads stored
    // constructions; its recalculation of orders and its change of a model
    // are the modes OrderBatchMode and ChangeModelMode of Recalc().
    bool OrderEditMode = false;
    // Lines placed by the classic tools since the last calculation, and the
    // lines-table records each placement 1..1000 created.
    int LineActionCount = 0;
    std::array<int, 1001> LinesPerAction{};
    // The classic candidate line's ends, set by the builder before it asks a size.
    LinePoint CandidateStart;
    LinePoint CandidateEnd;
    // The size the last prompt gave, and the divisor of its preset value.
    int EnteredLength = 0;
    int SizeDivisor = 2;
    int PictureOffsetX = 0;
    int PictureOffsetY = 0;

    // --- handlers --------------------------------------------------------------
    void FormCreate(bool VerticalImposts);
    void FormActivate() override;
    // The close query; a refused conversion raises and the window stays.
    void FormCloseQuery();
    void SetNewConstructor();
    void SetOldConstructor();
    void CalcConstrAExecute();
    // FromUser: the strip's button was pressed (the level goes up one first).
    void CalcNewModelAExecute(bool FromUser);
    // The close buttons; true when the window closes.
    bool BitBtn2Click();
    bool BitBtn8Click();
    // FromUser: the user's double click, which asks first.
    void Label1DblClick(bool FromUser);
    void Image1redraw() override;
    // The manual glass division: back to the drawing stage with the
    // glazing-bar tools and the picture's mouse, drawing bars of that name,
    // width and TORC; the bar sizes are shown on the next redraw.
    void StartManualGlazingBars(const QString &Name, double Width, double Torc);
    // The region search on the line model.
    void FindUgolsExecute();
    // The impost command: the candidate line becomes an impost, no dialog.
    void AddImpExecute();
    // The element views of the calculation stage (nothing in other stages)
    // and the hinge check of the classic construction (classic_views.cpp).
    void ShowInnersAExecute();
    void ShowPanesAExecute();
    void ShowSashAExecute();
    void ShowUgolsAExecute();
    void CheckPOS() const;

    // The pictures of the drawing report: the construction as the window
    // draws it (Index 0) and, when it has several frames, each frame alone
    // (Index 2 for the first); a null picture past the last.
    QImage ReportDrawing(int Index) const;
    // How many of them there are.
    int ReportDrawingCount() const;
    // Asks for the length of the current line of the lines table; true on OK,
    // the length then in EnteredLength.
    bool AskSegmentLength(int Reserved, int Total, int Minimum, int Preset, bool FirstPoint);

    DesignerFace &Face() const { return FFace; }
    // The classic picture (Image1's bitmap).
    const QImage &Picture() const { return FPicture; }
    // The bitmap to draw marks on before the next redraw.
    QImage &PictureCanvas() { return FPicture; }
    // Shows the bitmap as it is now.
    void ShowPicture();

    // --- ModelDesigner ------------------------------------------------------------
    int ModelTip() const override { return FModelTip; }
    QString ModelName() const override { return FModelName; }
    QSize DrawingSize() const override { return FPicture.size(); }
    int SpinValue(const QString &Name) const override;
    bool Checked(const QString &Name) const override;
    TZkImage *DesignerModel() const override;
    void SetModelTip(int Tip) override { FModelTip = Tip; }
    void SetModelName(const QString &Name) override { FModelName = Name; }
    void SetSpinValue(const QString &Name, int Value) override;
    void SetChecked(const QString &Name, bool Value) override;
    void SetConstructionFlag(int Value) override { ConstructionFlag = Value; }
    void ResetDrawingSize() override;
    void ConvertToOldDesigner() override;
    void ShowModal() override;
    void ClearActivated() override { FrmActivated = false; }
    void SetShapeSize(int Height, int Width) override;
    void ClearLabel1() override;
    void Label1DblClick() override { Label1DblClick(false); }
    std::unique_ptr<ZkImageView> NewOffscreenView() const override;
    // The offer picture's scale and font go to the classic drawing's state,
    // its margins into the drawing's parameters.
    void SetDrawingScale(double Scale) override;
    void SetDrawingMargins(int MarginX, int MarginY) override;
    void SetEnlargedFont(bool On) override;
    void DrawConstruction(QPaintDevice &Canvas, int Width, int Height, int FontSize) override;
    void ShowLevelTab(int Level) override;
    void BringToFront() override;
    RasbInValues &RasbIn() override { return FRasbIn; }
    bool ShowRasbIn() override;
    void ShowOpeningTypes() override;
    void SetupShtulp() override;
    void RisovSost(QImage &Picture, int RegionCount, const QList<int> &Marked) override;
    QImage DrawingPicture() const override { return FPicture; }
    void Movef(int Tool, double X, double Y) override;
    void ShowModelPage() override;

private:
    CalcPanel &Panel() const;
    void RebuildSystemConfig();
    // The level-1 contours of the graphic model as the classic contour regions.
    void CopyContoursToRegions();
    // The regions found into openings CContur + 1 .. CConturS after a search.
    void MarkNewRegionsGlazed(int From, int To);
    void GoOnToCalculation();
    ClassicDrawingParams RedrawParams(const QColor &Outline) const;
    void DrawClassic(const QColor &Outline);
    void DrawLineModel();
    // One element view: the classic drawing on the picture, shown at once.
    void DrawView(bool ShowElements);
    // A view of the calculation brought up to date without material lists,
    // drawn with Switch on.
    void ShowCalculatedView(bool &Switch);

    DesignerFace &FFace;
    CalcState &FCalc;
    // The construction handed to the calculation as the current one.
    TZkImage *FCurrentModel = nullptr;
    QImage FPicture;
    int FModelTip = 0;
    QString FModelName;
    RasbInValues FRasbIn;
    QSize FOfferMargins;
};

// The orders window works on a stored position of an order while it lives:
// the designer it opens edits that position, and its exit adds nothing to
// the order. A null designer is left alone; the mode before comes back.
class OrderEditScope {
public:
    explicit OrderEditScope(DesignerWindow *Designer);
    ~OrderEditScope();
    OrderEditScope(const OrderEditScope &) = delete;
    OrderEditScope &operator=(const OrderEditScope &) = delete;

private:
    DesignerWindow *FDesigner;
    bool FBefore;
};
