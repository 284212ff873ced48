#pragma once

class FbTransaction;
class TECXMLParser;

// Stores one order of Count positions of Pieces pieces each, all with the
// calculation's current document as INFO and the given model as MODEL, as a
// calculation stores its positions, and commits.
void StoreCalculatedPositions(FbTransaction &Orders, TECXMLParser &Model, int Order, int Count, int Pieces);
