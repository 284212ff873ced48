/*
 * Runs the classic profile pages: it loads the profile lists, matches placed profiles to the
 * catalogues, places default profiles and draws the region pictures. TabSheet4Show is the central
 * path: it collects the special edges, reloads the lists, runs Vvedris and then calls Setprics for
 * the edges that qualify. The steps share the line model, the designer, the two edge dialogs, the
 * profile tables of the model file and the Images array. Loading the lists and showing pages 4 and
 * 8 stop early for a graphic-editor model.
 */
#include "pricing/pricing_panel.h"

#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "model/geometry/segment_geometry.h"
#include "model/line_model/line_model.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "pricing/classic/classic_edges.h"
#include "pricing/classic/edge_profile_dialog.h"
#include "pricing/classic/edge_profile_runs.h"

#include <QPainter>

#include <algorithm>
#include <functional>

namespace {

constexpr int GraphicEditorModel = 7;
constexpr int BalconyBlock = 3;
constexpr int MaxGlazingBarTypes = 1000;
constexpr int BarPictureMargin = 5;
constexpr QSize RegionPictureSize{520, 420};

// NDEF values that place a special profile without asking.
bool PlacesByDefault(int NDEF)
{
    return NDEF == 1 || NDEF == 3 || NDEF == 4;
}

// How a placed profile the system's list lacks is found again: in the
// filtered catalogue by a field of the slot, else in the unfiltered one by
// its name.
struct ProfileRemap {
    EdgeProfileDialog &Dialog;
    DataSet &Catalogue;
    DataSet &Unfiltered;
    EdgeProfileRuns::SlotUpdate Update;
    // Stands Catalogue on the record that replaces the slot's profile.
    std::function<bool(const SegmentProfileSlot &)> LocateSubstitute;
};

// Tries three sources for each filled slot of a set record: the dialog's list, the substitute in
// the filtered catalogue, then the unfiltered catalogue by name. A slot that none of them finds
// stays as it is.
void RemapPlaced(std::vector<SegmentProfileRecord> &Table, const ProfileRemap &Remap)
{
    for (SegmentProfileRecord &record : Table) {
        if (!record.Set)
            continue;
        for (int j = 1; j <= 3; ++j) {
            // A copy, so the name stays intact while Update works on the record. Slots are
            // numbered from 1 for Update but from 0 in the array.
            const QString articul = record.Slots[std::size_t(j - 1)].ARTICUL;
            if (articul.isEmpty())
                continue;
            if (Remap.Dialog.ComboBox1.IndexOf(articul) >= 0)
                Remap.Update(articul, record, j, Remap.Catalogue);
            else if (Remap.LocateSubstitute(record.Slots[std::size_t(j - 1)]))
                Remap.Update(Remap.Catalogue.FieldByName(QStringLiteral("NAME"))->AsString(), record, j,
                             Remap.Catalogue);
            else if (Remap.Unfiltered.Locate(QStringLiteral("NAME"), articul, LocateOption::CaseInsensitive))
                Remap.Update(Remap.Unfiltered.FieldByName(QStringLiteral("NAME"))->AsString(), record, j,
                             Remap.Unfiltered);
        }
    }
}

// Lists every record of the catalogue in the dialog; Listed gets each
// record with its list position.
void FillProfileLists(EdgeProfileDialog &Dialog, DataSet &Catalogue, const std::function<void(int)> &Listed)
{
    Dialog.ClearLists();
    // Moves the catalogue's cursor and leaves it at the end, so a caller that needs a certain
    // record afterwards has to locate it.
    for (Catalogue.First(); !Catalogue.Eof(); Catalogue.Next()) {
        const int position = Dialog.AddProfile(Catalogue.FieldByName(QStringLiteral("NAME"))->AsString());
        if (Listed)
            Listed(position);
    }
    Dialog.SelectFirst();
}

} // namespace

// Builds a new object on each call, so nothing held only inside it lasts from one action to the
// next; lasting results belong in the model, designer, environment and pictures it is given.
EdgeProfileRuns PricingPanel::ProfileRuns()
{
    return EdgeProfileRuns(FCalc.LineModel, FCalc.Designer(), FCalc.Environment(), Images[2], Images[3],
                           ClassicDrawingScale);
}

void PricingPanel::ConnectClassicProfileActions()
{
    Action(QStringLiteral("Vvedris")).OnExecute = [this](PanelControl *Sender) { VvedrisExecute(Sender); };
    Action(QStringLiteral("LoadProfiles")).OnExecute = [this](PanelControl *Sender) { LoadProfilesExecute(Sender); };
}

void PricingPanel::Raspr()
{
    ProfileRuns().Raspr();
    if (ClassicPicturesChanged)
        ClassicPicturesChanged();
}

void PricingPanel::PricPr()
{
    // The null sender makes TabSheet4Show place only the profiles whose NDEF says so.
    if (ProfileRuns().PricPr())
        TabSheet4Show(nullptr);
}

void PricingPanel::VvedrisExecute(PanelControl *)
{
    ProfileRuns().Vvedris();
    if (ClassicPicturesChanged)
        ClassicPicturesChanged();
}

void PricingPanel::Setprics(double x1, double y1, double x2, double y2, int DI, bool ASetUP)
{
    DataSet &types = FCalc.Environment().constrtypes();
    // Reads the current record of the construction types, which TabSheet4Show has located by name
    // before it calls this. The first combo box entry and an empty table never set the flag; FBox1
    // sets it regardless of the type.
    const bool typeWithout = ComboBoxCTypes.ItemIndex() > 0 && !types.IsEmpty()
                             && types.FieldByName(QStringLiteral("IW"))->AsInteger() != 1;
    ProfileRuns()
        .Setprics({x1, y1}, {x2, y2}, DI, ASetUP, typeWithout || FBox1.Checked());
    if (ClassicPicturesChanged)
        ClassicPicturesChanged();
}

// Fills both dialogs from their catalogues and then brings the placed profiles in line with them.
// It runs at each TabSheet4Show, so it must cope with tables that are already filled.
void PricingPanel::LoadProfilesExecute(PanelControl *)
{
    if (FCalc.Designer().ModelTip() == GraphicEditorModel)
        return;
    CalcEnvironment &environment = FCalc.Environment();
    DataSet &extenders = environment.t_rassh();
    DataSet &special = environment.t_pricl();
    FillProfileLists(RasprF(), extenders, nullptr);
    // NDEF is stored at the profile's list position, where TabSheet4Show reads it to decide on
    // default placing.
    FillProfileLists(PricprF(), special, [&](int Position) {
        PricprF().NDEF[std::size_t(Position)] = special.FieldByName(QStringLiteral("NDEF"))->AsInteger();
    });
    ModelFileGlobals &tables = ModelFile();
    // Must follow the filling of the lists, because RemapPlaced first looks for each profile in
    // the dialog's ComboBox1. A special profile is replaced by the record whose OPISANIE equals
    // the slot's OFFERDSC.
    RemapPlaced(tables.SProfile,
                {PricprF(), special, environment.t_pricl_copy(), &EdgeProfileRuns::UpdatePRICL,
                 [&](const SegmentProfileSlot &Slot) {
                     return special.Locate(QStringLiteral("OPISANIE"), Slot.OFFERDSC, LocateOption::CaseInsensitive);
                 }});
    // Here the substitute is the extender of the same width W, not one of the same description.
    RemapPlaced(tables.AProfile,
                {RasprF(), extenders, environment.t_rassh_copy(), &EdgeProfileRuns::UpdateRASSH,
                 [&](const SegmentProfileSlot &Slot) { return extenders.Locate(QStringLiteral("W"), Slot.W); }});
}

void PricingPanel::TabSheet4Show()
{
    TabSheet4Show(nullptr);
}

// Sender tells the two uses apart: with one, edges are also offered where NDEF does not place by
// default; with null, only the defaults are placed. The special edges are collected before the
// model type is tested, so this happens for a graphic-editor model too.
void PricingPanel::TabSheet4Show(PanelControl *Sender)
{
    TLineModel &model = FCalc.LineModel;
    model.CollectSpecialEdges();
    ModelDesigner &designer = FCalc.Designer();
    if (designer.ModelTip() == GraphicEditorModel)
        return;
    DataSet &types = FCalc.Environment().constrtypes();
    // Besides answering whether the type exists, this puts the table on the record that Setprics
    // reads later.
    const bool typeFound = types.Locate(QStringLiteral("NAME"), ComboBoxCTypes.Text(), LocateOption::CaseInsensitive);
    LoadProfilesExecute(nullptr);
    VvedrisExecute(nullptr);
    // A placeholder of 1 x 1 mm gets no profiles.
    if (SameCoord(model.XG(), 1) && SameCoord(model.YG(), 1))
        return;
    EdgeProfileDialog &dialog = PricprF();
    dialog.SpinEdit1.SetValue(0);
    // Read after LoadProfilesExecute, which fills these values. Position 1 decides on the bottom
    // edges, position 2 on the sides of the balcony block.
    const int first = dialog.NDEF[1];
    const int second = dialog.NDEF[2];
    // A construction type whose IW is not 1 ends the placing here, unless the first profile is one
    // that places by default.
    if (ComboBoxCTypes.ItemIndex() > 0 && typeFound && types.FieldByName(QStringLiteral("IW"))->AsInteger() != 1
        && !PlacesByDefault(first))
        return;
    const bool asking = Sender != nullptr;
    // NDEF 2 rules the bottom edges out even with a sender; 1, 3 and 4 allow them in both cases;
    // other values allow them only with a sender.
    const bool bottoms = (asking || PlacesByDefault(first)) && first != 2;
    if (designer.ModelTip() != BalconyBlock) {
        if (!bottoms)
            return;
        for (int i = 1; i <= model.SpecialEdgeCount(); ++i) {
            const LineSegment &edge = model.SpecialEdges(i);
            // P1.Y serves for both ends, so the profile runs level even where the edge does not:
            // (0, 1400) to (900, 1398) is passed as (0, 1400) to (900, 1400).
            Setprics(edge.P1.X, edge.P1.Y, edge.P2.X, edge.P1.Y, 0, PlacesByDefault(first));
        }
        return;
    }
    // The balcony block: the door between the windows, 1 mm right of the
    // left window and 1 mm left of the right one.
    const double s = model.DrawScale();
    auto spin = [&](int n) { return double(designer.SpinValue(QStringLiteral("BSpinEdit%1").arg(n))); };
    // RadioButton3 stands for windows on both sides, so it sets left and right together.
    const bool left = designer.Checked(QStringLiteral("RadioButton1")) || designer.Checked(QStringLiteral("RadioButton3"));
    const bool right = designer.Checked(QStringLiteral("RadioButton2")) || designer.Checked(QStringLiteral("RadioButton3"));
    // Stays 0 without a left window, which moves the door to the left end. With widths of 600, 700
    // and 800 in spins 2, 6 and 4, the door runs from 601 to 1301 and the right window from 1302
    // to 2102, before the division by s.
    const double lw = left ? spin(2) : 0;
    const double B1 = spin(1), B2 = spin(2), B3 = spin(3), B4 = spin(4), B5 = spin(5), B6 = spin(6);
    // The door's bottom edge depends on NDEF alone: 1 and 4 place it, 3 does not, and a sender
    // makes no difference. Its ends are passed from right to left.
    if (first == 1 || first == 4)
        Setprics((lw + 1 + B6) / s, B5 / s, (lw + 1) / s, B5 / s, 0, PlacesByDefault(first));
    if (left && bottoms)
        Setprics(0, B1 / s, B2 / s, B1 / s, 0, PlacesByDefault(first));
    if (right && bottoms)
        Setprics((lw + 2 + B6) / s, B3 / s, (lw + 2 + B6 + B4) / s, B3 / s, 0, PlacesByDefault(first));
    // The sides follow the second profile, and NDEF 2 does not rule them out. Only the window
    // edges next to the door are used, from the window's bottom up to 0, with DI = 1 instead of
    // the 0 passed for bottoms.
    const bool sides = asking || PlacesByDefault(second);
    if (left && sides)
        Setprics(B2 / s, B1 / s, B2 / s, 0, 1, PlacesByDefault(second));
    if (right && sides)
        Setprics((lw + 2 + B6) / s, B3 / s, (lw + 2 + B6) / s, 0, 1, PlacesByDefault(second));
}

void PricingPanel::TabSheet5Show(PanelControl *)
{
    // Cleared before MarkedRegions is asked, so the page opens with no region marked.
    ClearRegionSelected();
    QImage &picture = Images[1];
    EnsurePicture(picture, RegionPictureSize);
    // EnsurePicture whitens only a picture it has just created; an existing one still shows the
    // last drawing and is wiped here.
    picture.fill(Qt::white);
    const int regions = FCalc.LineModel.CConturS();
    FCalc.Designer().RisovSost(picture, regions, MarkedRegions(RegionSelected, regions));
}

void PricingPanel::TabSheet8Show()
{
    TabSheet8Show(nullptr);
}

// Reloads the glazing bar types from the catalogue, keeps the chosen one where it still exists and
// redraws the regions with their bars.
void PricingPanel::TabSheet8Show(PanelControl *)
{
    ModelDesigner &designer = FCalc.Designer();
    if (designer.ModelTip() == GraphicEditorModel)
        return;
    RasbInValues &bars = designer.RasbIn();
    // Remembered by name, since a position may belong to another type after the reload. With
    // nothing selected this is an empty text.
    const QString shown = bars.Items.value(bars.ItemIndex);
    bars.Items.clear();
    bars.infoin.clear();
    bars.ItemIndex = -1;
    DataSet &inners = FCalc.Environment().t_inners();
    auto number = [&](const char *Name) { return inners.FieldByName(QString::fromLatin1(Name))->AsFloat(); };
    for (inners.First(); !inners.Eof(); inners.Next()) {
        // Tested before the append, so 1000 types fit and the next record raises the error, with
        // 1001 in its message.
        if (bars.Items.size() >= MaxGlazingBarTypes)
            throw ERangeError(QStringLiteral("{Слишком много типов шпроссов}: %d"), {QString::number(MaxGlazingBarTypes + 1)});
        bars.Items << inners.FieldByName(QStringLiteral("NAME"))->AsString();
        // Appended together with the name, so infoin and Items share their indexes.
        bars.infoin.push_back({number("W"), int(number("ZTYPE")), number("KREST"), number("TORC"),
                               number("DUPLEX") != 0, number("DUPLEXKREST"), number("DUPLEXTORC")});
    }
    // A name that is gone gives -1 from indexOf, which becomes the first entry; an empty catalogue
    // keeps -1.
    if (!bars.Items.isEmpty())
        bars.ItemIndex = std::max(0, int(bars.Items.indexOf(shown)));
    RasprF().ComboBox1.SetItemIndex(0);
    ClearRegionSelected();

    QImage &picture = Images[4];
    EnsurePicture(picture, RegionPictureSize);
    picture.fill(Qt::white);
    const TLineModel &model = FCalc.LineModel;
    designer.RisovSost(picture, model.CConturS(), MarkedRegions(RegionSelected, model.CConturS()));
    // Drawn after the regions, which would otherwise cover the bars; the black lines below come
    // last and lie on top.
    DrawGlazingBarLines(picture, model, ClassicDrawingScale);
    QPainter painter(&picture);
    const double scale = ClassicDrawingScale;
    painter.setPen(QPen(Qt::black, 2));
    for (int i = model.LineCount(); i >= 1; --i) {
        const LineRecord &line = model.Lines(i);
        // Only lines whose R is 0 are drawn here, with the margin of 5 pixels added to both ends.
        if (line.R == 0)
            painter.drawLine(PicturePoint(line.End1(), scale, BarPictureMargin),
                             PicturePoint(line.End2(), scale, BarPictureMargin));
    }
}
