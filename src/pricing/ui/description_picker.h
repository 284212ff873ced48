#pragma once

class DataSet;
class TECXMLParser;

// The description picker of the panel's prompt: the dictionary picker over
// Items without folders, configured by Params; the chosen ID or -1.
int PickDescriptionWithDictionary(DataSet &Items, TECXMLParser &Params);
