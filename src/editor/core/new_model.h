#pragma once

#include <functional>

class MainSizeDialog;
class TXMLItem;
class TZkImage;
struct ModelTemplate;
struct ModelTemplateGrid;

// What the new-construction commands need of the forms around the editor:
// the level tabs and the alignment commands.
class NewModelHost {
public:
    virtual ~NewModelHost() = default;
    // Makes level Level's tab current as the user's click on it does.
    virtual void ShowLevel(int Level) = 0;
    // The alignment commands on the selected line.
    virtual void LineAlign(int Kind) = 0;
    virtual void AlignStvImpostUP() = 0;
};

// Starts a new calculation before a new construction is built; the session
// fills it with the main form's, none is set at start.
std::function<void(bool)> &InitNewCalcHook();

// The divisions of Image's level 0 join separate frames (a balcony block's
// door and windows): they take the connecting special profile.
void NameFrameDivisions(TZkImage &Image);

// A new construction from the new-construction dialog's shape or from the
// template grid, built into the levels of Image.
class NewModel {
public:
    NewModel(TZkImage &Image, NewModelHost &Host);

    // Shows the dialog and, on OK, builds its shape.
    void NewModelAExecute();
    // Builds the grid's template in standard sizes and leads through the
    // overall sizes; a grid whose code does not parse builds nothing.
    void GenerateSnadartModelAExecute(const ModelTemplateGrid &Grid);
    // Asks through the size prompt for every size of the result level with
    // type T and chain P, in list order, and applies each accepted one.
    void ChangeSizes(int T, int P);

private:
    void StartModel();
    void AddFrameVertex(double X, double Y, double R = 0);
    TXMLItem *AddLine(int Level, double X1, double Y1, double X2, double Y2);
    void SetLineProfile(TXMLItem *Line, int Value);
    void SelectLine(int Index);
    void BuildRectangle(const MainSizeDialog &Dialog);
    void BuildCircle(const MainSizeDialog &Dialog);
    void BuildPolygon(const MainSizeDialog &Dialog);
    void BuildArch(const MainSizeDialog &Dialog);
    void BuildBalcony(const MainSizeDialog &Dialog);
    void GenerateTemplate(const ModelTemplate &Data);

    TZkImage &FImage;
    NewModelHost &FHost;
};
