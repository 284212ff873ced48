#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class TXMLItem;
struct ProxyParams;

// What the order server worker does with the working session: the
// catalogue it calculates with, the order it loads and the documents it
// answers with. WorkSessionOrderServer is the session's; tests fake it.
class OrderServerSession {
public:
    virtual ~OrderServerSession() = default;

    // Folder of the catalogue databases, with a trailing separator, where
    // the copies of remote users' catalogues are kept.
    virtual QString DatabaseFolder() = 0;
    // The main catalogue's file in that folder.
    virtual QString MainCatalogueFile() = 0;
    virtual ProxyParams Proxy() = 0;
    // The ClientID of the global configuration document.
    virtual int ClientID() = 0;

    // Names the global database after the file (it keeps that name until the
    // next call) and reads its update marker; raises when it cannot.
    virtual QString CatalogueMarker(const QString &FileName) = 0;
    // The update marker of the catalogue the session works with, its
    // connections left as they are (a manual upload's local marker).
    virtual QString SessionCatalogueMarker() = 0;
    // Puts a downloaded catalogue database, written to the file Written
    // beside FileName, where the global database opens FileName, over the
    // copy there; Written is gone afterwards. Raises when it is no database
    // or cannot be put there, the copy there then left as it was where it can.
    virtual void StoreCatalogueCopy(const QString &Written, const QString &FileName) = 0;
    // Brings a newly written catalogue copy's schema up to date.
    virtual void UpdateCatalogueCopy(const QString &FileName) = 0;
    // Reloads the calculation caches when Marker, the marker of the catalogue
    // named last, is not the one they were loaded from.
    virtual void RefreshCalcBase(const QString &Marker) = 0;

    // Switches off every question and warning the calculation and the
    // orders window would show: nobody is there to answer.
    virtual void SwitchOffWarnings() = 0;
    // Lists the orders window's documents of type 1, forgetting the orders
    // it loaded before.
    virtual void ShowOrders() = 0;
    // Translates from now on into the language of that code ("ru" or "de"),
    // with the program's dictionary, or for "de" its German variant.
    virtual void LoadLanguage(const QString &Code) = 0;
    // The region override for a region name: 0 for none asked, the region's
    // ID, or -1 when no region has that name.
    virtual int RegionOfName(const QString &RegionName) = 0;
    virtual void SetRegionOverride(int RegionID) = 0;
    // Loads an order exchange document as a new local order and returns its
    // ID; raises when the load made none. Storing gets the new order's ID
    // before anything of it is stored.
    virtual int LoadOrder(const QByteArray &Document, const std::function<void(int OrderID)> &Storing) = 0;
    // Takes back what a load cut short stored of the order: its positions,
    // their calculations, its history and the order; nothing when none is
    // stored. Raises when the removal fails.
    virtual void DiscardOrder(int OrderID) = 0;
    // Makes the order the current one and the only one selected, as the
    // reports find the orders they print; raises when it is not listed.
    virtual void SelectOrder(int OrderID) = 0;
    // The selected order's offer as PDF; empty when the report has no pages.
    virtual QByteArray OfferPdf(bool EmbedFonts) = 0;

    // Walks the constructions of the current order from the first.
    virtual void ForEachConstruction(const std::function<void()> &Visit) = 0;
    // The current construction's documents as built for scripts.
    virtual void LoadCurrOffer(TXMLItem &Into) = 0;
    virtual void LoadCurrModel(TXMLItem &Into) = 0;
    virtual QString ConstructionRPOS() = 0;
    // OfferFields and, when its client is found, ClientFields of the order.
    virtual void AddOrderFields(TXMLItem &Root) = 0;

    // The row name of an active user of that name (a row of the users
    // table with that NAME, any case); false when none.
    virtual bool FindUser(const QString &UserName, QString &RowName) = 0;
    virtual QString SessionUserName() = 0;
    virtual void SetSessionUserName(const QString &UserName) = 0;

    // Runs the orphan clean-up of the orders database and waits for it.
    virtual void ClearDatabase() = 0;

    // The catalogue upload's pieces: the lists of the catalogue document
    // (every item after upd_time), its keep_alive value, and the catalogue
    // database prepared for the upload, written into Folder (with a trailing
    // separator), whose file is returned; raises when it cannot be made.
    virtual void WriteCatalogueLists(TXMLItem &Root) = 0;
    virtual int KeepAlive() = 0;
    virtual QString CopyCatalogueDatabase(const QString &Folder) = 0;
};
