#include "catalogue/object_rules.h"

#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

namespace {

QStringList Items(const QString &Params)
{
    QStringList items;
    for (const QString &item : Params.split(QLatin1Char(','))) {
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    }
    return items;
}

QString NameOf(const QString &Item)
{
    return Item.section(QLatin1Char('='), 0, 0).trimmed();
}

QString ValueOf(const QString &Item)
{
    const int equals = Item.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : Item.mid(equals + 1);
}

std::optional<double> BareNumber(const QString &Text)
{
    QString number = Text.trimmed();
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

ParamCheckResult CheckParams(int ChildID, int OwnerID, QString ChildParams, QString OwnerParams,
                             const QString &LinkParams, const ObjectParamsReader &ReadParams)
{
    if (OwnerParams.isEmpty() && ReadParams)
        OwnerParams = ReadParams(OwnerID);
    if (ChildParams.isEmpty() && ReadParams)
        ChildParams = ReadParams(ChildID);
    bool ownerCounts = false;
    for (const QString &item : Items(OwnerParams))
        ownerCounts = ownerCounts || NameOf(item).compare(QStringLiteral("кво"), Qt::CaseInsensitive) == 0;

    TECXMLParser scratch;
    TXMLItem &nodes = *scratch.Root();
    for (const QString &item : Items(ChildParams))
        nodes.GetNamedItem(NameOf(item))->GetNamedItem(QStringLiteral("DefValue"))->SetText(ValueOf(item));

    ParamCheckResult result;
    result.LinkParams = LinkParams;
    if (const std::optional<double> count = BareNumber(LinkParams)) {
        const QString n = QString::number(*count, 'g', 15);
        result.LinkParams = ownerCounts ? QStringLiteral("КВО=[КВО]*") + n : QStringLiteral("КВО=") + n;
    }
    for (const QString &item : Items(result.LinkParams)) {
        const QString name = NameOf(item);
        if (nodes.IndexOfName(name) < 0) {
            nodes.GetNamedItem(name)->GetNamedItem(QStringLiteral("Status"))
                ->SetText(TranslateText(QStringLiteral("{параметр не найден}")));
            result.Failed = true;
        }
        TXMLItem &node = *nodes.GetNamedItem(name);
        node.GetNamedItem(QStringLiteral("Formula"))->SetText(item);
        const QString value = ValueOf(item);
        node.GetNamedItem(QStringLiteral("value"))
            ->SetText(value.isEmpty() ? node.GetNamedItem(QStringLiteral("defvalue"))->Text() : value);
    }
    if (!result.Failed)
        return result;

    const QString eol = QStringLiteral("\r\n");
    QString report = TranslateText(QStringLiteral("{Внимание! Ошибка при установки значений параметров объекта!}")) +
                     eol + eol + TranslateText(QStringLiteral("{Параметры: }")) + result.LinkParams + eol + eol +
                     TranslateText(QStringLiteral("{Обработка:}")) + eol + eol;
    for (int i = 0; i < nodes.Count(); ++i) {
        TXMLItem &node = *nodes.SubItems(i);
        QString line = node.Name();
        const int value = node.IndexOfName(QStringLiteral("value"));
        if (value >= 0 && !node.SubItems(value)->Text().isEmpty())
            line += QStringLiteral(" = ") + node.SubItems(value)->Text();
        const int status = node.IndexOfName(QStringLiteral("Status"));
        if (status >= 0 && !node.SubItems(status)->Text().isEmpty())
            line += QStringLiteral(" - ") + node.SubItems(status)->Text();
        report += line + eol;
    }
    result.Report = report;
    return result;
}

ObjectPrices ComputeObjectPrices(const ObjectPriceInputs &In)
{
    ObjectPrices out;
    for (int k = 0; k < 3; ++k) {
        out.ZeroRate = out.ZeroRate || (In.Cost[k] != 0 && In.CostRate[k] == 0) ||
                       (In.Sale[k] != 0 && In.SaleRate[k] == 0);
    }
    out.BaseCost = (In.CostRate[0] * In.Cost[0] + In.SourceCost + In.CostRate[1] * In.Cost[1] +
                    In.CostRate[2] * In.Cost[2]) *
                   In.BaseValue;
    if (!In.Margin)
        return out;
    out.Priced = true;
    const double m = *In.Margin;
    if (In.ByCurrencyRates) {
        for (int k = 0; k < 3; ++k)
            out.CurrencyPrices[k] = In.Sale[k] + m * (In.Cost[k] + In.SourceAmounts[k]);
        return out;
    }
    double sum = m * In.SourceCost;
    for (int k = 0; k < 3; ++k)
        sum += m * In.SaleRate[k] * In.Cost[k] + In.SaleRate[k] * In.Sale[k];
    out.GoodP_o5 = sum * In.BaseValue;
    return out;
}

QList<FilledLink> LaminationLinks(const QString &Name, const QStringList &Suffixes,
                                  const QList<LaminationType> &Types, const ObjectFinder &Find)
{
    // Suffix index (LP1 = 0), the plain condition and the coloured tail, in
    // the order the links are made.
    struct Rule {
        int Suffix;
        const char *Plain;
        const char *Tail;
    };
    static const Rule rules[] = {
        {0, "[Цвет]>0 И [Ламинация]=1", " И [Ламинация]=1"},
        {1, "[Цвет]>0 И [Ламинация]=2", " И [Ламинация]=2"},
        {2, "[Цвет]>0 И [Ламинация]=3 И [Масса]=1", " И [Ламинация]=3 И [Масса]=1"},
        {4, "[Цвет]>0 И ([Ламинация]=1 ИЛИ [Ламинация]=3) И [Масса]=1",
         " И ([Ламинация]=1 ИЛИ [Ламинация]=3) И [Масса]=1"},
        {3, "[Цвет]>0 И ([Ламинация]=2 ИЛИ [Ламинация]=3) И [Масса]=1",
         " И ([Ламинация]=2 ИЛИ [Ламинация]=3) И [Масса]=1"},
        {5, "[Цвет]>0 И [Масса]=2", " И [Масса]=2"},
    };
    const QString length = QStringLiteral("Длина=[Длина]");
    QList<FilledLink> links;
    auto add = [&](const QString &Member, const QString &Condition) {
        if (const int id = Find(Member))
            links.append({id, length, Condition});
    };
    for (const Rule &rule : rules) {
        const QString suffix = Suffixes.value(rule.Suffix);
        if (!suffix.isEmpty())
            add(Name + suffix, QString::fromUtf8(rule.Plain));
    }
    for (const LaminationType &type : Types) {
        if (type.Code <= 0)
            continue;
        for (const Rule &rule : rules) {
            const QString suffix = Suffixes.value(rule.Suffix);
            if (!suffix.isEmpty())
                add(Name + suffix + QLatin1Char(' ') + type.Name,
                    QStringLiteral("[Цвет]=") + QString::number(type.Code) + QString::fromUtf8(rule.Tail));
        }
    }
    return links;
}

QList<GlassUnitMember> GlassUnitMembers(const QString &Name, const ObjectFinder &Find)
{
    QList<GlassUnitMember> members;
    auto add = [&](const QString &Member) { members.append({Member, Find(Member)}); };
    add(QStringLiteral("пакет"));
    const int space = Name.indexOf(QLatin1Char(' '));
    const QStringList tokens = Name.mid(space + 1).split(QLatin1Char('-'));
    for (int i = 0; i < tokens.size(); ++i) {
        const QString token = tokens[i].trimmed();
        if (!token.isEmpty())
            add((i % 2 == 0 ? QStringLiteral("стекло ") : QStringLiteral("рамка ")) + token);
    }
    return members;
}

QStringList ArticleChoices(const QString &Name)
{
    const QStringList words = Name.split(QLatin1Char(' '));
    QStringList choices;
    for (int k = 0; k < words.size(); ++k) {
        choices << words[k];
        if (k + 1 < words.size())
            choices << words.mid(k).join(QLatin1Char(' '));
    }
    return choices;
}

QString DuplicateKey(const QString &Name)
{
    return Name.toUpper().remove(QLatin1Char(' '));
}
