#pragma once

class TBRSRV;
class TXMLItem;

// Writes the installation's identification into Element: "BuildVer" (the
// build number), "Ver" ("3.5"), "UserUpdate" (the catalogue's update label)
// and "BaseCID" (the global configuration's "ClientID", 0 when the stored
// configuration is empty or unreadable). Reads the catalogue through the
// module, so it runs on the main thread.
void FillInstallInfoXML(TXMLItem &Element, TBRSRV &Module);
