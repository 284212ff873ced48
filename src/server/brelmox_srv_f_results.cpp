// The automation object: drawings, panes and the construction's figures.

#include "server/brelmox_srv_f.h"

#include "calc/state/calc_environment.h"
#include "calc/datamodule/dmr.h"
#include "calc/stages/pane_size.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/line_model/line_model.h"
#include "offers/pane_collection.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/pricing_panel.h"
#include "reports/custom_functions.h"
#include "server/ole_fields.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

// This value in the MT field steers two paths: GetMainDraw leaves out the report drawing, and
// PaneArray takes frame and sash numbers from the calculation document instead of the line model.
constexpr int GraphicEditorModel = 7;
// The settings of mounting by square metre and by running metre: the switch
// and the extra mounting and dismantling rates.
constexpr int MountingBySquareSetting = 14;
constexpr int MountingByLengthSetting = 18;

// Each use in these methods sits inside an AutomationCall lambda, so the error for a missing
// module is raised there and not in the caller's own code.
TDM &MainModule()
{
    if (!DM)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    return *DM;
}

// The report drawing as a PCX picture; an empty stream when it holds none.
QByteArray DrawingAsPcx(const QByteArray &Stored)
{
    if (Stored.isEmpty())
        return {};
    QImage bitmap;
    ConvertImageToBmp(bitmap, Stored);
    QByteArray bytes;
    PlainBitmapToStream(bitmap, bytes);
    // The buffer works directly on bytes and is opened for both directions, because the conversion
    // reads the bitmap and writes the picture through the same stream. data() then returns the
    // whole content, whatever the stream position.
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadWrite);
    ConvertBmpToPCX(stream);
    return stream.data();
}

// The panes of the current calculation as the two lists of GetPanes.
class PaneListContext {
public:
    // The model kind is read once, from the construction that is current at this moment. A context
    // must therefore be built anew for each call and not kept while the constructions data set
    // moves.
    PaneListContext(TDM &Module, CalcState &State)
        : FModule(Module)
        , FState(State)
        , FGraphicModel(Module.constructions->FieldByName(QStringLiteral("MT"))->AsInteger() == GraphicEditorModel)
    {
    }

    // Copies the panes of the selected types into the export list and
    // returns the arrays of those with units, bounds 1 to their count.
    OleVariantArray CopiedPanes(OfferPaneLists &Lists, bool GlassList) const
    {
        PaneList &copied = Lists.Export;
        // The export list counts from 1 and may already hold panes, so only the ones added by the
        // copy below are looked at. With 3 panes present and 2 added, first is 4 and the loop
        // visits 4 and 5.
        const int first = copied.Count() + 1;
        // The list is not passed to the copy, so Lists has to be the one the copy fills; GetPanes
        // takes it from OfferPanes(). Offer and construction come from the current records of
        // their data sets.
        CopyCalcPanesToList(Integer(*FModule.offers, "ID"), Integer(*FModule.constructions, "ID"),
                            FModule.offers->FieldByName(QStringLiteral("No"))->AsString(),
                            FModule.constructions->FieldByName(QStringLiteral("POS"))->AsString());
        QList<QVariant> arrays;
        // Count() is asked again here because the copy has changed it. A pane without units stays
        // in the export list but gets no array, so the result can be shorter than the number of
        // panes added.
        for (int i = first; i <= copied.Count(); ++i)
            if (copied[i].qtyp > 0)
                arrays << PaneArray(copied[i], GlassList);
        // The upper bound is the number of arrays, which keeps it in step with Items replaced
        // below. When no pane has units the bounds are 1 to 0 and the list is empty.
        OleVariantArray result = OleVariantArray::Bounded(1, int(arrays.size()));
        result.Items = arrays;
        return result;
    }

private:
    static int Integer(const DataSet &DS, const char *Name)
    {
        return DS.FieldByName(QString::fromLatin1(Name))->AsInteger();
    }

    // The integer the calculation document keeps under Group for the pane.
    int CalcNumber(const char *Group, int Pane) const
    {
        TXMLItem *group = FState.CalcXML.Root()->NamedItem(QString::fromLatin1(Group));
        // The children of the group are named by pane number, so pane 3 is looked up as the child
        // "3". A pane without an entry gives 0.
        const int index = group->IndexOfName(QString::number(Pane));
        return index < 0 ? 0 : group->SubItems(index)->AsInteger();
    }

    // Searches from the last record to the first, so the latest of several pictures for one pane
    // wins: with pane 2 in records 0 and 4, record 4 is returned. A pane without a picture gives
    // an empty array.
    QByteArray PanePicture(int Pane) const
    {
        DataSet &pictures = FState.Environment().panes_images();
        const int nop = pictures.FieldByName(QStringLiteral("NOP"))->Index();
        const int img = pictures.FieldByName(QStringLiteral("IMG"))->Index();
        for (int record = pictures.RecordCount() - 1; record >= 0; --record)
            if (pictures.ValueAt(record, nop).toInt() == Pane)
                return pictures.ValueAt(record, img).toByteArray();
        return {};
    }

    // Describes one pane as an array of 100 slots. The slot numbers are what the receiver reads
    // by, so an existing slot must keep its number; slots from 15 up are not set here.
    QVariant PaneArray(const TPaneSize &Pane, bool GlassList) const
    {
        // A pane numbered below 1 belongs to no opening: its frame and sash stay 0 and no picture
        // is looked for.
        const bool opening = Pane.znoi >= 1;
        OleVariantArray pane = OleVariantArray::Bounded(1, 100);
        pane.Set(1, Pane.znoi);
        pane.Set(2, Pane.w);
        pane.Set(3, Pane.h);
        pane.Set(4, Pane.qtyp);
        pane.Set(5, Pane.u90);
        pane.Set(6, Pane.SLength);
        int frame = 0;
        int sash = 0;
        if (opening && FGraphicModel) {
            frame = CalcNumber("NOPR", Pane.znoi);
            sash = CalcNumber("NOPS", Pane.znoi);
        } else if (opening) {
            // The region number is turned into a frame number counted from 1: region 0 becomes
            // frame 1 and region -1 becomes frame 2.
            frame = 1 - FState.LineModel.FindEnclosingRegion(Pane.znoi);
            sash = FState.LineModel.FindEnclosingOpening(Pane.znoi);
        }
        pane.Set(7, frame);
        pane.Set(8, sash);
        // The bytes are given slot 9 and the next value goes to 11, which leaves 10 to the pair.
        SetBytePair(pane, 9, opening ? PanePicture(Pane.znoi) : QByteArray());
        // In the glass list a pane outside the openings reports 0 for these two values; in the
        // other list it keeps its own.
        pane.Set(11, GlassList && !opening ? 0 : Pane.cu);
        pane.Set(12, GlassList && !opening ? 0 : Pane.ca);
        pane.Set(13, Pane.name);
        // The order of the tests matters: the first Locate moves panetypes to the pane's type, and
        // only then can OR_ID be read from that record to find the part. If either lookup fails,
        // or DMr is null, slot 14 is left unset. Both data sets may end up on another record.
        if (GlassList && DMr && FModule.panetypes->Locate(QStringLiteral("ID"), Pane.panetypes_id) &&
            DMr->t_parts->Locate(QStringLiteral("ID"), Integer(*FModule.panetypes, "OR_ID")))
            pane.Set(14, DMr->t_parts->FieldByName(QStringLiteral("articul"))->AsString());
        return pane.ToVariant();
    }

    // Both are references, so a context must not outlive the module and the calculation it was
    // made from.
    TDM &FModule;
    CalcState &FState;
    bool FGraphicModel;
};

// The child of that name, found without making it; null when either is missing.
TXMLItem *ChildOf(TXMLItem *Parent, const QString &Name)
{
    // A null parent gives a null child, so lookups can be nested and the result tested once at the
    // end.
    const int index = Parent ? Parent->IndexOfName(Name) : -1;
    return index < 0 ? nullptr : Parent->SubItems(index);
}

TXMLItem *ChildOf(TXMLItem *Parent, const char *Name)
{
    return ChildOf(Parent, QString::fromUtf8(Name));
}

// The openings of the classic line model that carry a pane in use.
int ActivePaneCount(const TLineModel &Model)
{
    // Openings are numbered from 1 up to and including CConturS().
    int count = 0;
    for (int i = 1; i <= Model.CConturS(); ++i)
        count += Model.PaneActive(i) ? 1 : 0;
    return count;
}

} // namespace

// Fills slots 1, 3 and 5 with byte pairs. Value is assigned last, so an error on the way leaves
// the caller's value as it was; the other three methods below keep the same rule.
AutomationStatus TBrelmoxSRV::GetMainDraw(QVariant &Value)
{
    return AutomationCall([&] {
        DataSet &constructions = *MainModule().constructions;
        DataSet &drawings = Calc().Environment().LogoCD();
        OleVariantArray draw = OleVariantArray::Bounded(1, 10);
        SetBytePair(draw, 1, constructions.FieldByName(QStringLiteral("Constr"))->AsBytes());
        if (constructions.FieldByName(QStringLiteral("MT"))->AsInteger() != GraphicEditorModel)
            SetBytePair(draw, 3, DrawingAsPcx(drawings.FieldByName(QStringLiteral("i3"))->AsBytes()));
        SetBytePair(draw, 5, drawings.FieldByName(QStringLiteral("constructions_img_big"))->AsBytes());
        Value = draw.ToVariant();
    });
}

AutomationStatus TBrelmoxSRV::GetPanes(QVariant &Value)
{
    return AutomationCall([&] {
        TDM &module = MainModule();
        const PaneListContext context{module, Calc()};
        OfferPaneLists &lists = OfferPanes();
        OleVariantArray panes = OleVariantArray::Bounded(1, 4);
        const OleVariantArray glass = context.CopiedPanes(lists, true);
        // This is the number of arrays, not of panes copied, so it agrees with the bounds of the
        // array in slot 2.
        panes.Set(1, int(glass.Items.size()));
        panes.Set(2, glass.ToVariant());
        lists.PanelSwitch = true;
        // The second copy adds to the same list, but CopiedPanes starts after what is already
        // there, so the panes of the first copy are not reported twice.
        const OleVariantArray others = context.CopiedPanes(lists, false);
        panes.Set(3, int(others.Items.size()));
        panes.Set(4, others.ToVariant());
        // The selection stays on pane types 2 to 4 for the next copy.
        lists.PanelSwitch = true;
        Value = panes.ToVariant();
    });
}

AutomationStatus TBrelmoxSRV::GetConstructionInfo(QVariant &Value)
{
    return AutomationCall([&] {
        TDM &module = MainModule();
        CalcState &calc = Calc();
        DataSet &constructions = *module.constructions;
        TXMLItem *model = Recalc().CurrModelDoc.Root();
        // A missing entry or a missing ID gives an empty text, which toInt() below turns into 0.
        const auto modelID = [model](const char *Name) {
            TXMLItem *item = ChildOf(model, Name);
            return ChildOf(item, "ID") ? ChildOf(item, "ID")->Text() : QString();
        };
        // These lookups have to come before the slots are filled, since slots 1, 9, 10 and 19 read
        // whatever record is then current.
        module.profsys->Locate(QStringLiteral("ID"), modelID("ProfSys").toInt());
        module.furn->Locate(QStringLiteral("ID"), modelID("FurnSys").toInt());
        module.Utypes->Locate(QStringLiteral("ID"), modelID("UType").toInt());
        // The construction type is looked up by its ID as text, while the three lookups above
        // convert theirs to a number.
        module.constrtypes->Locate(QStringLiteral("ID"), modelID("ConstrType"));

        TXMLItem *params = ChildOf(calc.CalcXML.Root(), "Params");
        // Reads Params, then the named parameter, then its Value; if a step is missing the result
        // is 0.
        const auto param = [params](const QString &Name) {
            TXMLItem *value = ChildOf(ChildOf(params, Name), "Value");
            return value ? value->AsFloat() : 0.0;
        };
        // Rounds to the nearest integer instead of cutting off: 2.6 gives 3, and a half goes away
        // from zero.
        const auto integerParam = [&param](const QString &Name) { return int(std::lround(param(Name))); };
        // Without Ctrl the offer is null, and the two readers below then give 0 and an empty text.
        TXMLItem *offer = Ctrl ? Ctrl->Offer.ConstrOfferDoc.Root() : nullptr;
        const auto offerFloat = [offer](const char *Name) {
            TXMLItem *item = ChildOf(offer, Name);
            return item ? item->AsFloat() : 0.0;
        };
        const auto offerText = [offer](const char *Name) {
            TXMLItem *item = ChildOf(offer, Name);
            return item ? item->Text() : QString();
        };
        const auto field = [](const DataSet &DS, const char *Name) { return OleFieldValue(DS, QString::fromLatin1(Name)); };

        OleVariantArray info = OleVariantArray::Bounded(1, 100);
        info.Set(1, field(*module.profsys, "ID"));
        info.Set(2, field(constructions, "ColorName"));
        info.Set(3, constructions.FieldByName(QStringLiteral("X"))->AsFloat());
        info.Set(4, constructions.FieldByName(QStringLiteral("Y"))->AsFloat());
        info.Set(5, field(constructions, "Q"));
        info.Set(6, field(constructions, "QQ"));
        info.Set(7, calc.SashCount);
        info.Set(8, ActivePaneCount(calc.LineModel));
        info.Set(9, field(*module.furn, "FURN"));
        // The cached table is keyed by the type's name, not its ID, so the name is taken from the
        // record located above.
        TXMLItem *type = ChildOf(ChildOf(calc.Environment().TableCacheDoc().Root(), "ConstrTypes"),
                                 module.constrtypes->FieldByName(QStringLiteral("NAME"))->AsString());
        info.Set(10, ChildOf(type, "F") ? ChildOf(type, "F")->AsInteger() : 0);
        // R1 to R6 go to slots 11 to 16; R7 to R9 follow further down in 37 to 39.
        for (int r = 1; r <= 6; ++r)
            info.Set(10 + r, param(QStringLiteral("R") + QString::number(r)));
        info.Set(17, calc.Panel().State().DecorIndex);
        info.Set(18, offerFloat("MT"));
        info.Set(19, field(*module.furn, "ID"));
        info.Set(20, field(constructions, "MT"));
        info.Set(21, integerParam(QStringLiteral("ФР")));
        info.Set(22, integerParam(QStringLiteral("ФС")));
        info.Set(23, integerParam(QStringLiteral("ФШ")));
        // The offer's total is for all pieces of the position.
        info.Set(24, offerFloat("PT") / std::max(calc.ProductQty, 1));
        TXMLItem *total = ChildOf(calc.CalcXML.Root(), "OE");
        // A missing total is reported as -1, so it can be told from a total of 0.
        info.Set(25, total ? total->AsFloat() : -1.0);
        info.Set(26, param(QStringLiteral("ПЕРИМЕТР")));
        info.Set(27, offerText("PANETYPES"));
        for (int r = 7; r <= 9; ++r)
            info.Set(30 + r, param(QStringLiteral("R") + QString::number(r)));
        info.Set(41, integerParam(QStringLiteral("МОНТАЖ")));
        info.Set(42, integerParam(QStringLiteral("ДЕМОНТАЖ")));
        info.Set(43, constructions.FieldByName(QStringLiteral("ZSUMB"))->AsFloat());
        info.Set(44, field(constructions, "CRCOffer"));
        info.Set(45, offerFloat("RNPK"));
        info.Set(50, calc.ObjectNames.join(QStringLiteral(" * ")));
        info.Set(51, offerText("DrawingDSC"));
        info.Set(60, field(constructions, "LTID"));
        info.Set(61, integerParam(QStringLiteral("Цвет")));
        info.Set(62, integerParam(QStringLiteral("Уплотнитель")));
        info.Set(63, offerFloat("PT"));
        Value = info.ToVariant();
    });
}

// Reports three switches with their rates, plus a summary in slot 1. The rates are given whether
// their switch is on or off, so the receiver has to look at the switch first.
AutomationStatus TBrelmoxSRV::GetCurInstallInfo(QVariant &Value)
{
    return AutomationCall([&] {
        DataSet &systems = *MainModule().profsys;
        CalcEnvironment &environment = Calc().Environment();
        const CalcSettings::SwitchedRates square = environment.Settings().Rates(MountingBySquareSetting);
        const CalcSettings::SwitchedRates length = environment.Settings().Rates(MountingByLengthSetting);
        TXMLItem *config = environment.GlobalConfigDoc().Root();
        const int montIndex = config->IndexOfName(QStringLiteral("MontConfig"));
        TXMLItem *mont = montIndex < 0 ? nullptr : config->SubItems(montIndex);
        // Gives null both when the MontConfig section is missing and when the item in it is, so
        // each use tests the pointer.
        const auto montValue = [mont](const char *Name) -> TXMLItem * {
            const int index = mont ? mont->IndexOfName(QString::fromLatin1(Name)) : -1;
            return index < 0 ? nullptr : mont->SubItems(index);
        };
        TXMLItem *byCountItem = montValue("MontByCount");
        TXMLItem *mountValue = montValue("MontByCountMValue");
        TXMLItem *dismountValue = montValue("MontByCountDValue");
        const bool byCount = byCountItem && byCountItem->AsBoolean();

        OleVariantArray info = OleVariantArray::Bounded(1, 100);
        // True when neither square metre, running metre nor count mounting is on.
        info.Set(1, !square.On && !length.On && !byCount);
        // No lookup is made here: the two prices belong to the profile system that is current in
        // profsys when the call comes.
        info.Set(2, systems.FieldByName(QStringLiteral("MONTP"))->AsFloat());
        info.Set(3, systems.FieldByName(QStringLiteral("DEMONTP"))->AsFloat());
        info.Set(11, square.On);
        info.Set(12, square.F1);
        info.Set(13, square.F2);
        info.Set(21, length.On);
        info.Set(22, length.F1);
        info.Set(23, length.F2);
        info.Set(31, byCount);
        info.Set(32, mountValue ? mountValue->AsFloat() : 0.0);
        info.Set(33, dismountValue ? dismountValue->AsFloat() : 0.0);
        Value = info.ToVariant();
    });
}
