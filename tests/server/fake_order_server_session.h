#pragma once

#include "server/order_server_session.h"

#include <QMap>
#include <QStringList>

// The working session as the worker sees it, in memory. A catalogue
// "database" is a file whose text is its update marker.
class FakeOrderServerSession : public OrderServerSession {
public:
    explicit FakeOrderServerSession(QString Folder);

    QString DatabaseFolder() override { return FFolder; }
    QString MainCatalogueFile() override { return FFolder + QStringLiteral("BRGLOBAL.FDB"); }
    ProxyParams Proxy() override;
    int ClientID() override { return 12; }
    QString CatalogueMarker(const QString &FileName) override;
    QString SessionCatalogueMarker() override { return CatalogueMarker(MainCatalogueFile()); }
    void StoreCatalogueCopy(const QString &Written, const QString &FileName) override;
    void UpdateCatalogueCopy(const QString &FileName) override { UpdatedCopies << FileName; }
    void RefreshCalcBase(const QString &) override {}
    void SwitchOffWarnings() override { WarningsOff = true; }
    void ShowOrders() override {}
    void LoadLanguage(const QString &Code) override;
    int RegionOfName(const QString &RegionName) override;
    void SetRegionOverride(int RegionID) override { RegionOverride = RegionID; }
    int LoadOrder(const QByteArray &Document, const std::function<void(int OrderID)> &Storing) override;
    void DiscardOrder(int OrderID) override { DiscardedOrders << OrderID; }
    void SelectOrder(int OrderID) override { SelectedOrders << OrderID; }
    QByteArray OfferPdf(bool EmbedFonts) override;
    void ForEachConstruction(const std::function<void()> &Visit) override;
    void LoadCurrOffer(TXMLItem &Into) override;
    void LoadCurrModel(TXMLItem &Into) override;
    QString ConstructionRPOS() override { return QString::number(FCurrent + 1); }
    void AddOrderFields(TXMLItem &Root) override;
    bool FindUser(const QString &UserName, QString &RowName) override;
    QString SessionUserName() override { return SessionUser; }
    void SetSessionUserName(const QString &UserName) override { SessionUser = UserName; }
    void ClearDatabase() override { ++ClearRuns; }
    // The lists are one item; the database copy is CopyBytes, or fails with
    // CopyFailure when that is set.
    void WriteCatalogueLists(TXMLItem &Root) override;
    int KeepAlive() override { return 1; }
    QString CopyCatalogueDatabase(const QString &Folder) override;

    // What the tests set.
    QMap<QString, int> Regions;       // by upper-cased name
    QMap<QString, QString> Users;     // upper-cased name to row name
    int Constructions = 2;
    QByteArray Pdf;
    QString FailingModel;             // message of a failing model build
    QByteArray CopyBytes = "catalogue copy";
    QString CopyFailure;

    // What the worker did.
    QList<QByteArray> LoadedOrders;
    QList<int> SelectedOrders;
    QList<int> DiscardedOrders;
    QList<int> RegionsAtLoad;
    QStringList Languages;
    QStringList UpdatedCopies;
    QString SessionUser = QStringLiteral("1");
    int RegionOverride = 0;
    int ClearRuns = 0;
    bool WarningsOff = false;

private:
    QString FFolder;
    int FCurrent = 0;
};
