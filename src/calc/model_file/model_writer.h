#pragma once

class CalcPanel;
class ModelDesigner;
class TECXMLParser;
class TXMLItem;

// The oldest build that may read a model document: 26; 30 for a model of
// the graphic editor (type 7); 31 for a virtual construction or one whose
// optimisation is forbidden, whatever its type.
int ModelMinBuildVer(int ModelTip, bool Virtual, bool OptVeto);

// TCtrl.SaveModelToXML: clears the document and writes into it the model
// document ("BrelmoxModelFile") of the construction the panel holds: its
// selections, additions, main profiles, prices and options from the panel
// and the bound data sets, the classic line model of the calculation state,
// and the model-type part from the designer. ModelFile() says which part of
// a joined product is written; the writer leaves it as it is. Errors
// propagate; the panel is left as it was.
void SaveModelToXML(CalcPanel &Panel, ModelDesigner &Designer, TECXMLParser &Document);

// The children of ImgParam/ModelParam that depend on the model type: the
// shape dialog's values of a classic model, the model tree (XMLConstruct)
// of a graphic one. Document is the model document's root.
void WriteModelParams(CalcPanel &Panel, ModelDesigner &Designer, TXMLItem *Document, TXMLItem *ModelParam);
