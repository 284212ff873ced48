#pragma once

class SettingsValues;
class TDMC;
class TXMLItem;

// The lists of the catalogue document an upload sends (every item after
// upd_time): the catalogue tables with their filters switched off and left
// off, without pictures, "Белый" first among the laminations, the additions
// by name, the lamination sides and the mounting and discount-group settings.
void WriteCatalogueLists(TXMLItem &Root, TDMC &Module, const SettingsValues &Values);
