#pragma once

class QString;
class TXMLItem;

// The "Config" section of a model: every profile the current profile system
// allows at each position, with the widths the model kernel places it by,
// built from the catalogue data sets of the environment and the fictitious
// boxes of the calculation panel. The model's levels, when config is the
// child of a model root, give the sash codes and DConfig the fictitious
// elements look at.
//
// Outside a construction session (CalcState::ConstrSessionActive clear) it
// leaves the section alone. The section is built aside and replaces config
// only when complete; an outdated T-sash article raises Exception and leaves
// config as it was. Filters, handlers and controls of the data sets are put
// back on every path.
void BuildSystemConfigXML(TXMLItem *Config, bool WithConstrTypes, double MinHalfWidth);
// Completes a main-profile record from the row the articuls data set stands on.
void WriteProfileTypeRecord(TXMLItem *Record);
void SetTextIfEmpty(TXMLItem *Element, const QString &Text);
// For every construction type of the section being built that the current
// article allows (CONSTRTYPES_ID, "a" for all): a copy of Record under FT,
// in the type's child, by the record's section and the article's name; the
// type's section takes the article's name as text when it has none. Record
// may be null. Outside BuildSystemConfigXML it does nothing.
void CopyToConstrTypeSections(const TXMLItem *Record);
