#pragma once

class TECXMLParser;

// The catalogues exchanged with the order servers by this process, never
// saved: BU/<host>/<marker> for an upload the host answered "ok", and
// BGet/<marker> for a downloaded catalogue copy.
TECXMLParser &CatalogueExchangeMarks();
