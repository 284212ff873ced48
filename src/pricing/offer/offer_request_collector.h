#pragma once

#include <QString>

class DataSet;
struct MaterialList;
struct SegmentProfileSlot;

// The request the orders window builds over the positions of its orders:
// each run of the offer while it collects adds its position's products,
// profiles, accessories and goods.
class OfferRequestCollector {
public:
    virtual ~OfferRequestCollector() = default;

    // The product by its size caption; Qty is the number of pieces.
    virtual void AddProduct(int ModelTip, const QString &SizeCaption, int Qty) = 0;
    // A classic extender (Extender) or special-profile slot.
    virtual void AddProfileSlot(const SegmentProfileSlot &Slot, bool Extender, int Qty) = 0;
    // The current record of the accessory rows (curkompl).
    virtual void AddAccessory(const DataSet &Kompl, int Qty) = 0;
    // The goods of the construction's material rows, after the offer's trailer.
    virtual void AddMaterialRows(const MaterialList &Rows, int Qty) = 0;
};

// The collector of the request being built; null while none is (no request
// collecting), and then the offer records nothing.
OfferRequestCollector *&RequestCollector();
