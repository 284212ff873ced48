/*
 * Edits the profile, radius or arc height of the selected contour edge or line. Each command first
 * resolves the selection to a model item and quietly does nothing when it does not fit the level
 * or selection type. The profile commands fill a BarProperties, ask through the prompt, validate,
 * apply and redraw. The radius and height commands ask through QuerySize, which leaves the item
 * and the answer in a shared record; their Ok steps read that record, so they work only after an
 * accepted question.
 */
#include "editor/core/property_commands.h"

#include "editor/core/bar_properties.h"
#include "editor/core/editor_prompts.h"
#include "editor/core/query_size.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <cmath>

namespace {

// Holds the chord on the item itself from SetupArcHeight until SetupArcHeightOk turns the height
// back into a radius.
const ModelName DDKey("DD");

// The two ends of an arc-carrying item: a line's own ends, or a contour
// vertex and the vertex after it.
struct ItemEnds {
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
};

// Told by the name of the list the item sits in, compared without regard to case; an item without
// a parent is no line.
bool IsLine(const TXMLItem *Item)
{
    const TXMLItem *list = Item->Parent();
    return list && TXMLItem::SameTextUpper(list->UpperName(), mn::Lines.Upper);
}

ItemEnds EndsOf(const TXMLItem *Item)
{
    if (IsLine(Item))
        return {Num(Item, mn::X1), Num(Item, mn::Y1), Num(Item, mn::X2), Num(Item, mn::Y2)};
    const TXMLItem *contur = Item->Parent();
    const int index = contur->IndexOf(Item);
    // The last vertex is followed by the first, since the contour is closed: in a contour of four,
    // index 3 takes vertex 0 as its end.
    const TXMLItem *next = contur->SubItems((index + 1) % contur->Count());
    return {Num(Item, mn::X), Num(Item, mn::Y), Num(next, mn::X), Num(next, mn::Y)};
}

double Chord(const ItemEnds &Ends)
{
    return std::hypot(Ends.X2 - Ends.X1, Ends.Y2 - Ends.Y1);
}

// Child Index of the list, or nullptr when the list or the child is missing.
TXMLItem *ChildAt(const TXMLItem *List, int Index)
{
    return List && Index >= 0 && Index < List->Count() ? List->SubItems(Index) : nullptr;
}

// A missing list counts the same as an empty one, and looking for it does not add it to the
// config.
bool HasEntries(const TXMLItem *Root, const QString &ListName)
{
    const TXMLItem *list = FindItem(Root, ListName);
    return list && list->Count() > 0;
}

// Has to run before Apply, so that a refused choice leaves the model as it was.
void RequireValid(const BarProperties &Properties)
{
    const QString error = Properties.Validate();
    if (!error.isEmpty())
        throw Exception(error);
}

// A dialog without a profile to choose would accept nothing: say what the
// catalogue lacks instead of showing it.
void RequireProfiles(const BarProperties &Properties)
{
    if (!Properties.OffersProfiles())
        throw Exception(Properties.MissingProfiles());
}

} // namespace

// An edge is known by the vertex it starts at, so the select index counts vertices in the selected
// contour. Stale or missing indexes end in nullptr through ChildAt.
TXMLItem *PropertyCommands::SelectedEdgeStart() const
{
    if (FImage.SelectType() != 2)
        return nullptr;
    const TXMLItem *conturs = FindItem(FImage.LevelItem(FImage.Level()), mn::Conturs);
    const TXMLItem *contur = conturs ? ChildAt(conturs, FImage.SelectContur()) : nullptr;
    return contur ? ChildAt(contur, FImage.SelectIndex()) : nullptr;
}

TXMLItem *PropertyCommands::SelectedLine() const
{
    if (FImage.SelectType() != 5)
        return nullptr;
    const TXMLItem *lines = FindItem(FImage.LevelItem(FImage.Level()), mn::Lines);
    return ChildAt(lines, FImage.SelectIndex());
}

// A line is tried first and counts on whichever level is current; a contour edge counts on level 0
// only.
TXMLItem *PropertyCommands::SelectedArcItem() const
{
    if (TXMLItem *line = SelectedLine())
        return line;
    return FImage.Level() == 0 ? SelectedEdgeStart() : nullptr;
}

void PropertyCommands::EditBarProperties()
{
    const int level = FImage.Level();
    if (level != 1 && level != 2 && level != 4)
        return;
    TXMLItem *vertex = SelectedEdgeStart();
    BarPropertiesPrompt *prompt = CurrentBarPropertiesPrompt();
    if (!vertex || !prompt)
        return;
    BarProperties properties(FImage);
    properties.ShowLineType = false;
    properties.ShowSize = false;
    properties.ShowApplyToContour = true;
    properties.FSelectObject = vertex;
    properties.Config = FImage.GetConfigRootOfItem(vertex);
    // Edges running straight left or right take their own lists when those
    // have entries.
    const ItemEnds ends = EndsOf(vertex);
    // A level 1 edge of direction 4 reads list R14 if that has entries and plain R1 otherwise;
    // other directions stay with R1.
    const int direction = SegmentDirection(ends.X1, ends.Y1, ends.X2, ends.Y2, Num(vertex, mn::R));
    QString listName = QLatin1Char('R') + QString::number(level);
    if ((direction == 4 || direction == 2) &&
        HasEntries(properties.Config, listName + QString::number(direction)))
        listName += QString::number(direction);
    properties.CName = {listName, listName, listName};
    if (level == 1) {
        // The empty first entry lets the user choose no connector.
        properties.Connectors.append(QString());
        const TXMLItem *config = FindItem(FImage.Root(), mn::Config);
        const TXMLItem *connectors = config ? FindItem(config, mn::L0) : nullptr;
        for (int i = 0; connectors && i < connectors->Count(); ++i)
            properties.Connectors.append(connectors->SubItems(i)->Name());
    } else {
        properties.ShowConnectors = false;
    }
    // The lists are filled here, so the check for profiles can only follow.
    properties.Show();
    RequireProfiles(properties);
    if (!prompt->Ask(properties))
        return;
    RequireValid(properties);
    properties.Apply();
    if (properties.ApplyToContour) {
        // The other edges receive the record as Apply has just left it. The edited edge's own
        // record is skipped so that it is not merged into itself.
        const TXMLItem *record = properties.ConfigRec();
        const TXMLItem *contur = vertex->Parent();
        for (int i = 0; i < contur->Count(); ++i) {
            TXMLItem *other = FImage.GetConfigRecord(contur->SubItems(i));
            if (other != record)
                other->AddFrom(record);
        }
    }
    FImage.UpdateDrawing(true);
}

void PropertyCommands::EditLineProperties(bool ShowF)
{
    const int level = FImage.Level();
    const int type = FImage.SelectType();
    // Selection type 0 means new lines, 5 a selected line and 10 accessory lines.
    if ((level != 0 && level != 1 && level != 3 && level != 6) || (type != 0 && type != 5 && type != 10))
        return;
    TXMLItem *line = SelectedLine();
    BarPropertiesPrompt *prompt = CurrentBarPropertiesPrompt();
    // Type 5 with an index that no longer finds a line stops here; for the other types a null line
    // is expected and handled below.
    if ((type == 5 && !line) || !prompt)
        return;
    BarProperties properties(FImage);
    properties.ShowJoints = false;
    properties.ShowConnectors = false;
    properties.Config = Item(FImage.Root(), mn::Config);
    // Level 1 gives the lists L1 and L1_1.
    const QString impostList = QLatin1Char('L') + QString::number(level);
    const QString shtulpList = impostList + QStringLiteral("_1");
    properties.CName = {impostList, shtulpList, shtulpList};
    // The accessory values are read now because the default length and addition are set to zero
    // further down, before the dialog opens.
    if (type == 10) {
        properties.AccessoryMode = true;
        properties.FixSize = int(std::lrint(FImage.DefLineLength()));
        properties.FDefLineName = FImage.DefLineName();
        properties.AddSize = int(std::lrint(FImage.DefLineAddL()));
    }
    if (line) {
        properties.FSelectObject = line;
        if (level == 1 || level == 3) {
            FImage.UpdateLineNor(line);
            properties.Config = FImage.GetConfigRootOfItem(line);
        }
        // Any other stored type is shown as 0.
        const int lineType = Int(line, mn::LType);
        properties.LineType = lineType == 1 || lineType == 2 ? lineType : 0;
    }
    properties.ShowSize = level == 0 && ShowF;
    properties.ShowLineType = level == 1;
    FImage.SetMoveVertex(false);
    FImage.SetSetupLine(false);
    // The defaults are reset before asking, so after a cancel the length and addition stay zero
    // and the name is emptied as well.
    FImage.SetDefLineLength(0);
    FImage.SetDefLineAddL(0);
    properties.Show();
    if (!properties.OffersProfiles()) {
        FImage.SetDefLineName(QString()); // as a cancel leaves it
        RequireProfiles(properties);
    }
    if (!prompt->Ask(properties)) {
        FImage.SetDefLineName(QString());
        return;
    }
    RequireValid(properties);
    properties.Apply();
    // The accepted values also become the defaults for lines drawn next, even when an existing
    // line was edited.
    FImage.SetDefLineName(properties.BarName());
    FImage.SetDefLineLength(properties.FixSize);
    FImage.SetDefLineAddL(properties.AddSize);
    FImage.SetDefLineFixGabar(properties.FixGabar);
    FImage.UpdateDrawing(true);
}

void PropertyCommands::SetupRadius()
{
    TXMLItem *item = SelectedArcItem();
    // With a Max of 0, an item without a radius is offered 0, a straight edge.
    if (item && QuerySize(int(std::lrint(Num(item, mn::R))), 0, item))
        SetupRadiusOk(1);
}

void PropertyCommands::SetupRadiusOk(int ModalResult)
{
    TXMLItem *item = QuerySize().Record;
    if (ModalResult != 1 || !item)
        return;
    const int radius = QuerySize().Size;
    // A radius below half the chord describes no arc through both ends.
    if (radius != 0 && std::abs(radius) < Chord(EndsOf(item)) / 2)
        throw Exception(QStringLiteral("{Радиус дуги меньше половины хорды}!"));
    // With a chord of 1000, radii of 500 and -600 pass, 499 is refused and 0 straightens the edge.
    // History is saved only after the check, so a refusal adds no step to it.
    FImage.SaveToHistory();
    SetNum(item, mn::R, radius);
    FImage.UpdateDrawing(true);
}

void PropertyCommands::SetupArcHeight()
{
    TXMLItem *item = SelectedArcItem();
    if (!item)
        return;
    const double chord = Chord(EndsOf(item));
    // Written before the question, as the Ok step gets only the item and the height.
    SetNum(item, DDKey, chord);
    // The height keeps the radius' sign, so that an arc offered back
    // unchanged keeps its side.
    const double radius = std::nearbyint(Num(item, mn::R));
    // Height of the arc over its chord: a radius of 500 on a chord of 600 gives 500 - sqrt(250000
    // - 90000) = 100, and -500 gives -100. The inner abs keeps the root real when rounding has put
    // the radius just below half the chord.
    const double height = radius == 0
        ? 0
        : std::copysign(std::abs(radius) - std::sqrt(std::abs(radius * radius - chord * chord / 4)), radius);
    if (QuerySize(int(std::lrint(height)), 0, item))
        SetupArcHeightOk(1);
}

void PropertyCommands::SetupArcHeightOk(int ModalResult)
{
    TXMLItem *item = QuerySize().Record;
    if (ModalResult != 1 || !item)
        return;
    FImage.SaveToHistory();
    const double h = QuerySize().Size;
    const double half = Num(item, DDKey) / 2;
    // The inverse of the height above: half = 300 and h = 100 give (90000 + 10000) / 200 = 500. A
    // height of 0 is set apart because it would divide by zero, and it makes the edge straight.
    SetNum(item, mn::R, h == 0 ? 0 : (half * half + h * h) / (2 * h));
    FImage.UpdateDrawing(true);
}
