/*
 * Turns a comma-separated list of values into check boxes and back. IdListCandidates makes the
 * rows from records or fixed entries, LoadIdList ticks those whose value is in the list, and
 * ReadIdList joins the ticked values or gives a marker for all or none. RulesOf supplies the
 * prefix, the all box rule and the markers, so loading and reading have to name the same kind.
 * NamesFromIds stands apart and turns a list into names for display.
 */
#include "catalogue/id_lists.h"

#include "foundation/lang/translation.h"

#include <QStringList>

namespace {

// Boxes stand 20 pixels apart; the all box takes the first row when offered.
int RowTop(int Row, bool BelowAllBox)
{
    // Row counts from 1: row 1 stands at 5, or at 25 below the all box.
    return 20 * Row - 15 + (BelowAllBox ? 20 : 0);
}

IdListRow Fixed(int Value, const QString &Caption)
{
    const QString text = QString::number(Value);
    return {text, text, Caption};
}

IdListRow White()
{
    return {QStringLiteral("0"), QStringLiteral("0"), TranslateText(QStringLiteral("{Белый}"))};
}

} // namespace

const IdListRules &RulesOf(IdListKind Kind)
{
    const QString none = QStringLiteral("x");
    const QString a = QStringLiteral("a");
    const QString n = QStringLiteral("n");
    // The kind's number is the index into this table, so the entries must stand in the order of
    // IdListKind, one for each kind. A new kind needs its entry at the same place.
    static const QList<IdListRules> rules = {
        {QStringLiteral("PS"), AllBoxRule::EmptyWithOfferAll, {}, none},
        {QStringLiteral("CT"), AllBoxRule::EmptyOrA, a, n},
        {QStringLiteral("CT"), AllBoxRule::Empty, {}, none},
        {QStringLiteral("FS"), AllBoxRule::EmptyWithOfferAll, {}, none},
        {QStringLiteral("UT"), AllBoxRule::EmptyOrA, a, n},
        {QStringLiteral("UT"), AllBoxRule::Empty, {}, none},
        {QStringLiteral("ColorT"), AllBoxRule::A, a, n},
        {QStringLiteral("ColorT"), AllBoxRule::Empty, {}, none},
        {QStringLiteral("ColorM"), AllBoxRule::Empty, {}, none, true},
        {QStringLiteral("ColorCT"), AllBoxRule::Empty, {}, none, true},
        {QStringLiteral("PANETYPE"), AllBoxRule::Empty, {}, none},
    };
    return rules.at(static_cast<int>(Kind));
}

bool IsListMember(const QString &List, const QString &Value)
{
    // The commas around both texts make whole members match: "1" is not found in "12,31". Blanks
    // count, so "1, 2" does not hold "2", and an empty value is found in an empty list.
    const QString list = u',' + List + u',';
    const QString member = u',' + Value + u',';
    return list.contains(member);
}

QList<IdListRow> IdListCandidates(IdListKind Kind, const QList<IdListRow> &Records, const QString &MassColourCaption)
{
    // The kinds with fixed rows return here and ignore Records.
    switch (Kind) {
    case IdListKind::MassColours:
        return {Fixed(1, TranslateText(QStringLiteral("{белый}"))), Fixed(2, MassColourCaption)};
    case IdListKind::LamSides:
        return {Fixed(1, TranslateText(QStringLiteral("{наружная}"))),
                Fixed(2, TranslateText(QStringLiteral("{внутренняя}"))),
                Fixed(3, TranslateText(QStringLiteral("{двухсторонняя}")))};
    default:
        break;
    }
    QList<IdListRow> result;
    const bool white = Kind == IdListKind::LamCodes || Kind == IdListKind::LamPositions;
    if (white)
        result.append(White());
    for (qsizetype i = 0; i < Records.size(); ++i) {
        IdListRow row = Records.at(i);
        switch (Kind) {
        case IdListKind::ConstrTypePositions:
        case IdListKind::SealPositions:
            // The value is the record's place from 0, so a stored list keeps its meaning only
            // while Records come in the same order.
            row.Value = QString::number(i);
            break;
        case IdListKind::LamPositions:
            // White already holds 0, so the records count from 1.
            row.Value = QString::number(i + 1);
            break;
        case IdListKind::PaneThicknesses:
            // The key, which ends the box's name, becomes the position, while Value stays as it
            // came and is what the list stores.
            row.Key = QString::number(i + 1);
            row.Caption = row.Value + TranslateText(QStringLiteral("{мм}"));
            break;
        default:
            break;
        }
        result.append(row);
    }
    return result;
}

IdListBoxes LoadIdList(IdListKind Kind, const QList<IdListRow> &Candidates, const QString &List, bool OfferAll)
{
    const IdListRules &rules = RulesOf(Kind);
    IdListBoxes boxes;
    boxes.All.Name = rules.Prefix;
    boxes.All.Caption = TranslateText(QStringLiteral("{Все}"));
    boxes.All.Top = 5;
    boxes.All.Visible = OfferAll;
    switch (rules.AllOnLoad) {
    case AllBoxRule::EmptyWithOfferAll:
        // ReadIdList goes by Checked and not by Visible, so a hidden tick would still be read as
        // all. For these kinds an empty list therefore ticks the box only when it is offered.
        boxes.All.Checked = List.isEmpty() && OfferAll;
        break;
    case AllBoxRule::EmptyOrA:
        boxes.All.Checked = List.isEmpty() || List == QLatin1String("a");
        break;
    case AllBoxRule::Empty:
        boxes.All.Checked = List.isEmpty();
        break;
    case AllBoxRule::A:
        // Here an empty list means that nothing is ticked; "a" alone stands for all.
        boxes.All.Checked = List == QLatin1String("a");
        break;
    }
    for (qsizetype i = 0; i < Candidates.size(); ++i) {
        const IdListRow &row = Candidates.at(i);
        IdListBox box;
        box.Name = rules.Prefix + row.Key;
        box.Caption = row.Caption;
        box.Value = row.Value;
        box.Top = RowTop(int(i) + 1, OfferAll && !rules.Fixed);
        box.Checked = IsListMember(List, row.Value);
        box.Visible = !rules.Fixed || OfferAll;
        boxes.Candidates.append(box);
    }
    return boxes;
}

QString ReadIdList(IdListKind Kind, const IdListBoxes &Boxes, const std::optional<QString> &AllMarker,
                   const std::optional<QString> &NoneMarker)
{
    const IdListRules &rules = RulesOf(Kind);
    // The all box outweighs the candidates, ticked or not. A marker given by the caller replaces
    // the kind's own even when it is an empty string.
    if (Boxes.All.Checked)
        return AllMarker.value_or(rules.AllResult);
    QStringList values;
    for (const IdListBox &box : Boxes.Candidates) {
        if (box.Checked)
            values.append(box.Value);
    }
    // Nothing ticked gives a marker and not simply an empty list, which LoadIdList can take for
    // all.
    return values.isEmpty() ? NoneMarker.value_or(rules.NoneResult) : values.join(u',');
}

QString NamesFromIds(const QString &List, const std::optional<QString> &AllMarker,
                     const std::function<std::optional<QString>(int ID)> &NameOf)
{
    QStringList names;
    // A marker such as "a" adds its caption here and is then passed over below because it is no
    // number. A list "x" that is not the marker gives an empty text.
    if (AllMarker && List == *AllMarker)
        names.append(TranslateText(QStringLiteral("{Все}")));
    for (const QString &value : List.split(u',')) {
        bool number = false;
        const int id = value.toInt(&number);
        if (!number)
            continue;
        // An ID without a name is left out, so the result can hold fewer names than the list has
        // members.
        if (const std::optional<QString> name = NameOf(id))
            names.append(*name);
    }
    return names.join(QStringLiteral(", "));
}
