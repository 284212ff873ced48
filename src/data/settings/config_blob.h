#pragma once

#include <QByteArray>
#include <QString>

class Field;
class TECXMLParser;

// The key triple of the configuration documents: one fixed triple for all
// of them, for writing and reading alike. Changing it makes every stored
// document unreadable.
constexpr int ConfigStartKey = 0x3A5C;
constexpr int ConfigMultKey = 0x59E1;
constexpr int ConfigKey = 0x1D27;

enum class ConfigBlobResult {
    NoDocument, // NULL or empty: the document is left as it was
    Loaded,     // the document holds the stored tree, root included
    Damaged,    // does not unscramble and inflate: the document is left as it was
};

// Reads a stored document block (compressed, then scrambled with the key
// triple when Key is not 0) into the document. With a Key other than 0 a
// plain, uncompressed block is damaged, not a document.
ConfigBlobResult LoadConfigBlock(TECXMLParser &Document, const QByteArray &Block, int StartKey, int MultKey,
                                 int Key);
// Reads one document blob into the document.
ConfigBlobResult LoadConfigBlob(TECXMLParser &Document, const Field &B, int StartKey, int MultKey, int Key);

// Keeps a copy of a damaged document block in the user's data folder, in a
// file named after the document and the date; an identical copy already
// there is reused. Returns the file's path; raises EFileError when the copy
// cannot be written.
QString KeepDamagedConfigBlock(const QString &DocumentName, const QByteArray &Block);
