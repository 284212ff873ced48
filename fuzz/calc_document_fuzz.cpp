// Feeds arbitrary bytes, as the XML text of a stored calculation document,
// to the readers that stand on the document alone: the stored figures
// (Construction/Count, Offer/MT), the panes (Panes) rescaled to ProductQty,
// and the cell references of the texts under Cells, numbered by the copies
// of CellCounts and expanded by the offsets R, S, I, M and Z of Offsets.
// Refused only with the system's own exceptions; panes stay in their table.

#include "calc/document/calc_document.h"
#include "calc/state/calc_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The child of that name, never created.
TXMLItem *Existing(TXMLItem *Parent, const char *Name)
{
    const int at = Parent ? Parent->IndexOfName(QString::fromLatin1(Name)) : -1;
    return at < 0 ? nullptr : Parent->SubItems(at);
}

int Number(TXMLItem *Parent, const char *Name)
{
    const TXMLItem *item = Existing(Parent, Name);
    return item ? item->AsInteger() : 0;
}

void ReadCellTexts(TXMLItem *Cells)
{
    for (int i = 0; Cells && i < Cells->SubItemCount(); ++i) {
        const QString text = Cells->SubItems(i)->Text();
        ExpandCellRefs(text);
        ExpandCellRefs(ReplaceCellRefsByTable(text));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TECXMLParser document;
    document.LoadFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    TXMLItem *root = document.Root();

    CalcState &state = Calc();
    state.ResetAt(CalcResetPoint::Panes);
    state.PaneCount = 0;
    state.CalcCacheXML.Clear();
    state.CellCounts.Clear();
    if (TXMLItem *counts = Existing(root, "CellCounts"))
        state.CellCounts.Root()->CopyFrom(counts);
    try {
        TXMLItem *offsets = Existing(root, "Offsets");
        const char *letters[] = {"R", "S", "I", "M", "Z"};
        for (std::size_t i = 0; i < state.CellOffsets.size(); ++i)
            state.CellOffsets[i] = Number(offsets, letters[i]);
        state.ProductQty = Number(root, "ProductQty");
        const StoredCalcFigures figures = ReadStoredCalcFigures(root->NamedItem(QStringLiteral("Construction")),
                                                                Existing(root, "Offer"));
        if (TXMLItem *panes = Existing(root, "Panes"))
            LoadPanesFromXML(panes, figures);
        ReadCellTexts(Existing(root, "Cells"));
    } catch (const Exception &) {
        return 0;
    }
    if (state.PaneCount < 0 || state.PaneCount > PaneTable::MaxIndex)
        std::abort();
    return 0;
}
