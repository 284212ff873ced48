#pragma once

class TECXMLParser;

// The session's lookup document: the caches of the calculation base, the
// offers file cache and the list maps. It exists before any data module
// (made on first use, with its items "Generators" and "OfferListFields")
// and lives until the program ends; main thread only.
TECXMLParser &SessionCacheDoc();
