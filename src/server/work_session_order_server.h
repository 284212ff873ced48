#pragma once

#include "server/order_server_session.h"

// The order server worker's view of this process's working session: the
// access module, the main data module, the orders window and the report host
// of a logged-in session. Create it once the session's instances exist.
class WorkSessionOrderServer : public OrderServerSession {
public:
    QString DatabaseFolder() override;
    QString MainCatalogueFile() override;
    ProxyParams Proxy() override;
    int ClientID() override;

    QString CatalogueMarker(const QString &FileName) override;
    QString SessionCatalogueMarker() override;
    void StoreCatalogueCopy(const QString &Written, const QString &FileName) override;
    void UpdateCatalogueCopy(const QString &FileName) override;
    void RefreshCalcBase(const QString &Marker) override;

    void SwitchOffWarnings() override;
    void ShowOrders() override;
    void LoadLanguage(const QString &Code) override;
    int RegionOfName(const QString &RegionName) override;
    void SetRegionOverride(int RegionID) override;
    int LoadOrder(const QByteArray &Document, const std::function<void(int OrderID)> &Storing) override;
    void DiscardOrder(int OrderID) override;
    void SelectOrder(int OrderID) override;
    QByteArray OfferPdf(bool EmbedFonts) override;

    void ForEachConstruction(const std::function<void()> &Visit) override;
    void LoadCurrOffer(TXMLItem &Into) override;
    void LoadCurrModel(TXMLItem &Into) override;
    QString ConstructionRPOS() override;
    void AddOrderFields(TXMLItem &Root) override;

    bool FindUser(const QString &UserName, QString &RowName) override;
    QString SessionUserName() override;
    void SetSessionUserName(const QString &UserName) override;

    void ClearDatabase() override;

    // The lists come from the catalogue data module; without the catalogue
    // editor open, one lives for the time of the call.
    void WriteCatalogueLists(TXMLItem &Root) override;
    int KeepAlive() override;
    // The main catalogue of the session, backed up with its login.
    QString CopyCatalogueDatabase(const QString &Folder) override;

private:
    // The dictionary resource loaded last for an order's language.
    QString FDictionary;
};
