#pragma once

// The XML document stored in a blob field, as the compressed (and with a
// Key other than 0 scrambled) block of TECXMLParser.

class Field;
class TECXMLParser;

// Replaces the blob's content with the document's block; the field's data
// set must be editing. Raises EDatabaseError for a field that is not a binary
// blob (a text blob would change the block's bytes).
void SaveToBlob(TECXMLParser &Document, Field &B, int StartKey, int MultKey, int Key);
// Loads the document from the blob; an empty blob gives an empty root. With
// Key 0 a plain XML text is accepted too.
void LoadFromBlob(TECXMLParser &Document, const Field &B, int StartKey, int MultKey, int Key);
