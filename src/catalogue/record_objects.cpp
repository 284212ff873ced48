/*
 * Holds the rules that tie catalogue records to their calculation objects, mostly as functions
 * that turn a record kind and a name or code into names, codes or list positions. Slots and
 * presets build on the same suffixes, so an object created from a preset bears the name of one of
 * the record's positive slots. The discount functions translate between stored negative codes,
 * group numbers and list positions, and all rely on the one item list. The parameter table is
 * created first, then loaded from the record's blob, and later stored back or summed up in a line.
 */
#include "catalogue/record_objects.h"

#include "foundation/dataset/xml_blob.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

// The part of a glazing bar's name from its first blank on, blank included.
QString TailFromBlank(const QString &Name)
{
    // The blank stays on the tail so that a prefix can be joined directly: "X 26" gives " 26", and
    // "Крест" + " 26" is "Крест 26". A name without a blank gives an empty tail, leaving the bare
    // prefix as the object name.
    const int blank = Name.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : Name.mid(blank);
}

QString U(const char *Text)
{
    // The literals hold Cyrillic text in UTF-8, which a Latin-1 conversion would garble.
    return QString::fromUtf8(Text);
}

// Slots shared by profiles that are their own object.
QList<GeneratedObjectName> ProfileSlots(const QString &N)
{
    return {{1, N}, {-3, N + U("p")}, {-4, N + U("s")}, {-5, N + U("f")}, {-6, N + U("o")},
            {-7, N + U("_chl")}, {-8, N + U("l")}};
}

const QString SashParams = QStringLiteral("ШСФ,ВСФ,Штульп,ТипОткрывания,КодОткрывания");

} // namespace

QList<GeneratedObjectName> RecordObjectSlots(RecordKind Kind, const QString &N, const QString &Mat)
{
    switch (Kind) {
    case RecordKind::ProfSys:
        return {{1, N + U("_Конструкция")}, {2, N + U("_Стеклопакет")}, {3, N + U("_СтворкаВСборе")},
                {9, N + U("_Створка")},      {10, N + U("_Штапик")},     {-4, N + U("_PConstruction")},
                {-5, N + U("_Steklop")},     {-7, N + U("_OConstruction")}, {-8, N + U("_PStvorka")}};
    case RecordKind::Kompl:
        // Slots 4, 11 and 20 share one name, so the name alone does not tell which slot is meant.
        // Slot -14 is the same for every record, and -21 and -22 depend on Mat instead of N; with
        // an empty Mat they come out as "F" and "Fn".
        return {{-1, N + U("o")}, {-2, N + U("p")}, {-3, N + U("f")}, {4, N + U("_Объект")}, {11, N + U("_Объект")},
                {20, N + U("_Объект")}, {-12, N}, {-13, N + U("o")}, {-14, U("пленкаp")}, {-21, U("F") + Mat},
                {-22, U("F") + Mat + U("n")}};
    case RecordKind::Articul:
        return {{1, N}, {2, U("СтворкаВСборе_") + N}, {-3, N + U("p")}, {-4, N + U("s")},
                {-5, N + U("f")}, {-6, N + U("o")}, {-7, N + U("_chl")}, {-8, N + U("l")}};
    case RecordKind::Pane:
        return {{1, N}, {2, U("стеклопакет ") + N}, {3, N + U("n")}, {4, U("непр. стеклопакет ") + N}};
    case RecordKind::Furn:
        return {{-1, N + U("_Stvorka")}, {-2, N + U("_PStvorka")}, {3, N + U("_СтворкаВСборе")}};
    case RecordKind::Pricl:
    case RecordKind::Rassh:
        return ProfileSlots(N);
    case RecordKind::Inner: {
        const QString S = TailFromBlank(N);
        return {{1, N + U("_Объект")}, {-8, N}, {-2, N + U("p")}, {-3, U("Крест") + S}, {-4, U("Торцевик") + S},
                {-5, U("Накладка") + S}, {-6, U("Накладка внешняя") + S}, {-7, U("Накладка внутренняя") + S}};
    }
    }
    // Reached only by a value outside the enumeration, since every kind returns above.
    return {};
}

std::optional<ObjectPreset> CreatedObjectPreset(RecordKind Kind, int BoxTag, const QString &N)
{
    const QString length = U("Длина");
    switch (Kind) {
    case RecordKind::ProfSys:
        // Box tags are not slot numbers: tags 4 and 5 create the objects named in slots 9 and 10.
        // A new box needs its name in both functions, or the created object will not be among the
        // record's slots.
        switch (BoxTag) {
        case 1: return ObjectPreset{N + U("_Конструкция"), U("Ширина,Высота"), {}, {}};
        case 2: return ObjectPreset{N + U("_Стеклопакет"), U("Ширина,Высота,ВСтворке"), {}, {}};
        case 3: return ObjectPreset{N + U("_СтворкаВСборе"), U("ШСтворки,ВСтворки"), {}, {}};
        case 4: return ObjectPreset{N + U("_Створка"), length, {}, {}};
        case 5: return ObjectPreset{N + U("_Штапик"), length, {}, {}};
        default: return std::nullopt;
        }
    case RecordKind::Articul:
        // Formula and MatType are given together or not at all; the empty braces elsewhere leave
        // an empty text and a null variant.
        if (BoxTag == 1)
            return ObjectPreset{N, length, U("[Длина]"), 1000};
        if (BoxTag == 2)
            return ObjectPreset{U("СтворкаВСборе_") + N, U("ШСтворки,ВСтворки"), {}, {}};
        return std::nullopt;
    // From here on BoxTag is not looked at, as these kinds have one preset each.
    case RecordKind::Pane:
        return ObjectPreset{U("стеклопакет ") + N, U("Высота,Ширина"), U("[Высота]*[Ширина]"), 1000000};
    case RecordKind::Pricl:
    case RecordKind::Rassh:
        return ObjectPreset{N, length, U("[Длина]"), 1000};
    case RecordKind::Inner:
        return ObjectPreset{N + U("_Объект"), U("Ширина,Высота,ДлинаШпросса,КвоТСоед,КвоХСоед,КвоСекций"), {}, {}};
    case RecordKind::Kompl:
        return ObjectPreset{N + U("_Объект"), {}, {}, {}};
    case RecordKind::Furn:
        return ObjectPreset{N + U("_СтворкаВСборе"), SashParams, {}, {}};
    }
    return std::nullopt;
}

// --- discount groups -----------------------------------------------------------

namespace {

constexpr int GroupCount = 9;

// The item list and GroupPosition both have to ask this; if one of them did not, the positions
// after group 1 would be off by one.
bool WithoutGroup2(RecordKind Kind)
{
    return Kind == RecordKind::Kompl || Kind == RecordKind::Inner;
}

QString GroupName(const QStringList &Names, int Group)
{
    // Groups count from 1 and the list from 0, so Group must be at least 1. A list shorter than
    // nine names is allowed: the groups beyond its end count as unnamed.
    return Group - 1 < Names.size() ? Names.at(Group - 1) : QString();
}

// The position of a group's name in the list; -1 for an unnamed or left out group.
int GroupPosition(RecordKind Kind, const QStringList &Names, int Group)
{
    if (Group == 2 && WithoutGroup2(Kind))
        return -1;
    const QString name = GroupName(Names, Group);
    // The position is searched for, not computed, because leaving out group 2 shifts the rest: for
    // Kompl, group 3 stands at position 2, after "всегда 0" and group 1.
    return name.isEmpty() ? -1 : int(DiscountGroupItems(Kind, Names).indexOf(name));
}

// The code of group g (0 stands for "всегда 0").
int CodeOfGroup(int Group)
{
    // The first groups have codes of their own, and -3 is taken by "всегда 0". The formula starts
    // with group 4, giving -5, and ends with group 9, giving -10.
    switch (Group) {
    case 0: return -3;
    case 1: return -1;
    case 2: return -4;
    case 3: return -2;
    default: return -1 - Group;
    }
}

const QString AlwaysZero = QStringLiteral("всегда 0");

} // namespace

QStringList DiscountGroupItems(RecordKind Kind, const QStringList &Names)
{
    QStringList items{AlwaysZero};
    for (int group = 1; group <= GroupCount; ++group) {
        if (group == 2 && WithoutGroup2(Kind))
            continue;
        const QString name = GroupName(Names, group);
        // An unnamed group still takes up a place, so the items after it keep their positions.
        items << (name.isEmpty() ? QStringLiteral("-") : name);
    }
    return items;
}

int DefaultDiscountCode(RecordKind Kind)
{
    // Must name the same group as the fallback in DiscountGroupIndex: group 3 for Kompl, group 1
    // for the rest.
    return Kind == RecordKind::Kompl ? -2 : -1;
}

int DiscountGroupIndex(RecordKind Kind, const QStringList &Names, int Code)
{
    // Settled first because this item needs no name and stands at 0 for every kind.
    if (Code == -3)
        return 0;
    const bool profile = Kind == RecordKind::Pricl || Kind == RecordKind::Rassh;
    // Codes from -5 to -10 are turned back by the same formula, so -7 is group 6. Code -4 means
    // group 2 for Pricl and Rassh alone; with other kinds, and for unknown codes such as 0 or -11,
    // the kind's default group is used.
    int group = 0;
    if (Code == -1)
        group = 1;
    else if (Code == -2)
        group = 3;
    else if (Code == -4 && profile)
        group = 2;
    else if (Code <= -5 && Code >= -10)
        group = -1 - Code;
    else
        group = Kind == RecordKind::Kompl ? 3 : 1;
    return GroupPosition(Kind, Names, group);
}

int DiscountGroupCode(RecordKind Kind, const QStringList &Names, int Index)
{
    // The default's own group is missing from the order, since the starting code already stands
    // for it: 3 for Kompl, 1 for the others.
    QList<int> order;
    if (Kind == RecordKind::Kompl)
        order = {1, 0};
    else
        order = {3, 0, 2};
    for (int group = 4; group <= GroupCount; ++group)
        order << group;
    int code = DefaultDiscountCode(Kind);
    for (const int group : order) {
        // Unnamed groups come back as -1 and are passed over, so choosing a "-" item, or an Index
        // of -1, leaves the default code. For Pricl with every group named differently, Index 4 is
        // group 4 and gives -5.
        const int position = group == 0 ? 0 : GroupPosition(Kind, Names, group);
        if (position >= 0 && position == Index)
            code = CodeOfGroup(group);
    }
    return code;
}

// --- universal parameters --------------------------------------------------------

QList<ParamChoice> ParamScopeChoices(RecordKind Kind)
{
    // Value 0 is local for most kinds but tied to the opening for Pane, so a stored scope can be
    // read only together with its kind.
    switch (Kind) {
    case RecordKind::Kompl:
        return {{0, "{Локальная}"}, {1, "{Глобальная}"}, {2, "{Привязана к проему}"}};
    case RecordKind::Pane:
        return {{0, "{Привязана к проему}"}, {4, "{Шаблон формулы стеклопакета}"}};
    default:
        return {{0, "{Локальная}"}, {1, "{Глобальная}"}};
    }
}

QList<ParamChoice> ParamTypeChoices(RecordKind Kind)
{
    if (Kind == RecordKind::Pane)
        return {{1, "{Число}"}, {2, "{Выпадающий список}"}};
    return {{1, "{Целое число}"}, {2, "{Выпадающий список}"}, {3, "{Дробное число}"}, {4, "{Текст}"}};
}

QList<ParamChoice> ParamResultChoices()
{
    return {{0, "{Не используется}"}, {1, "{В обозначение}"}, {2, "{В обозначение с наименованием}"}};
}

void CreateKuParams(DataSet &Params)
{
    // The definitions are replaced while the table is closed, and cleared first so that a second
    // call does not add the fields twice.
    Params.Close();
    FieldDefList &defs = Params.FieldDefs();
    defs.Clear();
    defs.Add(QStringLiteral("ID"), FieldType::Integer);
    defs.Add(QStringLiteral("DSC"), FieldType::WideString, 255);
    defs.Add(QStringLiteral("NAME"), FieldType::WideString, 255);
    defs.Add(QStringLiteral("SCOPE"), FieldType::Integer);
    defs.Add(QStringLiteral("ZTYPE"), FieldType::Integer);
    defs.Add(QStringLiteral("ZRESULT"), FieldType::Integer);
    defs.Add(QStringLiteral("VALUES"), FieldType::WideMemo);
    defs.Add(QStringLiteral("SKIPZERRO"), FieldType::Integer);
    Params.CreateDataSet();
    const QList<QPair<const char *, const char *>> labels = {
        {"DSC", "{Наименование}"}, {"NAME", "{Переменная}"}, {"SCOPE", "{Область}"}, {"ZTYPE", "{Тип}"},
        {"ZRESULT", "{Результат}"}, {"VALUES", "{Значения}"}, {"SKIPZERRO", "{Пропускать нулевые}"}};
    // The labels wait until CreateDataSet has run, because they are set on the fields and not on
    // the definitions. ID gets none.
    for (const auto &[field, label] : labels)
        Params.FieldByName(QString::fromLatin1(field))->SetDisplayLabel(QString::fromUtf8(label));
}

void LoadKuParams(const Field &Blob, DataSet &Params)
{
    // Rows already in Params stay, here and below, so a caller who wants just this record's
    // parameters starts from an empty table.
    if (Blob.IsNull())
        return;
    TECXMLParser document;
    LoadFromBlob(document, Blob, 0, 0, 0);
    AppendToDataSet(*document.Root(), Params, false);
}

void StoreKuParams(DataSet &Params, Field &Blob)
{
    // Ends an edit still open in the current row before the rows are read out.
    Params.CheckBrowseMode();
    TECXMLParser document;
    LoadFromDataSet(*document.Root(), Params);
    SaveToBlob(document, Blob, 0, 0, 0);
}

QString KuParamsSTR(RecordKind Kind, DataSet &Params)
{
    Params.CheckBrowseMode();
    QStringList pieces;
    for (Params.First(); !Params.Eof(); Params.Next()) {
        const QString name = Params.FieldByName(QStringLiteral("NAME"))->AsString();
        const QString values = Params.FieldByName(QStringLiteral("VALUES"))->AsString();
        const int scope = Params.FieldByName(QStringLiteral("SCOPE"))->AsInteger();
        // A parameter A with values 1;2 and scope 0 reads "A=1;2" for Pane and Articul. With scope
        // 1 Pane gives "A", Articul still "A=1;2", and the other kinds "A(Г)".
        switch (Kind) {
        case RecordKind::Pane:
            pieces << (scope == 0 ? name + QLatin1Char('=') + values : name);
            break;
        case RecordKind::Articul:
            pieces << name + QLatin1Char('=') + values;
            break;
        default:
            pieces << name + (scope == 1 ? U("(Г)") : scope == 2 ? U("(ПП)") : QString());
            break;
        }
    }
    return pieces.join(QStringLiteral(", "));
}

// --- glass-unit formulas ---------------------------------------------------------

int PaneThickness(const QString &Formula)
{
    int thickness = 0;
    for (const QString &piece : Formula.split(QLatin1Char('-'))) {
        bool number = false;
        // The whole piece has to be a number: in "4-16x-4" the middle one fails and adds nothing,
        // giving 8.
        const int value = piece.trimmed().toInt(&number);
        if (number)
            thickness += value;
    }
    return thickness;
}

QString PaneSubstitutionID(const QString &Formula)
{
    const QStringList pieces = Formula.split(QLatin1Char('-'));
    QStringList kept;
    // Every second piece is dropped by position, whatever it holds: "4-10-4-12-6" gives "4-4-6".
    // Pieces are kept as written, blanks included.
    for (int i = 0; i < pieces.size(); i += 2)
        kept << pieces.at(i);
    return kept.join(QLatin1Char('-'));
}

PaneWarning PaneFormulaWarning(const QString &Formula)
{
    // Checked first, so a formula with both letters gets this warning. Both tests are
    // case-sensitive, and this letter is Cyrillic while the next is Latin.
    if (Formula.contains(U("н")))
        return {U("{Внимание! Данная формула для программы является проемом без пакета!}"),
                U("{В формуле присутствует буква \"н\"!}")};
    if (Formula.contains(QLatin1Char('p')))
        return {U("{Внимание! Данная формула для программы является сендвичем!}"),
                U("{В формуле присутствует буква \"p\"!}")};
    return {};
}

// --- lamination variants ---------------------------------------------------------

const QList<LamOption> &LamOptions()
{
    // Suffix is no key: 3, 4 and 5 each serve two options, which differ in whether the condition
    // also asks for [Масса]=1. Box tells the options apart.
    static const QList<LamOption> options = {
        {"CheckBoxN", "{Наружная}", 1, "[Ламинация]=1"},
        {"CheckBoxV", "{Внутренняя}", 2, "[Ламинация]=2"},
        {"CheckBoxDW", "{Двухстороняя на белой основе}", 3, "[Ламинация]=3 И [Масса]=1"},
        {"CheckBoxD", "{Двухстороняя}", 3, "[Ламинация]=3"},
        {"CheckBoxVD", "{Внутреняя + Двухстороняя}", 4, "[ЦЛВ]=1 И [Масса]=1"},
        {"CheckBoxND", "{Наружная + Двухстороняя}", 5, "[ЦЛН]=1 И [Масса]=1"},
        {"CheckBoxVDM", "{ВН + ДВ + Масса}", 4, "[ЦЛВ]=1"},
        {"CheckBoxNDM", "{НАР + ДВ + Масса}", 5, "[ЦЛН]=1"},
        {"CheckBoxNV", "{Одностороняя}", 10, "([Ламинация]=1 или [Ламинация]=2)"},
        {"CheckBoxDM", "{Двухстороняя в массе}", 6, "[Масса]=2"},
    };
    return options;
}

QString LamVariantArticle(const QString &Article, const QString &Suffix, bool K)
{
    // Joined before the dots are reduced, so a pair formed at the seam counts too: "12." and ".3"
    // give "12.3" without K and "12..3" with it.
    QString article = Article + Suffix;
    if (!K)
        article.replace(QStringLiteral(".."), QStringLiteral("."));
    return article;
}
