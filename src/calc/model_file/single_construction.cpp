/*
 * Cuts one construction out of a designer model and stores it as the document's XMLConstruct. The
 * cut works on a private copy: level 0 is rebuilt around the chosen contour, the additions are
 * thinned out, and then whatever lies outside that frame is removed from the levels above.
 * XMLConstruct first receives the whole model, which serves as the source of the sash codes until
 * the finished part replaces it. A construction with its own type also switches the panel for the
 * duration of the call, so panel and profile state is shared with the caller and restored on exit.
 */
#include "calc/model_file/single_construction.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/model_file/model_kompl.h"
#include "calc/product/system_config.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/segment_geometry.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <limits>
#include <optional>

namespace {

QString Name(const char *name)
{
    return QString::fromLatin1(name);
}

TXMLItem *Level(TZkImage &Model, int L)
{
    return Model.LevelItem(L);
}

TXMLItem *Conturs(TZkImage &Model, int L)
{
    return Level(Model, L)->NamedItem(Name("Conturs"));
}

// An attribute the line lacks reads as 0, so a line without R is passed with radius 0. Looking up
// by index leaves the const line unchanged.
void LineMidPoint(const TXMLItem *Line, double &X, double &Y)
{
    const auto num = [Line](const char *name) {
        const int at = Line->IndexOfName(Name(name));
        return at < 0 ? 0.0 : Line->SubItems(at)->AsFloat();
    };
    GetArcMidPoint(num("X1"), num("Y1"), num("X2"), num("Y2"), num("R"), X, Y);
}

// The contour whose inner point lies nearest to the point; the first on a tie.
int NearestContur(const TXMLItem *List, double X, double Y)
{
    int nearest = -1;
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < List->Count(); ++i) {
        double cx = 0, cy = 0;
        GetConturInnerPoint(List->SubItems(i), 10, false, cx, cy);
        const double distance = (cx - X) * (cx - X) + (cy - Y) * (cy - Y);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// The name is set last, so the target ends up as XMLConstruct whatever the source root is called.
void ReplaceRoot(TXMLItem *Target, const TXMLItem *Source)
{
    Target->Clear();
    Target->CopyFrom(Source);
    Target->SetName(Name("XMLConstruct"));
}

// The panel's construction type and main profiles, put back when the part
// has been written or has failed: the product keeps its type whichever
// construction was written.
class ConstrTypeRestorer {
public:
    explicit ConstrTypeRestorer(CalcPanel &Panel)
        : FPanel(Panel)
        , FIndex(Panel.ItemIndex(PanelSelector::ConstrType))
    {
        // The rows are saved along with the cursor position, because applying another type in the
        // panel may replace the main profiles.
        DataSet &profiles = Calc().Environment().curarticuls();
        FRecNo = profiles.RecNo();
        LoadFromDataSet(FProfiles, profiles);
    }
    ~ConstrTypeRestorer()
    {
        // A destructor must not let an exception out, least of all during unwinding, where it
        // would end the program. The profiles go back after ComboBoxCTypesChange, so that the
        // handler cannot overwrite the restored rows.
        try {
            FPanel.SelectItem(PanelSelector::ConstrType, FIndex);
            FPanel.ComboBoxCTypesChange();
            DataSet &profiles = Calc().Environment().curarticuls();
            profiles.DisableControls();
            AppendToDataSet(FProfiles, profiles, true);
            profiles.EnableControls();
            // Record numbers count from 1. A saved number beyond the restored rows, such as 3 when
            // there are 2, is ignored.
            if (FRecNo > 0 && FRecNo <= profiles.RecordCount())
                profiles.SetRecNo(FRecNo);
        } catch (...) {
            // Already unwinding or done: the part's own outcome stands.
        }
    }
    ConstrTypeRestorer(const ConstrTypeRestorer &) = delete;
    ConstrTypeRestorer &operator=(const ConstrTypeRestorer &) = delete;

private:
    CalcPanel &FPanel;
    int FIndex;
    int FRecNo;
    TXMLItem FProfiles;
};

// Selects the construction's own type in the panel and writes it as the
// document's; the designer's Config of the part is rebuilt for it.
void ApplyOwnConstrType(CalcPanel &Panel, TXMLItem *Document, TZkImage &Extracted, const QString &TypeName)
{
    // The caller has already checked that the panel offers TypeName, so the index is not -1 here.
    const int index = Panel.Items(PanelSelector::ConstrType).indexOf(TypeName);
    Panel.SelectItem(PanelSelector::ConstrType, index);
    DataSet &types = Calc().Environment().constrtypes();
    types.Locate(Name("NAME"), TypeName, LocateOption::CaseInsensitive);
    TXMLItem *type = Document->NamedItem(Name("ConstrType"));
    type->NamedItem(Name("ID"))->SetAsInteger(types.FieldByName(Name("ID"))->AsInteger());
    type->NamedItem(Name("NAME"))->SetText(types.FieldByName(Name("NAME"))->AsString());
    type->NamedItem(Name("Index"))->SetAsInteger(index);
    Document->NamedItem(Name("Articul"))->Clear();
    Level(Extracted, 1)->NamedItem(Name("ConstrTypes"))->Clear();
    // The panel has to apply the selected type before the configuration is rebuilt, otherwise
    // Config would be built from the previous type's state. Articul is emptied again afterwards,
    // so it leaves this function empty.
    Panel.ComboBoxCTypesChange();
    BuildSystemConfigXML(Extracted.Root()->NamedItem(Name("Config")), false, 0);
    Document->NamedItem(Name("Articul"))->Clear();
}

// Level 0 of the part: construction S of the designer as its only frame,
// with the connection strips and zero-width lines that belong to it.
void CutFrame(TZkImage &Designer, TZkImage &Extracted, int S)
{
    TXMLItem *frames = Conturs(Extracted, 0);
    TXMLItem *lines = Level(Extracted, 0)->NamedItem(Name("Lines"));
    frames->Clear();
    lines->Clear();
    // The frame is created first and so stays item 0 of the level, which is where DropOutsideParts
    // looks for it. Strips that cannot be merged follow it as separate contours.
    TXMLItem *frame = frames->New(Name("Item"));
    frame->CopyFrom(Conturs(Designer, 1)->SubItems(S));
    for (int i = 0; i < frame->Count(); ++i)
        frame->SubItems(i)->NamedItem(Name("ConfigID"))->SetAsInteger(0);

    // Lines and strips are read from the designer model, since the part's own level-0 lines have
    // just been cleared.
    TXMLItem *designerLines = Level(Designer, 0)->NamedItem(Name("Lines"));
    const TXMLItem *constructions = Conturs(Designer, 1);
    const TXMLItem *strips = Level(Designer, 0)->NamedItem(Name("RConturLines"));
    for (int i = 0; i < strips->Count(); ++i) {
        const TXMLItem *strip = strips->SubItems(i);
        // A strip's value is an index into the designer's level-0 lines: value 4 means the fifth
        // line. Values outside the list are skipped.
        const int lineIndex = strip->AsInteger();
        if (lineIndex < 0 || lineIndex >= designerLines->Count())
            continue;
        const TXMLItem *line = designerLines->SubItems(lineIndex);
        double x = 0, y = 0;
        LineMidPoint(line, x, y);
        // The strip goes to the construction nearest to the middle of its line. As that search
        // returns a single index, a strip between two constructions is written with one of them
        // and not with both.
        if (NearestContur(constructions, x, y) != S)
            continue;
        TXMLItem *added = frames->New(strip->Name());
        added->CopyFrom(strip);
        // Once merged, the strip is part of the frame's outline and its separate contour would be
        // a duplicate. Its line is copied in either case.
        if (Extracted.CombineConturs(frame, added))
            frames->Delete(frames->IndexOf(added));
        lines->New(line->Name())->CopyFrom(line);
    }
    for (int i = 0; i < designerLines->Count(); ++i) {
        const TXMLItem *line = designerLines->SubItems(i);
        // Lines with a nonzero WR are passed over. The others are assigned by the contour that
        // contains their midpoint, not by the nearest one, so a line outside every construction is
        // not copied here.
        if (Designer.GetConfigRecord(line)->NamedItem(Name("WR"))->AsFloat() != 0)
            continue;
        double x = 0, y = 0;
        LineMidPoint(line, x, y);
        if (FindConturAtPoint(constructions, x, y) == S)
            lines->New(line->Name())->CopyFrom(line);
    }
}

// A construction other than the first carries none of the product's own
// additions: only those bound to a contour, the glass-unit template (-2) and
// remarks of type 2 kept with the product (HIQ).
void DropProductAdditions(TXMLItem *Kompl)
{
    // Both passes run backwards, so a deletion does not shift the records still to be visited. The
    // first judges mainly by type: a record of type 2 stays with HIQ 1 and goes with HIQ 0. The
    // second removes records of types 5 and 9 whose PAR1 is 0, which the first let through.
    for (int r = Kompl->Count() - 1; r >= 0; --r) {
        const TXMLItem *record = Kompl->SubItems(r);
        const bool kept = KomplTipIn(record, {3, 4, 5, 6, 9, -1, -2}) ||
                          (KomplTip(record) == 2 && KomplValue(record, Name("HIQ")) != 0);
        if (!kept)
            Kompl->Delete(r);
    }
    for (int r = Kompl->Count() - 1; r >= 0; --r) {
        const TXMLItem *record = Kompl->SubItems(r);
        if (KomplTipIn(record, {5, 9}) && KomplValue(record, Name("PAR1")) == 0)
            Kompl->Delete(r);
    }
}

// Drops from levels 9 .. 1 of the part the contours and lines outside its
// frame, renumbering the additions and openings bound to the contours.
void DropOutsideParts(TZkImage &Extracted, TXMLItem *Kompl)
{
    const TXMLItem *frame = Conturs(Extracted, 0)->SubItems(0);
    for (int L = 9; L >= 1; --L) {
        TXMLItem *level = Level(Extracted, L);
        TXMLItem *list = level->NamedItem(Name("Conturs"));
        // Going from the last contour down keeps c valid after each deletion, and also keeps the
        // region numbers passed on in step with the contours still in the list.
        for (int c = list->Count() - 1; c >= 0; --c) {
            if (ConturInConturByPoint(list->SubItems(c), frame))
                continue;
            // Additions count regions from 1, so contour 0 is region 1. Level 6 and level 2
            // contours carry different addition types, hence the separate lists.
            if (L == 6)
                DropAdditionsRegion(Kompl, {4, 6, 9, -1}, c + 1);
            else if (L == 2)
                DropAdditionsRegion(Kompl, {3, 5}, c + 1);
            else if (L == 5) {
                TXMLItem *openings = level->NamedItem(Name("NOP"));
                // Openings are keyed by contour index, so the entries after the deleted contour
                // move down by one. With four entries and c = 1, N1 takes the text of N2, and N2
                // that of N3.
                for (int j = c; j <= openings->Count() - 2; ++j) {
                    openings->NamedItem(QStringLiteral("N") + QString::number(j))
                        ->SetText(openings->NamedItem(QStringLiteral("N") + QString::number(j + 1))->Text());
                }
            }
            list->Delete(c);
        }
        TXMLItem *lines = level->NamedItem(Name("Lines"));
        for (int i = lines->Count() - 1; i >= 0; --i) {
            if (!LineMidInContur(lines->SubItems(i), frame))
                lines->Delete(i);
        }
    }
}

// Each contour of the rebuilt part takes the sash code of the contour of
// the whole model that holds it.
void CarrySashCodes(TZkImage &Extracted, TXMLItem *Whole)
{
    // Codes are keyed by contour index, and the indices change with the cut, so the copied codes
    // are dropped and matched anew by position. If contour 0 of the part lies in contour 3 of the
    // whole, the text of S3 is stored as S0. When several coded contours hold it, the last one
    // wins. A contour without a match gets no entry.
    for (int L = 9; L >= 1; --L) {
        TXMLItem *codes = Level(Extracted, L)->NamedItem(Name("SashCodes"));
        codes->Clear();
        const TXMLItem *parts = Conturs(Extracted, L);
        TXMLItem *wholeLevel = Whole->NamedItem(QString::number(L));
        const TXMLItem *wholeConturs = wholeLevel->NamedItem(Name("Conturs"));
        TXMLItem *wholeCodes = wholeLevel->NamedItem(Name("SashCodes"));
        for (int e = 0; e < parts->Count(); ++e) {
            for (int k = 0; k < wholeConturs->Count(); ++k) {
                const int code = wholeCodes->IndexOfName(QStringLiteral("S") + QString::number(k));
                if (code >= 0 && ConturInConturByPoint(parts->SubItems(e), wholeConturs->SubItems(k)))
                    codes->NamedItem(QStringLiteral("S") + QString::number(e))
                        ->SetText(wholeCodes->SubItems(code)->Text());
            }
        }
    }
}

} // namespace

void WriteXMLConstruct(CalcPanel &Panel, TXMLItem *Document, TXMLItem *XMLConstruct, TZkImage &Designer,
                       int Selected)
{
    ReplaceRoot(XMLConstruct, Designer.Root());
    if (Selected == -1)
        return;
    TZkImage part;
    // The copy goes through bytes, so the cutting below leaves the designer's model untouched.
    part.Data()->LoadFromBytes(Designer.Data()->SaveToBytes());
    Document->NamedItem(Name("DistinctConstrTypes"))->SetAsBoolean(false);

    TXMLItem *ownTypes = Level(part, 1)->NamedItem(Name("ConstrTypes"));
    // Own types are keyed "S" plus the construction's index. Without an entry, or with an empty
    // name, the document keeps its type and the panel is not touched.
    const int own = ownTypes->IndexOfName(QStringLiteral("S") + QString::number(Selected));
    const QString typeName = own < 0 ? QString() : ownTypes->SubItems(own)->NamedItem(Name("Name"))->Text();
    std::optional<ConstrTypeRestorer> restorer;
    if (!typeName.isEmpty()) {
        // This check precedes the restorer, so an unknown type raises before anything in the panel
        // has changed.
        if (!Panel.Items(PanelSelector::ConstrType).contains(typeName))
            throw Exception(QStringLiteral("{Ошибка при выборе типа конструкции}!"));
        // The restorer must exist before the type is applied. It lives until the function ends, so
        // the panel is put back on a normal return and on an exception alike.
        restorer.emplace(Panel);
        ApplyOwnConstrType(Panel, Document, part, typeName);
    }
    Level(part, 1)->NamedItem(Name("ConstrTypes"))->Clear();
    CutFrame(Designer, part, Selected);
    TXMLItem *kompl = Document->NamedItem(Name("KOMPL"));
    // Construction 0 keeps the product's own additions, so they are written with one construction
    // and not repeated in the others.
    if (Selected > 0)
        DropProductAdditions(kompl);
    DropOutsideParts(part, kompl);
    part.SetLevel(9);
    // XMLConstruct still holds the whole model here. Replacing it before the codes are carried
    // over would lose their source.
    CarrySashCodes(part, XMLConstruct);
    ReplaceRoot(XMLConstruct, part.Root());
}
