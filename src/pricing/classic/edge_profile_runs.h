#pragma once

#include "model/line_model/line_geometry.h"

#include <QSize>
#include <QString>

class CalcEnvironment;
class DataSet;
class EdgeProfileDialog;
class ModelDesigner;
class QImage;
class TLineModel;
struct SegmentProfileRecord;

// The extenders and special profiles on the outer edges of a classic
// construction: the runs that ask edge by edge, the default placement on
// one line, and the two pictures with their labels. The tables are
// ModelFile().AProfile and SProfile; a run renumbers their records in edge
// order and keeps every field it does not write.
//
// While Recalc().ProfilesSilentRun is set the runs ask nothing: they follow
// the edges of a changed model and keep the user's choices. Whoever sets it
// holds it for its scope (ScopedRecalcMode), so it never outlives an error.
class EdgeProfileRuns {
public:
    static constexpr int MaxRecords = 1000;
    static constexpr int Margin = 25; // pixels around the drawing
    // The pictures' size when the form has not given them one.
    static constexpr QSize DefaultPictureSize{400, 300};

    // Extenders: the picture Image2 and the dialog RasprF; special
    // profiles: Image3 and PricprF.
    // Scale: pixels of the pictures per model unit, which the extender run
    // and Vvedris set and all their drawing uses.
    EdgeProfileRuns(const TLineModel &Model, const ModelDesigner &Designer, CalcEnvironment &Environment,
                    QImage &Image2, QImage &Image3, double &Scale);

    // The extender run (Raspr). A model without contour regions has no
    // drawing scale: the run then leaves pictures and tables as they were.
    void Raspr();
    // The special-profile run (PricPr); false when the catalogue has no
    // special profiles and nothing ran.
    bool PricPr();
    // Redraws both pictures with the outer edges and the labels of the
    // edges that carry profiles (Vvedris); nothing without contour regions.
    void Vvedris();
    // Puts special profile DI of PricprF's list on the outer edge lying on
    // P1-P2 (either direction): automatically with ASetUP, else as the
    // dialog answers. Barred (a construction type without profiles, or a
    // fictitious frame) removes the profiles of that edge instead.
    void Setprics(LinePoint P1, LinePoint P2, int DI, bool ASetUP, bool Barred);

    // Slot j (1..3) of a record from the catalogue record named NAME
    // (ignoring case); an unknown name leaves the slot without a profile.
    using SlotUpdate = void (*)(const QString &NAME, SegmentProfileRecord &Record, int j, DataSet &PDS);
    static void UpdateRASSH(const QString &NAME, SegmentProfileRecord &Record, int j, DataSet &PDS);
    static void UpdatePRICL(const QString &NAME, SegmentProfileRecord &Record, int j, DataSet &PDS);
    // " A+Bx1200 ": per slot its DSC, else the profile's name up to the
    // first blank, joined by "+", the length when one was entered.
    static QString EdgeLabel(const SegmentProfileRecord &Record);

private:
    const TLineModel &FModel;
    const ModelDesigner &FDesigner;
    CalcEnvironment &FEnvironment;
    QImage &FImage2;
    QImage &FImage3;
    double &FScale;

    // The balcony block's bottom line from (0, 0), in model units.
    double BalconyWidth() const;
};
