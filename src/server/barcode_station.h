#pragma once

#include <QString>

#include <functional>
#include <memory>

// The production barcode station as the order server worker uses it for a
// barcode request: a hidden station that scans one code.
class BarcodeStation {
public:
    virtual ~BarcodeStation() = default;
    // Puts the code into the station's barcode field and runs its show action.
    virtual void Scan(const QString &Barcode) = 0;
    // The type of the item the last scan found; 0 when it found none.
    virtual int ItemType() const = 0;
    // The order caption the station shows for that item.
    virtual QString OrderCaption() const = 0;
};

class TECXMLParser;

// The answer to a barcode request document that the writer cannot send back
// as it was read: an element whose name is no XML name (none, "?", "!--",
// one with blanks) is written as a tag that reads as something else, and
// the answer in it would be lost. Such a request is answered with status 2
// under its own root, emptied (a root without an XML name is named "Node"),
// and true is returned; any other is left as it is.
bool AnswerUnwritableBarcodeRequest(TECXMLParser &Request);

using BarcodeStationMaker = std::function<std::unique_ptr<BarcodeStation>()>;
// Makes the production floor's station window, hidden; tests put a fake in
// its place. Emptied, a barcode request that passes the user check fails.
BarcodeStationMaker &BarcodeStationFactory();
