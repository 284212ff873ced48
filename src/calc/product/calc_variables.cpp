/*
 * Builds the named values that formulas of the calculation read. Lines for constructions, sashes,
 * panes and profiles are appended to a slot of CalcRootVars or to a list of the caller, while
 * values for the product or one construction go into the global variables of CalcState. Catalogue
 * parameters come from the table cache document. Additional items are read either from the current
 * row of curkompl or through WalkItemSnapshot, which needs KomplSnapshot stored beforehand.
 * CheckItemParamScopes registers the items' global names and refuses clashes before that snapshot
 * is taken.
 */
#include "calc/product/calc_variables.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/state/global_variables.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/object_params.h"
#include "calc/product/product_constrs.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/formula/expression_evaluator.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "model/geometry/contur_containment.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QRegularExpression>

#include <cmath>

namespace {

TXMLItem *TableCache()
{
    return Calc().Environment().TableCacheDoc().Root();
}

// Steps down from the cache root one name at a time, so KUParams/PVars is the item PVars inside
// KUParams.
TXMLItem *CachePath(const QString &Path)
{
    TXMLItem *item = TableCache();
    for (const QString &name : Path.split(QLatin1Char('/')))
        item = item->NamedItem(name);
    return item;
}

int GlobalIndex(const QString &Name)
{
    return FindGlobal(Calc(), Name);
}

void SetGlobal(const QString &Name, const QString &Value)
{
    // Overwrites whatever is stored, without the comparison that SetGlobalParamChecked makes.
    GlobalValueSlot(Calc(), Name, QString()) = Value;
}

[[noreturn]] void Refuse(const char *Text, const QStringList &Arguments)
{
    // The text is translated before its placeholders are filled, so the translation is looked up
    // by the fixed text and the inserted names stay as they are.
    throw EMathError(FillPlaceholders(TranslateText(QString::fromUtf8(Text)), Arguments));
}

void Add(QStringList &List, const char *Name, const QString &Value)
{
    // The names are Cyrillic literals, so they have to be decoded as UTF-8; reading them as
    // Latin-1 would garble them.
    List << VariableLine(QString::fromUtf8(Name), Value);
}

void Add(QStringList &List, const char *Name, double Value)
{
    Add(List, Name, VariableNumber(Value));
}

void AddRounded(QStringList &List, const char *Name, double Value)
{
    Add(List, Name, RoundedNumber(Value));
}

// A pane that exists; reading past the table raises.
const TPaneSize &Pane(int Index)
{
    // The cast to a const table selects the reading operator[], the one that raises.
    return static_cast<const PaneTable &>(Calc().CalcPanes)[Index];
}

// Zero lines of the opening parameters, then the GP and Scope-2 lines of the
// additional items of the kinds given that stand at Number.
void AddItemLines(QStringList &List, const QList<int> &Types, int Number, bool WithGP)
{
    // Goes through the snapshot rather than curkompl, so the data set's current row isn't moved.
    // PAR1 is compared as a whole number after its fraction is cut off.
    WalkItemSnapshot([&](const DataSet &Row) {
        if (!Types.contains(Row.FieldByName(QStringLiteral("TIP"))->AsInteger()) ||
            int(Row.FieldByName(QStringLiteral("PAR1"))->AsFloat()) != Number)
            return;
        // WithGP is part of the loop's condition, so when it is false no FP line is made and the
        // parameter lines below are still added.
        for (int i = 1; WithGP && i <= 20; ++i) {
            // A non-zero GP field of the item becomes the FP line of the same number. For a sash
            // these follow the thirty zero lines that AddSashVariables has written, so such a name
            // stands in the list twice, the zero first.
            const int gp = Row.FieldByName(QStringLiteral("GP") + QString::number(i))->AsInteger();
            if (gp != 0)
                List << VariableLine(QStringLiteral("FP") + QString::number(i), VariableNumber(gp));
        }
        for (const auto &[name, value] : ItemParams(Row, {2}))
            List << VariableLine(name, value);
    });
}

void AddOpeningParamZeros(QStringList &List)
{
    for (const QString &name : OpeningParamNames())
        List << VariableLine(name, QStringLiteral("0"));
}

// A square end gives exactly 0: through radians cos 90 is about 6e-17, which
// would write set-backs like 1.8E-15 where formulas expect 0.
double Cot(double Degrees)
{
    // The remainder also recognises -90 and 270 as square ends.
    if (std::fmod(std::fabs(Degrees), 180.0) == 90.0)
        return 0;
    return std::cos(Degrees * M_PI / 180) / std::sin(Degrees * M_PI / 180);
}

// Lamination side B: A with 1 and 2 exchanged for a T-sash.
int SwappedSide(int A)
{
    return A == 1 ? 2 : A == 2 ? 1 : A;
}

// An item of types 3 to 6, 9 or -1 with PAR1 999 stands at the point (PAR2,
// PAR3): PAR1 becomes the 1-based number of the first sash contour (type 3)
// or glass contour (the others) of the model holding it.
void PlaceItemAtPoint(DataSet &Items)
{
    const int tip = Items.FieldByName(QStringLiteral("TIP"))->AsInteger();
    // 999 in PAR1 marks an item placed by coordinates. Other items, and all items while there is
    // no model to search, are left unchanged.
    if (!((tip >= 3 && tip <= 6) || tip == 9 || tip == -1) ||
        Items.FieldByName(QStringLiteral("PAR1"))->AsFloat() != 999 || !Calc().ProductImage)
        return;
    // Type 3 is looked up among the sash contours of level 2, the other types among the glass
    // contours of level 6.
    const TXMLItem *conturs = Calc().ProductImage->LevelItem(tip == 3 ? 2 : 6)->NamedItem(QStringLiteral("Conturs"));
    const int at = FindConturAtPoint(conturs, Items.FieldByName(QStringLiteral("PAR2"))->AsFloat(),
                                     Items.FieldByName(QStringLiteral("PAR3"))->AsFloat());
    Items.Edit();
    // The contour found is counted from 0 and PAR1 from 1, so contour 0 is stored as 1.
    // AddItemLines later compares this number with the sash or pane it builds lines for.
    Items.FieldByName(QStringLiteral("PAR1"))->SetAsFloat(at + 1);
    // The coordinates are cleared once they are used. With PAR1 no longer 999, a second pass over
    // the same row finds nothing to place.
    Items.FieldByName(QStringLiteral("PAR2"))->SetAsFloat(0);
    Items.FieldByName(QStringLiteral("PAR3"))->SetAsFloat(0);
    Items.Post();
}

} // namespace

QString VariableNumber(double Value)
{
    return FormatParamValue(Value);
}

QString RoundedNumber(double Value)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
    // 4.
    return FormatParamValue(std::nearbyint(Value));
}

QString VariableLine(const QString &Name, const QString &Value)
{
    return QLatin1Char('*') + Name + QLatin1Char('=') + Value;
}

QString GlobalParamValue(const QString &Name)
{
    // An unknown name gives an empty string, which a caller can tell from a stored 0.
    const int at = GlobalIndex(Name);
    return at < 0 ? QString() : Calc().GlobalVarValues.at(at);
}

QString LaminatedSideFlags(int Choice, int A, int B, int Without)
{
    // A side gets 1 when the choice is laminated, that is 2 or more, and its code differs from
    // Without. Choice 2 with sides 1 and 2 gives 0/1 for Without 1 and 1/0 for Without 2; choice 1
    // gives 0/0 whatever the sides are.
    const auto flag = [Choice, Without](int Side) { return QString::number(Choice >= 2 && Side != Without ? 1 : 0); };
    return flag(A) + QLatin1Char('/') + flag(B);
}

QList<std::pair<QString, QString>> ItemParams(const DataSet &Row, const QList<int> &Scopes)
{
    QList<std::pair<QString, QString>> result;
    // A row set without this field, or a row with nothing in it, has no parameters and is no
    // error.
    const Field *blob = Row.FindField(QStringLiteral("KUParams"));
    if (!blob || blob->AsBytes().isEmpty())
        return result;
    TECXMLParser tree;
    LoadFromBlob(tree, *blob, 0, 0, 0);
    TXMLItem *root = tree.Root();
    for (int i = 0; i < root->SubItemCount(); ++i) {
        TXMLItem *param = root->SubItems(i);
        // Only the scopes asked for are returned, in the order of the document. Names are put in
        // upper case, as CheckItemParamScopes does with the names it registers, so the two can be
        // compared.
        if (Scopes.contains(param->NamedItem(QStringLiteral("Scope"))->AsInteger()))
            result.append({param->NamedItem(QStringLiteral("Name"))->Text().toUpper(),
                           param->NamedItem(QStringLiteral("Value"))->Text()});
    }
    return result;
}

void WalkItemSnapshot(const std::function<void(const DataSet &Row)> &Visit)
{
    // The rows are read once for each snapshot: the bytes kept beside them
    // hold their buffer, so a snapshot in that buffer is the one they were
    // read from (a changed snapshot gets a buffer of its own).
    struct ReadSnapshot {
        QByteArray Bytes;
        DataSet Rows;
    };
    // One cache for all callers, kept between calls, so the many walks of a calculation parse the
    // snapshot once.
    static ReadSnapshot read;
    const QByteArray &snapshot = Calc().KomplSnapshot;
    if (snapshot.isEmpty())
        return;
    if (snapshot.constData() != read.Bytes.constData() || snapshot.size() != read.Bytes.size()) {
        // Dropped before loading: if LoadFromBytes raises, the empty bytes match no snapshot and
        // the next walk loads again instead of using half-read rows.
        read.Bytes.clear();
        read.Rows.LoadFromBytes(snapshot);
        // This copy shares the snapshot's buffer instead of duplicating it, which is what makes
        // the pointer comparison above work.
        read.Bytes = snapshot;
    }
    DataSet &rows = read.Rows;
    if (rows.RecordCount() == 0)
        return;
    // A walk inside a walk leaves the outer one's row where it was.
    const int at = rows.RecNo();
    for (rows.First(); !rows.Eof(); rows.Next())
        Visit(rows);
    rows.SetRecNo(at);
}

QStringList OpeningParamNames()
{
    // These names are not globals. They become lines of a sash or a pane, first as zeros and then
    // with the values of the items standing there.
    QStringList names;
    TXMLItem *vars = CachePath(QStringLiteral("KUParams/PVars"));
    for (int i = 0; i < vars->SubItemCount(); ++i)
        names << vars->SubItems(i)->NamedItem(QStringLiteral("Name"))->Text().toUpper();
    return names;
}

void SetGlobalParamChecked(const QString &Name, bool Check, double Value)
{
    // A new variable starts as 0, and a stored 0 means that no value has been given yet, so the
    // first positive value is accepted without a clash.
    QString &stored = GlobalValueSlot(Calc(), Name, QStringLiteral("0"));
    // With the check on, a variable can take one positive value per product: 0 then 5 stores 5,
    // another 5 passes, and 7 is refused.
    if (Check && stored != QLatin1String("0") && Value > 0 && XMLTextToFloat(stored) != Value)
        Refuse("{Неверное использование комплектующих с глобальными параметрами}! {Различные значения переменной \"%s\" в одном изделии}!",
               {Name});
    // With the check on, a zero or negative value changes nothing, so an item without the
    // parameter can't erase another item's value. With the check off, whatever is passed is
    // written, 0 included.
    if (Value > 0 || !Check)
        stored = VariableNumber(Value);
}

void AddConstrVariables(int Constr, int Slot)
{
    CalcState &state = Calc();
    // The table counts from 1. The lines are appended and the slot isn't cleared, so a caller who
    // wants this construction alone has to empty the slot first.
    const ConstrRecord &c = state.ConstrTable[Constr];
    QStringList &list = state.CalcRootVars[Slot];
    Add(list, "ШКОНСТРУКЦИИ", c.W);
    Add(list, "ВКОНСТРУКЦИИ", c.H);
    Add(list, "ШСТВОРКИМАКС", c.SashMaxW);
    Add(list, "ВСТВОРКИМАКС", c.SashMaxH);
    Add(list, "ПЛОЩАДЬКОНСТРУКЦИИ", c.Area);
    Add(list, "СХЕМА", c.Scheme);
    // Yes and no are written as 1 and 0, since formulas work with numbers.
    Add(list, "ПРЯМОУГОЛЬНАЯ", c.IsRect ? 1 : 0);
    Add(list, "КВОПРОЕМОВДЛЯОСТЕКЛЕНИЯ", c.GlazingOpenings);
    Add(list, "КВОСТЕКЛОПАКЕТОВ", c.GlassUnits);
    Add(list, "КВОСЕНДВИЧЕЙ", c.Sandwiches);
    Add(list, "КВОГЛУХАРЕЙ", c.FixedFields);
    Add(list, "КВОСТВОРОК", c.Sashes);
    Add(list, "КВОСТВОРОКВСТВОРКЕ", c.SashesInSash);
    Add(list, "КВОСТВОРОКП", c.TurnSashes);
    Add(list, "КВОСТВОРОКПО", c.TiltTurnSashes);
    Add(list, "КВОСТВОРОКО", c.TiltSashes);
    Add(list, "КВОСТВОРОКОО", c.Code4Sashes);
    Add(list, "КВОИМПОСТОВ", c.Imposts);
    Add(list, "КВОИМПОСТОВВСТВОРКЕ", c.ImpostsInSash);
    Add(list, "КВОШТУЛЬПОВ", c.Shtulps);
    Add(list, "КВОИМПОСТОВГ", c.HorizontalImposts);
    Add(list, "КВОНЕПРЯМОУГОЛЬНЫХПРОЕМОВДЛЯОСТЕКЛЕНИЯ", c.NonRectOpenings);
    Add(list, "КВОЗАГОТОВОКСТВОРОК", c.SashBlanks);
    Add(list, "КВОЗАГОТОВОКРАМ", c.FrameBlanks);
}

void AddOpeningVariables(int PaneIndex, QStringList &List)
{
    // A negative index means that there is no pane, and no line is added. Any other index has to
    // exist in the table, because Pane raises past its end.
    if (PaneIndex < 0)
        return;
    const TPaneSize &p = Pane(PaneIndex);
    // Width and height may carry a sign in the pane table; the formulas get the absolute size,
    // rounded to a whole number.
    AddRounded(List, "ШИРИНА", std::abs(p.w));
    AddRounded(List, "ВЫСОТА", std::abs(p.h));
    AddRounded(List, "ДЛИНА", std::abs(p.h));
    Add(List, "ВСТВОРКЕ", p.InSash ? 1 : 0);
    Add(List, "КОДОТКРЫВАНИЯ", p.SashCode);
    Add(List, "ПАКЕТАРКА", p.Arka ? 1 : 0);
    Add(List, "ВСТВОРКЕСИМПОСТОМ", p.SType == 3 ? 1 : 0);
    // Either sign of a division is enough: the pane's own flag or a glazing bar length above 0.
    Add(List, "РАЗБИТШПРОССОМ", p.Podelen || p.SLength > 0 ? 1 : 0);
    Add(List, "КВОТСОЕД", p.TC);
    Add(List, "КВОХСОЕД", p.XC);
    Add(List, "КВОСЕКЦИЙШПРОССА", p.CS);
    Add(List, "ШПРОССАРКА", p.ShprossR ? 1 : 0);
    Add(List, "НОМЕРШПРОССА", p.SN);
    Add(List, "ПРЯМОУГОЛЬНЫЙ", p.u90 ? 1 : 0);
    Add(List, "ВЫПУКЛЫЙ", p.Convex ? 1 : 0);
    Add(List, "ДЛИНАШПРОССА", p.SLength);
    Add(List, "ЕСТЬСТВОРКАНАУРОВНЕ", p.IFStvOnBottomLine ? 1 : 0);
    Add(List, "ПАКЕТНАПОРОГЕ", p.Porog ? 1 : 0);
    Add(List, "ЕСТЬСТВОРКАПОВЕРТИКАЛИ", p.IFStvOnVertLine ? 1 : 0);
    Add(List, "ТИППРОЕМА", p.PaneType);
    Add(List, "ШИРИНАПАКЕТА", p.pw);
    Add(List, "ТОЛЩИНАПАКЕТА", p.pw);
    Add(List, "КВОКАМЕР", p.qc);
    Add(List, "ТОЛЩИНАСТЕКОЛ", p.GlassW);
    // Each opening parameter known to the catalogue gets a zero line first, so a formula finds the
    // name even when no item at this pane supplies it. The values of the glass unit and of the
    // items follow after.
    AddOpeningParamZeros(List);
    TXMLItem *unit = CachePath(QStringLiteral("PUParams"))->NamedItem(QString::number(p.panetypes_id));
    for (int i = 0; i < unit->SubItemCount(); ++i) {
        TXMLItem *param = unit->SubItems(i);
        List << VariableLine(param->NamedItem(QStringLiteral("NAME"))->Text(),
                             param->NamedItem(QStringLiteral("Value"))->Text());
    }
    // Items of types 4, 6 and 9 whose PAR1 is this pane's index. Their GP fields are not passed on
    // here, unlike those of a sash.
    AddItemLines(List, {4, 6, 9}, PaneIndex, false);
}

void AddSashVariables(int Slot, int Sash)
{
    CalcState &state = Calc();
    const SashRecord &s = state.SashTable[Sash];
    // Tested before any line is written, since the side arrays below are read up to VertexCount.
    if (s.VertexCount > SashRecord::MaxSides)
        throw ERangeError(QStringLiteral("{Сторон створки больше 11}: %s"), {QString::number(s.VertexCount)});
    // Partner is an index into the sash table, with 0 for none. The lines about the second sash
    // are then still written, as 0.
    const SashRecord *partner = s.Partner != 0 ? &state.SashTable[s.Partner] : nullptr;
    QStringList &list = state.CalcRootVars[Slot];
    AddRounded(list, "ШСТВОРКИ", s.W);
    AddRounded(list, "ВСТВОРКИ", s.H);
    AddRounded(list, "ШСФ", s.FW);
    AddRounded(list, "ВСФ", s.FH);
    Add(list, "ТИПОТКРЫВАНИЯ", s.OpeningType);
    Add(list, "КОДОТКРЫВАНИЯ", s.SashCode);
    Add(list, "ШТУЛЬП", s.Shtulp);
    Add(list, "СТВОРКАВСТВОРКЕ", s.InSash ? 1 : 0);
    Add(list, "ВЕССТВОРКИ", s.Weight);
    Add(list, "ИМПОСТВСТВОРКЕ", s.HasImpost ? 1 : 0);
    Add(list, "НОМЕРСТВОРКИ", s.NOS);
    Add(list, "КОДОТКРЫВАНИЯВТОРОЙСТВОРКИ", partner ? partner->SashCode : 0);
    AddRounded(list, "ШСФВТОРОЙСТВОРКИ", partner ? partner->FW : 0);
    AddRounded(list, "МЕНЬШАЯВЕРТИКАЛЬ", s.VMin);
    AddRounded(list, "БОЛЬШАЯВЕРТИКАЛЬ", s.VMax);
    AddRounded(list, "МЕНЬШАЯГОРИЗОНТАЛЬ", s.HMin);
    AddRounded(list, "БОЛЬШАЯГОРИЗОНТАЛЬ", s.HMax);
    AddRounded(list, "МЕНЬШАЯПОДУГЛОМ", s.SMin);
    AddRounded(list, "БОЛЬШАЯПОДУГЛОМ", s.SMax);
    AddRounded(list, "РАДИУССТВОРКИ", s.Radius);
    // Catalogue formulas rely on these two standing crosswise.
    AddRounded(list, "ТИПМЕНЬШЕЙВЕРТИКАЛИ", s.VMaxDir);
    AddRounded(list, "ТИПБОЛЬШЕЙВЕРТИКАЛИ", s.VMinDir);
    Add(list, "КВОВЕРШИНСТВОРКИ", s.VertexCount);
    // At least five sides are written, so formulas can name sides 1 to 5 whatever the shape. A
    // triangle gets its three sides and zeros for 4 and 5; a sash of six sides gets all six.
    for (int i = 1; i <= std::max(s.VertexCount, 5); ++i) {
        const bool side = i <= s.VertexCount;
        const QString prefix = QString::number(i);
        const auto line = [&](const char *Ending, const QString &Value) {
            list << VariableLine(prefix + QString::fromUtf8(Ending), side ? Value : QStringLiteral("0"));
        };
        // The test stands in the argument as well as in the lambda, because arguments are
        // evaluated before the call; without it the arrays would be read at sides the sash doesn't
        // have.
        line("_ДЛИНА", side ? RoundedNumber(s.SideLength[i - 1]) : QString());
        line("_РАДИУС", side ? VariableNumber(s.SideR[i - 1]) : QString());
        line("_ТИП", side ? VariableNumber(s.SideDirection[i - 1]) : QString());
        line("_УГОЛ1", side ? VariableNumber(s.SideStartAngle[i - 1]) : QString());
        line("_УГОЛ2", side ? VariableNumber(s.SideEndAngle[i - 1]) : QString());
        line("_ТИППРИМЫКАНИЯ", side ? VariableNumber(s.SideLineType[i - 1]) : QString());
    }
    // Zeros for FP1 to FP30, while the items fill at most FP1 to FP20; the last ten stay 0 here.
    for (int i = 1; i <= 30; ++i)
        list << VariableLine(QStringLiteral("FP") + QString::number(i), QStringLiteral("0"));
    AddOpeningParamZeros(list);
    // Items are matched by the sash's number NOS, not by its position in the table, and here their
    // GP fields are passed on as FP lines.
    AddItemLines(list, {3}, s.NOS, true);
}

void AddProfileVariables(TXMLItem *Element)
{
    CalcState &state = Calc();
    // Everything below goes to the current slot, including the lines of the sash and the
    // construction the profile belongs to, so CurrentSlot has to be set before the call.
    QStringList &list = state.CalcRootVars[state.CurrentSlot];
    const auto text = [Element](const char *Name) { return Element->NamedItem(QLatin1String(Name))->Text(); };
    Add(list, "ДЛИНА", text("L"));
    Add(list, "ДЛИНАПООСИ", text("LAXIS"));
    Add(list, "УГОЛ1", text("A1"));
    Add(list, "УГОЛ2", text("A2"));
    const QString type = text("TYPE");
    // The first character of TYPE decides the four flags below: an upright stroke for vertical, a
    // dash for horizontal, a slash for slanted, a caret or a dollar sign for an arc. An empty TYPE
    // gives a null character, so all four are 0.
    const QChar kind = type.isEmpty() ? QChar() : type.at(0);
    Add(list, "ВЕРТИКАЛЬ", kind == QLatin1Char('|') ? 1 : 0);
    Add(list, "ГОРИЗОНТАЛЬ", kind == QLatin1Char('-') ? 1 : 0);
    Add(list, "ПОДУГЛОМ", kind == QLatin1Char('/') ? 1 : 0);
    Add(list, "ПРОФИЛЬАРКА", kind == QLatin1Char('^') || kind == QLatin1Char('$') ? 1 : 0);
    Add(list, "РАДИУС", text("R"));
    Add(list, "ПРОФИЛЬВРАМЕ", text("PIR"));
    Add(list, "ТИПСОЕДИНЕНИЯ1", text("TOM1"));
    Add(list, "ТИПСОЕДИНЕНИЯ2", text("TOM2"));
    Add(list, "СТВОРКАВОЗЛЕСОЕДИНЕНИЯ1", text("SNM1"));
    Add(list, "СТВОРКАВОЗЛЕСОЕДИНЕНИЯ2", text("SNM2"));
    Add(list, "СОЕДИНЕНИЕАРКА1", text("ARC1"));
    Add(list, "СОЕДИНЕНИЕАРКА2", text("ARC2"));
    Add(list, "СТВОРКАНАПРОТИВСОЕДИНЕНИЯ1", text("SOM1"));
    Add(list, "СТВОРКАНАПРОТИВСОЕДИНЕНИЯ2", text("SOM2"));
    Add(list, "ТИПУРАВНИВАНИЯ", text("AlType"));
    Add(list, "ТС1", text("T1"));
    Add(list, "ТС2", text("T2"));
    Add(list, "ШП1", text("TN1"));
    Add(list, "ШП2", text("TN2"));

    const QString ids = text("IDSR");
    const double a1 = Element->NamedItem(QStringLiteral("A1"))->AsFloat();
    const double a2 = Element->NamedItem(QStringLiteral("A2"))->AsFloat();
    const double length = Element->NamedItem(QStringLiteral("L"))->AsFloat();
    // A profile that names no element has no registry data. Its flags are written as 0, and its
    // own length stands for both ВНДЛИНА and ДЛИНАСТ with no set-backs, so formulas find the same
    // names as in the other case.
    if (ids.isEmpty()) {
        for (const char *name : {"ТИППРОФИЛЯ", "ГЛТИППРОФИЛЯ", "NV", "QV", "QI", "TQI", "TQIS", "ИМПОСТНАПОРОГЕ",
                                 "ДЛИНА1", "ДЛИНА2", "СКЛЕЕНДО", "СКЛЕЕНПОСЛЕ", "РАЗБИТИМПОСТОМ", "СКЛЕЕН",
                                 "ПЕТЛИНАИМПОСТЕ", "РУЧКАНАИМПОСТЕ", "СТВОРКАНАИМПОСТЕ"})
            Add(list, name, QStringLiteral("0"));
        Add(list, "ВНДЛИНА", text("L"));
        Add(list, "ДЛИНАСТ", text("L"));
        Add(list, "ОТСТУПСТ1", QStringLiteral("0"));
        Add(list, "ОТСТУПСТ2", QStringLiteral("0"));
    } else if (const int j = state.CalcElements.Names.indexOf(ids.section(QLatin1Char(','), 0, 0)); j >= 0) {
        // IDSR may list several elements separated by commas; the first one found above gives the
        // registry entry and the properties used here.
        const ElementRegistry &registry = state.CalcElements;
        TXMLItem *props = state.ElementProps.Root()->NamedItem(registry.Names.at(j));
        const auto prop = [props](const char *Name) { return props->NamedItem(QLatin1String(Name))->Text(); };
        const auto number = [props](const char *Name) { return props->NamedItem(QLatin1String(Name))->AsFloat(); };
        Add(list, "ТИППРОФИЛЯ", registry.Directions.at(j));
        Add(list, "ГЛТИППРОФИЛЯ", registry.GPT.at(size_t(j)));
        Add(list, "NV", prop("NV"));
        Add(list, "QV", prop("QV"));
        Add(list, "QI", prop("QI"));
        Add(list, "TQI", prop("TQI"));
        Add(list, "TQIS", prop("TQIS"));
        Add(list, "ИМПОСТНАПОРОГЕ", prop("IOP"));
        Add(list, "ДЛИНА1", QStringLiteral("0"));
        Add(list, "ДЛИНА2", QStringLiteral("0"));
        Add(list, "СКЛЕЕНДО", prop("MergedBL"));
        Add(list, "СКЛЕЕНПОСЛЕ", prop("MergedAL"));
        Add(list, "РАЗБИТИМПОСТОМ", int(registry.SplitByImpost.at(size_t(j))));
        Add(list, "ПЕТЛИНАИМПОСТЕ", prop("HOI"));
        Add(list, "РУЧКАНАИМПОСТЕ", prop("ROI"));
        Add(list, "СТВОРКАНАИМПОСТЕ", prop("SOI"));
        Add(list, "СКЛЕЕН", prop("Merged"));
        // LR takes the place of the profile's own length when it isn't 0.
        const double x = number("LR") != 0 ? number("LR") : length;
        const double wr = number("WR"), w5s = number("W5S");
        // Each mitred end shortens the length by the cotangent of its angle times the depth WR. A
        // length of 1000 with ends of 45 and 90 degrees and WR 60 gives 1000 - 60 - 0 = 940. The
        // absolute value makes 135 degrees count like 45.
        Add(list, "ВНДЛИНА", x - std::abs(Cot(a1) * wr) - std::abs(Cot(a2) * wr));
        // The same reduction at the depth W5S. The two lines after it give the reductions of each
        // end, so ДЛИНАСТ plus both of them is the full length again.
        Add(list, "ДЛИНАСТ", x - std::abs(Cot(a1) * w5s) - std::abs(Cot(a2) * w5s));
        Add(list, "ОТСТУПСТ1", std::abs(Cot(a1) * w5s));
        Add(list, "ОТСТУПСТ2", std::abs(Cot(a2) * w5s));
    }

    const int nos = Element->NamedItem(QStringLiteral("NOS"))->AsInteger();
    // A profile outside any sash has NOS 0 and skips the loop. Mind the argument order: the slot
    // comes first in AddSashVariables but second in AddConstrVariables below.
    for (int i = 1; nos != 0 && i <= state.SashCount; ++i)
        if (state.SashTable[i].NOS == nos)
            AddSashVariables(state.CurrentSlot, i);
    const int nor = Element->NamedItem(QStringLiteral("NOR"))->AsInteger();
    for (int i = 1; nor > 0 && i <= state.ConstrCount; ++i)
        if (state.ConstrTable[i].NOR == nor)
            AddConstrVariables(i, state.CurrentSlot);
    // A profile at a pane gets just these four lines, not the whole set of AddOpeningVariables,
    // whose size names would repeat the profile's own ДЛИНА.
    if (const int nop = Element->NamedItem(QStringLiteral("NOP"))->AsInteger(); nop > 0) {
        const TPaneSize &p = Pane(nop);
        Add(list, "ТИППРОЕМА", p.PaneType);
        Add(list, "ШИРИНАПАКЕТА", p.pw);
        Add(list, "ТОЛЩИНАПАКЕТА", p.pw);
        Add(list, "КВОКАМЕР", p.qc);
    }
    TXMLItem *article = CachePath(QStringLiteral("AUParams"))->NamedItem(text("Articuls_ID"));
    for (int i = 0; i < article->SubItemCount(); ++i) {
        TXMLItem *param = article->SubItems(i);
        // Scope 0 belongs to the single profile and becomes a line here. Parameters of scope 1 are
        // global, and CheckItemParamScopes takes them from the selected articles.
        if (param->NamedItem(QStringLiteral("Scope"))->AsInteger() == 0)
            list << VariableLine(param->NamedItem(QStringLiteral("NAME"))->Text(),
                                 param->NamedItem(QStringLiteral("Value"))->Text());
    }
}

void AddLocalParamVariables(QStringList &List)
{
    // Reads the row on which curkompl stands now, so the caller has to move the data set to the
    // item first.
    const DataSet &item = Calc().Environment().curkompl();
    for (const auto &[name, value] : ItemParams(item, {0, 4})) {
        // A local name that is also a global would give a formula two values for one name, so the
        // calculation is refused.
        if (GlobalIndex(name) >= 0)
            Refuse("{Неверное использование комплектующих с локальными параметрами}! {Переменная \"%s\" дополнения \"%s\" существует в глобальных параметрах!",
                   {name, item.FieldByName(QStringLiteral("NAME"))->AsString()});
        List << VariableLine(name, value);
    }
}

void CopyCalcObjectVars(int Source, int Destination)
{
    // The three arrays describe one object together. Copying only some of them would leave the
    // destination with the variables of one object and the quantity of another.
    CalcState &state = Calc();
    state.CalcRootVars[Destination] = state.CalcRootVars[Source];
    state.CalcRootQty[Destination] = state.CalcRootQty[Source];
    state.CalcRootReq[Destination] = state.CalcRootReq[Source];
}

// Sets the globals for the whole product when n is -1, or for one construction counted from 0.
// ConstrNo counts from 1, so n = 0 selects the record with ConstrNo 1. The call overwrites what
// the previous one set, so code that needs the values of the whole product has to call it with -1
// again after a single construction.
void SetProductParams(int n)
{
    CalcState &state = Calc();
    const CalcPanelState &panel = state.Panel().State();
    TXMLItem *types = CachePath(QStringLiteral("ConstrTypes"));
    // The type selected on the panel gives the default F and FT; the construction's own type may
    // replace them further down.
    TXMLItem *selectedType = types->NamedItem(panel.ConstrTypeName);
    state.ProductF = selectedType->NamedItem(QStringLiteral("F"))->AsInteger();
    QString f = VariableNumber(state.ProductF);
    QString ft = selectedType->NamedItem(QStringLiteral("FT"))->Text();

    state.MarginCoef = 1;
    if (n == -1)
        state.ShapeCoef = state.ShapeCoefCopy;
    // At least one record is read, even when no construction has been counted.
    const int count = std::max(state.ConstrCount, 1);
    for (int i = 1; i <= count; ++i) {
        const ConstrRecord &c = state.ConstrTable[i];
        if (n == -1) {
            // The whole product takes the largest coefficient of any construction: 1.1 and 1.25
            // give 1.25, and never less than the starting value. A single construction takes its
            // own value, even when that is smaller.
            state.MarginCoef = std::max(state.MarginCoef, c.MarginCoef);
            state.ShapeCoef = std::max(state.ShapeCoef, c.ShapeMargin);
        } else if (c.ConstrNo == n + 1) {
            state.MarginCoef = c.MarginCoef;
            state.ShapeCoef = c.ShapeMargin;
        }
    }
    if (n >= 0 && state.ProductImage) {
        // The model keeps each construction's type under S0, S1 and so on, counted from 0 like n.
        // An ID of 0, or one that no type carries, leaves the panel's type in force.
        const int typeID = state.ProductImage->LevelItem(1)
                               ->NamedItem(QStringLiteral("ConstrTypes"))
                               ->NamedItem(QLatin1Char('S') + QString::number(n))
                               ->AsInteger();
        for (int i = 0; typeID > 0 && i < types->SubItemCount(); ++i) {
            TXMLItem *type = types->SubItems(i);
            if (type->NamedItem(QStringLiteral("ID"))->AsInteger() == typeID) {
                f = type->NamedItem(QStringLiteral("F"))->Text();
                ft = type->NamedItem(QStringLiteral("FT"))->Text();
            }
        }
    }
    SetGlobal(QStringLiteral("F"), f);
    SetGlobal(QStringLiteral("FT"), ft);
    // The construction's prices take the coefficient of its type.
    if (DMr)
        DMr->Pricing.F = f.toInt();

    // Emptied on each call, because the loop below merges only the constructions chosen by n and
    // earlier values must not mix in.
    state.GlobalPPSlots.fill(0);
    bool usesMP = false, tSash = false, plainSash = false;
    for (int i = 1; i <= count; ++i) {
        const ConstrRecord &c = state.ConstrTable[i];
        if (n >= 0 && c.ConstrNo != n + 1)
            continue;
        usesMP = usesMP || c.UsesMP;
        tSash = tSash || c.HasTSash;
        plainSash = plainSash || c.HasPlainSash;
        for (int k = 1; k <= 5; ++k)
            MergeGlobalPP(k, c.GlobalPP[size_t(k - 1)]);
    }
    SetGlobal(QStringLiteral("ПОРОГ"), usesMP ? QStringLiteral("1") : QStringLiteral("0"));
    SetGlobal(QStringLiteral("ТСТВОРКА"), tSash ? QStringLiteral("1") : QStringLiteral("0"));
    // ЦНФ and ЦНФО exchange their values for a T-sash, in the same way as the lamination sides
    // further down.
    SetGlobal(QStringLiteral("ЦНФ"), VariableNumber(tSash ? state.CN : state.CV));
    SetGlobal(QStringLiteral("ЦНФО"), VariableNumber(tSash ? state.CV : state.CN));
    // Stays set for later calls and isn't cleared here. Once a T-sash has been seen, a call for a
    // construction without one adds the milder of the two messages below.
    if (tSash)
        state.ProductHasTSash = true;
    if (tSash && plainSash)
        state.AddCalcMessage(TranslateText(QStringLiteral(
            "{Внимание}! {В изделии присутствуют T и Z створки}! {Проверьте правильность открываний и установки импостов}!")));
    else if (!tSash && state.ProductHasTSash)
        state.AddCalcMessage(TranslateText(
            QStringLiteral("{Внимание}! {В изделии присутствует T створка}! {Проверьте правильность установки импостов}!")));

    const int a = state.ColorSideA;
    // For a T-sash side B is derived from side A and the panel's own side B isn't used: side 1
    // gives 1/2, side 2 gives 2/1.
    const int b = tSash ? SwappedSide(a) : state.ColorSideB;
    SetGlobal(QStringLiteral("ЛАМИНАЦИЯ"), QString::number(a) + QLatin1Char('/') + QString::number(b));
    SetGlobal(QStringLiteral("ЦЛВ"), LaminatedSideFlags(state.ColorChoice, a, b, 1));
    SetGlobal(QStringLiteral("ЦЛН"), LaminatedSideFlags(state.ColorChoice, a, b, 2));

    for (int k = 1; k <= 5; ++k) {
        // A negative slot is refused for a single construction, where the parameter must be clear.
        // The call for the whole product writes the absolute value instead, so a slot of -4 gives
        // 4 there.
        const int slot = state.GlobalPPSlots[size_t(k - 1)];
        if (slot < 0 && n != -1)
            Refuse("{Неверное использование основных профилей с глобальными параметрами}! {Параметр} PP%s",
                   {QString::number(k)});
        SetGlobal(QStringLiteral("PP") + QString::number(k), VariableNumber(std::abs(slot)));
    }

    DataSet &params = state.Environment().uparams();
    for (params.First(); !params.Eof(); params.Next()) {
        const QString name = params.FieldByName(QStringLiteral("NAME"))->AsString().toUpper();
        QString text = params.FieldByName(QStringLiteral("EXPR"))->AsString();
        // A parameter without an expression falls back to its ZVALUE text, which is evaluated in
        // the same way.
        if (text.isEmpty())
            text = params.FieldByName(QStringLiteral("ZVALUE"))->AsString();
        // Each global's name in square brackets is replaced by its value, in any letter case. Only
        // the part before a slash is taken, so a ЛАМИНАЦИЯ of 1/2 enters the expression as 1.
        for (int g = 0; g < state.GlobalVarNames.size(); ++g)
            text.replace(QLatin1Char('[') + state.GlobalVarNames.at(g) + QLatin1Char(']'),
                         state.GlobalVarValues.at(g).section(QLatin1Char('/'), 0, 0), Qt::CaseInsensitive);
        double value = 0;
        try {
            value = EvaluateExpression(text);
        } catch (const Exception &error) {
            // The evaluator's message doesn't say which parameter failed, so the name is put in
            // front of it.
            throw EMathError(FillPlaceholders(TranslateText(QStringLiteral("{Ошибка в параметре} \"%s\": %s")),
                                              {name, error.Message()}));
        }
        // Stored before the next row is read, so the order of rows matters: an expression sees the
        // new values of parameters above it, while one below still has the value of an earlier
        // call, if it has any.
        SetGlobal(name, VariableNumber(value));
    }
}

void ReadItemParams()
{
    // Works on the current row of curkompl, as AddLocalParamVariables does, but takes scope 1 and
    // writes to the globals.
    for (const auto &[name, value] : ItemParams(Calc().Environment().curkompl(), {1}))
        SetGlobalParamChecked(name, true, XMLTextToFloat(value));
}

void CheckItemParamScopes()
{
    CalcState &state = Calc();
    TXMLItem *globals = CachePath(QStringLiteral("KUParams/GVars"));
    for (int i = 0; i < globals->SubItemCount(); ++i) {
        TXMLItem *variable = globals->SubItems(i);
        const QString name = variable->NamedItem(QStringLiteral("Name"))->Text().toUpper();
        // The names must be new when this runs, so it can't be repeated without emptying the
        // globals first. Each name is registered right after its test, so one listed twice is
        // refused too.
        if (GlobalIndex(name) >= 0)
            Refuse("{Неверное использование комплектующих с глобальными параметрами}! {Переменная \"%s\" дополнения \"%s\" уже существует}!",
                   {name, variable->NamedItem(QStringLiteral("KomplName"))->Text()});
        SetGlobal(name, QStringLiteral("0"));
    }
    // Runs after the loop above has registered its names, so a name used both as a global and as
    // an opening parameter is found here. These names are only tested and not registered.
    TXMLItem *positions = CachePath(QStringLiteral("KUParams/PVars"));
    for (int i = 0; i < positions->SubItemCount(); ++i) {
        TXMLItem *variable = positions->SubItems(i);
        const QString name = variable->NamedItem(QStringLiteral("Name"))->Text().toUpper();
        if (GlobalIndex(name) >= 0)
            Refuse("{Неверное использование комплектующих с параметрами проема}! {Переменная \"%s\" дополнения \"%s\" существует в глобальных параметрах}!",
                   {name, variable->NamedItem(QStringLiteral("KomplName"))->Text()});
    }
    // Passes the twenty GP values of an item or option through the checked setter, so two sources
    // that give GP1 the values 3 and 5 are refused, while zeros are ignored.
    const auto setGP = [](const auto &Value) {
        for (int k = 1; k <= 20; ++k)
            SetGlobalParamChecked(QStringLiteral("GP") + QString::number(k), true, Value(k));
    };
    DataSet &items = state.Environment().curkompl();
    for (items.First(); !items.Eof(); items.Next()) {
        // Done in this same pass, before ProductVariables takes the snapshot, so the snapshot
        // holds the contour numbers and not the coordinates.
        PlaceItemAtPoint(items);
        setGP([&items](int k) { return items.FieldByName(QStringLiteral("GP") + QString::number(k))->AsFloat(); });
        ReadItemParams();
    }
    const CalcPanelState &panel = state.Panel().State();
    TXMLItem *options = CachePath(QStringLiteral("OfferOptions"));
    for (int i = 0; i < options->SubItemCount(); ++i) {
        TXMLItem *option = options->SubItems(i);
        // An option that the panel doesn't have switched on adds no parameters.
        if (!panel.OfferOptions.value(option->NamedItem(QStringLiteral("ID"))->AsInteger()))
            continue;
        setGP([option](int k) { return option->NamedItem(QStringLiteral("GP") + QString::number(k))->AsFloat(); });
        TXMLItem *vars = option->NamedItem(QStringLiteral("GVars"));
        for (int v = 0; v < vars->SubItemCount(); ++v)
            SetGlobalParamChecked(vars->SubItems(v)->NamedItem(QStringLiteral("Name"))->Text().toUpper(), true,
                                  vars->SubItems(v)->NamedItem(QStringLiteral("Value"))->AsFloat());
    }
    // Only articles selected on the panel count, and of these only the parameters of scope 1. They
    // share the checked setter with items and options, so a clash between any of these sources is
    // refused.
    for (const int id : panel.SelectedArticles) {
        TXMLItem *article = CachePath(QStringLiteral("AUParams"))->NamedItem(QString::number(id));
        for (int v = 0; v < article->SubItemCount(); ++v) {
            TXMLItem *param = article->SubItems(v);
            if (param->NamedItem(QStringLiteral("Scope"))->AsInteger() == 1)
                SetGlobalParamChecked(param->NamedItem(QStringLiteral("NAME"))->Text().toUpper(), true,
                                      param->NamedItem(QStringLiteral("Value"))->AsFloat());
        }
    }
}
