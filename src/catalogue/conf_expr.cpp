/*
 * Prepares the boxes a user ticks and turns ticked values into condition text. CatalogueBoxes
 * makes boxes from table rows and GPEntries makes entries from the additions' values;
 * GenerateConfExpr merges groups by variable and writes the expression. The functions work on
 * their arguments alone and keep no state.
 */
#include "catalogue/conf_expr.h"

#include <algorithm>

QString GenerateConfExpr(const QList<ConfGroup> &Groups)
{
    QList<ConfGroup> nodes;
    for (const ConfGroup &group : Groups) {
        auto node = std::find_if(nodes.begin(), nodes.end(),
                                 [&group](const ConfGroup &n) { return n.Variable == group.Variable; });
        if (node == nodes.end()) {
            // A group without values opens no node, so its Negated is ignored. The first group of
            // a variable that has values decides the negation for all of them.
            if (group.Values.isEmpty())
                continue;
            nodes.append({group.Variable, {}, group.Negated});
            // Appending can move the list's storage, so the iterator is taken anew.
            node = nodes.end() - 1;
        }
        for (const QString &value : group.Values) {
            if (!node->Values.contains(value))
                node->Values.append(value);
        }
    }
    QStringList texts;
    for (const ConfGroup &node : nodes) {
        QStringList terms;
        for (const QString &value : node.Values)
            terms << QStringLiteral("[") + node.Variable + QStringLiteral("]=") + value;
        QString text = terms.join(QStringLiteral(" ИЛИ "));
        if (terms.size() > 1)
            text = QStringLiteral("(") + text + QStringLiteral(")");
        if (node.Negated) {
            // One value 5 of variable A turns "[A]=5" into "[A]<>5"; the values 5 and 6 give
            // "НЕ([A]=5 ИЛИ [A]=6)".
            if (terms.size() == 1)
                text.replace(text.indexOf(QLatin1Char('=')), 1, QStringLiteral("<>"));
            else
                text.prepend(QStringLiteral("НЕ"));
        }
        texts << text;
    }
    return texts.join(QStringLiteral(" И "));
}

QList<ConfBox> CatalogueBoxes(const QList<ConfRow> &Rows, bool ByPosition)
{
    QList<ConfBox> boxes;
    for (int i = 0; i < Rows.size(); ++i) {
        const QString value = ByPosition ? QString::number(i) : Rows[i].Key;
        boxes.append({Rows[i].ID, value + QStringLiteral(" - ") + Rows[i].Name, value});
    }
    return boxes;
}

QString GPEntry::ValueText() const
{
    // Fifteen significant digits write 0.1 as "0.1", without a binary remainder, and the decimal
    // sign is a point in any locale.
    return QString::number(Value, 'g', 15);
}

QString GPEntry::Caption(const QString &Prefix) const
{
    return Prefix + QString::number(N) + QLatin1Char('=') + ValueText() + QStringLiteral(" - ") + Name;
}

QList<GPEntry> GPEntries(const QList<AdditionGP> &Additions, bool OnlyTip3)
{
    QList<GPEntry> entries;
    for (const AdditionGP &addition : Additions) {
        if (OnlyTip3 && addition.Tip != 3)
            continue;
        for (int n = 1; n <= 20; ++n) {
            if (addition.GP[n - 1] > 0)
                entries.append({n, addition.GP[n - 1], addition.Name});
        }
    }
    // Entries equal in number and value stay in the order of Additions.
    std::stable_sort(entries.begin(), entries.end(), [](const GPEntry &a, const GPEntry &b) {
        return a.N != b.N ? a.N < b.N : a.Value < b.Value;
    });
    return entries;
}
