#include "server/barcode_station.h"

#include "production/ui/draft_preview_f.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// The production floor's station window, never shown.
class DraftPreviewStation : public BarcodeStation {
public:
    void Scan(const QString &Barcode) override
    {
        FStation.EditBarCode->setText(Barcode);
        FStation.UpdateDraftAExecute();
    }
    int ItemType() const override { return FStation.ItemType(); }
    QString OrderCaption() const override { return FStation.LabelOffer->text(); }

private:
    TDraftPreviewF FStation;
};

} // namespace

BarcodeStationMaker &BarcodeStationFactory()
{
    static BarcodeStationMaker factory = [] { return std::make_unique<DraftPreviewStation>(); };
    return factory;
}
