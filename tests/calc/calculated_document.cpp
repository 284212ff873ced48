#include "calculated_document.h"

#include "calc/document/calc_document.h"
#include "calc/state/calc_state.h"
#include "calc/document/man_data.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

#include <type_traits>
#include <variant>

namespace {

using RowMember = std::variant<QString matlist::*, int matlist::*, double matlist::*, bool matlist::*>;

struct RowField {
    const char *Name;
    RowMember Member;
};

// The fields of a material row that make its result: what, how much, at
// what price, of which element, cell, frame, sash and pane.
const RowField RowFields[] = {
    {"prof", &matlist::prof},
    {"articul", &matlist::articul},
    {"vh", &matlist::vh},
    {"pt", &matlist::pt},
    {"qty", &matlist::qty},
    {"znach", &matlist::znach},
    {"mat_type", &matlist::mat_type},
    {"recyclers", &matlist::recyclers},
    {"prize", &matlist::prize},
    {"inprize", &matlist::inprize},
    {"weight", &matlist::weight},
    {"a1", &matlist::a1},
    {"a2", &matlist::a2},
    {"pid", &matlist::pid},
    {"cid", &matlist::cid},
    {"ptypes", &matlist::ptypes},
    {"numconstrs", &matlist::numconstrs},
    {"nor", &matlist::nor},
    {"nos", &matlist::nos},
    {"nop", &matlist::nop},
    {"nok", &matlist::nok},
    {"redid", &matlist::redid},
    {"color_art", &matlist::color_art},
    {"IsNonStandart", &matlist::IsNonStandart},
};

// A text the tree's text form would lose (empty, or blank at an end) is
// quoted, as the fixture's hand-worked files write it.
QString Quoted(const QString &Text)
{
    const bool blankEnd = !Text.isEmpty() && (Text.front().isSpace() || Text.back().isSpace());
    return Text.isEmpty() || blankEnd ? QLatin1Char('"') + Text + QLatin1Char('"') : Text;
}

// Rows 0..Last of List as children R1, R2, ...; rows of quantity 0 were
// merged away or moved and are left out, as every consumer skips them.
void WriteRows(TXMLItem *Section, const MaterialList &List)
{
    int written = 0;
    for (int r = 0; r <= List.Last; ++r) {
        const matlist &row = List.Rows[size_t(r)];
        if (row.qty == 0)
            continue;
        TXMLItem *out = Section->New(QStringLiteral("R") + QString::number(++written));
        for (const RowField &field : RowFields) {
            TXMLItem *item = out->NamedItem(QString::fromLatin1(field.Name));
            std::visit(
                [&](auto Member) {
                    using Value = std::remove_cvref_t<decltype(row.*Member)>;
                    if constexpr (std::is_same_v<Value, QString>)
                        item->SetText(Quoted(row.*Member));
                    else if constexpr (std::is_same_v<Value, int>)
                        item->SetAsInteger(row.*Member);
                    else if constexpr (std::is_same_v<Value, double>)
                        item->SetAsFloat(row.*Member);
                    else
                        item->SetAsBoolean(row.*Member);
                },
                field.Member);
        }
    }
}

} // namespace

void WriteCalculatedLists(TXMLItem *Root)
{
    const CalcState &state = Calc();
    WriteRows(Root->NamedItem(QStringLiteral("CalcSpisok")), state.CalcSpisok);
    WriteRows(Root->NamedItem(QStringLiteral("KomPredList")), state.KomPredList);
    StorePanesToXML(Root->NamedItem(QStringLiteral("CalcPanes")));
}

QByteArray CalculatedDocument()
{
    CalcState &state = Calc();
    TECXMLParser document;
    TXMLItem *root = document.Root();
    root->SetName(QStringLiteral("Calculated"));
    TXMLItem *calcXML = root->NamedItem(QStringLiteral("CalcXML"));
    calcXML->CopyFrom(state.CalcXML.Root());
    calcXML->SetName(QStringLiteral("CalcXML"));
    const int packed = calcXML->IndexOfName(QStringLiteral("ManData"));
    if (packed >= 0) {
        TECXMLParser manData;
        UnpackManData(calcXML->SubItems(packed)->Text(), manData);
        calcXML->SubItems(packed)->SetText(QString());
        calcXML->SubItems(packed)->CopyFrom(manData.Root());
        calcXML->SubItems(packed)->SetName(QStringLiteral("ManData"));
    }
    WriteCalculatedLists(root);
    return document.SaveToBytes();
}
