#pragma once

#include <QString>
#include <QtGlobal>

class TECXMLParser;
class TXMLItem;

// The manufacturing data of a calculated product: the machining operations
// of its elements (FubData) and its weld groups with their drill positions
// (WelData), written into ManDataDoc at the end of a calculation, packed
// into the text ManData of the calculation document and read back for a
// stored construction.

// One child of FubData per element of OperationElements: its operations and,
// for a registered element, its box, codes and properties; empty and "0"
// leaves are dropped.
void StoreMachiningOperations(TXMLItem *FubData);
// WELS with one child per weld group 1..ProfilePieceCount.
void StoreWeldsToXML(TXMLItem *WelData);
// Rebuilds OperationElements, OperationsXML, the registry entries and
// ElementProps; operations whose object left the catalogue are dropped.
void LoadMachiningOperations(TXMLItem *FubData, int StoredCount);
// Rebuilds the weld groups. When fewer copies are restored than were stored
// (Copies < StoredCount), only the groups of copies FirstCopy + 1 ..
// FirstCopy + Copies are kept. More than MaxWeldGroups groups raise
// EDamagedCalcDocument before any is rebuilt.
void RestoreWeldsFromXML(TXMLItem *WelData, int Copies, int FirstCopy, int StoredCount);
// Far more weld groups than the frames and sashes of any product's copies
// make; each group takes some kilobytes.
constexpr int MaxWeldGroups = 10000;

// The key triple of the ManData text's scrambling.
constexpr int ManDataStartKey = 0x5A3C;
constexpr int ManDataMultKey = 0x4E35;
constexpr int ManDataAddKey = 0x1B7F;

// ManDataDoc as text: compressed, scrambled, Base64 without line breaks.
QString PackManData(TECXMLParser &Document);
// The reverse into Document. A text that does not decode, or inflates to
// nothing readable, to more than MaxManDataSize bytes or to more than
// MaxManDataElements elements, raises EDamagedCalcDocument.
void UnpackManData(const QString &Text, TECXMLParser &Document);
constexpr qint64 MaxManDataSize = 16 * 1024 * 1024;
constexpr qint64 MaxManDataElements = 1'000'000;

// The pipeline's last step: ManDataDoc rebuilt from the state and stored as
// ManData of CalcXML, whose empty leaves are then dropped.
void BuildManData();
