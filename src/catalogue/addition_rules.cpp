/*
 * Holds the fixed tables and conversion rules for additions: types, opening codes, older stored
 * values and the texts of per-size objects. The functions work on their arguments alone, except
 * AddKUParam, which writes to a data set. Opening codes and mullion kinds share one
 * comma-separated text in which a minus marks the kinds, and the code that writes it and the two
 * membership tests must agree on that form. A fixed-size list is expanded first; its sizes then
 * supply the articles, names and width conditions.
 */
#include "catalogue/addition_rules.h"

#include "catalogue/id_lists.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <cmath>

namespace {

const char *const OpeningParams = "Ширина,Высота,ШСФ,ВСФ,ШСтворки,ВСтворки,ТипОткрывания,КодОткрывания,Штульп";

// The opening codes an older sash kind stood for.
const char *const KindCodes[] = {"1,2",      "8",     "9,10", "1,2,8", "1,2,9,10",
                                 "8,9,10", "1,2,4,8,9,10,6,5,11,12,13,14"};

std::optional<int> Integer(const QString &Text)
{
    bool ok = false;
    const int value = Text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The sizes one item of a fixed-size list stands for; none when it reads as
// no number.
QList<int> ItemSizes(const QString &Item)
{
    // For "100-300*100" dash is 3 and star is 7, so the parts read 100, 300 and 100 and the sizes
    // are 100, 200 and 300. Without a star, "100-300" is tried as one number and gives nothing.
    const int dash = int(Item.indexOf(QLatin1Char('-')));
    const int star = int(Item.indexOf(QLatin1Char('*')));
    if (dash < 0 || star < 0) {
        const std::optional<int> size = Integer(Item);
        return size ? QList<int>{*size} : QList<int>{};
    }
    if (star < dash)
        return {};
    const std::optional<int> from = Integer(Item.left(dash));
    const std::optional<int> to = Integer(Item.mid(dash + 1, star - dash - 1));
    const std::optional<int> step = Integer(Item.mid(star + 1));
    // A step of 0 or less would never reach the end of the range.
    if (!from || !to || !step || *step <= 0)
        return {};
    QList<int> sizes;
    // The counter is 64-bit so that adding the step to a size near the int limit cannot overflow.
    for (qint64 size = *from; size <= *to; size += *step)
        sizes << int(size);
    return sizes;
}

} // namespace

const QList<AdditionType> &AdditionTypes()
{
    // Rows must stay in TIP order without gaps, because AdditionTypeOf takes row Tip - 1 instead
    // of searching.
    static const QList<AdditionType> types = {
        {1, "1 - погонажные", AdditionPage::Linear, "Длина,Ширина,Глубина"},
        {2, "2 - штучные", AdditionPage::Piece, ""},
        {3, "3 - фурнитурные", AdditionPage::Fitting,
         "ШСФ,ВСФ,ШСтворки,ВСтворки,ТипОткрывания,КодОткрывания,Штульп"},
        {4, "4 - сендвичи", AdditionPage::Coating, "Ширина,Высота"},
        {5, "5 - москитки", AdditionPage::OpeningNet, OpeningParams},
        {6, "6 - пленки на пакеты", AdditionPage::Coating, "Ширина,Высота"},
        {7, "7 - произвольная позиция", AdditionPage::None, ""},
        {8, "8 - стеклопакет вручную", AdditionPage::None, "Ширина,Высота"},
        {9, "9 - жалюзи", AdditionPage::OpeningBlind, "Ширина,Высота"},
        {10, "10 - больше не поддерживается", AdditionPage::None, ""},
        {11, "11 - опция заказа", AdditionPage::None, ""},
    };
    return types;
}

std::optional<AdditionType> AdditionTypeOf(int Tip)
{
    const QList<AdditionType> &types = AdditionTypes();
    if (Tip < 1 || Tip > types.size())
        return std::nullopt;
    return types.at(Tip - 1);
}

QString AdditionObjectParams(int Tip)
{
    const std::optional<AdditionType> type = AdditionTypeOf(Tip);
    return type ? QString::fromUtf8(type->Params) : QString();
}

int NormalisedDiscountCode(double Demont, int Tip)
{
    if (Demont < 0)
        return int(std::lround(Demont));
    return Tip == 2 || Tip == 3 || Tip == 4 ? -1 : -2;
}

std::optional<MountingValue> ConvertMounting(double Mont)
{
    // For example, 0.15 becomes MPERCENT 15, 250 becomes MQTY 250 and -30 becomes MLENGTH 30.
    // Exactly 1 counts as a price, not as 100 percent.
    if (Mont > 0 && Mont < 1)
        return MountingValue{"MPERCENT", Mont * 100};
    if (Mont >= 1)
        return MountingValue{"MQTY", Mont};
    if (Mont < 0)
        return MountingValue{"MLENGTH", -Mont};
    return std::nullopt;
}

std::optional<std::pair<int, int>> OpeningAllowances(const QString &SKSSize)
{
    // A plain number is tried first: 8060 gives 80 and 60. This form has room for a second
    // allowance of at most 99; the text form has no such limit.
    if (const std::optional<int> whole = Integer(SKSSize))
        return std::pair{*whole / 100, *whole % 100};
    // The star is preferred, so "80*-5" keeps its minus and gives 80 and -5; the dash splits only
    // a text without a star.
    int split = int(SKSSize.indexOf(QLatin1Char('*')));
    if (split < 0)
        split = int(SKSSize.indexOf(QLatin1Char('-')));
    if (split < 0)
        return std::nullopt;
    const std::optional<int> width = Integer(SKSSize.left(split));
    const std::optional<int> height = Integer(SKSSize.mid(split + 1));
    if (!width || !height)
        return std::nullopt;
    return std::pair{*width, *height};
}

QString OpeningAllowancesText(int Width, int Height)
{
    return QString::number(Width) + QLatin1Char('*') + QString::number(Height);
}

const QList<SashCode> &OpeningCodes()
{
    static const QList<SashCode> codes = {
        {1, "{Поворотная левая}"},   {2, "{Поворотная правая}"},    {4, "{Откидная наоборот}"},
        {5, "{Сдвижная в лев./прав.}"}, {6, "{Глухая створка}"},     {8, "{Откидная}"},
        {9, "{П-откидная левая}"},   {10, "{П-откидная правая}"},   {11, "{Сдвижная влево}"},
        {12, "{Сдвижная вправо}"},   {13, "{П-сдвижная влево}"},    {14, "{П-сдвижная вправо}"},
    };
    return codes;
}

const QList<SashCode> &MullionKinds()
{
    static const QList<SashCode> kinds = {{0, "{Без штульпа}"}, {1, "{Штульповая }"}, {2, "{Штульповая рабочая}"}};
    return kinds;
}

const QStringList &SashKindItems()
{
    static const QStringList items = {
        QStringLiteral("Повортные"),           QStringLiteral("Откидные"),
        QStringLiteral("Пов.-откидные"),       QStringLiteral("Поворотные+Откидные"),
        QStringLiteral("Поворотные+Пов.-Откидные"), QStringLiteral("Откидные+Пов.-Откидные"),
        QStringLiteral("Любые")};
    return items;
}

QString OpeningSCodes(const QString &SCodes, int SashKind)
{
    if (!SCodes.isEmpty())
        return SCodes;
    QString codes;
    // The kind is an index into KindCodes, which must keep the order of SashKindItems. Kind 4
    // gives "1,2,9,10,-0,-1,-2"; a kind outside the table leaves ",-0,-1,-2", so the mullion kinds
    // are present either way.
    if (SashKind >= 0 && SashKind < int(std::size(KindCodes)))
        codes = QString::fromLatin1(KindCodes[SashKind]);
    return codes + QStringLiteral(",-0,-1,-2");
}

bool HasOpeningCode(const QString &SCodes, int Code)
{
    return IsListMember(SCodes, QString::number(Code));
}

bool HasMullionKind(const QString &SCodes, int Kind)
{
    // The minus is added as text, since the number -0 would print as "0" and lose the mark that
    // sets a kind apart from an opening code.
    return IsListMember(SCodes, QStringLiteral("-") + QString::number(Kind));
}

QString SCodesText(const QList<int> &Codes, const QList<int> &Mullions)
{
    // Codes 1 and 9 with kind 0 give ",1,9,-0". With nothing ticked the text stays empty, which
    // OpeningSCodes takes as no stored choice.
    QString text;
    for (const int code : Codes)
        text += u',' + QString::number(code);
    for (const int kind : Mullions)
        text += QStringLiteral(",-") + QString::number(kind);
    return text;
}

bool AddKUParam(DataSet &Params, const QString &Name, const QStringList &Lines)
{
    if (Lines.isEmpty())
        return false;
    Params.CheckBrowseMode();
    const Field &name = *Params.FieldByName(QStringLiteral("NAME"));
    for (Params.First(); !Params.Eof(); Params.Next()) {
        if (name.AsString().compare(Name, Qt::CaseInsensitive) == 0)
            return false;
    }
    // The new ID is one above that of the last row, so the rows must stand in ID order for it to
    // be unused.
    int id = 1;
    if (!Params.IsEmpty()) {
        Params.Last();
        id = Params.FieldByName(QStringLiteral("ID"))->AsInteger() + 1;
    }
    QStringList values;
    // The lines A and B become "A=0" and "B=1", so the order of Lines decides the stored values.
    for (int i = 0; i < Lines.size(); ++i)
        values << Lines.at(i) + u'=' + QString::number(i);
    Params.Append();
    Params.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    Params.FieldByName(QStringLiteral("ZTYPE"))->SetAsInteger(2);
    Params.FieldByName(QStringLiteral("NAME"))->SetAsString(Name);
    Params.FieldByName(QStringLiteral("SCOPE"))->SetAsInteger(0);
    Params.FieldByName(QStringLiteral("ZRESULT"))->SetAsInteger(1);
    Params.FieldByName(QStringLiteral("VALUES"))->SetAsString(values.join(u'\n'));
    Params.Post();
    return true;
}

QList<int> FixedSizes(const QString &WSIZES)
{
    QString list = WSIZES;
    list.remove(QLatin1Char(' '));
    // The leading 0 opens the first size's range and is never built.
    QList<int> sizes{0};
    for (const QString &item : list.split(u',')) {
        for (const int size : ItemSizes(item)) {
            // Overlapping ranges add a size once: "100-300*100,200,450" gives 100, 200, 300 and
            // 450. A typed 0 is dropped too, as the list already starts with one.
            if (!sizes.contains(size))
                sizes << size;
        }
    }
    return sizes.mid(1);
}

QString SizeArticle(const QString &Mat, int Size)
{
    QString article = Mat + u'.' + QString::number(Size);
    // A Mat ending in a dot would give two: "AB." with 300 makes "AB..300", which becomes
    // "AB.300".
    return article.replace(QStringLiteral(".."), QStringLiteral("."));
}

QString SizeObjectName(const QString &Name, int Size)
{
    return Name + u' ' + QString::number(Size) + QStringLiteral("мм.");
}

QString SizeCondition(int Previous, int Size)
{
    // Open below and closed above, so neighbouring sizes do not overlap: after 100, size 200 takes
    // widths over 100 up to and including 200.
    return QStringLiteral("[Ширина]>%1 и [Ширина]<=%2").arg(Previous).arg(Size);
}
