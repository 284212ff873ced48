/*
 * Turns a stored model document into the working state: panel selections, prices, line model,
 * additions and the designer's shape. ReadModelDocument unpacks and checks the bytes, and
 * LoadModelFromXML then resets the calculation and runs the load steps in a fixed order, since
 * later steps use what earlier ones set. The flags and hooks that steer a load are shared through
 * ModelLoad(), and EndLoad follows success and exception alike. Elements the document lacks read
 * as empty, 0 or false, so a sparse document still loads.
 */
#include "calc/model_file/model_reader.h"

#include "calc/model_file/shape_controls.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/model_file/classic_line_items.h"
#include "calc/matlist/form4.h"
#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/stored/new_calc_setup.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/format_settings.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "foundation/xml/xml_text_form.h"
#include "model/line_model/line_model.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"

#include <QScopeGuard>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

constexpr int MaxListEntries = 1000;

// Reading never adds to the document: an absent element reads as its default.
const TXMLItem *Find(const TXMLItem *Item, const QString &Name)
{
    // A null item is passed on as null, so lookups can be chained, as in Find(Find(Root,
    // "PaneType"), "NAME"), without a check at each level.
    if (!Item)
        return nullptr;
    const int at = Item->IndexOfName(Name);
    return at >= 0 ? Item->SubItems(at) : nullptr;
}

const TXMLItem *Find(const TXMLItem *Item, const char *Name)
{
    return Find(Item, QString::fromLatin1(Name));
}

// Name may be a literal or a built QString; the matching Find overload is chosen. A missing
// element gives an empty text, which callers cannot tell from an element that is present but
// empty.
template <class Name>
QString Text(const TXMLItem *Item, Name name)
{
    const TXMLItem *found = Find(Item, name);
    return found ? found->Text() : QString();
}

template <class Name>
int Int(const TXMLItem *Item, Name name)
{
    const TXMLItem *found = Find(Item, name);
    return found ? found->AsInteger() : 0;
}

template <class Name>
double Num(const TXMLItem *Item, Name name)
{
    const TXMLItem *found = Find(Item, name);
    return found ? found->AsFloat() : 0;
}

template <class Name>
bool Flag(const TXMLItem *Item, Name name)
{
    const TXMLItem *found = Find(Item, name);
    return found && found->AsBoolean();
}

int EntryCount(const TXMLItem *List)
{
    return List ? List->Count() : 0;
}

// A list of the document read into a table of at most 1000 entries.
int CheckedEntryCount(const TXMLItem *Root, const char *Name)
{
    // Exactly 1000 entries pass and 1001 raise. Callers ask for the count before they size a table
    // by it, so an oversized list is refused before memory is taken for it.
    const int count = EntryCount(Find(Root, Name));
    if (count > MaxListEntries)
        throw ERangeError(QStringLiteral("{Слишком много записей в списке %s модели}: %d"),
                          {QString::fromLatin1(Name), QString::number(count)});
    return count;
}

// The key is translated with its placeholders still in it and the values are filled in afterwards,
// so names from the document do not take part in the lookup of the translation.
void Warn(const char *Key, const QStringList &Values)
{
    AddCalcWarning(FillPlaceholders(TranslateText(QString::fromUtf8(Key)), Values));
}

// Tells whether a group of the document's settings is to be taken over. The user's flag LCP_n
// switches group n off, so an absent flag means the group applies; Force overrides the flag. With
// LCP_3 set and Force false, the pane type of the document is not selected.
bool GroupApplied(int Group, bool Force)
{
    if (Force)
        return true;
    TXMLItem *lcp = Calc().Environment().UserConfigDoc().Root()->NamedItem(QStringLiteral("LCP"));
    return !Flag(lcp, QStringLiteral("LCP_") + QString::number(Group));
}

// One way to find a catalogue row: the fields (";"-separated), their values
// and whether texts ignore case.
struct Lookup {
    QString Fields;
    QVariant Values;
    bool IgnoreCase = false;
};

// Tries the lookups in order; the row found stays current.
bool LocateFirst(DataSet &DS, std::initializer_list<Lookup> Lookups)
{
    for (const Lookup &lookup : Lookups) {
        // A lookup that names a field the data set lacks is passed over and the next one is tried.
        // This lets callers list a field such as OLD_ID without knowing whether the catalogue has
        // it.
        const bool known = [&] {
            for (const QString &field : lookup.Fields.split(QLatin1Char(';')))
                if (!DS.FindField(field))
                    return false;
            return true;
        }();
        if (!known)
            continue;
        const LocateOptions options = lookup.IgnoreCase ? LocateOptions(LocateOption::CaseInsensitive) : LocateOptions();
        if (DS.Locate(lookup.Fields, lookup.Values, options))
            return true;
    }
    return false;
}

// The field's text; "" for a field the data set lacks.
QString FieldText(DataSet &DS, const char *Name)
{
    const Field *field = DS.FindField(QString::fromLatin1(Name));
    return field ? field->AsString() : QString();
}

// Reads ZSUMB from the current row of the constructions; 0 when the data set has no such field.
double StoredSum()
{
    const Field *sum = Calc().Environment().constructions().FindField(QStringLiteral("ZSUMB"));
    return sum ? sum->AsFloat() : 0;
}

// Selects the selector's entry of that text; false when it offers none.
bool SelectText(CalcPanel &Panel, PanelSelector Selector, const QString &Text)
{
    const int index = Panel.Items(Selector).indexOf(Text);
    if (index < 0)
        return false;
    Panel.SelectItem(Selector, index);
    return true;
}

// An index outside the list leaves the selection as it is. Position 0 can therefore be asked for
// on an empty list, and an index stored when the list was longer does no harm.
void SelectPosition(CalcPanel &Panel, PanelSelector Selector, int Index)
{
    if (Index >= 0 && Index < Panel.Items(Selector).size())
        Panel.SelectItem(Selector, Index);
}

// A catalogue entry by the document's section: the name field of the row
// found is selected, else the fallback and a warning.
void SelectNamed(CalcPanel &Panel, PanelSelector Selector, DataSet &DS, std::initializer_list<Lookup> Lookups,
                 const char *NameField, const std::function<void()> &NotFound)
{
    // NotFound runs when no lookup finds a row. If a row is found but the selector does not offer
    // its name, the current selection stays and no warning is given.
    if (LocateFirst(DS, Lookups))
        SelectText(Panel, Selector, FieldText(DS, NameField));
    else
        NotFound();
}

// A model that names no entry of a selector (a bare drawing) leaves nothing
// to look for: it takes the first entry without a warning of a blank name.
bool SelectFirstWhenUnnamed(CalcPanel &Panel, PanelSelector Selector, const TXMLItem *Section)
{
    if (Section)
        return false;
    SelectPosition(Panel, Selector, 0);
    return true;
}

// The ID is tried before the name, so an entry that was renamed in the catalogue is still found;
// the name, compared without regard to case, serves when the ID is unknown. If both fail, the
// first system is taken with a warning.
void LoadProfSys(CalcPanel &Panel, const TXMLItem *Root)
{
    const TXMLItem *section = Find(Root, "ProfSys");
    if (SelectFirstWhenUnnamed(Panel, PanelSelector::ProfSys, section))
        return;
    const QString name = Text(section, "Name");
    SelectNamed(Panel, PanelSelector::ProfSys, Calc().Environment().profsys(),
                {{QStringLiteral("ID"), Int(section, "ID")}, {QStringLiteral("PROFNAME"), name, true}}, "PROFNAME",
                [&] {
                    SelectPosition(Panel, PanelSelector::ProfSys, 0);
                    Warn("{Внимание}! {Профильная система \"%s\" не найдена в базе данных}!", {name});
                });
}

void LoadFurn(CalcPanel &Panel, const TXMLItem *Root)
{
    const TXMLItem *section = Find(Root, "FurnSys");
    // A missing section also reads as ID 0. In both cases the furniture already selected stays and
    // there is no warning, unlike the profile system, which falls back to the first entry.
    if (Int(section, "ID") == 0)
        return;
    const QString name = Text(section, "Name");
    SelectNamed(Panel, PanelSelector::Furn, Calc().Environment().furn(),
                {{QStringLiteral("ID"), Int(section, "ID")}, {QStringLiteral("FURN"), name, true}}, "FURN", [&] {
                    SelectPosition(Panel, PanelSelector::Furn, 0);
                    Warn("{Внимание}! {Фурнитура \"%s\" не найдена в базе данных}!", {name});
                });
}

void LoadPaneType(CalcPanel &Panel, const TXMLItem *Root)
{
    const TXMLItem *section = Find(Root, "PaneType");
    if (SelectFirstWhenUnnamed(Panel, PanelSelector::PaneType, section))
        return;
    const QString name = Text(section, "NAME");
    // The name is looked for in the selector's own list first, which needs no catalogue search.
    // The catalogue is asked when the list does not offer that name, for instance after a
    // renaming.
    if (SelectText(Panel, PanelSelector::PaneType, name))
        return;
    const QString external = Text(section, "EX_ID");
    DataSet &panes = Calc().Environment().panetypes();
    // EX_ID joins the lookups when the document gives one; otherwise an empty value could match a
    // catalogue row whose own EX_ID is empty.
    const bool found = external.isEmpty()
                           ? LocateFirst(panes, {{QStringLiteral("ID"), Int(section, "ID")}})
                           : LocateFirst(panes, {{QStringLiteral("ID"), Int(section, "ID")},
                                                 {QStringLiteral("EX_ID"), external}});
    if (found) {
        SelectText(Panel, PanelSelector::PaneType, FieldText(panes, "NAME"));
        return;
    }
    // The last resort is the stored position, not the first entry. If it lies outside the list,
    // the selection stays unchanged, but the warning is still given.
    SelectPosition(Panel, PanelSelector::PaneType, Int(section, "Index"));
    Warn("{Внимание}! {Стеклопакета \"%s\" нет в базе данных}!", {name});
}

void LoadLamType(CalcPanel &Panel, const TXMLItem *Root)
{
    const TXMLItem *section = Find(Root, "LamType");
    const QString name = Text(section, "NAME");
    // Index 0, which a missing section gives too, takes the first colour without a catalogue
    // search or a warning. For other indexes the name goes before ID and CODE, the reverse of the
    // order used for profile systems.
    if (Int(section, "Index") == 0) {
        SelectPosition(Panel, PanelSelector::LamColor, 0);
    } else {
        SelectNamed(Panel, PanelSelector::LamColor, Calc().Environment().LamTypes(),
                    {{QStringLiteral("NAME"), name, true},
                     {QStringLiteral("ID"), Int(section, "ID")},
                     {QStringLiteral("CODE"), Int(section, "Value")}},
                    "NAME", [&] {
                        SelectPosition(Panel, PanelSelector::LamColor, Int(section, "Index"));
                        Warn("{Внимание}! {Цвета \"%s\" нет в базе данных}!", {name});
                    });
    }
    // The colour's change handler runs before the side is looked for, because the side must be
    // found among those offered for this colour. It runs again at the end, when the side and the
    // overlay colour are set.
    Panel.LamTypesCBXChange();
    // SideIndex is not a position in the selector: it is the key of a name in LamNames, and that
    // name is then looked for among the sides offered.
    TXMLItem *sides = Calc().Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("LamNames"));
    const QString side = Text(sides, QString::number(Int(section, "SideIndex")));
    if (side.isEmpty() || !SelectText(Panel, PanelSelector::LamSide, side)) {
        SelectPosition(Panel, PanelSelector::LamSide, 0);
        // The warning is held back while the first colour is selected; the first side is taken
        // either way.
        if (Panel.ItemIndex(PanelSelector::LamColor) > 0)
            Warn("{Внимание}! {Для цвета \"%s\" нет варианта \"%s\"}!", {Panel.State().LamColorName, side});
    }
    const bool overlayChoice = Calc().Environment().Settings().Flag(7); // "Разрешить выбор цвета накладок"
    SelectPosition(Panel, PanelSelector::DistLamTypes, overlayChoice ? Int(section, "ColorIOIndex") : 0);
    Panel.LamTypesCBXChange();
}

// Construction type, seal and decor: the position from Index, then the
// catalogue entry by name or ID.
void LoadIndexedSection(CalcPanel &Panel, PanelSelector Selector, DataSet &DS, const TXMLItem *Section,
                        const char *Warning)
{
    if (SelectFirstWhenUnnamed(Panel, Selector, Section))
        return;
    // The stored position is set first because it is also the fallback: the handler for an entry
    // not found only warns and leaves this selection standing.
    SelectPosition(Panel, Selector, Int(Section, "Index"));
    const QString name = Text(Section, "NAME");
    SelectNamed(Panel, Selector, DS, {{QStringLiteral("NAME"), name, true}, {QStringLiteral("ID"), Int(Section, "ID")}},
                "NAME", [&] { Warn(Warning, {name}); });
}

const PanelSelector AllSelectors[] = {PanelSelector::ProfSys,    PanelSelector::Furn,   PanelSelector::PaneType,
                                      PanelSelector::LamColor,   PanelSelector::LamSide, PanelSelector::DistLamTypes,
                                      PanelSelector::ConstrType, PanelSelector::Seal,   PanelSelector::Decor};

// The rate edits MV0, DV0 .. MV3, DV3 and the document's names of them.
const char *const RateNames[8] = {"MV0", "MD0", "MV1", "MD1", "MV2", "MD2", "MV3", "MD3"};

// Appends one addition from its document record and, where a catalogue is given, completes it from
// the matching catalogue row. The fields are filled inside AppendRecord's callback, so the binary
// fields and the catalogue data belong to the same append.
void LoadKomplRecord(DataSet &Items, DataSet *Catalogue, TXMLItem *Record)
{
    AppendRecord(Items, [&] {
        AssignToDataSet(*Record, Items);
        // A binary field without hexadecimal text may come as Base64 in "_blob".
        for (int i = 0; i < Items.FieldCount(); ++i) {
            Field *field = Items.Fields().At(i);
            // The Base64 form is considered for stored binary fields whose plain element is absent
            // or empty; text already read by AssignToDataSet is not overwritten.
            if (field->Kind() != FieldKind::Data || !field->IsBlob() || !Text(Record, field->FieldName()).isEmpty())
                continue;
            const QString base64 = Text(Record, field->FieldName() + QStringLiteral("_blob"));
            if (!base64.isEmpty())
                field->SetAsBytes(Base64ToStream(base64));
        }
        Items.FieldByName(QStringLiteral("Updates"))->SetAsInteger(0);
        // The name goes before KID. Without a matching catalogue row the addition keeps the values
        // the document gave it.
        if (Catalogue && LocateFirst(*Catalogue, {{QStringLiteral("NAME"), Items.FieldByName(QStringLiteral("NAME"))->AsString()},
                                                  {QStringLiteral("ID"), Items.FieldByName(QStringLiteral("KID"))->AsInteger()}}))
            AddKomplToConstr(Items, *Catalogue);
    });
}

void LoadGraphicModel(ModelDesigner &Designer, TXMLItem *ModelParam)
{
    TZkImage *model = Designer.DesignerModel();
    if (!model)
        return;
    // The old model is cleared before the new content is looked for, so a document without
    // XMLConstruct leaves an empty model and not the drawing of the construction loaded before.
    model->ClearDesigner();
    model->Data()->Clear();
    const TXMLItem *construct = Find(ModelParam, "XMLConstruct");
    if (construct)
        model->Root()->CopyFrom(construct);
}

// The change step of the bulk change; false when the load ends here.
bool RunChangeStep(CalcPanel &Panel, TXMLItem *Root)
{
    ModelLoadState &load = ModelLoad();
    const ModelLoaderHooks &hooks = load.Hooks;
    // The parameters are stored as V1 before anything is replaced, so they record the construction
    // as it was before the change.
    Panel.StoreConstrParams(QStringLiteral("V1"), StoredSum());
    bool replaced = false;
    if (hooks.ChangeParamSets && hooks.CompareXMLParams) {
        for (const auto &[before, after] : hooks.ChangeParamSets()) {
            // The first pair whose "before" matches the document is used and the search ends
            // there, even when the replacement reports false. The order of the pairs therefore
            // decides when several would match.
            if (hooks.CompareXMLParams(before, Root, false, nullptr)) {
                replaced = hooks.CompareXMLParams(Root, before, true, after);
                break;
            }
        }
    }
    const QString marker = hooks.ObnGUI ? hooks.ObnGUI() : QString();
    // With nothing replaced and the document carrying the marker of the current base, there is
    // nothing to recalculate. False then ends the load before the lines and additions are read.
    if (!replaced && Text(Root, "UpdateGUID") == marker)
        return false;
    // LoadDocument has already applied these sections once. They are applied again because the
    // replacement may have changed the document since.
    LoadConfigSections(Panel, Root, true);
    LoadPriceParamsSection(Panel, Root, true);
    return true;
}

// The build is compared when the versions are equal. At the reader's own version a MinBuildVer of
// 34 passes and 35 is refused; with a lower MinVer the build does not matter. A missing MinVer
// reads as 0 and so counts as old.
void CheckVersion(const TXMLItem *Root)
{
    const double minVer = Num(Root, "MinVer");
    if (minVer > ModelReaderVersion)
        throw EMathError(QStringLiteral("{Файл сохранен более новой версией}! {Обновите программу}!"));
    if (minVer == ModelReaderVersion && Int(Root, "MinBuildVer") > ModelFileBuild)
        throw EMathError(QStringLiteral("{Файл сохранен более новой сборкой}! {Обновите программу}!"));
}

QString SavedWithText(const TXMLItem *Root)
{
    QString program = Text(Root, "ProgramVer");
    // A document without ProgramVer gets a program number made from its build, padded to three
    // digits: build 7 gives "3.5.007".
    if (program.isEmpty())
        program = QStringLiteral("3.5.") + QStringLiteral("%1").arg(Int(Root, "BuildVer"), 3, 10, QLatin1Char('0'));
    return FillPlaceholders(TranslateText(QStringLiteral(" {Модель сохранена}: %s {обновление} %s")),
                            {program, Text(Root, "UpdateVer")});
}

// Steps of a load with a document; false when the change step ends it early.
bool LoadDocument(CalcPanel &Panel, ModelDesigner &Designer, TXMLItem *Root)
{
    CalcState &state = Calc();
    ModelLoadState &load = ModelLoad();
    CalcPanelState &panel = Panel.State();
    CalcEnvironment &environment = state.Environment();

    // Checked here as well as in ReadModelDocument, because LoadModelFromXML takes a parsed
    // document that need not have come through that function.
    if (Root->UpperName() != QStringLiteral("BRELMOXMODELFILE"))
        throw EConvertError(QStringLiteral("{Файл не является моделью конструкции}: %s"), {Root->Name()});
    panel.Caption += QStringLiteral(" ") + FieldText(environment.offers(), "No") + QStringLiteral(" - ") +
                     FieldText(environment.constructions(), "POS");
    load.ModelLoadedFlag = true;
    Designer.SetConstructionFlag(1);
    Panel.ConstrParamsDoc().Clear();
    ModelFile().UpdateVerPrior = Text(Root, "UpdateVer");
    const TXMLItem *crc = Find(Root, "CRC");
    load.LoadedModelOrderID = Int(crc, "OID");
    load.LoadedModelConstructionID = Int(crc, "CID");
    // A refusal here comes after the load flags are set. The exception passes through
    // LoadModelFromXML, whose EndLoad clears them again.
    CheckVersion(Root);

    panel.InfoText = SavedWithText(Root);
    Designer.ResetDrawingSize();
    const TXMLItem *image = Find(Root, "ImgParam");
    state.LineModel.SetDrawScale(Num(image, "Scale"));
    state.LineModel.SetXG(Num(image, "XG"));
    state.LineModel.SetYG(Num(image, "YG"));
    // The stored size until the construction is calculated again: additions
    // aligned to the width (loaded below) take it, and a graphic model
    // written before that (a split) keeps it.
    state.XG = state.LineModel.XG();
    state.YG = state.LineModel.YG();
    state.SizeCaption = Text(image, "ConstrDSC");

    LoadConfigSections(Panel, Root, true);
    LoadPriceParamsSection(Panel, Root, true);
    panel.Qty = Int(Root, "COUNT");
    // A batch run calculates with its own quantity and keeps the document's beside it. With COUNT
    // 4 and ScopedBatchQty(10), Qty becomes 10 and ModelOwnQty 4.
    if (load.BatchQtyOverride) {
        load.ModelOwnQty = panel.Qty;
        panel.Qty = load.BatchQty;
    }
    // The capture pass skips the change step. When the step returns false, LoadModelFromXML skips
    // the recalculation and closing too, and goes straight to EndLoad.
    if (load.ChangeOfferParamsMode && !load.CapturePass && !RunChangeStep(Panel, Root))
        return false;

    // Must come before LoadModelParamsFromXML: it sets the designer mode, and that mode decides
    // which shape parameters are read and how.
    LoadModelLines(Designer, Root);
    LoadModelKompl(Root);
    // The const comes from Find alone: the element belongs to Root, which the caller handed over
    // as changeable. Without ImgParam it is null, and the readers below then take defaults.
    TXMLItem *modelParam = image ? const_cast<TXMLItem *>(Find(image, "ModelParam")) : nullptr;
    LoadModelParamsFromXML(Designer, modelParam);
    EmptyClientDataSet(environment.curarticuls());
    // During a bulk change the warnings about missing main profiles are left out; the profiles are
    // looked up and set just the same.
    LoadMainProfilesSection(Panel, Root, !load.ChangeOfferParamsMode, true);

    const TXMLItem *align = Find(image, "BAlign");
    // The document counts these entries from 1 and the arrays from 0, so element "1" of REC goes
    // to REC[0] and element "12" to REC[11]; POINT runs from "1" to "8" in the same way.
    TBAlign &bAlign = state.LineModel.BAlign();
    for (int i = 0; i < 12; ++i)
        bAlign.REC[i] = Int(Find(align, "REC"), QString::number(i + 1));
    for (int i = 0; i < 8; ++i)
        bAlign.POINT[i] = Num(Find(align, "POINT"), QString::number(i + 1));

    panel.OfferDSC = Text(Root, "OfferDSC");
    panel.DrawingDSC = Text(Root, "DrawingDSC");
    panel.ManDSC = Text(Root, "ManDSC");
    ModelFileGlobals &globals = ModelFile();
    // Assigned even when ModelParam is missing: the zeros replace the values of the model loaded
    // before, which would otherwise remain in the shared globals.
    globals.SQR = Num(modelParam, "SQR");
    globals.ARKAO = Num(modelParam, "ARKAO");
    globals.ARKAH = Num(modelParam, "ARKAH");
    globals.RARKAH = Num(modelParam, "RARKAH");
    if (Flag(Root, "ConvertToOldGR"))
        Designer.ConvertToOldDesigner();
    // Outside the bulk change V1 is stored here, with the whole model loaded. RunChangeStep stores
    // it itself, earlier, because it must hold the state before the replacement.
    if (!load.ChangeOfferParamsMode)
        Panel.StoreConstrParams(QStringLiteral("V1"), StoredSum());
    if (load.Hooks.MakeRecalc)
        load.Hooks.MakeRecalc();
    return true;
}

// Limit is a message text with one %s, which takes Value.
[[noreturn]] void RaiseDamagedDocument(const char *Limit, qint64 Value)
{
    throw EConvertError(QStringLiteral("{Модель конструкции повреждена}: ") + QString::fromUtf8(Limit),
                        {QString::number(Value)});
}

// The end of every load, however it ends.
void EndLoad()
{
    // Runs after a failed load too, so it relies on nothing the load was to set up: hooks are
    // tested before use and closed data sets are skipped. The catalogue sets are refiltered last,
    // after the session and load flags are down.
    CalcState &state = Calc();
    ModelLoadState &load = ModelLoad();
    state.ConstrSessionActive = false;
    load.ClearLoadFlags();
    if (load.Hooks.ClearNewCalc)
        load.Hooks.ClearNewCalc();
    if (!load.Hooks.StartDecimalSeparator.isNull())
        SetDecimalSeparator(load.Hooks.StartDecimalSeparator);
    CalcEnvironment &environment = state.Environment();
    for (DataSet *set : {&environment.constrtypes(), &environment.furn(), &environment.Utypes(),
                         &environment.panetypes(), &environment.FDecors()}) {
        if (set->Active())
            RefilterKeepID(*set, false);
    }
}

} // namespace

// Clearing BatchQtyOverride here means that a ScopedBatchQty serves one load: a second load within
// the same scope uses the document's own quantity. ChangeOfferParamsMode is not among the flags
// cleared, so it outlasts a load.
void ModelLoadState::ClearLoadFlags()
{
    ModelLoadedFlag = false;
    CapturePass = false;
    BatchQtyOverride = false;
}

// One state for the whole program, built at the first call. Hooks set on it stay until replaced,
// while EndLoad clears the flags of a single load.
ModelLoadState &ModelLoad()
{
    static ModelLoadState state;
    return state;
}

ScopedBatchQty::ScopedBatchQty(int Qty)
{
    ModelLoad().BatchQtyOverride = true;
    ModelLoad().BatchQty = Qty;
}

// Takes the override back even when the load it was meant for did not start or was left by an
// exception. After a finished load EndLoad has already cleared it, and clearing it twice changes
// nothing.
ScopedBatchQty::~ScopedBatchQty()
{
    ModelLoad().BatchQtyOverride = false;
}

// Accepts both forms in which a model is saved and returns plain XML text. A file starting 78 9C
// is unpacked: 0x78 & 0x0F is 8, and 0x789C is 30876, which is 31 × 996. Text starting with "<"
// (3C) has 12 in its low four bits and passes through unchanged, as do inputs shorter than two
// bytes.
QByteArray ModelDocumentText(const QByteArray &Bytes)
{
    // A zlib stream begins with a header whose method is deflate and whose
    // two bytes are a multiple of 31; XML text (with or without its byte
    // order mark) never does.
    const bool zlib = Bytes.size() >= 2 && (quint8(Bytes[0]) & 0x0F) == 8 &&
                      ((quint8(Bytes[0]) << 8) | quint8(Bytes[1])) % 31 == 0;
    QByteArray text = zlib ? DecompressBytes(Bytes, MaxModelDocumentSize) : Bytes;
    // The unpacking is given the same limit; this test covers text that was stored uncompressed.
    if (text.size() > MaxModelDocumentSize)
        RaiseDamagedDocument("{больше %s байт}", MaxModelDocumentSize);
    // Elements are counted on the raw text, so a document with too many is refused before a tree
    // is built from it.
    if (XMLStartTagCount(text) > MaxModelDocumentElements)
        RaiseDamagedDocument("{больше %s элементов}", MaxModelDocumentElements);
    return text;
}

void ReadModelDocument(const QByteArray &Bytes, TECXMLParser &Document)
{
    // Cleared before the bytes are checked, so after a refusal the document's former content is
    // gone as well.
    Document.Clear();
    Document.LoadFromBytes(ModelDocumentText(Bytes));
    TXMLItem *root = Document.Root();
    if (root->UpperName() != QStringLiteral("BRELMOXMODELFILE"))
        throw EConvertError(QStringLiteral("{Файл не является моделью конструкции}: %s"), {root->Name()});
}

// Runs one complete load. With a document, its contents are applied; with null, a new construction
// starts from the last parameters and the designer is shown modally. Both ways begin with
// InitNewCalc and finish through EndLoad.
void LoadModelFromXML(CalcPanel &Panel, ModelDesigner &Designer, TECXMLParser *Document)
{
    CalcState &state = Calc();
    ModelLoadState &load = ModelLoad();
    load.CalcClosedByDesigner = false;
    // The former value is put back, not false, so a load started from within another does not mark
    // the outer one as finished. The guard also works when an exception leaves the function.
    const auto active = qScopeGuard([&load, outer = std::exchange(load.Active, true)] { load.Active = outer; });
    state.ConstrSessionActive = true;
    Recalc().CalcOpen = true;
    try {
        InitNewCalc(Panel, Designer, false);
        bool goOn = true;
        if (!Document) {
            LoadLastConstrParams(Panel);
            Designer.ShowModal();
        } else {
            goOn = LoadDocument(Panel, Designer, Document->Root());
        }
        if (goOn) {
            ResetCalcState();
            // The flag was reset at the start, so true means that the calculation was closed from
            // the designer during this load, and the closing step must not run a second time.
            if (!load.CalcClosedByDesigner)
                Panel.CalcOnDestroy();
        }
    } catch (...) {
        // EndLoad is called here and again after the block, not inside the try, so an exception
        // raised by EndLoad on the normal path does not make it run twice.
        EndLoad();
        throw;
    }
    EndLoad();
}

// Applies the document's catalogue choices group by group. A list is refreshed before its entry is
// selected, because the selection goes by text or position in the list as it then stands. Groups
// the user switched off still get the refresh, apart from the construction types, whose refresh
// lies inside the condition. The profile system comes first among the selections.
void LoadConfigSections(CalcPanel &Panel, TXMLItem *Root, bool Force)
{
    CalcEnvironment &environment = Calc().Environment();
    const QString paneName = Text(Find(Root, "PaneType"), "NAME");
    {
        // Judged once the model's profile system is selected, below.
        const PaneTypeChangeDetached quiet(Panel);
        // The selector is given the model's pane name as its single entry, so a pane of that name
        // is current while the profile system is being chosen. RefreshPaneTypes and LoadPaneType
        // follow further down.
        Panel.SetItems(PanelSelector::PaneType, {paneName});
        Panel.SelectItem(PanelSelector::PaneType, 0);
    }
    Panel.RefreshProfSys();
    if (GroupApplied(1, Force))
        LoadProfSys(Panel, Root);
    Panel.RefreshSProfs();
    Panel.RefreshFurnSys();
    if (GroupApplied(2, Force))
        LoadFurn(Panel, Root);
    Panel.RefreshPaneTypes();
    if (GroupApplied(3, Force))
        LoadPaneType(Panel, Root);
    Panel.UpdatePaneTemplate();
    Panel.RefreshLamTypes(true);
    if (GroupApplied(5, Force))
        LoadLamType(Panel, Root);
    Panel.RefreshColorInfo();
    if (GroupApplied(4, Force)) {
        // The box is set and its handler run before the types are refreshed, so that the refresh
        // sees the document's setting and not the previous one.
        Panel.State().CheckBoxDistConstrTypes = Flag(Root, "DistinctConstrTypes");
        Panel.CheckBoxDistConstrTypesClick();
        Panel.RefreshConstrTypes(true);
        LoadIndexedSection(Panel, PanelSelector::ConstrType, environment.constrtypes(), Find(Root, "ConstrType"),
                           "{Внимание}! {Типа конструкций \"%s\" нет в базе данных}!");
        Panel.RefreshConstrTypes(false);
    }
    Panel.RefreshUTypes(true);
    if (GroupApplied(6, Force))
        LoadIndexedSection(Panel, PanelSelector::Seal, environment.Utypes(), Find(Root, "UType"),
                           "{Внимание}! {Уплотнителя \"%s\" нет в базе данных}!");
    Panel.RefreshUTypes(false);
    Panel.RefreshFDecors();
    if (GroupApplied(7, Force))
        LoadIndexedSection(Panel, PanelSelector::Decor, environment.FDecors(), Find(Root, "DecorType"),
                           "{Внимание}! {Цвета накладки \"%s\" нет в базе данных}!");
    // A refresh or a failed lookup can leave a selector with no entry chosen; the first one is
    // then taken. An empty list stays at its negative index, since position 0 is outside it.
    for (PanelSelector selector : AllSelectors) {
        if (Panel.ItemIndex(selector) < 0)
            SelectPosition(Panel, selector, 0);
    }
}

void LoadPriceParamsSection(CalcPanel &Panel, TXMLItem *Root, bool Force)
{
    if (!GroupApplied(9, Force))
        return;
    CalcState &state = Calc();
    CalcPanelState &panel = Panel.State();
    const TXMLItem *prices = Find(Root, "PRICEPARAM");
    for (int i = 0; i < 10; ++i)
        panel.RR[i] = XMLFloatToText(Num(prices, QStringLiteral("R") + QString::number(i)));
    // MDV stands for both works at once. With MDV alone all three boxes are set; with MV alone
    // MountingBox and MountingOnlyBox are set and DemountingBox is not.
    const bool combined = Flag(prices, "MDV");
    const bool mounting = Flag(prices, "MV");
    const bool demounting = Flag(prices, "DV");
    panel.MountingBox = combined || mounting || demounting;
    panel.MountingOnlyBox = mounting || combined;
    panel.DemountingBox = demounting || combined;
    panel.CheckBoxVirtual = Flag(prices, "Virtual");
    panel.CheckBoxOptVeto = Flag(prices, "OptVeto");
    for (int i = 0; i < 5; ++i)
        panel.OrderOptions[i] = Flag(prices, QStringLiteral("O") + QString::number(i + 1));
    // The options to read come from the cached table, not from the document. An option with ID 12
    // is read from OC_12 and becomes false when the document lacks it; OC_ elements for IDs
    // outside the table are ignored.
    const TXMLItem *options = state.Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("OfferOptions"));
    for (int i = 0; i < options->Count(); ++i) {
        const int id = Int(options->SubItems(i), "ID");
        panel.OfferOptions[id] = Flag(prices, QStringLiteral("OC_") + QString::number(id));
    }
    for (int group = 1; group <= CalcState::PriceGroups; ++group)
        state.GroupMargins[group] = Num(prices, QStringLiteral("GI") + QString::number(group));
    // The order of RateNames is the order of the rate edits, mounting and demounting alternating:
    // index 2 reads MV1 and index 3 reads MD1. Changing either order alone would swap rates.
    for (int i = 0; i < 8; ++i)
        panel.MountingRates[i] = XMLFloatToText(Num(prices, RateNames[i]));
    panel.MPRG = Int(prices, "MPRG");
    // The document's rates are kept with the load state, so the program's own rates in
    // ModelFile().CurrencyRates stay untouched. CUR1 goes to index 0.
    for (int i = 0; i < 9; ++i)
        ModelLoad().ModelCurrencyRates[i] = Num(prices, QStringLiteral("CUR") + QString::number(i + 1));
}

// Puts the document's main profiles into the rows of curarticuls. Rows are changed, not added: an
// entry whose type has no row is passed over. The parameter Warn hides the function of that name,
// which is why the calls are written ::Warn.
void LoadMainProfilesSection(CalcPanel &Panel, TXMLItem *Root, bool Warn, bool Force)
{
    if (GroupApplied(8, Force)) {
        CalcEnvironment &environment = Calc().Environment();
        Panel.FilterArticuls();
        DataSet &mainProfiles = environment.curarticuls();
        DataSet &articles = environment.articuls();
        mainProfiles.DisableControls();
        {
            // The inner block ends before First() is called, so the controls are enabled again by
            // the time the data set moves to its first row. The guard also enables them if a row
            // fails.
            EnableControlsOnExit enable(mainProfiles);
            const TXMLItem *entries = Find(Root, "Articul");
            for (int i = 0; i < EntryCount(entries); ++i) {
                const TXMLItem *entry = entries->SubItems(i);
                const int tip = Int(entry, "TIP");
                const QString name = Text(entry, "NAME");
                const int id = Int(entry, "ID");
                if (!mainProfiles.Locate(QStringLiteral("PARENTTIP"), tip)) {
                    if (Warn)
                        ::Warn("{Внимание}! {Основного профиля \"%s\" нет в базе данных}!  "
                               "{Размеры профилей и стеклопакетов при пересчете будут отличаться от ожидаемых}!",
                               {name});
                    continue;
                }
                // The type is part of each lookup, so an equal name or ID under another type is
                // not accepted. The name goes first, then ID, then OLD_ID, which is skipped where
                // the catalogue lacks it.
                if (!LocateFirst(articles, {{QStringLiteral("PARENTTIP;ARTICUL"), QVariantList{tip, name}, true},
                                            {QStringLiteral("PARENTTIP;ID"), QVariantList{tip, id}},
                                            {QStringLiteral("PARENTTIP;OLD_ID"), QVariantList{tip, id}}})) {
                    if (Warn)
                        ::Warn("{Внимание}! {Основного профиля \"%s\" нет в базе данных}! "
                               "{Размеры профилей и стеклопакетов при пересчете будут отличаться от ожидаемых}!",
                               {name});
                    continue;
                }
                mainProfiles.Edit();
                // The catalogue's name and ID are written, not the document's. If an entry with ID
                // 5 is found through OLD_ID 5 on an article whose ID is 12, the row gets 12 and
                // that article's name.
                mainProfiles.FieldByName(QStringLiteral("NART"))->SetAsString(FieldText(articles, "ARTICUL"));
                mainProfiles.FieldByName(QStringLiteral("ARTICULID"))->SetAsInteger(
                    articles.FieldByName(QStringLiteral("ID"))->AsInteger());
                mainProfiles.Post();
            }
        }
        mainProfiles.First();
    }
    if (GroupApplied(10, Force)) {
        CalcPanelState &panel = Panel.State();
        panel.FBox1 = Flag(Root, "FR");
        panel.FBox2 = Flag(Root, "FS");
        panel.FBox3 = Flag(Root, "FSH");
        Panel.FBox1Click();
    }
}

namespace {

// Replaces the records by those of the list. The document groups values by field and then by slot,
// while the record groups them by slot: element "3" under PP2 ends in Slots[2].PP[1]. OFFERDSC is
// read for special profiles alone. Prices, IDS and ORName are not read and start at their
// defaults.
void ReadSegmentProfiles(const TXMLItem *List, std::vector<SegmentProfileRecord> &Records, bool Special)
{
    Records.assign(std::size_t(EntryCount(List)), SegmentProfileRecord());
    for (int i = 0; i < EntryCount(List); ++i) {
        const TXMLItem *entry = List->SubItems(i);
        SegmentProfileRecord &record = Records[std::size_t(i)];
        record.Set = Flag(entry, "Set");
        record.X1 = Num(entry, "X1");
        record.Y1 = Num(entry, "Y1");
        record.X2 = Num(entry, "X2");
        record.Y2 = Num(entry, "Y2");
        record.OLDW = Num(entry, "OLDW");
        for (int k = 0; k < 3; ++k) {
            const QString slot = QString::number(k + 1);
            SegmentProfileSlot &s = record.Slots[std::size_t(k)];
            s.L = Num(Find(entry, "L"), slot);
            s.W = Num(Find(entry, "W"), slot);
            s.ARTICUL = Text(Find(entry, "ARTICUL"), slot);
            s.RES = Num(Find(entry, "RES"), slot);
            s.ALIGN = Int(Find(entry, "ALIGN"), slot);
            s.DSC = Text(Find(entry, "DSC"), slot);
            s.RGroup = Int(Find(entry, "RGroup"), slot);
            for (int p = 0; p < 5; ++p)
                s.PP[std::size_t(p)] = Int(Find(entry, QStringLiteral("PP") + QString::number(p + 1)), slot);
            if (Special)
                s.OFFERDSC = Text(Find(entry, "OFFERDSC"), slot);
        }
    }
}

void AppendRows(DataSet *Set, const TXMLItem *List, std::initializer_list<const char *> Fields, int &MaxID)
{
    MaxID = 0;
    if (!Set)
        return;
    for (int i = 0; i < EntryCount(List); ++i) {
        const TXMLItem *entry = List->SubItems(i);
        AppendRecord(*Set, [&] {
            // A field the data set lacks is skipped, while one the entry lacks is written as 0, so
            // an appended row has a number in each listed field the set knows.
            for (const char *name : Fields) {
                Field *field = Set->FindField(QString::fromLatin1(name));
                if (field)
                    field->SetValue(Num(entry, name));
            }
        });
        MaxID = std::max(MaxID, Int(entry, "ID"));
    }
}

} // namespace

void LoadModelLines(ModelDesigner &Designer, TXMLItem *Root)
{
    CalcState &state = Calc();
    TLineModel &model = state.LineModel;
    ModelFileGlobals &globals = ModelFile();
    const TXMLItem *image = Find(Root, "ImgParam");

    // Both lists are checked before either is read, so an oversized second list does not leave new
    // AProfile records beside old SProfile ones.
    CheckedEntryCount(Root, "AProfile");
    CheckedEntryCount(Root, "SProfile");
    ReadSegmentProfiles(Find(Root, "AProfile"), globals.AProfile, false);
    ReadSegmentProfiles(Find(Root, "SProfile"), globals.SProfile, true);

    // Pending changes of the previous construction are cancelled before the document's rows are
    // appended. A line model without these sets is allowed for, here and in AppendRows.
    for (DataSet *set : {model.DesignLines(), model.Points()}) {
        if (set)
            set->CancelUpdates();
    }
    int lastLine = 0;
    int lastPoint = 0;
    AppendRows(model.DesignLines(), Find(image, "RLINE"), {"ID", "X1", "Y1", "X2", "Y2", "R", "AI", "RASM", "IC"},
               lastLine);
    AppendRows(model.Points(), Find(image, "RPOINT"), {"ID", "X", "Y"}, lastPoint);

    const int lines = CheckedEntryCount(image, "LINE");
    model.SetLineCount(lines);
    // The line model counts from 1 and the document's list from 0, hence i - 1. The table must
    // have its size before Lines(i) is used; the glazing bars below follow the same pattern.
    for (int i = 1; i <= lines; ++i) {
        const TXMLItem *entry = Find(image, "LINE")->SubItems(i - 1);
        LineRecord &line = model.Lines(i);
        ReadStoredItems(entry, line, LineItems);
        line.noug = Int(entry, "noug");
        line.noug1 = Int(entry, "noug1");
    }
    const int bars = CheckedEntryCount(image, "LINED");
    model.SetLinedCount(bars);
    for (int i = 1; i <= bars; ++i) {
        const TXMLItem *entry = Find(image, "LINED")->SubItems(i - 1);
        ReadStoredItems(entry, model.LINED(i), GlazingBarItems);
    }

    // The three counts are set before the loops that use them: regions run from 1 to CConturS, and
    // stored outlines from CConturR to CConturS.
    model.SetCConturR(Int(image, "CConturR"));
    model.SetCContur(Int(image, "CContur"));
    model.SetCConturS(Int(image, "CConturS"));
    globals.Regions.clear();
    // The region lists are matched by position and may be shorter than CConturS. A missing entry
    // gives null, which the lines below read as 0 or false, so a document without DEV, for
    // instance, still loads.
    auto entryOf = [&](const char *List, int i) -> const TXMLItem * {
        const TXMLItem *list = Find(image, List);
        return i <= EntryCount(list) ? list->SubItems(i - 1) : nullptr;
    };
    for (int i = 1; i <= model.CConturS(); ++i) {
        const TXMLItem *type = entryOf("TIPC", i);
        const int code = type ? type->AsInteger() : 0;
        // The sash code must fit a signed byte: 127 passes and 128 raises, naming the region. The
        // check comes before the code is handed to the line model.
        if (code < -128 || code > 127)
            throw ERangeError(QStringLiteral("{Тип области %d вне допустимых пределов}: %d"),
                              {QString::number(i), QString::number(code)});
        model.SetSashCodeByNOS(i, code);
        const TXMLItem *pane = entryOf("PRES", i);
        model.SetPaneActive(i, pane && pane->AsBoolean());
        RegionMarks marks;
        const TXMLItem *sksug = entryOf("SKSUG", i);
        const TXMLItem *u90 = entryOf("U90", i);
        const TXMLItem *dev = entryOf("DEV", i);
        marks.SKSUG = sksug ? sksug->AsInteger() : 0;
        marks.U90 = u90 && u90->AsBoolean();
        marks.DEV = dev && dev->AsBoolean();
        globals.Regions[i] = marks;
    }
    const TXMLItem *conturs = Find(image, "Contur");
    // Outlines are found by element name, not by position: with CConturR 3 and CConturS 5, the
    // elements "3", "4" and "5" are read. A missing one sets empty texts and so clears what that
    // region number held before.
    for (int n = model.CConturR(); n <= model.CConturS(); ++n) {
        const TXMLItem *region = Find(conturs, QString::number(n));
        RegionTexts texts;
        auto numbers = [&](const char *List) {
            QStringList values;
            const TXMLItem *list = Find(region, List);
            // Numbers pass through a float and back, so the region texts get the program's own
            // number form, however the document wrote them.
            for (int i = 0; i < EntryCount(list); ++i)
                values << XMLFloatToText(list->SubItems(i)->AsFloat());
            return values;
        };
        texts.X = numbers("X");
        texts.Y = numbers("Y");
        texts.R = numbers("R");
        texts.U = numbers("U");
        model.SetRegionTexts(n, texts);
    }
    model.Figures().SizeCaption = Text(image, "ConstrDSC");
    // LoadModelParamsFromXML asks the designer for this mode, so it must be set before that
    // function runs.
    Designer.SetModelTip(Int(image, "ModelTip"));
    Designer.SetModelName(Text(image, "ModelName"));
}

void LoadModelKompl(TXMLItem *Root)
{
    CalcEnvironment &environment = Calc().Environment();
    DataSet &items = environment.curkompl();
    DataSet *catalogue = ModelLoad().KomplCatalogue;
    items.DisableControls();
    // The guards are made right after the controls are disabled, so a record that raises still
    // leaves them enabled. The catalogue's guard is optional because there may be no catalogue,
    // and the additions then come from the document alone.
    EnableControlsOnExit enableItems(items);
    if (catalogue)
        catalogue->DisableControls();
    std::optional<EnableControlsOnExit> enableCatalogue;
    if (catalogue)
        enableCatalogue.emplace(*catalogue);
    // Emptied even when the document has no KOMPL list, so the additions of the previous
    // construction do not remain.
    EmptyClientDataSet(items);
    const TXMLItem *records = Find(Root, "KOMPL");
    for (int i = 0; i < EntryCount(records); ++i)
        LoadKomplRecord(items, catalogue, records->SubItems(i));
}

void LoadModelParamsFromXML(ModelDesigner &Designer, TXMLItem *ModelParam)
{
    const int tip = Designer.ModelTip();
    if (tip == 7) {
        LoadGraphicModel(Designer, ModelParam);
        return;
    }
    // One counter numbers the spin edits and then the flags. With four spins, P1 to P4 go to them
    // and P5 to the first flag, so the order and number of controls given by ShapeControlsOf are
    // part of the stored format.
    const ShapeControls controls = ShapeControlsOf(tip);
    int p = 1;
    for (const QString &spin : controls.Spins)
        Designer.SetSpinValue(spin, Int(ModelParam, QStringLiteral("P") + QString::number(p++)));
    for (const QString &flag : controls.Flags)
        Designer.SetChecked(flag, Flag(ModelParam, QStringLiteral("P") + QString::number(p++)));
    // Polygon points are stored under their own names, while the dialog's edits carry the same
    // name after an underscore. Their number is read back from MSpinEdit9, so the loop above must
    // have set it first.
    if (tip != 2)
        return;
    // The dialog makes the point edits once it knows their count.
    for (const QString &name : PolygonPointNames(Designer.SpinValue(QStringLiteral("MSpinEdit9"))))
        Designer.SetSpinValue(QLatin1Char('_') + name, Int(ModelParam, name));
}

// Collects the non-zero values of one profile column over the constructions of an order, by
// ascending id. A comma precedes each value, so 4 and 7 give ",4,7" and no rows give an empty
// text. For n = 2 the column is is2profile.
QString LoadIsProfileList(FbStatement &Query, int OrderID, int n)
{
    // A negative number would bring a minus sign into the column name, which is built into the
    // statement's text; the order's ID is bound as a parameter instead.
    if (n < 0)
        throw ERangeError(QStringLiteral("{Неверный номер профиля}: %d"), {QString::number(n)});
    // The column is made of digits only, so its name cannot carry SQL.
    const QString column = QStringLiteral("is") + QString::number(n) + QStringLiteral("profile");
    Query.Prepare(QStringLiteral("select ") + column + QStringLiteral(" from constructions where pid = ? and ") +
                  column + QStringLiteral(" <> 0 order by id"));
    Query.SetParam(0, OrderID);
    Query.Execute();
    QString result;
    while (Query.Fetch())
        result += QLatin1Char(',') + Query.Value(0).toString();
    Query.Close();
    return result;
}

// Takes the order from the current row of the offers and runs on the connection's shared query.
// The connection is checked first, since it is used as a pointer below.
QString LoadIsProfileList(int n)
{
    if (!BRSRV)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    const int order = Calc().Environment().offers().FieldByName(QStringLiteral("ID"))->AsInteger();
    return LoadIsProfileList(BRSRV->iwqo(), order, n);
}
