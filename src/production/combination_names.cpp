/*
 * Turns the properties of a construction into the texts that name its combination, and joins the
 * chosen ones into a single key.
 */
#include "combination_names.h"

#include "foundation/lang/translation.h"

QString GetItemName(const SplitSwitches &Switches, const SplitValues &Values)
{
    // This order defines what each index of SplitSwitches means.
    const std::array<const QString *, 6> texts{&Values.PS, &Values.CT, &Values.MN,
                                               &Values.LT, &Values.UT, &Values.TN};
    QString result;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!Switches[i] || texts[i]->isEmpty())
            continue;
        // Skipped values leave no gap: "A", an empty text and "C" give "A / C".
        if (!result.isEmpty())
            result += QStringLiteral(" / ");
        result += *texts[i];
    }
    return result.isEmpty() ? QStringLiteral("*") : result;
}

int ModelKind(int MT, int U90, int ARKA)
{
    constexpr int GraphicEditorModel = 7;
    if (MT != GraphicEditorModel)
        return MT;
    // U90 is tested first, so ARKA has no effect when it is 0.
    if (U90 == 0)
        return 0;
    return ARKA != 0 ? 4 : 2;
}

QString ModelKindName(int Kind)
{
    // Indexed by kind; kind 1 has an empty name, and 0 and 3 share one.
    static const std::array<const char *, 8> names{"{Прямоугольное}", "",       "{Многоугольник}", "{Прямоугольное}",
                                                   "{Арочное}",       "{Перегородка}", "{Круг}",     "{НГР}"};
    if (Kind < 0 || Kind >= int(names.size()))
        return {};
    // The batch's combinations name the kind in the user's language.
    return TranslateText(QString::fromUtf8(names[std::size_t(Kind)]));
}

QString SplitPrefix(const QString &DevNameFull)
{
    QString prefix = DevNameFull;
    return prefix.remove(u'*');
}
