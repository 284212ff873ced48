/*
 * Turns the panel's lamination, side, trim and pane type selections into fields of the calculation
 * state and into captions. RefreshLamTypes can rebuild the lamination list, LamTypesCBXChange then
 * offers the sides of the chosen lamination, and RefreshColorInfo derives colours, names and trims
 * from both selections, so the side list has to be filled before it runs. The lookups go through
 * data sets shared by way of the calculation environment, and field values are read from the
 * record the last Locate found. The pane template label and the warning about non-rectangular
 * sashes are worked out separately.
 */
#include "pricing/pricing_panel.h"

#include "calc/model_file/model_designer.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/colour_names.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "model/geometry/contur_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Side indexes of the four side names of LamNames.
constexpr int MassSide = 3;

// Drawing backgrounds, red in the low byte.
constexpr int WhiteColor = 0xFFFFFF;
constexpr int SilverColor = 0xC0C0C0;

// The trim choices of ComboBoxDistLamTypes; any other index follows the sides.
enum TrimChoice { WhiteWhite = 1, LaminatedLaminated, WhiteLaminated, LaminatedWhite };

constexpr int GraphicEditorModel = 7;

// Reads the current record, so a caller must have located the wanted one first.
int IntegerOf(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QString::fromLatin1(Name))->AsInteger();
}

bool HasPaneTemplate(TECXMLParser &TableCache, int PaneTypeID)
{
    // Templates are keyed by the pane type ID as text. A missing entry and an entry that reads as
    // false both mean no template.
    TXMLItem *templates = TableCache.Root()->NamedItem(QStringLiteral("PTemplates"));
    const int at = templates->IndexOfName(QString::number(PaneTypeID));
    return at >= 0 && templates->SubItems(at)->AsBoolean();
}

// Some classic opening with a sash is not rectangular.
bool HasNonRectSash(const TLineModel &Model)
{
    // Regions of the line model count from 1 up to and including CContur, while the contours of
    // the graphic model below count from 0.
    for (int i = 1; i <= Model.CContur(); ++i) {
        const int code = Model.SashCodeByNOS(i);
        // Code 0 and fixed glazing are ruled out first, so only the remaining regions have their
        // shape tested.
        if (code != 0 && code != TLineModel::FixedGlazingCode && !Model.IsRegionRectangular(i))
            return true;
    }
    return false;
}

// Some sash contour of the graphic model is not rectangular.
bool HasNonRectSash(const TZkImage &Image)
{
    // Contours and sash codes are read from the same level item; when either list is missing there
    // is nothing to judge and the answer is false.
    const TXMLItem *level = Image.LevelItem(2);
    const TXMLItem *conturs = FindItem(level, mn::Conturs);
    const TXMLItem *codes = FindItem(level, mn::SashCodes);
    if (!conturs || !codes)
        return false;
    for (int i = 0; i < conturs->Count(); ++i) {
        // The code is found by a key made from the contour's index, not by its position in the
        // list, so contours without a code are simply passed over.
        const TXMLItem *code = FindItem(codes, SKey(i));
        if (code && IsOpeningSashCode(code->AsInteger()) && !IsConturRectangle(conturs->SubItems(i)))
            return true;
    }
    return false;
}

} // namespace

void PricingPanel::RefreshLamTypes(bool ReloadList)
{
    if (ReloadList) {
        DataSet &laminations = FCalc.Environment().LamTypes();
        RefilterKeepID(laminations, true);
        RebuildList(LamTypesCBX, laminations, QStringLiteral("Name"), TranslateText(QStringLiteral("{Белый}")));
        // The null sender refills the side list for the new selection without running the FilterP
        // action.
        LamTypesCBXChange(nullptr);
    }
    RefreshColorInfo();
}

void PricingPanel::LamTypesCBXChange(PanelControl *Sender)
{
    // The side is remembered by its text because SetItems clears the selection and the same side
    // may stand at another index for another lamination.
    const QString shown = LamTypesType.Text();
    QStringList sides = {QStringLiteral("-")};
    DataSet &laminations = FCalc.Environment().LamTypes();
    // A name that is not found leaves "-" as the single entry.
    if (laminations.Locate(QStringLiteral("NAME"), LamTypesCBX.Text(), LocateOption::CaseInsensitive)) {
        TXMLItem *names = FCalc.Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("LamNames"));
        const char *flags[] = {"CN", "CV", "CD", "ZVALUE"};
        // A side is offered when its flag is exactly 1. With CN = 1, CV = 0, CD = 1 and ZVALUE = 0
        // the list becomes "-", name 0 and name 2.
        for (int side = 0; side <= MassSide; ++side) {
            if (IntegerOf(laminations, flags[side]) == 1)
                sides << names->NamedItem(QString::number(side))->Text();
        }
    }
    LamTypesType.SetItems(sides);
    // A side the new lamination lacks gives -1 here, which falls back to entry 0, the "-".
    LamTypesType.SetItemIndex(std::max(0, LamTypesType.IndexOf(shown)));
    if (Sender)
        Action(QStringLiteral("FilterP")).Execute();
}

QString PricingPanel::LamColourName() const
{
    // Entry 0 stands for white and takes its name from WhiteColourName, not from the translated
    // text shown in the list.
    return LamTypesCBX.ItemIndex() == 0 ? WhiteColourName() : LamTypesCBX.Text();
}

void PricingPanel::RefreshColorInfo()
{
    // On an empty list the index stays -1, so lamination is then -1 and counts as not laminated.
    if (LamTypesCBX.ItemIndex() < 0)
        LamTypesCBX.SetItemIndex(0);
    if (LamTypesType.ItemIndex() < 0)
        LamTypesType.SetItemIndex(0);
    const int lamination = LamTypesCBX.ItemIndex();
    const int side = GetSideIndex(LamTypesType.Text());
    const bool laminated = lamination > 0;

    FState.ColorChoice = lamination + 1;
    // Sides 0, 1 and 2 become 1, 2 and 3, and white gives 0. Side 3 would give 4, but the mass
    // branch below replaces it with 3 and marks it through ColorMass.
    FState.ColorSideA = FState.ColorSideB = laminated ? side + 1 : 0;
    FState.DecorIndex = ComboBoxFDecors.ItemIndex();
    FState.ColorMass = 1;
    if (side == MassSide) {
        FState.ColorMass = 2;
        FState.ColorSideA = FState.ColorSideB = 3;
    }
    // 3 - B turns 1 into 2 and 2 into 1, while 0 and 3 have nothing to swap. ColorSideA keeps the
    // side as chosen.
    if (FState.LamSidesSwapped && (FState.ColorSideB == 1 || FState.ColorSideB == 2))
        FState.ColorSideB = 3 - FState.ColorSideB;

    const CalcSettings &settings = FCalc.Environment().Settings();
    FState.LamColorName = FState.FullColorName = LamColourName();
    // Mass has to be tested before the general case, which would otherwise read text 714 for it;
    // sides 0 to 2 read texts 711 to 713.
    if (laminated && side == MassSide)
        FState.FullColorName += settings.Text(38);
    else if (laminated && side >= 0)
        FState.FullColorName += settings.Text(711 + side);
    FCalc.CalcXML.Root()->NamedItem(QStringLiteral("FullColorName"))->SetText(FState.FullColorName);

    // Outside lamination leaves the inner trims white, inside lamination the
    // outer ones; an empty lamination list counts as white.
    const bool innerByDefault = laminated && FState.ColorSideA != 1;
    // A ColorSideA of 0 or 3 on a laminated colour leaves both defaults true. The unswapped side A
    // decides, so LamSidesSwapped has no effect on the trims.
    const bool outerByDefault = laminated && FState.ColorSideA != 2;
    // The four explicit choices win even for a white colour; index 0 and no selection (-1) take
    // the defaults.
    switch (ComboBoxDistLamTypes.ItemIndex()) {
    case WhiteWhite:
        FState.TrimInnerLaminated = FState.TrimOuterLaminated = false;
        break;
    case LaminatedLaminated:
        FState.TrimInnerLaminated = FState.TrimOuterLaminated = true;
        break;
    case WhiteLaminated:
        FState.TrimInnerLaminated = false;
        FState.TrimOuterLaminated = true;
        break;
    case LaminatedWhite:
        FState.TrimInnerLaminated = true;
        FState.TrimOuterLaminated = false;
        break;
    default:
        FState.TrimInnerLaminated = innerByDefault;
        FState.TrimOuterLaminated = outerByDefault;
    }
    // Sides 2 and 3 count as two laminated sides, everything else as one, including white.
    FState.LamSideCount = side > 1 ? 2 : 1;

    // A name missing from the catalogue takes no other record's values.
    DataSet &laminations = FCalc.Environment().LamTypes();
    const bool found =
        laminated && laminations.Locate(QStringLiteral("NAME"), LamTypesCBX.Text(), LocateOption::CaseInsensitive);
    FState.LamTypeID = found ? IntegerOf(laminations, "ID") : 0;
    // A catalogue code below 1 is raised to 1, so 0 is left to mean that no lamination record
    // applies.
    FState.ColorCode = found ? std::max(1, IntegerOf(laminations, "CODE")) : 0;
    FState.DrawingColor = SilverColor;
    // A BColor of 0 or less counts as not set and keeps silver. The white case comes last so that
    // it overrides both.
    if (found && IntegerOf(laminations, "BColor") > 0)
        FState.DrawingColor = IntegerOf(laminations, "BColor");
    if (!laminated)
        FState.DrawingColor = WhiteColor;
}

void PricingPanel::UpdatePaneTemplate()
{
    DataSet &units = FCalc.Environment().panetypes();
    if (!units.Locate(QStringLiteral("NAME"), ComboBoxPaneTypes.Text(), LocateOption::CaseInsensitive)) {
        // Without a known pane type the action is disabled and the caption loses the layers of the
        // previous type.
        Action(QStringLiteral("PanesTemplateA")).SetEnabled(false);
        LabelPaneTypes.SetCaption(TranslateText(QStringLiteral("{Стеклопакет}")));
        return;
    }
    const int id = IntegerOf(units, "ID");
    Action(QStringLiteral("PanesTemplateA")).SetEnabled(HasPaneTemplate(FCalc.Environment().TableCacheDoc(), id));
    // Position 0 skips the search for a single pane's line and goes to the general template line.
    UpdatelabelPaneTypes(id, 0, true);
}

QString PricingPanel::UpdatelabelPaneTypes(int panetypes_id, int nop, bool update)
{
    CalcEnvironment &environment = FCalc.Environment();
    // The caption is reset before the checks, so an early return shows no old layers and the text
    // appended at the end doesn't pile up over repeated calls.
    if (update)
        LabelPaneTypes.SetCaption(TranslateText(QStringLiteral("{Стеклопакет}")));
    if (!environment.panetypes().Locate(QStringLiteral("ID"), panetypes_id) ||
        !HasPaneTemplate(environment.TableCacheDoc(), panetypes_id))
        return QString();
    DataSet &lines = environment.curkompl();
    // A positive nop first looks for its own line, TIP -1 with PAR1 equal to nop, and falls back
    // to the TIP -2 line. For nop = 0 only the latter is tried.
    const bool located = (nop > 0 && lines.Locate(QStringLiteral("TIP;PAR1"), QVariantList{-1, double(nop)})) ||
                         lines.Locate(QStringLiteral("TIP"), -2);
    if (!located)
        return QString();

    // The reader takes any bytes; a blob in which it finds no element at all
    // is not a template.
    const Field &parameters = *lines.FieldByName(QStringLiteral("KUParams"));
    TECXMLParser layers;
    LoadFromBlob(layers, parameters, 0, 0, 0);
    // An empty blob is accepted and leads to an empty result; only bytes that yield no root name
    // are refused.
    if (!parameters.AsBytes().isEmpty() && layers.Root()->Name().isEmpty())
        throw Exception(QStringLiteral("{Не читаются параметры шаблона стеклопакета в дополнении} \"%s\" (NO %s)"),
                        {lines.FieldByName(QStringLiteral("NAME"))->AsString(),
                         lines.FieldByName(QStringLiteral("NO"))->AsString()});
    const QString joined = layers.Root()->GetValues(QStringLiteral("ValueName"), QStringLiteral("-"));
    if (update && !joined.isEmpty())
        LabelPaneTypes.SetCaption(LabelPaneTypes.Caption() + QLatin1Char(' ') + joined);
    return joined;
}

void PricingPanel::ShowVNF()
{
    bool applies = false;
    // With flag 8 off no shape is tested, and applies stays false so that an earlier warning is
    // cleared below.
    if (FCalc.Environment().Settings().Flag(8)) {
        const ModelDesigner &designer = FCalc.Designer();
        // The sign of the model type is ignored: 7 and -7 both use the graphic model, and a
        // missing one gives no warning.
        if (std::abs(designer.ModelTip()) != GraphicEditorModel)
            applies = HasNonRectSash(FCalc.LineModel);
        else if (const TZkImage *model = designer.DesignerModel())
            applies = HasNonRectSash(*model);
    }
    FState.NonRectSashWarning =
        applies ? TranslateText(QStringLiteral("{Внимание}! {Расчет непрямоугольных створок производиться без фурнитуры}!"))
                : QString();
    LabelN90S.SetCaption(FState.NonRectSashWarning);
}
