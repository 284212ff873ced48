/*
 * Works out texts, numbers and orderings for bulk changes from plain arguments. The functions do
 * not call one another and keep no state between calls. Row values come in only through the
 * callback given to FillValueTemplate, and the rate formula goes to the expression evaluator.
 */
#include "catalogue/bulk_values.h"

#include "foundation/formula/expression_evaluator.h"

#include <QSet>

#include <algorithm>

QString FillValueTemplate(const QString &Template,
                          const std::function<std::optional<QString>(const QString &Field)> &FieldText)
{
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = Template.indexOf(u'[', from);
        const qsizetype close = open < 0 ? -1 : Template.indexOf(u']', open);
        if (close < 0)
            break;
        // With ID 7 and no field Q, "P[ID]-[Q]" gives "P7-[Q]": the text from the failed bracket
        // on is not yet copied and is added after the loop.
        const std::optional<QString> text = FieldText(Template.mid(open + 1, close - open - 1));
        if (!text)
            break;
        result += Template.mid(from, open - from) + *text;
        from = close + 1;
    }
    return result + Template.mid(from);
}

QString AppendedValue(const QString &Current, const QString &Answer)
{
    // An answer of "-" alone empties the field.
    if (Answer.startsWith(u'-'))
        return Answer.mid(1);
    if (Answer.isEmpty())
        return Current;
    return Current.isEmpty() ? Answer : Current + u',' + Answer;
}

std::optional<double> TransferMultiple(int Length, int ConversionFactor)
{
    if (Length <= 0 || ConversionFactor <= 0)
        return std::nullopt;
    return double(Length) / ConversionFactor;
}

double BaseCurrencyValue(const QString &Formula)
{
    const double value = EvaluateExpression(Formula);
    // A typed -4 gives 0.25; 0 takes the first branch, so it is not divided by.
    return value >= 0 ? value : -1 / value;
}

QString ArticleFromName(const QString &Name, int Blanks)
{
    const QString name = QString(Name).replace(QStringLiteral("  "), QStringLiteral(" "));
    if (Blanks <= 0)
        return name;
    qsizetype at = name.size();
    for (int n = 0; n < Blanks; ++n) {
        // Qt takes a start of -1 as the last character, so after a blank at position 0 the search
        // must stop here or it would begin again from the end.
        at = at > 0 ? name.lastIndexOf(u' ', at - 1) : -1;
        if (at < 0)
            return name;
    }
    return name.mid(at + 1);
}

int ThicknessFromName(const QString &Name)
{
    int thickness = 0;
    int run = 0;
    bool inRun = false;
    // The added blank closes a run of digits that ends the name; without it the last 4 of "4-16-4"
    // would not be counted.
    const QString text = Name + u' ';
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            // A run too long for a thickness stops growing instead of overflowing.
            if (run < 100000000)
                run = run * 10 + (c.unicode() - u'0');
            inRun = true;
        } else if (inRun) {
            thickness += run;
            run = 0;
            inRun = false;
        }
    }
    return thickness;
}

QString FittingsCellCondition(int WidthFrom, int WidthTo, int HeightFrom, int HeightTo)
{
    if (WidthTo == 0 || HeightTo == 0)
        return QStringLiteral("1=0");
    return QStringLiteral("[ШСФ]>%1 AND [ШСФ]<=%2 AND [ВСФ]>%3 AND [ВСФ]<=%4")
        .arg(WidthFrom)
        .arg(WidthTo)
        .arg(HeightFrom)
        .arg(HeightTo);
}

QList<int> RepricingOrder(const QHash<int, int> &PriceSources, QList<int> *Unpriced)
{
    QList<int> ids = PriceSources.keys();
    std::sort(ids.begin(), ids.end());
    // 0 counts as done from the start, so objects without a source are ready at once. If 1 takes
    // its price from 3, 3 from 2 and 2 from none, the first pass appends 2 and 3 and the second
    // appends 1.
    QSet<int> done{0};
    QList<int> order;
    for (bool progress = true; progress && order.size() < ids.size();) {
        progress = false;
        for (const int id : ids) {
            if (!done.contains(id) && done.contains(PriceSources.value(id))) {
                done.insert(id);
                order.append(id);
                progress = true;
            }
        }
    }
    if (Unpriced) {
        Unpriced->clear();
        for (const int id : ids)
            if (!done.contains(id))
                Unpriced->append(id);
    }
    return order;
}
