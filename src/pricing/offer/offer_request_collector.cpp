/*
 * Holds one program-wide collector pointer that callers read or replace by reference.
 */
#include "pricing/offer/offer_request_collector.h"

OfferRequestCollector *&RequestCollector()
{
    static OfferRequestCollector *collector = nullptr;
    return collector;
}
