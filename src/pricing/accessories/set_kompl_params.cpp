/*
 * Turns the parameter document of a catalogue record into a list of editable parameters and writes
 * the answers back as an accessory line. The constructor parses the document once and keeps
 * pointers to its items, so FDoc has to keep those items for as long as FParameters is used. The
 * static helpers give a form its starting values and label places. PostLine then stores the
 * choices in that same document and saves it with the new line.
 */
#include "pricing/accessories/set_kompl_params.h"

#include "calc/stored/new_calc_setup.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "pricing/accessories/accessory_lines.h"

namespace {

QString ChildText(TXMLItem *Item, const char *Name)
{
    const TXMLItem *child = FindItem(Item, QString::fromLatin1(Name));
    return child ? child->Text() : QString();
}

} // namespace

SetKomplParams::SetKomplParams(DataSet &Catalogue)
    : FCatalogue(Catalogue)
{
    LoadFromBlob(FDoc, *FieldOf(Catalogue, "KUParams"), 0, 0, 0);
    TXMLItem *root = FDoc.Root();
    for (int i = 0; i < root->Count(); ++i) {
        TXMLItem *item = root->SubItems(i);
        const int type = ChildText(item, "ZType").toInt();
        // A missing or non-numeric ZType reads as 0 and is skipped here, so a position in
        // FParameters can differ from the item's position in the document.
        if (type < WholeNumber || type > Decimal)
            continue;
        FParameters.push_back({item, ChildText(item, "Name"), Kind(type), ChildText(item, "Values"),
                               ChildText(item, "ZResult").toInt()});
    }
}

QPoint SetKomplParams::LabelPlace(int Position)
{
    // Position 4 falls in column 1 of row 1: x = 167 + 16 = 183, y = 56 + 16 = 72.
    return {Position % Columns * CellWidth + Margin, Position / Columns * CellHeight + Margin};
}

int SetKomplParams::WholeNumberValue(const Parameter &P)
{
    return P.Values.trimmed().toInt();
}

QStringList SetKomplParams::ListEntries(const Parameter &P)
{
    QString lines = P.Values;
    // Dropped before the split so that lines ending in CR LF leave no CR in the entries. Blank
    // lines vanish too, so entry indexes count only the non-empty lines.
    lines.remove(QLatin1Char('\r'));
    return lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString SetKomplParams::DecimalText(const Parameter &P)
{
    try {
        return ReformatNumberText(P.Values, QStringLiteral("0.0"), false);
    } catch (const EConvertError &) {
        return QString();
    }
}

void SetKomplParams::PostLine(DataSet &Lines, const std::vector<Choice> &Choices, int Quantity)
{
    QString description;
    QString quantities;
    for (std::size_t i = 0; i < FParameters.size() && i < Choices.size(); ++i) {
        const Parameter &parameter = FParameters[i];
        const Choice &choice = Choices[i];
        parameter.Item->NamedItem(QStringLiteral("Value"))->SetText(choice.Value);
        if (parameter.Type == List)
            parameter.Item->NamedItem(QStringLiteral("ValueIndex"))->SetAsInteger(choice.Index);
        if (parameter.ZResult == 1)
            description += QStringLiteral(" x ") + choice.Value;
        else if (parameter.ZResult == 2)
            quantities += QLatin1Char('*') + choice.Value;
    }
    Lines.Append();
    ::PostLine(Lines, [&] {
        FieldOf(Lines, "NAME")->SetAsString(FieldOf(FCatalogue, "NAME")->AsString());
        // Cuts the leading " x ", three characters: the values 10 and 20 were gathered as " x 10 x
        // 20" and are stored as "10 x 20". UQTY loses its leading "*" in the same way.
        FieldOf(Lines, "UDSC")->SetAsString(description.mid(3));
        FieldOf(Lines, "UQTY")->SetAsString(quantities.mid(1));
        FieldOf(Lines, "COL")->SetAsInteger(Quantity);
        SaveToBlob(FDoc, *FieldOf(Lines, "KUParams"), 0, 0, 0);
        AddKomplToConstr(Lines, FCatalogue);
    });
}
