#pragma once

class CalcPanel;
class TXMLItem;
class TZkImage;

// XMLConstruct of a model document of the graphic editor: a copy of the
// designer model, or with Selected >= 0 construction Selected alone (level-1
// contour Selected), cut out into a model of its own. A construction with a
// construction type of its own writes that type as the document's, which the
// panel applies while the part is written; the panel's construction type and
// main profiles are put back afterwards, also when writing fails. A type the
// panel does not offer raises "{Ошибка при выборе типа конструкции}!".
//
// Document is the model document's root, whose ConstrType, Articul,
// DistinctConstrTypes and KOMPL the part rewrites.
void WriteXMLConstruct(CalcPanel &Panel, TXMLItem *Document, TXMLItem *XMLConstruct, TZkImage &Designer,
                       int Selected);
