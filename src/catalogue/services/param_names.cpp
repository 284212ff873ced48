/*
 * Rewrites older parameter names and logical words in catalogue texts by plain text replacement
 * from fixed tables. The mode picks the table for the names whose meaning depends on the object;
 * the other tables apply in every mode. Parameter lists are taken apart at the commas, and their
 * values go through the same replacement as formulas.
 */
#include "catalogue/services/param_names.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {

using Replacement = std::pair<const char *, const char *>;

// "[TP]" goes before "[T]" could touch it only if "[T]" matched inside it,
// which it cannot: the bracket closes the name.
constexpr std::array<Replacement, 2> Always = {{{"[Q]", "[Кво]"}, {"[L]", "[Длина]"}}};
constexpr std::array<Replacement, 2> Opening = {{{"[W]", "[Ширина]"}, {"[H]", "[Высота]"}}};
// "[T1]" and "[SHTULP]" both end as "[Штульп]", so the change cannot be reversed from the text.
constexpr std::array<Replacement, 6> Sash = {{{"[W]", "[ШСФ]"},
                                              {"[H]", "[ВСФ]"},
                                              {"[T]", "[ТипОткрывания]"},
                                              {"[TP]", "[КодОткрывания]"},
                                              {"[T1]", "[Штульп]"},
                                              {"[SHTULP]", "[Штульп]"}}};
// The spaces belong to the match: "A AND B" changes, a name with AND inside it does not.
constexpr std::array<Replacement, 3> Words = {{{" AND ", " И "}, {" OR ", " ИЛИ "}, {"NOT(", "НЕ("}}};

template <std::size_t N>
void Apply(QString &Text, const std::array<Replacement, N> &Table)
{
    for (const auto &[from, to] : Table)
        Text.replace(QString::fromUtf8(from), QString::fromUtf8(to), Qt::CaseSensitive);
}

} // namespace

QString ReplacePrmvalues(const QString &Text, int Mode)
{
    QString text = Text;
    Apply(text, Always);
    if (Mode == ParamNamesOpening)
        Apply(text, Opening);
    else if (Mode == ParamNamesSash)
        Apply(text, Sash);
    Apply(text, Words);
    return text;
}

QString ReplaceParams(const QString &Params, int Mode)
{
    if (Params.isEmpty())
        return Params;
    QStringList entries = Params.split(QLatin1Char(','));
    for (QString &entry : entries) {
        // Only the first "=" divides name from value, so a value may contain comparisons of its
        // own.
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        QString name = equals < 0 ? entry : entry.left(equals);
        const QString value = equals < 0 ? QString() : ReplacePrmvalues(entry.mid(equals + 1), Mode);
        if (name.toUpper() == QLatin1String("Q"))
            name = QStringLiteral("Кво");
        else if (name.toUpper() == QLatin1String("L"))
            name = QStringLiteral("Длина");
        // In any mode "q=[L]" becomes "Кво=[Длина]", and "X=" becomes "X".
        entry = value.isEmpty() ? name : name + QLatin1Char('=') + value;
    }
    return entries.join(QLatin1Char(','));
}
