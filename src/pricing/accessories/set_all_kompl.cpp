/*
 * Runs the installation of one accessory into the current curkompl line, from opening the dialog
 * to posting. The constructor reads the catalogue record and the line and prepares the page for
 * the accessory's type; the editors then work directly on the line's fields, so these hold the
 * entered state until OK. FormClose makes its page checks first, then writes the derived fields,
 * posts the line and appends one copy for each further opening or goods position.
 * SetAllKomplAExecute wraps this and cancels a line still in edit or insert when the dialog is not
 * accepted. The small functions at the top hold the rules for opening filters, width lists and
 * limits.
 */
#include "pricing/accessories/set_all_kompl.h"

#include "calc/datamodule/dmr.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "pricing/pricing_panel.h"

#include "calc/model_file/model_designer.h"
#include "calc/stored/new_calc_setup.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/text_helpers.h"
#include "model/geometry/contur_containment.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"
#include "platform/dataset/field.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The meaning of the PAR fields depends on the page. Sized accessories keep length, width and
// depth in them; a chosen opening keeps its signed number in PAR1; manual opening sizes go to PAR2
// and PAR3; goods keep Mat_type in PAR2 and the goods ID in PAR3.
const QString Par1 = QStringLiteral("PAR1");
const QString Par2 = QStringLiteral("PAR2");
const QString Par3 = QStringLiteral("PAR3");
const QString Col = QStringLiteral("COL");

bool IsOpeningType(int Type)
{
    return Type == 3 || Type == 4 || Type == 5 || Type == 6 || Type == 9;
}

// A column the set does not have reads as empty text here and as 0 in the two functions below, so
// the callers treat it like an unfilled one.
QString Text(const DataSet &Set, const char *Name)
{
    const Field *field = Set.FindField(QString::fromLatin1(Name));
    return field ? field->AsString() : QString();
}

double Number(const DataSet &Set, const char *Name)
{
    const Field *field = Set.FindField(QString::fromLatin1(Name));
    return field ? field->AsFloat() : 0;
}

int Whole(const DataSet &Set, const char *Name)
{
    const Field *field = Set.FindField(QString::fromLatin1(Name));
    return field ? field->AsInteger() : 0;
}

// A whole number, or nothing for a text that is none.
std::optional<int> WholeNumber(const QString &Text)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Zero dimensions are stored empty.
void ClearZero(DataSet &Line, const QString &FieldName)
{
    Field *field = Line.FieldByName(FieldName);
    if (field->AsFloat() == 0)
        field->Clear();
}

// A null field gives empty text, not "0", which is why the callers run ClearZero before they build
// the line's texts.
QString NumberText(const Field &F)
{
    return F.IsNull() ? QString() : AccessoryNumberText(F.AsFloat());
}

} // namespace

bool OpeningFilterPasses(int Filter, int SashCode)
{
    const int c = SashCode == 0 ? 16 : SashCode;
    // Filters 4, 5 and 6 are unions of the narrower ones: 1 with 2, 1 with 3, and 2 with 3. Filter
    // 7 takes everything but 16, and a number outside 0 to 7 lets every code pass.
    switch (Filter) {
    case 0: return c == 16;
    case 1: return c == 1 || c == 2;
    case 2: return c == 8;
    case 3: return c == 9 || c == 10;
    case 4: return c == 1 || c == 2 || c == 8;
    case 5: return c == 1 || c == 2 || c == 9 || c == 10;
    case 6: return c == 8 || c == 9 || c == 10;
    case 7: return c != 16;
    default: return true;
    }
}

bool SashCodesPass(const QString &SCodes, int SashCode, int Shtulp)
{
    // The added commas make whole entries match: "1,2,-3" becomes ",1,2,-3,", where code 1 and
    // shtulp 3 are found but an entry 11 would not count as 1. Shtulp 0 needs a literal "-0" in
    // the list. Blanks are not removed, so they prevent a match.
    const QString list = QLatin1Char(',') + SCodes + QLatin1Char(',');
    return list.contains(QStringLiteral(",%1,").arg(SashCode)) && list.contains(QStringLiteral(",-%1,").arg(Shtulp));
}

QList<int> ParseWidthSizes(const QString &Text)
{
    QString text = Text;
    // For example "600, 800-1000*100" gives 600, 800, 900 and 1000, in the order written and
    // without removing duplicates.
    text.remove(QLatin1Char(' '));
    QList<int> widths;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (const std::optional<int> single = WholeNumber(part)) {
            widths << *single;
            continue;
        }
        // Both ends may be negative: in "-10--5*5" the second minus separates and the third
        // belongs to the -5.
        static const QRegularExpression range(QStringLiteral("^(-?\\d+)-(-?\\d+)\\*(-?\\d+)$"));
        const QRegularExpressionMatch match = range.match(part);
        if (!match.hasMatch())
            continue;
        const std::optional<int> from = WholeNumber(match.captured(1));
        const std::optional<int> to = WholeNumber(match.captured(2));
        const std::optional<int> step = WholeNumber(match.captured(3));
        // The pattern also accepts digits too long for an int and steps of 0 or less; both drop
        // out here, since such a step would keep the loop below from ending.
        if (!from || !to || !step || *step <= 0)
            continue;
        // The range lists one width more than this quotient: 1-10000*1 gives 9999 and stays with
        // 10000 widths, 0-10000*1 gives 10000 and is skipped. The subtraction is done in 64 bits
        // because the ends may lie further apart than an int can hold.
        if (*to >= *from && (qint64(*to) - *from) / *step >= MaxWidthSizes)
            continue;
        // The 64-bit counter lets the last addition pass the largest int without overflow. A range
        // whose end lies below its start adds nothing.
        for (qint64 width = *from; width <= *to; width += *step)
            widths << int(width);
    }
    return widths;
}

double ClampDimension(double Value, double Limit)
{
    if (Limit == 0)
        return Value;
    // The sign of the limit only selects rounding: 800.4 becomes 800 under a limit of 1000 and
    // stays 800.4 under -1000, while 1200 becomes 1000 under both.
    const double clamped = std::min(std::max(Value, 0.0), std::abs(Limit));
    return Limit > 0 ? std::round(clamped) : clamped;
}

bool OpenableUrl(const QString &Url)
{
    // Strict parsing rejects malformed text instead of repairing it. The host is required as well,
    // so a bare "http:" does not pass.
    const QUrl url(Url.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

ClassicOpeningsSource &ClassicOpeningsProvider()
{
    // One function object serves the whole program. It is returned by reference so that a caller
    // can assign it; while it is empty it tests false, and SetUpOpenings then leaves the list
    // empty.
    static ClassicOpeningsSource source;
    return source;
}

SetAllKompl::SetAllKompl(PricingPanel &Panel)
    : FPanel(Panel)
{
    DataSet &kompl = Catalogue();
    DataSet &line = Line();
    // The type and the new-line flag must be set before the page set-ups below, which read them.
    FType = Whole(kompl, "TIP");
    FNewLine = line.State() == DataSetState::Insert;
    Url = Text(kompl, "URL");

    AlignVisible = FType == 1 && Whole(kompl, "AlType") == 0;
    // A line that already has a choice keeps it: 2 aligns to the width, another nonzero value does
    // not. 0 means no choice yet, and the user's setting decides; without that setting it is off.
    const int lineAlign = Whole(line, "AlType");
    if (lineAlign != 0) {
        AlignToWidth = lineAlign == 2;
    } else {
        const TXMLItem *flag = FindItem(FPanel.Calc().Environment().UserConfigDoc().Root(),
                                        QStringLiteral("AlignToConstrWidth"));
        AlignToWidth = flag && flag->AsBoolean();
    }

    if (IsOpeningType(FType))
        SetUpOpenings();
    else if (FType == 1 || FType == 2)
        SetUpSized();
    else if (FType == 7)
        SetUpGoods();

    // If this raises, no dialog object comes into being, and the guard in SetAllKomplAExecute
    // cancels the line.
    Params.Load(*kompl.FieldByName(QStringLiteral("KUParams")), *line.FieldByName(QStringLiteral("KUParams")),
                Text(kompl, "NAME"));
    // The description is hidden only when the record has neither an image nor a text.
    DescriptionVisible = !(kompl.FieldByName(QStringLiteral("IMG"))->AsBytes().isEmpty() &&
                           Text(kompl, "TEXTDSC").isEmpty());
}

SetAllKompl::~SetAllKompl() = default;

DataSet &SetAllKompl::Line() const
{
    return FPanel.Calc().Environment().curkompl();
}

DataSet &SetAllKompl::Catalogue() const
{
    return FPanel.Kompl();
}

QString SetAllKompl::Caption() const
{
    return TranslateText(QStringLiteral("{Установка дополнений} - ")) + Text(Catalogue(), "NAME");
}

SetAllKompl::Page SetAllKompl::ShownPage() const
{
    if (IsOpeningType(FType))
        return Page::Openings;
    return FType == 7 ? Page::Goods : Page::Sized;
}

double SetAllKompl::Value(const QString &FieldName) const
{
    return Line().FieldByName(FieldName)->AsFloat();
}

void SetAllKompl::SetValue(const QString &FieldName, double Value)
{
    // This writes into the line's edit buffer, so cancelling the line also discards what the
    // editors entered.
    Line().FieldByName(FieldName)->SetAsFloat(Value);
}

QString SetAllKompl::Remark() const
{
    return Text(Line(), "MAT");
}

void SetAllKompl::SetRemark(const QString &Text)
{
    Line().FieldByName(QStringLiteral("MAT"))->SetAsString(Text);
}

double SetAllKompl::ConstructionWidth() const
{
    ModelDesigner &designer = FPanel.Calc().Designer();
    // With model type 7 the width is the extent from XMIN to XMAX in the parameters of level 0, or
    // 0 without a model or parameters. Other constructions take the calculation's XG.
    if (designer.ModelTip() == 7) {
        TZkImage *model = designer.DesignerModel();
        if (!model)
            return 0;
        const TXMLItem *params = FindItem(model->LevelItem(0), mn::Params);
        return params ? Num(params, mn::XMAX) - Num(params, mn::XMIN) : 0;
    }
    return FPanel.Calc().XG;
}

void SetAllKompl::SetUpSized()
{
    DataSet &kompl = Catalogue();
    WidthFirst = Whole(kompl, "CLW") != 0;
    Dimensions[0] = {Par1, TranslateText(QStringLiteral("{Длина}")), true, 0};
    Dimensions[1] = {Par2, TranslateText(QStringLiteral("{Ширина}")), true, 0};
    Dimensions[2] = {Par3, TranslateText(QStringLiteral("{Глубина}")), true, 0};
    if (FType == 1) {
        const double maxL = Number(kompl, "MAXL");
        const double maxW = Number(kompl, "MAXW");
        // The depth editor depends on SKSSIZE being a whole number, not on its value: "0" shows it
        // without a limit, empty text hides it.
        const std::optional<int> depth = WholeNumber(Text(kompl, "SKSSIZE"));
        Dimensions[0].Visible = maxL != 0;
        Dimensions[0].Limit = maxL;
        Dimensions[1].Visible = maxW != 0;
        Dimensions[1].Limit = maxW;
        Dimensions[2].Visible = depth.has_value();
        Dimensions[2].Limit = depth.value_or(0);
        if (FNewLine && Dimensions[0].Visible) {
            SetValue(Par1, std::round(ConstructionWidth()));
            // The parts are added to PAR1, PAR2 and PAR3 in turn: "50-10" adds 50 to the length
            // just set and 10 to the width. The minus sign only separates, and an empty part keeps
            // its place, so "-50" adds 50 to PAR2.
            const QStringList parts = Text(kompl, "defvalues").split(QLatin1Char('-'));
            for (int i = 0; i < std::min<int>(3, int(parts.size())); ++i) {
                if (const std::optional<int> add = WholeNumber(parts[i]))
                    SetValue(Dimensions[std::size_t(i)].FieldName, Value(Dimensions[std::size_t(i)].FieldName) + *add);
            }
        }
    } else {
        QuantityVisible = Whole(kompl, "HIQ") != 1;
    }
    Widths = ParseWidthSizes(Text(kompl, "WSIZES"));
    if (!Widths.isEmpty()) {
        // The stored width is compared without sign and fraction. A width not in the list selects
        // the first entry, and AcceptSized writes the selected entry back to PAR2.
        const int width = int(std::abs(Value(Par2)));
        WidthIndex = std::max<int>(0, int(Widths.indexOf(width)));
    }
    // For type 2, SKSSIZE "-1" asks for a remark; AcceptSized then stores it in UDSC in place of
    // the width and depth text.
    RemarkVisible = FType == 2 && Text(kompl, "SKSSIZE") == QLatin1String("-1");
    const char *names[] = {"SName1", "SName2", "SName3"};
    // The catalogue's own names replace the default captions, so this has to follow the
    // assignments above.
    for (std::size_t i = 0; i < Dimensions.size(); ++i) {
        if (const QString name = Text(kompl, names[i]); !name.isEmpty())
            Dimensions[i].Caption = name;
    }
}

void SetAllKompl::SpinBoxP2Exit(int Index)
{
    const Dimension &dimension = Dimensions[std::size_t(Index)];
    // Without a limit the field is left untouched, so a null value is not turned into a number.
    if (dimension.Limit != 0)
        SetValue(dimension.FieldName, ClampDimension(Value(dimension.FieldName), dimension.Limit));
}

void SetAllKompl::SetUpOpenings()
{
    DataSet &kompl = Catalogue();
    ManualPageVisible = FType == 5 || FType == 9;
    // A nonzero PAR2 marks a line saved with manual sizes, since FormClose clears PAR2 when an
    // opening is chosen.
    ManualPageActive = ManualPageVisible && Value(Par2) != 0;
    ManualCaption = TranslateText(Whole(kompl, "UP1") != 0 ? QStringLiteral("{Размеры проема (вручную)}")
                                                           : QStringLiteral("{Установка вручную}"));
    const QString current = NumberText(*Line().FieldByName(Par1));
    // The sign of PAR1 records the sash choice: -3 is opening 3 of the inner sash. The flag must
    // be set before UpdateSTVImage, because OpeningLevel reads it.
    InnerSash = Value(Par1) < 0;
    if (FPanel.Calc().Designer().ModelTip() == 7) {
        // A nonzero MAXW fixes the level at 6 whatever the sash choice, so the choice is offered
        // only when it is 0.
        SashGroupEnabled = Number(kompl, "MAXW") == 0;
        UpdateSTVImage();
    } else if (const ClassicOpeningsSource &source = ClassicOpeningsProvider()) {
        FClassic = source(kompl, FPictureSize);
        Picture = FClassic.Picture;
        Update3ItemIndex(FClassic.Numbers);
    }
    // The list holds unsigned numbers, so -3 is looked up as "3". An opening no longer listed
    // falls back to the first row, which is then the only one checked.
    const QString wanted = InnerSash ? AccessoryNumberText(-Value(Par1)) : current;
    Selected = Openings.isEmpty() ? -1 : std::max<int>(0, int(Openings.indexOf(wanted)));
    UpdateListBoxP3();
}

int SetAllKompl::OpeningLevel() const
{
    if (Number(Catalogue(), "MAXW") != 0)
        return 6;
    return InnerSash ? 4 : 2;
}

QStringList SetAllKompl::GraphicOpenings(TZkImage &Model, int Level) const
{
    QStringList numbers;
    const TXMLItem *level = Model.LevelItem(Level);
    const TXMLItem *conturs = FindItem(level, mn::Conturs);
    if (!conturs)
        return numbers;
    // Level 6 lists every contour; neither SCodes nor the opening filter applies there.
    if (Level == 6) {
        for (int d = 0; d < conturs->Count(); ++d)
            numbers << QString::number(d + 1);
        return numbers;
    }
    const TXMLItem *codes = FindItem(level, mn::SashCodes);
    const TXMLItem *shtulps = FindItem(level, QStringLiteral("Shtulp"));
    const QString sCodes = Text(Catalogue(), "SCodes");
    const int filter = int(Number(Catalogue(), "MAXL"));
    for (int d = 0; d < conturs->Count(); ++d) {
        const TXMLItem *codeItem = codes ? FindItem(codes, SKey(d)) : nullptr;
        int code = codeItem ? codeItem->AsInteger() : 0;
        if (code == 0)
            code = 16;
        const TXMLItem *shtulpItem = shtulps ? FindItem(shtulps, SKey(d)) : nullptr;
        const int shtulp = shtulpItem ? shtulpItem->AsInteger() : 0;
        // A filled SCodes replaces the MAXL filter instead of adding to it. The number is the
        // contour's position plus one, so a rejected contour leaves a gap, as in 1, 3;
        // ImageStvMouseDownVCL counts the same way.
        if (sCodes.isEmpty() ? OpeningFilterPasses(filter, code) : SashCodesPass(sCodes, code, shtulp))
            numbers << QString::number(d + 1);
    }
    return numbers;
}

void SetAllKompl::Update3ItemIndex(const QStringList &Numbers)
{
    // The choice is remembered by number, because rows shift when the list changes: with 3
    // selected in 1, 3, 5 and a new list 2, 3, the selection moves to row 1. A number that is gone
    // selects row 0.
    const QString selected = Selected >= 0 && Selected < Openings.size() ? Openings[Selected] : QString();
    QStringList checked;
    for (int i = 0; i < Openings.size(); ++i) {
        if (i < Checked.size() && Checked[i])
            checked << Openings[i];
    }
    Openings = Numbers;
    Checked.clear();
    for (const QString &number : Openings)
        Checked << checked.contains(number);
    Selected = Openings.isEmpty() ? -1 : std::max<int>(0, int(Openings.indexOf(selected)));
}

void SetAllKompl::UpdateSTVImage()
{
    TZkImage *model = FPanel.Calc().Designer().DesignerModel();
    if (!model)
        return;
    const int level = OpeningLevel();
    QImage picture(FPictureSize, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    const int margin = level == 6 ? 5 : 10;
    // Level 6 is drawn as level 9 with a smaller margin, while the opening list below still comes
    // from level 6.
    const int shown = level == 6 ? 9 : level;
    // Without a view the picture stays white, but the opening list is still rebuilt.
    if (ZkImageView *view = model->View())
        view->GetModelDraw(*model, picture, shown, margin, margin, 0, 0, FPanel.State().DrawingColor, -1, false,
                           false, false, false);
    Update3ItemIndex(GraphicOpenings(*model, level));
    Picture = picture;
}

void SetAllKompl::SetPictureSize(QSize Size)
{
    if (Size == FPictureSize || Size.isEmpty())
        return;
    FPictureSize = Size;
    // Only the graphic model is redrawn here; a classic picture stays as its source delivered it.
    if (FPanel.Calc().Designer().ModelTip() == 7 && ShownPage() == Page::Openings)
        UpdateSTVImage();
}

void SetAllKompl::RadioButtonSTVChange(bool Inner)
{
    // Set before the redraw, because OpeningLevel picks level 4 or 2 from this flag.
    InnerSash = Inner;
    if (FPanel.Calc().Designer().ModelTip() == 7)
        UpdateSTVImage();
}

void SetAllKompl::ImageStvMouseDownVCL(QPointF Point)
{
    QStringList hits;
    TZkImage *model = FPanel.Calc().Designer().DesignerModel();
    if (FPanel.Calc().Designer().ModelTip() == 7 && model) {
        // A scale of 0 would divide by zero below; the click then changes nothing.
        if (model->CurrMST == 0)
            return;
        // Picture points turn into model coordinates, with y reversed because it grows downwards
        // in the picture. With DeltaX 10, DeltaY 200 and scale 0.1, the point (60, 150) becomes
        // (500, 500).
        const double x = (Point.x() - model->DeltaX) / model->CurrMST;
        const double y = (model->DeltaY - Point.y()) / model->CurrMST;
        const TXMLItem *conturs = FindItem(model->LevelItem(OpeningLevel()), mn::Conturs);
        for (int d = 0; conturs && d < conturs->Count(); ++d) {
            if (PointInContur(conturs->SubItems(d), x, y))
                hits << QString::number(d + 1);
        }
    } else if (FClassic.RegionsAt) {
        hits = FClassic.RegionsAt(Point);
    }
    // When several regions lie under the point, the last one that is in the list wins. Regions the
    // filter left out are ignored, and without a hit the selection stays.
    for (const QString &hit : hits) {
        if (const int index = int(Openings.indexOf(hit)); index >= 0)
            Selected = index;
    }
    // This also runs without a hit and reduces several checked openings to the selected one.
    UpdateListBoxP3();
}

void SetAllKompl::UpdateListBoxP3()
{
    for (int i = 0; i < Checked.size(); ++i)
        Checked[i] = i == Selected;
}

void SetAllKompl::SetUpGoods()
{
    DataSet &goods = FPanel.Goods();
    // For goods PAR3 holds the ID that AcceptGoods stored, so an edited line finds its position by
    // it.
    const QVariant id = Line().FieldByName(Par3)->Value();
    QVariant name;
    if (!id.isNull())
        name = goods.Lookup(QStringLiteral("ID"), id, QStringLiteral("Mat_name"));
    if (name.isNull() || name.toString().isEmpty()) {
        const QString lineName = Text(Line(), "NAME");
        // Without a usable ID the line's name is matched regardless of case. The search moves the
        // current record of the goods set. If it finds nothing, the positions stay empty and OK is
        // refused until one is added.
        for (goods.First(); !goods.Eof(); goods.Next()) {
            if (Text(goods, "MAT_NAME").compare(lineName, Qt::CaseInsensitive) == 0) {
                name = Text(goods, "Mat_name");
                break;
            }
        }
    }
    if (!name.isNull() && !name.toString().isEmpty())
        Positions << name.toString();
}

void SetAllKompl::AddPositions(const QList<int> &GoodsIDs)
{
    if (GoodsIDs.isEmpty())
        return;
    DataSet &goods = FPanel.Goods();
    if (!FNewLine)
        Positions.clear();
    for (int id : GoodsIDs) {
        const QVariant name = goods.Lookup(QStringLiteral("ID"), id, QStringLiteral("Mat_name"));
        if (!name.isNull())
            Positions << name.toString();
        if (!FNewLine)
            break;
    }
}

int SetAllKompl::DeletePosition(int Index)
{
    if (!FNewLine || Index < 0 || Index >= Positions.size())
        return Index;
    Positions.removeAt(Index);
    // The same row stays selected, or the new last one: deleting row 2 of three returns 1, and
    // deleting the only row returns -1.
    return std::min<int>(Index, int(Positions.size()) - 1);
}

void SetAllKompl::FormClose()
{
    DataSet &line = Line();
    DataSet &kompl = Catalogue();
    // What OK checks comes first: a refused OK leaves the line as it was.
    QList<int> furtherOpenings;
    // This also sets Selected to the opening the line itself will take and collects the rest for
    // PostCopies.
    if (ShownPage() == Page::Openings)
        AcceptOpenings(furtherOpenings);
    if (ShownPage() == Page::Goods && Positions.isEmpty())
        throw EConvertError(QStringLiteral("{Не выбраны позиции}!"));
    // a chosen opening takes one piece whatever the quantity editor holds
    const bool openingChosen = ShownPage() == Page::Openings && !ManualPageActive;
    if (!openingChosen && Value(Col) < 0)
        throw EConvertError(QStringLiteral("{Количество не может быть отрицательным}!"));
    // Composed before the first write to the line. Composing also puts the chosen values into the
    // definitions, which the KUParams write near the end stores.
    const QString uprms = Params.Empty() ? QString() : Params.Compose();

    line.FieldByName(QStringLiteral("NAME"))->SetAsString(Text(kompl, "NAME"));
    AddKomplToConstr(line, kompl);
    line.FieldByName(QStringLiteral("AlType"))->SetAsInteger(0);
    // The line keeps 0 when the catalogue sets an alignment of its own; otherwise 2 means aligned
    // to the width and 1 not, as the constructor reads it back.
    if (Whole(kompl, "AlType") == 0)
        line.FieldByName(QStringLiteral("AlType"))->SetAsInteger(AlignToWidth ? 2 : 1);
    // Stores how far PAR1 exceeds the construction width: 1250 on a width of 1200 gives 50, 1100
    // gives 0.
    line.FieldByName(QStringLiteral("AlTypeValue"))->SetAsFloat(std::max(Value(Par1) - ConstructionWidth(), 0.0));

    switch (ShownPage()) {
    case Page::Openings:
        if (!ManualPageActive) {
            const int number = Openings[Selected].toInt();
            // PAR2 and PAR3 are emptied with this, so that a later edit does not open on the
            // manual page.
            SetValue(Par1, InnerSash ? -number : number);
            SetValue(Col, 1);
            line.FieldByName(Par2)->Clear();
            line.FieldByName(Par3)->Clear();
        } else {
            line.FieldByName(Par1)->Clear();
        }
        for (const QString &name : {Par1, Par2, Par3})
            ClearZero(line, name);
        line.FieldByName(QStringLiteral("UQTY"))->SetAsString(NumberText(*line.FieldByName(Par1)));
        line.FieldByName(QStringLiteral("UDSC"))
            ->SetAsString(AddStrValue(NumberText(*line.FieldByName(Par2)), NumberText(*line.FieldByName(Par3)),
                                      QStringLiteral("*")));
        break;
    case Page::Sized: AcceptSized(); break;
    case Page::Goods: AcceptGoods(); break;
    }

    line.FieldByName(QStringLiteral("UPRMS"))->SetAsString(uprms);
    line.FieldByName(QStringLiteral("UPRMSQTY"))->SetAsString(QString());
    if (!Params.Empty())
        SaveToBlob(Params.ParamDefsDoc(), *line.FieldByName(QStringLiteral("KUParams")), 0, 0, 0);
    // The line is posted before the copies, which take their values from it. The first goods
    // position is already in this line, hence the list from the second on.
    line.Post();
    PostCopies(furtherOpenings, ShownPage() == Page::Goods ? Positions.mid(1) : QStringList());
}

void SetAllKompl::AcceptOpenings(QList<int> &Further)
{
    if (ManualPageActive) {
        if (Value(Par2) == 0 || Value(Par3) == 0)
            throw EConvertError(QStringLiteral("{Не выбран номер проема}!"));
        return;
    }
    int first = -1;
    // The first checked opening goes to the line itself, later ones to Further with the sash sign:
    // 2, 4 and 5 checked for the inner sash give -4 and -5 there. An edited line cannot become
    // several, so a second check raises.
    for (int i = 0; i < Checked.size(); ++i) {
        if (!Checked[i])
            continue;
        if (first < 0) {
            first = i;
            continue;
        }
        if (!FNewLine)
            throw EConvertError(QStringLiteral("{Выбирать несколько проемов при редактировании запрещено}!"));
        Further << Openings[i].toInt() * (InnerSash ? -1 : 1);
    }
    if (first < 0)
        throw EConvertError(QStringLiteral("{Не выбран номер проема}!"));
    Selected = first;
}

void SetAllKompl::AcceptSized()
{
    DataSet &line = Line();
    for (const Dimension &dimension : Dimensions) {
        // A hidden dimension may still hold a value the user cannot see; it is emptied so that it
        // does not reach the line's texts.
        if (!dimension.Visible)
            line.FieldByName(dimension.FieldName)->Clear();
    }
    // This follows the clearing, so a width from the list is stored even when the width editor
    // itself is hidden.
    if (!Widths.isEmpty() && WidthIndex >= 0 && WidthIndex < Widths.size())
        SetValue(Par2, Widths[WidthIndex]);
    for (const QString &name : {Par1, Par2, Par3})
        ClearZero(line, name);
    line.FieldByName(QStringLiteral("UQTY"))->SetAsString(NumberText(*line.FieldByName(Par1)));
    line.FieldByName(QStringLiteral("UDSC"))
        ->SetAsString(RemarkVisible ? Remark()
                                    : AddStrValue(NumberText(*line.FieldByName(Par2)),
                                                  NumberText(*line.FieldByName(Par3)), QStringLiteral("*")));
}

void SetAllKompl::AcceptGoods()
{
    DataSet &line = Line();
    DataSet &goods = FPanel.Goods();
    line.FieldByName(Par2)->Clear();
    line.FieldByName(Par3)->Clear();
    // Positions are kept as names, so the record is located again. Its name replaces the
    // accessory's name that FormClose has just written.
    if (goods.Locate(QStringLiteral("MAT_NAME"), Positions.first(), LocateOption::CaseInsensitive)) {
        line.FieldByName(QStringLiteral("NAME"))->SetAsString(Text(goods, "Mat_name"));
        SetValue(Par2, Number(goods, "Mat_type"));
        SetValue(Par3, Number(goods, "ID"));
    }
    // A goods line needs a nonzero PAR1, so 0 or an empty field becomes 1 before the zero fields
    // are cleared.
    if (Value(Par1) == 0)
        SetValue(Par1, 1);
    for (const QString &name : {Par1, Par2, Par3})
        ClearZero(line, name);
    line.FieldByName(QStringLiteral("UQTY"))->SetAsString(NumberText(*line.FieldByName(Par1)));
    line.FieldByName(QStringLiteral("UDSC"))->SetAsString(QString());
}

void SetAllKompl::PostCopies(const QList<int> &Openings, const QStringList &Goods)
{
    DataSet &line = Line();
    // The values are copied out first, because Append moves the set to a new record and the posted
    // one is no longer current.
    std::vector<QVariant> posted;
    for (int i = 0; i < line.FieldCount(); ++i)
        posted.push_back(line.Fields().At(i)->Value());
    const auto appendCopy = [&] {
        line.Append();
        for (int i = 0; i < line.FieldCount(); ++i) {
            // Only fields of kind Data are written; the others are not assigned.
            if (line.Fields().At(i)->Kind() == FieldKind::Data)
                line.Fields().At(i)->SetValue(posted[std::size_t(i)]);
        }
    };
    DataSet &goods = FPanel.Goods();
    for (const QString &position : Goods) {
        // A name no longer in the goods set adds no line, and the remaining positions go on.
        if (!goods.Locate(QStringLiteral("MAT_NAME"), position, LocateOption::CaseInsensitive))
            continue;
        appendCopy();
        line.FieldByName(QStringLiteral("NAME"))->SetAsString(Text(goods, "Mat_name"));
        SetValue(Par2, Number(goods, "Mat_type"));
        SetValue(Par3, Number(goods, "ID"));
        line.Post();
    }
    for (int number : Openings) {
        appendCopy();
        // The number already carries the inner-sash sign from AcceptOpenings, so UQTY shows it
        // too, for example "-4".
        SetValue(Par1, number);
        line.FieldByName(QStringLiteral("UQTY"))->SetAsString(AccessoryNumberText(number));
        line.Post();
    }
}

namespace {

DataSet &Bound(DataSet *Own, DataSet *(*Module)(), const QString &Name)
{
    // The panel's own set takes precedence. The module is asked on each call, so a set that
    // becomes available later is still found; with neither, an error names the set.
    if (Own)
        return *Own;
    if (DataSet *set = Module())
        return *set;
    throw EDatabaseError(QStringLiteral("{Набор данных %s не открыт}"), {Name});
}

} // namespace

DataSet &PricingPanel::Kompl() const
{
    return Bound(KomplSet, [] { return DM ? DM->kompl : nullptr; }, QStringLiteral("kompl"));
}

DataSet &PricingPanel::Goods() const
{
    return Bound(GoodsSet, [] { return DMr ? DMr->t_parts : nullptr; }, QStringLiteral("t_parts"));
}

DataSet &PricingPanel::GoodsFolders() const
{
    return Bound(GoodsFoldersSet, [] { return DM ? DM->goodcat : nullptr; }, QStringLiteral("goodcat"));
}

void PricingPanel::SetAllKomplAExecute(PanelControl *)
{
    DataSet &line = FCalc.Environment().curkompl();
    // Declared before the dialog, so the line is also cancelled when the dialog's constructor
    // raises. The state check skips a line that is no longer being edited.
    auto cancel = qScopeGuard([&line] {
        if (line.State() == DataSetState::Edit || line.State() == DataSetState::Insert)
            line.Cancel();
    });
    SetAllKompl dialog(*this);
    // Without a registered display function the dialog counts as not accepted, and the guard
    // cancels the line.
    if (ShowSetAllKompl && ShowSetAllKompl(dialog))
        cancel.dismiss();
}
