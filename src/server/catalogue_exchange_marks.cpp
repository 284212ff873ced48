/*
 * Holds one XML tree per process, created on first use.
 */
#include "server/catalogue_exchange_marks.h"

#include "foundation/xml/ecxml_parser.h"

TECXMLParser &CatalogueExchangeMarks()
{
    static TECXMLParser marks;
    return marks;
}
