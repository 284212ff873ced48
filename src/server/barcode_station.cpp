/*
 * Answers barcode requests whose document cannot be written back, and supplies the hidden station
 * that scans the codes of the others. The factory returns a maker, the maker a new station window,
 * and a caller reads ItemType and OrderCaption after Scan.
 */
#include "server/barcode_station.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_name.h"
#include "production/ui/draft_preview_f.h"
#include "server/order_server_protocol.h"

#include <QLabel>
#include <QLineEdit>

#include <vector>

namespace {

// Whether every element of the tree has a name that its tag keeps; walked
// without recursion, since a received tree may be deep.
bool EveryElementNamed(const TXMLItem &Root)
{
    std::vector<const TXMLItem *> pending{&Root};
    while (!pending.empty()) {
        const TXMLItem *item = pending.back();
        pending.pop_back();
        if (!XMLIsName(item->Name()))
            return false;
        // Children wait on the heap-held list, so depth costs memory there and not call stack. One
        // bad name anywhere, the root's included, settles the answer.
        for (int i = 0; i < item->Count(); ++i)
            pending.push_back(item->SubItems(i));
    }
    return true;
}

// The production floor's station window, never shown.
class DraftPreviewStation : public BarcodeStation {
public:
    void Scan(const QString &Barcode) override
    {
        // The action takes no code as an argument, so the field must be filled first.
        FStation.EditBarCode->setText(Barcode);
        FStation.UpdateDraftAExecute();
    }
    int ItemType() const override { return FStation.ItemType(); }
    QString OrderCaption() const override { return FStation.LabelOffer->text(); }

private:
    TDraftPreviewF FStation;
};

} // namespace

bool AnswerUnwritableBarcodeRequest(TECXMLParser &Request)
{
    TXMLItem &root = *Request.Root();
    if (EveryElementNamed(root))
        return false;
    // Copied before Clear, which empties the root that holds it.
    const QString name = root.Name();
    Request.Clear();
    if (XMLIsName(name))
        root.SetName(name);
    SetBarcodeAnswer(root, 2, QStringLiteral("Unknown code"));
    return true;
}

BarcodeStationMaker &BarcodeStationFactory()
{
    // One maker for the whole process, returned by reference so that an assignment replaces it for
    // later callers.
    static BarcodeStationMaker factory = [] { return std::make_unique<DraftPreviewStation>(); };
    return factory;
}
