#pragma once

#include "data/settings/settings_table.h"

#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>

class DataSet;
class SettingsValues;
class TECXMLParser;

// The settings catalogue and the configuration documents of the main data
// module: it binds the numbered rows of the three settings data sets to the
// program variables, loads the four documents from their rows and saves
// three of them. The main data module holds one, hands it its data sets and
// forwards its given method names to it.
class UserConfig {
public:
    // The data sets it works on, owned by the main data module: the three
    // settings data sets (open, indexed on ID) and, for the captions of
    // LoadDGlobalParams, the orders and batches (optional).
    struct DataSets {
        DataSet *userconfig = nullptr;  // USERCONFIG, catalogue
        DataSet *UserConfigU = nullptr; // USERCONFIGU, personal
        DataSet *userconfigo = nullptr; // USERCONFIGO, orders
        DataSet *offers = nullptr;
        DataSet *parts = nullptr;
    };

    explicit UserConfig(const DataSets &Sets);
    ~UserConfig();
    UserConfig(const UserConfig &) = delete;
    UserConfig &operator=(const UserConfig &) = delete;

    // The program variables of the settings, at their defaults until loaded.
    SettingsValues &Values() { return *FValues; }
    const SettingsValues &Values() const { return *FValues; }

    // The documents, created empty with their root names.
    TECXMLParser &GlobalConfigDoc() { return *FGlobalConfigDoc; }
    TECXMLParser &UserConfigDoc() { return *FUserConfigDoc; }
    TECXMLParser &OfferConfigDoc() { return *FOfferConfigDoc; }

    // Binds the rows the main data module registers at that point of its start.
    void RegisterSettings(SettingRegistration When);
    // The group loaders in their order; unless Write, then the documents:
    // GlobalConfigDoc (with its defaults merged under the stored values),
    // ClientsConfigDoc, UserConfigDoc and OfferConfigDoc.
    void LoaduserConfigParams(bool Write);
    void LoadOfferParams(bool Write);
    // Also refreshes the stored access passwords and applies the captions of
    // discount groups, reserves and batch columns to the fields that exist.
    void LoadDGlobalParams(bool Write);
    void LoadPaneParams(bool Write);
    void LoadDrawingParams(bool Write);
    void LoadMontParams(bool Write);
    void LoadReqParams(bool Write);
    void LoadReportParams(bool Write);
    void LoadLamParams(bool Write);
    void LoadDilerParams(bool Write);
    void LoadOCParams(bool Write);
    // The nine currency rates, always read.
    void LoadPrices();
    // Binds one setting by its position in SettingsTable()
    // (SettingsValues::IndexOf); with Write it stores the variable in its
    // row, as a dialog does after changing the variable.
    void BindSetting(int Index, bool Write);

    // Stores GlobalConfigDoc, UserConfigDoc and OfferConfigDoc in row 0 of
    // their settings data sets, for the flags that are set. A stored blob
    // that does not decode is first copied to the user's data folder and is
    // replaced only when the user agrees; otherwise that document is not
    // saved and the others are.
    void SaveUserConfig(bool G, bool U, bool O);
    // The client number of this installation: "ClientID" of GlobalConfigDoc.
    int GetClientID();

private:
    DataSet &TableDataSet(SettingTable Table) const;
    void BindColumns(int Index, DataSet &DS, bool Write);
    void LoadGroup(SettingLoader Loader, bool Write);
    void ApplyCaptions();
    void LoadDocument(DataSet &DS, int RowID, TECXMLParser &Document, const QString &Name);
    void MergeGlobalDefaults();
    void SaveDocument(DataSet &DS, TECXMLParser &Document, const QString &Name);
    void KeepAsRead(TECXMLParser &Document, const QString &Name);
    bool MayReplaceStoredBlob(DataSet &DS, const QString &Name);

    DataSets FSets;
    std::unique_ptr<SettingsValues> FValues;
    std::unique_ptr<TECXMLParser> FGlobalConfigDoc;
    std::unique_ptr<TECXMLParser> FUserConfigDoc;
    std::unique_ptr<TECXMLParser> FOfferConfigDoc;
    // The damaged blocks already reported, by document, so a reload does not
    // report the same damage again.
    QHash<QString, QByteArray> FReportedDamage;
    // The documents as this session last read or stored them, by name.
    std::unordered_map<QString, std::unique_ptr<TECXMLParser>> FAsRead;
};

// The clients of the installation, read from the catalogue's row -1 and
// never written; lives until the program ends.
TECXMLParser &ClientsConfigDoc();
