// Feeds arbitrary bytes to the reader of the manufacturing data (ManData).
// Byte 0 chooses the form: odd, the rest is the stored text as it is; even,
// the rest is the document's XML text, packed first so that mutations reach
// the tree readers. Bytes 1..3 are the copies restored, the first copy and
// the copies stored. Refused only with the system's own exceptions; a read
// keeps the weld groups within their limit.
//
// Machining operations look their objects up in the catalogue, which needs a
// database; this target drops them and reads every other figure.

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/document/man_data.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/field_defs.h"
#include "platform/errors.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The current order and order position the weld groups are read for.
struct OrderPosition {
    OrderPosition()
    {
        for (auto [name, set] : {std::pair{"offers", &Offers}, {"constructions", &Constructions}}) {
            FieldDefList defs;
            defs.Add(QStringLiteral("ID"), FieldType::Integer);
            set->FieldDefs() = defs;
            set->CreateDataSet();
            set->Append();
            set->FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
            set->Post();
            Sets.BindDataSet(QString::fromLatin1(name), set);
        }
        Calc().BindEnvironment(&Sets);
    }
    DataSet Offers;
    DataSet Constructions;
    CalcEnvironment Sets;
};

TXMLItem *Section(TECXMLParser &Document, const char *Name)
{
    return Document.Root()->NamedItem(QString::fromLatin1(Name));
}

void DropOperations(TXMLItem *FubData)
{
    for (int i = 0; i < FubData->SubItemCount(); ++i) {
        TXMLItem *element = FubData->SubItems(i);
        for (int at; (at = element->IndexOfName(QStringLiteral("Operations"))) >= 0;)
            element->Delete(at);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static OrderPosition position;
    if (size < 4)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 4, qsizetype(size - 4));
    QString text = QString::fromLatin1(rest);
    if (data[0] % 2 == 0) {
        TECXMLParser plain;
        plain.LoadFromBytes(rest);
        text = PackManData(plain);
    }
    CalcState &state = Calc();
    state.ResetAt(CalcResetPoint::Elements);
    state.ResetAt(CalcResetPoint::Registry);
    state.CalcElements = ElementRegistry();
    try {
        TECXMLParser document;
        UnpackManData(text, document);
        TXMLItem *operations = Section(document, "FubData");
        DropOperations(operations);
        LoadMachiningOperations(operations, data[3]);
        RestoreWeldsFromXML(Section(document, "WelData"), data[1], data[2], data[3]);
    } catch (const Exception &) {
        return 0;
    }
    if (state.ProfilePieceCount > MaxWeldGroups)
        std::abort();
    return 0;
}
