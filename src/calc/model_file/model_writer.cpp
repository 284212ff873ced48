/*
 * Writes the construction being worked on into an XML document that the model loader can take
 * back. SaveModelToXML runs the save: it clears the root, then hands it or one of its items to the
 * helpers, which fill one section each. The values come from the calculation state, the panel, the
 * designer, the ModelFile() globals and the environment's data sets. One ClassicRegionCut is built
 * per save and shared by the helpers for segment profiles, additions, design rows, lines and
 * regions, so that they agree on what belongs to the saved part.
 */
#include "calc/model_file/model_writer.h"

#include "calc/model_file/shape_controls.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/model_file/classic_line_items.h"
#include "calc/model_file/classic_region_cut.h"
#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/single_construction.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/format_settings.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/line_model/line_model.h"
#include "model/zk_image.h"
#include "platform/convert.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QDate>

namespace {

// Item and field names are converted as Latin-1, so a name outside that set cannot be passed as a
// plain literal.
QString Name(const char *name)
{
    return QString::fromLatin1(name);
}

// The setters below use the result at once, on a root that has just been cleared, so they rely on
// NamedItem giving an item for a name that is not there yet.
TXMLItem *Child(TXMLItem *Item, const char *name)
{
    return Item->NamedItem(Name(name));
}

void SetInt(TXMLItem *Item, const char *name, int value)
{
    Child(Item, name)->SetAsInteger(value);
}

void SetNum(TXMLItem *Item, const char *name, double value)
{
    Child(Item, name)->SetAsFloat(value);
}

void SetBool(TXMLItem *Item, const char *name, bool value)
{
    Child(Item, name)->SetAsBoolean(value);
}

void SetTxt(TXMLItem *Item, const char *name, const QString &value)
{
    Child(Item, name)->SetText(value);
}

// Callers use the field without a check, so the name has to exist in the set.
Field *DataField(DataSet &Set, const char *name)
{
    return Set.FieldByName(Name(name));
}

// The current row of a data set, put back when the writer has read it.
class RowKeeper {
public:
    // Notes the row number before the caller starts moving, and holds the bound controls off so
    // that they do not follow the writer through the rows. The data set must outlive the keeper.
    explicit RowKeeper(DataSet &Set)
        : FSet(Set)
        , FRecNo(Set.RecNo())
    {
        FSet.DisableControls();
    }
    ~RowKeeper()
    {
        // An empty set has no row to go back to, and a noted number past the present count is
        // skipped; the set then stays where the writer left it.
        if (FRecNo > 0 && FRecNo <= FSet.RecordCount())
            FSet.SetRecNo(FRecNo);
        // Comes after the move back, so the controls wake up on the restored row.
        FSet.EnableControls();
    }
    // A copy would put the row back and enable the controls a second time, out of step with the
    // single DisableControls.
    RowKeeper(const RowKeeper &) = delete;
    RowKeeper &operator=(const RowKeeper &) = delete;

private:
    DataSet &FSet;
    int FRecNo;
};

void WriteHeader(TXMLItem *Root, const CalcPanelState &Panel, const ModelDesigner &Designer)
{
    CalcEnvironment &environment = Calc().Environment();
    const ModelFileGlobals &globals = ModelFile();
    // The separator in force during the save is recorded because some numbers, such as the
    // mounting rates, are stored as the panel's text and not converted.
    SetTxt(Root, "DS", QString(DecimalSeparator()));
    SetInt(Root, "ClientID", Child(environment.GlobalConfigDoc().Root(), "ClientID")->AsInteger());
    SetInt(Root, "BuildVer", ModelFileBuild);
    const ProgramMarks program = globals.Program();
    SetTxt(Root, "UpdateVer", program.UpdateVer);
    SetTxt(Root, "UpdateVerPrior", globals.UpdateVerPrior);
    SetTxt(Root, "UpdateGUID", program.UpdateGUID);
    SetTxt(Root, "ProgramVer", program.ProgramVer);
    SetNum(Root, "Date", double(DateToDays(QDate::currentDate())));
    // These are record IDs, not a checksum: the order's and the construction's, which the loader
    // keeps as LoadedModelOrderID and LoadedModelConstructionID.
    TXMLItem *identity = Child(Root, "CRC");
    SetInt(identity, "OID", DataField(environment.offers(), "ID")->AsInteger());
    SetInt(identity, "CID", DataField(environment.constructions(), "ID")->AsInteger());
    // The reader refuses a document whose MinVer is later than its ModelReaderVersion, also 3.5.
    // Raising this number alone would make new documents unreadable to it.
    SetNum(Root, "MinVer", 3.5);
    SetInt(Root, "MinBuildVer", ModelMinBuildVer(Designer.ModelTip(), Panel.CheckBoxVirtual, Panel.CheckBoxOptVeto));
}

// Takes each selection from the row its data set stands on, without moving it, so the sets must
// already be on the chosen rows. Most sections hold the record's ID and name beside the panel's
// list index; the index alone would depend on how the list was filled.
void WriteSelections(CalcPanel &Panel, TXMLItem *Root)
{
    CalcEnvironment &environment = Calc().Environment();
    const CalcPanelState &state = Panel.State();
    DataSet &profsys = environment.profsys();
    TXMLItem *item = Child(Root, "ProfSys");
    SetInt(item, "ID", DataField(profsys, "ID")->AsInteger());
    SetTxt(item, "Name", DataField(profsys, "PROFNAME")->AsString());

    DataSet &furn = environment.furn();
    item = Child(Root, "FurnSys");
    SetInt(item, "ID", DataField(furn, "ID")->AsInteger());
    SetTxt(item, "Name", DataField(furn, "FURN")->AsString());

    DataSet &panes = environment.panetypes();
    item = Child(Root, "PaneType");
    const int paneID = DataField(panes, "ID")->AsInteger();
    SetInt(item, "ID", paneID);
    SetTxt(item, "NAME", DataField(panes, "NAME")->AsString());
    SetInt(item, "Index", state.PaneTypeIndex);
    SetTxt(item, "EX_ID", DataField(panes, "EX_ID")->AsString());
    SetTxt(item, "Template", Panel.UpdatelabelPaneTypes(paneID, 0, true));

    DataSet &colours = environment.LamTypes();
    item = Child(Root, "LamType");
    SetInt(item, "ID", DataField(colours, "ID")->AsInteger());
    SetInt(item, "Value", DataField(colours, "CODE")->AsInteger());
    // The name and indexes come from the panel's state, while the ID and code above come from the
    // data set row, so the two sources have to be on the same colour when the save starts.
    SetTxt(item, "NAME", state.LamColorName);
    SetInt(item, "Index", state.LamColorIndex);
    // The panel holds the side as a name; the document gets its index.
    SetInt(item, "SideIndex", Panel.GetSideIndex(state.LamSideName));
    SetInt(item, "ColorIOIndex", state.DistLamTypesIndex);

    DataSet &decors = environment.FDecors();
    item = Child(Root, "DecorType");
    SetInt(item, "ID", DataField(decors, "ID")->AsInteger());
    SetTxt(item, "NAME", DataField(decors, "NAME")->AsString());
    SetInt(item, "Index", state.DecorIndex);

    DataSet &types = environment.constrtypes();
    item = Child(Root, "ConstrType");
    SetInt(item, "ID", DataField(types, "ID")->AsInteger());
    SetTxt(item, "NAME", DataField(types, "NAME")->AsString());
    SetInt(item, "Index", state.ConstrTypeIndex);

    DataSet &seals = environment.Utypes();
    item = Child(Root, "UType");
    SetInt(item, "ID", DataField(seals, "ID")->AsInteger());
    SetTxt(item, "NAME", DataField(seals, "NAME")->AsString());
    SetInt(item, "Index", state.SealIndex);
    SetTxt(item, "DSC", DataField(seals, "ZDSC")->AsString());

    SetBool(Root, "DistinctConstrTypes", state.CheckBoxDistConstrTypes);
}

// One field of a profile slot.
void SetSlotField(TXMLItem *Target, const SegmentProfileSlot &Slot, const QString &Field)
{
    // The texts are matched first, then the named numbers. Whatever is left is taken as PP plus a
    // digit: PP3 gives 3 from mid(2) and so reads PP[2]. A new field in the lists below therefore
    // needs its own branch here, or it would be read as an index into PP.
    if (Field == QLatin1String("ARTICUL"))
        Target->SetText(Slot.ARTICUL);
    else if (Field == QLatin1String("OFFERDSC"))
        Target->SetText(Slot.OFFERDSC);
    else if (Field == QLatin1String("DSC"))
        Target->SetText(Slot.DSC);
    else if (Field == QLatin1String("L"))
        Target->SetAsFloat(Slot.L);
    else if (Field == QLatin1String("W"))
        Target->SetAsFloat(Slot.W);
    else if (Field == QLatin1String("RES"))
        Target->SetAsFloat(Slot.RES);
    else if (Field == QLatin1String("ALIGN"))
        Target->SetAsFloat(Slot.ALIGN);
    else if (Field == QLatin1String("RGroup"))
        Target->SetAsFloat(Slot.RGroup);
    else // PP1..PP5
        Target->SetAsFloat(Slot.PP[std::size_t(Field.mid(2).toInt() - 1)]);
}

// Special chooses between the two record kinds: it adds OFFERDSC to the fields and changes the
// spelling of the flag's item. Records whose segment the cut does not keep are left out.
void WriteSegmentProfiles(TXMLItem *List, const std::vector<SegmentProfileRecord> &Records, bool Special,
                          const ClassicRegionCut &Cut)
{
    static const QStringList extenderFields = {QStringLiteral("L"),   QStringLiteral("W"),   QStringLiteral("ARTICUL"),
                                               QStringLiteral("RES"), QStringLiteral("ALIGN"), QStringLiteral("DSC"),
                                               QStringLiteral("RGroup"), QStringLiteral("PP1"), QStringLiteral("PP2"),
                                               QStringLiteral("PP3"), QStringLiteral("PP4"), QStringLiteral("PP5")};
    static const QStringList specialFields = {
        QStringLiteral("L"),   QStringLiteral("W"),   QStringLiteral("ALIGN"), QStringLiteral("ARTICUL"),
        QStringLiteral("OFFERDSC"), QStringLiteral("RES"), QStringLiteral("DSC"), QStringLiteral("RGroup"),
        QStringLiteral("PP1"), QStringLiteral("PP2"), QStringLiteral("PP3"), QStringLiteral("PP4"),
        QStringLiteral("PP5")};
    const QStringList &fields = Special ? specialFields : extenderFields;
    for (std::size_t n = 0; n < Records.size(); ++n) {
        const SegmentProfileRecord &record = Records[n];
        if (!Cut.KeepsSegment({record.X1, record.Y1}, {record.X2, record.Y2}))
            continue;
        TXMLItem *entry = List->New();
        // The index is the record's place in the full list, not in the output. If the second of
        // four records is cut, the entries carry 1, 3 and 4.
        SetInt(entry, "Index", int(n) + 1);
        // The two lists spell this item differently, and the spelling is part of the file format.
        SetBool(entry, Special ? "SET" : "Set", record.Set);
        SetNum(entry, "X1", record.X1);
        SetNum(entry, "Y1", record.Y1);
        SetNum(entry, "X2", record.X2);
        SetNum(entry, "Y2", record.Y2);
        SetNum(entry, "OLDW", record.OLDW);
        for (int k = 0; k < 3; ++k) {
            // Values are grouped by field first and slot second: the W of Slots[1] goes to W/2.
            for (const QString &field : fields)
                SetSlotField(entry->NamedItem(field)->NamedItem(QString::number(k + 1)),
                             record.Slots[std::size_t(k)], field);
        }
    }
}

// Copies the current additions into the document and then edits only the copy; the data set itself
// keeps its values.
void WriteAdditions(TXMLItem *Kompl, const ClassicRegionCut &Cut, bool CutToPart)
{
    DataSet &additions = Calc().Environment().curkompl();
    {
        // The inner block ends the keeper as soon as the rows are copied, so the controls are not
        // held off during the work on the XML.
        RowKeeper keeper(additions);
        LoadFromDataSet(*Kompl, additions);
    }
    // The blob's text is not carried in the document, so it is emptied in each copied row.
    for (int r = 0; r < Kompl->Count(); ++r)
        Child(Kompl->SubItems(r), "KUParams_blob")->SetText(QString());
    Kompl->GarbageCollection();
    // The cut works on the finished XML rows, so it has to follow the copy.
    if (CutToPart)
        Cut.CutAdditions(Kompl);
}

// Copies the design lines and points that the cut keeps, whole rows at a time. A model without one
// of these data sets still gets the empty RLINE or RPOINT item.
void WriteDesignRows(TXMLItem *Image, const TLineModel &Model, const ClassicRegionCut &Cut)
{
    TXMLItem *lines = Child(Image, "RLINE");
    if (DataSet *set = Model.DesignLines()) {
        RowKeeper keeper(*set);
        for (set->First(); !set->Eof(); set->Next()) {
            const auto at = [set](const char *name) { return DataField(*set, name)->AsFloat(); };
            if (Cut.KeepsSegment({at("X1"), at("Y1")}, {at("X2"), at("Y2")}))
                LoadRecordFromDataSet(*lines->New(), *set);
        }
    }
    TXMLItem *points = Child(Image, "RPOINT");
    if (DataSet *set = Model.Points()) {
        RowKeeper keeper(*set);
        for (set->First(); !set->Eof(); set->Next()) {
            const LinePoint p{DataField(*set, "X")->AsFloat(), DataField(*set, "Y")->AsFloat()};
            // A point is tested as a segment of no length, with both ends at the same place, so
            // that lines and points go through the same rule.
            if (Cut.KeepsSegment(p, p))
                LoadRecordFromDataSet(*points->New(), *set);
        }
    }
}

// Writes the lines and glazing bars that the cut keeps. Index stays the number in the model,
// counted from 1, so a part can have gaps in it.
void WriteLines(TXMLItem *Image, const TLineModel &Model, const ClassicRegionCut &Cut, bool Renumber)
{
    TXMLItem *list = Child(Image, "LINE");
    for (int n = 1; n <= Model.LineCount(); ++n) {
        const LineRecord &line = Model.Lines(n);
        if (!Cut.KeepsSegment(line.End1(), line.End2()))
            continue;
        TXMLItem *entry = list->New();
        SetInt(entry, "Index", n);
        WriteStoredItems(entry, line, LineItems);
        // These two are set apart from the LineItems table because they may need translating to
        // the part's own numbering; with Renumber false they go out as the model holds them.
        SetInt(entry, "noug", Renumber ? Cut.Renumbered(line.noug) : line.noug);
        SetInt(entry, "noug1", Renumber ? Cut.Renumbered(line.noug1) : line.noug1);
    }
    TXMLItem *bars = Child(Image, "LINED");
    for (int n = 1; n <= Model.LinedCount(); ++n) {
        const GlazingBarLine &bar = Model.LINED(n);
        if (!Cut.KeepsSegment(bar.End1(), bar.End2()))
            continue;
        TXMLItem *entry = bars->New();
        SetInt(entry, "Index", n);
        WriteStoredItems(entry, bar, GlazingBarItems);
    }
}

// Writes the region counts, then one mark per kept region, then the outlines. For a part the
// counts are those of the kept regions, so that they fit the shorter lists below.
void WriteRegions(TXMLItem *Image, const TLineModel &Model, const ClassicRegionCut &Cut)
{
    const bool part = Cut.Region() < 1;
    SetInt(Image, "CConturR", part ? 0 : Model.CConturR());
    SetInt(Image, "CContur", part ? Cut.KeptCount(Model.CContur()) : Model.CContur());
    SetInt(Image, "CConturS", part ? Cut.KeptCount(Model.CConturS()) : Model.CConturS());
    TXMLItem *types = Child(Image, "TIPC");
    TXMLItem *sksug = Child(Image, "SKSUG");
    TXMLItem *panes = Child(Image, "PRES");
    TXMLItem *u90 = Child(Image, "U90");
    TXMLItem *dev = Child(Image, "DEV");
    // The five lists are tied together by position only: the third entry of each belongs to the
    // same region. They must grow in the same pass and skip the same regions. Regions numbered
    // below 1 have no entry here.
    for (int i = 1; i <= Model.CConturS(); ++i) {
        if (!Cut.Keeps(i))
            continue;
        const RegionMarks marks = ModelFile().Marks(i);
        types->New()->SetAsInteger(Model.SashCodeByNOS(i));
        sksug->New()->SetAsInteger(marks.SKSUG);
        panes->New()->SetAsBoolean(Model.PaneActive(i));
        u90->New()->SetAsBoolean(marks.U90);
        dev->New()->SetAsBoolean(marks.DEV);
    }
    // A part numbers its regions afresh: its contour 0, its openings from 1.
    TXMLItem *conturs = Child(Image, "Contur");
    // k numbers the output and moves on only for a kept region. When a part keeps regions 0, 3 and
    // 5, they become Contur items 0, 1 and 2. For a whole model k starts at CConturR together with
    // i, so the numbers stay the model's own.
    int k = Cut.Whole() ? Model.CConturR() : 0;
    for (int i = Model.CConturR(); i <= Model.CConturS(); ++i) {
        if (!Cut.Keeps(i))
            continue;
        const RegionTexts texts = Model.GetRegionTexts(i);
        TXMLItem *region = conturs->NamedItem(QString::number(k));
        // The pointers lead into texts, which lives for this pass of the loop only.
        const std::pair<const char *, const QStringList *> lists[] = {
            {"X", &texts.X}, {"Y", &texts.Y}, {"R", &texts.R}, {"U", &texts.U}};
        for (const auto &[name, values] : lists) {
            TXMLItem *list = Child(region, name);
            for (const QString &value : *values)
                list->New()->SetText(value);
        }
        ++k;
    }
}

// Lists the main profiles of the whole construction; no cut is applied, so a part carries the full
// list too.
void WriteMainProfiles(TXMLItem *Root)
{
    DataSet &profiles = Calc().Environment().curarticuls();
    RowKeeper keeper(profiles);
    TXMLItem *list = Child(Root, "Articul");
    for (profiles.First(); !profiles.Eof(); profiles.Next()) {
        TXMLItem *entry = list->New();
        SetInt(entry, "TIP", DataField(profiles, "PARENTTIP")->AsInteger());
        SetTxt(entry, "NAME", DataField(profiles, "NART")->AsString());
        SetInt(entry, "ID", DataField(profiles, "ARTICULID")->AsInteger());
    }
}

// The overall size: what the calculation worked out for a graphic model,
// the line model's outline for a classic one.
struct OverallSize {
    double XG;
    double YG;
    // Written later, as ConstrDSC, by WriteModelGlobals.
    QString Caption;
};

OverallSize SizeOf(const CalcState &State, const ModelDesigner &Designer)
{
    // Type 7 is the graphic model. After a load its size here is the one read from the document
    // until a calculation replaces it.
    if (Designer.ModelTip() == 7)
        return {State.XG, State.YG, State.SizeCaption};
    const TLineModel &model = State.LineModel;
    return {model.XG(), model.YG(), model.Figures().SizeCaption};
}

void WriteModelGlobals(TXMLItem *Image, const TLineModel &Model, const ModelDesigner &Designer, const QString &Caption)
{
    SetTxt(Image, "ConstrDSC", Caption);
    SetInt(Image, "ModelTip", Designer.ModelTip());
    SetTxt(Image, "ModelName", Designer.ModelName());
    TXMLItem *align = Child(Image, "BAlign");
    // The arrays count from 0 and the item names from 1, so REC[0] is stored as REC/1 and REC[11]
    // as REC/12; POINT works the same way with eight values.
    TXMLItem *rec = Child(align, "REC");
    for (int i = 0; i < 12; ++i)
        rec->NamedItem(QString::number(i + 1))->SetAsFloat(Model.BAlign().REC[std::size_t(i)]);
    TXMLItem *point = Child(align, "POINT");
    for (int i = 0; i < 8; ++i)
        point->NamedItem(QString::number(i + 1))->SetAsFloat(Model.BAlign().POINT[std::size_t(i)]);
}

// Mounting apart from dismounting: the user's own choice when enabled, else
// the typed setting.
bool MountingApart()
{
    // DistinctWork counts only while Enable is on; a user who has not enabled the choice gets flag
    // 3 of the settings whatever DistinctWork says.
    CalcEnvironment &environment = Calc().Environment();
    TXMLItem *mounting = Child(environment.UserConfigDoc().Root(), "UserMont");
    return Child(mounting, "Enable")->AsBoolean() ? Child(mounting, "DistinctWork")->AsBoolean()
                                                  : environment.Settings().Flag(3);
}

// Writes the panel's price settings with the margins and currency rates. Numbers that the panel
// keeps as text are stored as that text, without conversion.
void WritePriceParams(TXMLItem *Root, const CalcPanelState &State)
{
    TXMLItem *prices = Child(Root, "PRICEPARAM");
    for (int i = 0; i < 10; ++i)
        prices->NamedItem(QStringLiteral("R") + QString::number(i))->SetText(State.RR[std::size_t(i)]);
    // Only one form is written: MV and DV when mounting and dismounting are chosen apart, or the
    // single MDV when they go together. The item that is absent tells which setting was in force.
    if (MountingApart()) {
        SetBool(prices, "MV", State.MountingOnlyBox);
        SetBool(prices, "DV", State.DemountingBox);
    } else {
        SetBool(prices, "MDV", State.MountingBox);
    }
    SetBool(prices, "Virtual", State.CheckBoxVirtual);
    SetBool(prices, "OptVeto", State.CheckBoxOptVeto);
    for (int i = 0; i < 5; ++i)
        prices->NamedItem(QStringLiteral("O") + QString::number(i + 1))
            ->SetAsBoolean(State.OrderOptions[std::size_t(i)]);
    // The cached option table decides which options are written, and the ID, not the position,
    // names the item: ID 12 becomes OC_12. The stored choice thus survives a reordering of the
    // table. An option the panel has no entry for gets the container's default value.
    TXMLItem *options = Child(Calc().Environment().TableCacheDoc().Root(), "OfferOptions");
    for (int i = 0; i < options->Count(); ++i) {
        const int id = Child(options->SubItems(i), "ID")->AsInteger();
        prices->NamedItem(QStringLiteral("OC_") + QString::number(id))->SetAsBoolean(State.OfferOptions.value(id));
    }
    // GroupMargins is indexed from 1 here, unlike the other arrays in this method.
    for (int g = 1; g <= CalcState::PriceGroups; ++g)
        prices->NamedItem(QStringLiteral("GI") + QString::number(g))->SetAsFloat(Calc().GroupMargins[g]);
    // MountingRates holds pairs, the MV rate and then the MD rate: m = 1 takes elements 2 and 3
    // for MV1 and MD1. The numbered MV0 to MV3 are separate from the plain MV flag above.
    for (int m = 0; m < 4; ++m) {
        prices->NamedItem(QStringLiteral("MV") + QString::number(m))->SetText(State.MountingRates[std::size_t(2 * m)]);
        prices->NamedItem(QStringLiteral("MD") + QString::number(m))
            ->SetText(State.MountingRates[std::size_t(2 * m + 1)]);
    }
    SetInt(prices, "MPRG", State.MPRG);
    const ModelFileGlobals &globals = ModelFile();
    for (int c = 0; c < 9; ++c)
        prices->NamedItem(QStringLiteral("CUR") + QString::number(c + 1))
            ->SetAsFloat(globals.CurrencyRates[std::size_t(c)]);
}

} // namespace

// The strictest need wins. Either flag asks for build 31 whatever the model type; without them
// type 7 asks for 30 and the other types for 26.
int ModelMinBuildVer(int ModelTip, bool Virtual, bool OptVeto)
{
    if (Virtual || OptVeto)
        return 31;
    return ModelTip == 7 ? 30 : 26;
}

// Stores the shape in one of two forms: the graphic construction for type 7, or the values of the
// shape dialog's controls for the others. If the designer holds no graphic model, type 7 writes
// nothing here.
void WriteModelParams(CalcPanel &Panel, ModelDesigner &Designer, TXMLItem *Document, TXMLItem *ModelParam)
{
    const int tip = Designer.ModelTip();
    if (tip == 7) {
        if (TZkImage *model = Designer.DesignerModel())
            WriteXMLConstruct(Panel, Document, Child(ModelParam, "XMLConstruct"), *model,
                              ModelFile().SelectedConstrIndex);
        return;
    }
    // One counter runs through both lists, so three spins and two flags give numbers P1 to P3 and
    // booleans P4 and P5. The order of the controls is therefore part of the file format:
    // inserting one in the middle shifts the meaning of the later items in stored documents.
    const ShapeControls controls = ShapeControlsOf(tip);
    int p = 1;
    for (const QString &spin : controls.Spins)
        ModelParam->NamedItem(QStringLiteral("P") + QString::number(p++))->SetAsInteger(Designer.SpinValue(spin));
    for (const QString &flag : controls.Flags)
        ModelParam->NamedItem(QStringLiteral("P") + QString::number(p++))->SetAsBoolean(Designer.Checked(flag));
    // Only type 2 has more to store. MSpinEdit9 decides which point names are used; each names its
    // item directly, while the control it is read from has an underscore in front.
    if (tip != 2)
        return;
    // The polygon's intermediate points, whose spin edits the dialog makes at run time.
    for (const QString &name : PolygonPointNames(Designer.SpinValue(QStringLiteral("MSpinEdit9"))))
        ModelParam->NamedItem(name)->SetAsInteger(Designer.SpinValue(QLatin1Char('_') + name));
}

// Replaces the content of Document with the current construction. The panel and designer are not
// constant here, because the save also calls panel methods that put its state in order before it
// is read.
void SaveModelToXML(CalcPanel &Panel, ModelDesigner &Designer, TECXMLParser &Document)
{
    CalcState &state = Calc();
    const TLineModel &model = state.LineModel;
    const ModelFileGlobals &globals = ModelFile();
    Panel.MoveDSToIDS();
    TXMLItem *root = Document.Root();
    // The former content goes before the first section is written; the helpers append entries with
    // New, so leftovers would be followed by a second set of rows.
    root->Clear();
    root->SetName(QStringLiteral("BrelmoxModelFile"));
    WriteHeader(root, Panel.State(), Designer);

    TXMLItem *image = Child(root, "ImgParam");
    const QSize drawing = Designer.DrawingSize();
    SetInt(image, "W", drawing.width());
    SetInt(image, "H", drawing.height());
    SetNum(image, "Scale", model.DrawScale());
    // Taken once, so that the size written here and the caption written near the end come from the
    // same source.
    const OverallSize size = SizeOf(state, Designer);
    SetNum(image, "XG", size.XG);
    SetNum(image, "YG", size.YG);

    WriteSelections(Panel, root);
    const ClassicRegionCut cut(model, globals.CurrentRegion);
    // True only for a part of a classic model. A graphic model keeps its additions uncut and its
    // lines with their own noug numbers, even when the region is below 1.
    const bool renumber = cut.Region() < 1 && Designer.ModelTip() != 7;
    WriteSegmentProfiles(Child(root, "AProfile"), globals.AProfile, false, cut);
    WriteSegmentProfiles(Child(root, "SProfile"), globals.SProfile, true, cut);
    WriteAdditions(Child(root, "KOMPL"), cut, renumber);
    WriteDesignRows(image, model, cut);
    WriteLines(image, model, cut, renumber);
    WriteRegions(image, model, cut);
    WriteMainProfiles(root);
    WriteModelGlobals(image, model, Designer, size.Caption);

    // Has to come before the quantity and prices are read, so that these sections see the panel's
    // state as this call leaves it. The header and the selections have been written by then.
    Panel.CorrectRedicts();
    const CalcPanelState &panel = Panel.State();
    SetInt(root, "COUNT", panel.Qty);
    WritePriceParams(root, panel);
    TXMLItem *modelParam = Child(image, "ModelParam");
    WriteModelParams(Panel, Designer, root, modelParam);

    SetTxt(root, "OfferDSC", panel.OfferDSC);
    SetTxt(root, "DrawingDSC", panel.DrawingDSC);
    SetTxt(root, "ManDSC", panel.ManDSC);
    // These share the ModelParam item with the shape's values but are written here, outside
    // WriteModelParams, which returns early for some types; this way they are stored for each
    // model type.
    SetNum(modelParam, "SQR", globals.SQR);
    SetNum(modelParam, "ARKAO", globals.ARKAO);
    SetNum(modelParam, "ARKAH", globals.ARKAH);
    SetNum(modelParam, "RARKAH", globals.RARKAH);
    SetBool(root, "FR", panel.FBox1);
    SetBool(root, "FS", panel.FBox2);
    SetBool(root, "FSH", panel.FBox3);
}
