#include "server/barcode_station.h"

BarcodeStationMaker &BarcodeStationFactory()
{
    static BarcodeStationMaker factory;
    return factory;
}
