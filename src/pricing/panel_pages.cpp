/*
 * Runs the panel's order, article and special-profile pages. The order handlers put the current
 * offers row into edit mode and write single fields into it; the article page copies one article
 * to every part row. On the special-profile page TabSheetModelShow rebuilds the system
 * configuration, AssignDefaultProfiles walks the bottom edges of the frame, and ShowBarDialog may
 * ask about each one. The designer's model tip is the state they share: it decides whether showing
 * the page does any work, and it is switched while the panel reappears after a dialog.
 */
#include "pricing/pricing_panel.h"

#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_reader.h"
#include "calc/product/system_config.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/dataset/data_set_helpers.h"
#include "model/geometry/contur_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/panel_prompt.h"

#include <QDate>
#include <QScopeGuard>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// TabSheetModelShow works at this tip only and returns at once at any other, GraphicEditorPaused
// included.
constexpr int GraphicEditorModel = 7;
// While the panel shows again after the bar dialog: the pages stay in
// graphic-editor mode, but the special profiles are not assigned again.
constexpr int GraphicEditorPaused = -7;
constexpr int FrameLevel = 1;
constexpr int DrawnLevel = 9;
constexpr int TowardsSmallerX = 4; // SegmentDirection of a bottom edge of a clockwise contour

const ModelName S1Name("S1");
const ModelName SAutoName("SAuto");
const ModelName NDefName("NDef");
const ModelName TypeName("Name");
const ModelName MaxLevelName("MaxLevel");
const ModelName FontSizesOName("FontSizesO");
const ModelName PositionName("F");

// How the system's default special profile goes onto the bottom edges.
enum DefaultProfileMode {
    // Writes no profile itself: the bar dialog opens for each bottom edge, provided the page was
    // shown with a sender.
    AskPerEdge = 0,
    EveryBottomEdge = 1,
    ExceptBalconyDoor = 3,
    // An edge whose S1 has a non-zero SAuto keeps its profile; the other bottom edges get the
    // default.
    WhereNotExplicit = 4,
};

// Called before each write to an offers field. It only opens the edit; posting is left to others,
// so the changes stay pending.
void EditOffers(DataSet &Offers)
{
    if (Offers.State() != DataSetState::Edit && Offers.State() != DataSetState::Insert)
        Offers.Edit();
}

struct Bounds {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

// Two or three rectangles side by side with the same top, the middle (or
// second) one reaching lower than its neighbours: windows around a door.
bool IsBalconyBlock(const TXMLItem &Conturs)
{
    const int count = Conturs.Count();
    if (count != 2 && count != 3)
        return false;
    std::vector<Bounds> box(count);
    for (int index = 0; index < count; ++index) {
        const TXMLItem *contur = Conturs.SubItems(index);
        if (!IsConturRectangle(contur))
            return false;
        GetConturBounds(contur, box[index].MinX, box[index].MinY, box[index].MaxX, box[index].MaxY, false);
    }
    const auto sideBySide = [&](int Left, int Right) {
        // Tops must match exactly, but a gap between neighbours is allowed. Boxes spanning 0 to
        // 800 and 800 to 1500 pass, since 800 <= 800; an overlap fails, and so do contours not
        // stored from left to right.
        return box[Left].MaxY == box[Right].MaxY && box[Left].MaxX <= box[Right].MinX;
    };
    if (!sideBySide(0, 1) || (count == 3 && !sideBySide(1, 2)))
        return false;
    // With two contours 2 % count is 0, so the only neighbour is compared twice; with three it is
    // 2, the right-hand one. Bottoms at 800, 0, 800 pass, because 0 lies below both.
    return box[1].MinY < box[0].MinY && box[1].MinY < box[2 % count].MinY;
}

// The result is one of the stored Y values, unrounded, which is what lets AssignDefaultProfiles
// compare edge ends with it by ==.
double LowestVertexY(const TXMLItem &Conturs)
{
    double lowest = std::numeric_limits<double>::max();
    for (int c = 0; c < Conturs.Count(); ++c) {
        const TXMLItem *contur = Conturs.SubItems(c);
        for (int v = 0; v < contur->Count(); ++v)
            lowest = std::min(lowest, Num(contur->SubItems(v), mn::Y));
    }
    return lowest;
}

// The frame contours of the model; nullptr when it has none.
const TXMLItem *FrameConturs(const TZkImage &Model)
{
    return FindItem(Model.LevelItem(FrameLevel), mn::Conturs);
}

// The child of that name of an element that may be missing.
const TXMLItem *ChildOf(const TXMLItem *Item, const ModelName &Name)
{
    return Item ? FindItem(Item, Name) : nullptr;
}

void SetProfile(TXMLItem &Record, const QString &Profile)
{
    TXMLItem *s1 = Item(&Record, S1Name);
    s1->SetText(Profile);
    // Marks the text as a default: the next AssignDefaultProfiles run sees SAuto 0, clears the
    // text and decides afresh.
    SetInt(s1, SAutoName, 0);
}

} // namespace

// The handlers capture this, so the panel must stay at its address for as long as the buttons can
// fire.
void PricingPanel::WirePages()
{
    for (PanelButton *button : {&CButton, &GButton, &MButton, &DButton})
        button->SetCaption(QStringLiteral("..."));
    BitBtn23.SetCaption(QStringLiteral("{Новый заказ}"));
    CButton.OnClick = [this](PanelControl *Sender) { CButtonClick(Sender); };
    GButton.OnClick = [this](PanelControl *Sender) { GButtonClick(Sender); };
    MButton.OnClick = [this](PanelControl *Sender) { MButtonClick(Sender); };
    DButton.OnClick = [this](PanelControl *Sender) { DButtonClick(Sender); };
    BitBtn23.OnClick = [this](PanelControl *Sender) { BitBtn23Click(Sender); };
    SpinButton1.OnUpClick = [this](PanelControl *Sender) { SpinButton1UpClick(Sender); };
    SpinButton1.OnDownClick = [this](PanelControl *Sender) { SpinButton1DownClick(Sender); };
}

// --- the order page ------------------------------------------------------------

void PricingPanel::CButtonClick(PanelControl *)
{
    CalcEnvironment &environment = FCalc.Environment();
    DataSet &offers = environment.offers();
    DataSet &clients = environment.Clients();
    clients.Locate(QStringLiteral("ID"), offers.FieldByName(QStringLiteral("CLIENTID"))->AsInteger());
    const int id = FPrompt.PickListEntry(QStringLiteral("Clients"), true);
    if (id <= 0)
        return;
    // The clients table must stand on the chosen record before OnSetClientData and
    // SetClientRedicts run. The offer goes into edit mode only now, so a cancelled pick leaves it
    // untouched.
    clients.Locate(QStringLiteral("ID"), id);
    EditOffers(offers);
    offers.FieldByName(QStringLiteral("CLIENTID"))->SetAsInteger(id);
    if (OnSetClientData)
        OnSetClientData();
    SetClientRedicts();
}

void PricingPanel::DButtonClick(PanelControl *)
{
    PickOrderListEntry(QStringLiteral("Directions"), QStringLiteral("DIRECTID"));
}

void PricingPanel::MButtonClick(PanelControl *)
{
    PickOrderListEntry(QStringLiteral("managers"), QStringLiteral("MANAGERID"));
}

void PricingPanel::PickOrderListEntry(const QString &Table, const QString &FieldName)
{
    const int id = FPrompt.PickListEntry(Table, false);
    // Zero or a negative number means nothing was chosen, and the offer is not put into edit mode.
    if (id <= 0)
        return;
    DataSet &offers = FCalc.Environment().offers();
    EditOffers(offers);
    offers.FieldByName(FieldName)->SetAsInteger(id);
}

void PricingPanel::GButtonClick(PanelControl *)
{
    if (OnEditAddress)
        OnEditAddress();
}

void PricingPanel::SpinButton1UpClick(PanelControl *)
{
    StepOrderNumber(1);
}

void PricingPanel::SpinButton1DownClick(PanelControl *)
{
    StepOrderNumber(-1);
}

void PricingPanel::StepOrderNumber(int Step)
{
    DataSet &offers = FCalc.Environment().offers();
    EditOffers(offers);
    Field &number = *offers.FieldByName(QStringLiteral("NONAKL"));
    number.SetAsInteger(number.AsInteger() + Step);
}

// Sender serves as a switch: null means the ready date, anything else the offer date. A caller
// that means the offer date must therefore pass a real control.
void PricingPanel::DTOfferDateChange(PanelControl *Sender)
{
    DataSet &offers = FCalc.Environment().offers();
    EditOffers(offers);
    const QString &date = Sender ? FState.OfferDate : FState.ReadyDate;
    const QString field = Sender ? QStringLiteral("ACTDATE") : QStringLiteral("ZREADYD");
    offers.FieldByName(field)->SetAsDateTime(QDate::fromString(date, Qt::ISODate).startOfDay());
}

void PricingPanel::DTOfferReadyChange(PanelControl *)
{
    DTOfferDateChange(nullptr);
}

void PricingPanel::BitBtn23Click(PanelControl *)
{
    // Without a handler the id is 0, and the order number of the loaded model stays as it was.
    const int id = OnNewOffer ? OnNewOffer() : 0;
    if (id > 0)
        ModelLoad().LoadedModelOrderID = id;
}

// --- the article page ----------------------------------------------------------

void PricingPanel::ll1MouseDown(bool RightButton, bool DoubleClick)
{
    if (!RightButton || !DoubleClick)
        return;
    CalcEnvironment &environment = FCalc.Environment();
    DataSet &parts = environment.curarticuls();
    if (parts.State() == DataSetState::Edit || parts.State() == DataSetState::Insert) {
        try {
            parts.Post();
        } catch (...) {
            // The pending edit is given up; the article still goes to every part.
        }
    }
    const Bookmark current = parts.GetBookmark();
    const QString article = parts.FieldByName(QStringLiteral("NART"))->AsString();
    parts.DisableControls();
    const EnableControlsOnExit enable(parts);
    // Guards run in reverse order of creation: the cursor returns to the starting row first, and
    // only then are the controls enabled, so they do not show the walk through the rows. The early
    // return below is covered too.
    const auto back = qScopeGuard([&] {
        if (parts.BookmarkValid(current))
            parts.GotoBookmark(current);
    });
    DataSet &articles = environment.articuls();
    // An article unknown to the table changes no part.
    if (!articles.Locate(QStringLiteral("articul"), article))
        return;
    const int id = articles.FieldByName(QStringLiteral("ID"))->AsInteger();
    for (parts.First(); !parts.Eof(); parts.Next()) {
        parts.Edit();
        parts.FieldByName(QStringLiteral("NART"))->SetAsString(article);
        parts.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        parts.FieldByName(QStringLiteral("ARTICULID"))->SetAsInteger(id);
        parts.Post();
    }
}

// --- the special-profile page ----------------------------------------------------

void PricingPanel::TabSheetModelShow()
{
    TabSheetModelShow(nullptr);
}

// A null Sender only refreshes the default profiles: no bar dialog opens and no picture is drawn.
// Without a model, or at another model tip, nothing happens at all.
void PricingPanel::TabSheetModelShow(PanelControl *Sender)
{
    ModelDesigner &designer = FCalc.Designer();
    TZkImage *model = designer.DesignerModel();
    if (designer.ModelTip() != GraphicEditorModel || !model)
        return;
    TXMLItem *config = Item(model->Root(), mn::Config);
    BuildSystemConfigXML(config, CheckBoxDistConstrTypes.Checked(), 0);
    const TXMLItem *defaults = FindItem(config, mn::L0);
    if (defaults && defaults->Count() > 0) {
        // The first child of L0 supplies both settings: its name is the profile and its NDef the
        // mode. A child P with NDef 4 puts P on every bottom edge that has no explicit profile.
        const TXMLItem *first = defaults->SubItems(0);
        AssignDefaultProfiles(*model, first->Name(), Int(first, NDefName), Sender != nullptr);
        model->SetConfig();
    }
    if (!Sender)
        return;
    TXMLItem *drawing = model->DConfig();
    SetInt(drawing, MaxLevelName, 1);
    SetInt(drawing, FontSizesOName, 8);
    // The drawing settings belong to the model, so they are reset even when drawing throws. The
    // values written back are the fixed 100 and 0, not those found before.
    const auto restore = qScopeGuard([&] {
        SetInt(drawing, MaxLevelName, 100);
        SetInt(drawing, FontSizesOName, 0);
    });
    QImage picture(ImageSProfilesSize, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; the fill also gives a plain white picture when the model
    // has no view.
    picture.fill(Qt::white);
    if (ZkImageView *view = model->View())
        view->GetModelDraw(*model, picture, DrawnLevel, 25, 25, 0, 0, FState.DrawingColor, -1, false, false, false,
                           false);
    ImageSProfiles = picture;
}

void PricingPanel::AssignDefaultProfiles(TZkImage &Model, const QString &Profile, int Mode, bool Asking)
{
    const TXMLItem *conturs = FrameConturs(Model);
    if (!conturs)
        return;
    // Measured once, before any edge is touched. The balcony test needs mode 3 and the bar dialog
    // mode 0, so no dialog can make these two values stale.
    const double lowest = LowestVertexY(*conturs);
    const bool balcony = Mode == ExceptBalconyDoor && IsBalconyBlock(*conturs);
    const int count = conturs->Count();
    for (int c = 0; c < count; ++c) {
        const TXMLItem *typeField =
            ChildOf(ChildOf(FindItem(Model.LevelItem(FrameLevel), mn::ConstrTypes), ModelName(SKey(c))), TypeName);
        // With the box unchecked one type holds for all contours; otherwise each contour has its
        // own. A contour without a stored type gives an empty name, which
        // ConstrTypeWithoutProfiles answers with false, so it can still take profiles.
        const QString typeName = !CheckBoxDistConstrTypes.Checked() ? ComboBoxCTypes.Text()
                                 : typeField                        ? typeField->Text()
                                                                    : QString();
        // A later construction type that is not a window takes no special profile.
        const bool typeWithout = ConstrTypeWithoutProfiles(typeName);
        // The bar dialog may rebuild the level: every edge is looked up afresh.
        for (int v = 0;; ++v) {
            const TXMLItem *frames = FrameConturs(Model);
            const TXMLItem *contur = frames && c < frames->Count() ? frames->SubItems(c) : nullptr;
            if (!contur || v >= contur->Count())
                break;
            const TXMLItem *start = contur->SubItems(v);
            // The remainder closes the contour: with 4 vertices the edge from vertex 3 ends at
            // vertex 0.
            const TXMLItem *end = contur->SubItems((v + 1) % contur->Count());
            TXMLItem *record = Model.GetConfigRecord(start);
            TXMLItem *s1 = FindItem(record, S1Name);
            const bool explicitProfile = s1 && Int(s1, SAutoName) != 0;
            // Done before the direction test, so an edge that no longer is a bottom edge also
            // loses the default it was given earlier.
            if (s1 && !explicitProfile)
                s1->SetText(QString());
            const int direction = SegmentDirection(Num(start, mn::X), Num(start, mn::Y), Num(end, mn::X),
                                                   Num(end, mn::Y), Num(start, mn::R));
            if (direction != TowardsSmallerX)
                continue;
            // In a balcony block only the door reaches the lowest Y. With window bottoms at 800
            // and the door at 0, the edges at 800 get the profile and the one at 0 is passed over.
            // Mode 3 on any other shape treats all bottom edges alike.
            if (balcony && Num(end, mn::Y) == lowest)
                continue;
            const bool qualifies = Mode == EveryBottomEdge || Mode == ExceptBalconyDoor ||
                                   (Mode == WhereNotExplicit && !explicitProfile);
            // An edge that qualifies is written even when it gets no profile: the empty text
            // replaces what stood there, an explicit profile included in modes 1 and 3.
            if (qualifies)
                SetProfile(*record, typeWithout || FBox1.Checked() ? QString() : Profile);
            if (Asking && !typeWithout && Mode == AskPerEdge)
                ShowBarDialog(Model, c, v, Int(start, mn::ConfigID));
        }
    }
}

bool PricingPanel::ConstrTypeWithoutProfiles(const QString &TypeName)
{
    CalcEnvironment &environment = FCalc.Environment();
    DataSet &types = environment.constrtypes();
    // The search leaves constrtypes on the record found, and the IW test below depends on that.
    if (TypeName.isEmpty() || !types.Locate(QStringLiteral("NAME"), TypeName, LocateOption::CaseInsensitive))
        return false;
    // The search ignores case, so the table's own spelling is read back for the cache lookup:
    // "window" may have found "Window".
    const QString name = types.FieldByName(QStringLiteral("NAME"))->AsString();
    const TXMLItem *cached = ChildOf(FindItem(environment.TableCacheDoc().Root(), mn::ConstrTypes), ModelName(name));
    const int position = cached ? Int(cached, PositionName) : 0;
    // F 2 with IW 0 gives true; F 0, a type not in the cache, or IW 1 gives false.
    return position != 0 && types.FieldByName(QStringLiteral("IW"))->AsInteger() != 1;
}

// Call only in graphic-editor mode: the tip is set to GraphicEditorModel afterwards, not to a
// saved value.
void PricingPanel::ShowBarDialog(TZkImage &Model, int Contur, int Vertex, int ConfigID)
{
    ModelDesigner &designer = FCalc.Designer();
    FPrompt.SetPanelShown(false);
    SetInt(Model.DConfig(), mn::MarkID, ConfigID);
    const auto showAgain = [&] {
        Model.SetSelectType(0);
        SetInt(Model.DConfig(), mn::MarkID, 0);
        // Showing the panel can bring up the special-profile page again; at the paused tip
        // TabSheetModelShow returns at once instead of starting a second pass inside this one. The
        // guard ends the pause even if showing throws.
        designer.SetModelTip(GraphicEditorPaused);
        const auto resume = qScopeGuard([&] { designer.SetModelTip(GraphicEditorModel); });
        FPrompt.SetPanelShown(true);
    };
    try {
        Model.ShowEditBarDialog(FrameLevel, Contur, Vertex);
    } catch (...) {
        // The panel must come back before the error travels on, or it would stay hidden with the
        // edge still marked.
        showAgain();
        throw;
    }
    showAgain();
}
