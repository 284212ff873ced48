#pragma once

#include <QString>
#include <QStringList>

class DataSet;
class FbStatement;
class OfferCommandHost;
class TDM;

// The orders of another orders database brought into this one: an order
// whose number text exists here, or, without a number text, whose GUID does,
// is skipped, so a repeated import adds nothing twice. Orders and positions
// get fresh IDs; the positions' child tables stay behind (their calculation
// is made again when opened). An order refused by this database's rules
// stops the import and leaves nothing of itself behind, its new client
// included.
class OffersImport {
public:
    OffersImport(TDM &DM, OfferCommandHost &Host);

    // The file the orders window imports: "data/broffers.fdb" under the
    // current folder.
    static QString DefaultSourceFile();

    // Imports every order of the file through the import connection. A file
    // that cannot be opened raises the connection's error before anything
    // is imported. Returns the number of orders added.
    int Import(const QString &FileName);

private:
    int ImportOffer(FbStatement &Source, FbStatement &Positions);
    // Whether the source order is here already: by its number text or,
    // without one, by its GUID, which its copy keeps.
    bool ImportedBefore(const FbStatement &Source);
    void ImportPositions(FbStatement &Positions, int SourceID, int OrderID, QStringList &Failed);
    // The client of that name, made when there is none; Created gets the
    // ID of a client made here.
    int ClientFor(const QString &Name, int &Created);
    // Every column of the source row that the data set has, each on its own;
    // the columns that did not take their value are added to Failed.
    static void CopyColumns(const FbStatement &Source, DataSet &Target, QStringList &Failed);

    TDM &FDM;
    OfferCommandHost &FHost;
};
