#pragma once

#include "server/automation_status.h"
#include "server/ole_variant.h"

#include <QString>
#include <QVariant>

class DataSet;

// The automation object of the session: another program logs in, finds an
// order, recalculates a construction and reads back its data, material
// lists, panes and drawings; loads and saves offer files, converts pictures,
// runs queries, creates batches and updates purchase prices. It keeps no
// state of its own: every call works on the session's data modules, forms
// and calculation, on the main thread. Each call returns a status with its
// result in the last (out) argument; only GetTimeStamp, M, D and Y return
// their value directly. Created only by TBrelmoxSRVD; while it exists it
// answers the report scripts' price information.
class TBrelmoxSRV {
public:
    TBrelmoxSRV();
    ~TBrelmoxSRV();
    TBrelmoxSRV(const TBrelmoxSRV &) = delete;
    TBrelmoxSRV &operator=(const TBrelmoxSRV &) = delete;

    // --- session -----------------------------------------------------------
    AutomationStatus Started(bool &Value);
    AutomationStatus SetServerName(const QString &Param1);
    AutomationStatus SetLoginData(const QString &Param1, const QString &Param2);
    AutomationStatus Start();
    AutomationStatus ConnectToBase();

    // --- orders --------------------------------------------------------------
    AutomationStatus GetOfferInfo(const QString &Param1, QVariant &Param2, bool &Value);
    AutomationStatus GetOfferInfoByID(int Param1, QVariant &Param2, bool &Value);
    AutomationStatus SetOfferStatus(int Param1);
    AutomationStatus DeleteOfferByTextNo(const QString &Param1, bool &Value);
    AutomationStatus ShowCurrentOffer();
    AutomationStatus SendCurrOffer();
    AutomationStatus MakeOfferCH(int oid, int cid, int action, const QString &fields);
    // Reloads the clients data set for the current order.
    void ClientsRefresh();

    // --- constructions and calculation results -----------------------------
    AutomationStatus ReCalcConstruction(int Param1, bool &Value);
    AutomationStatus ReCalcConstructionNoRules(int Param1, bool &Value);
    AutomationStatus RestoreConstruction(int Param1, bool &Value);
    AutomationStatus GetMatList(int Param1, QVariant &Param2);
    AutomationStatus GetPanes(QVariant &Value);
    AutomationStatus GetConstructionInfo(QVariant &Value);
    AutomationStatus GetMainDraw(QVariant &Value);
    AutomationStatus GetCurInstallInfo(QVariant &Value);
    AutomationStatus CalcPane(const QString &name, int x, int Y);
    // Reserved: succeed at once, out values empty.
    AutomationStatus GetRamaInfo(QVariant &Value);
    AutomationStatus GetStvorkaInfo(QVariant &Value);
    AutomationStatus GetSKS(QVariant &Value);
    AutomationStatus GetKompl(QVariant &Value);
    AutomationStatus GetBarOperation(const QString &Param1, QVariant &Value);
    AutomationStatus MervaneReport(const QString &str, int no, QVariant &Value);
    AutomationStatus Set1C();

    // --- offer files ---------------------------------------------------------
    AutomationStatus LoadOfferFromFile(const QString &FileName, int &Value);
    AutomationStatus LoadOfferFromFileEx(const QString &FileName, int OfferType, int UniNo, int ShowWarnings,
                                         int &Value);
    AutomationStatus SaveOfferToFile(int OfferID, const QString &FileName, bool &Value);
    AutomationStatus ShowOfferFromFile(const QString &fname);

    // --- pictures ----------------------------------------------------------------
    AutomationStatus ConvertBMPToPCX(const QVariant &Param1, QVariant &Value);
    AutomationStatus ConvertIMGToPCX(const QString &Param1, const QVariant &Param2, QVariant &Value);
    AutomationStatus ConvertIMGToPCXEx(const QString &Param1, const QVariant &Param2, double Param3, QVariant &Value);

    // --- queries and batches -------------------------------------------------------
    AutomationStatus ExecQueryO(const QString &Param1, QVariant &Value);
    AutomationStatus ExecQueryG(const QString &Param1, QVariant &Value);
    // The data-set array of a data set: open flag, record count, field names
    // and rows; numbers as doubles, or every value as text.
    static OleVariantArray ExportDS(DataSet &DS, int HighBound, bool ValuesAsText);
    AutomationStatus CreateNewPart(const QString &Param1, int Param2, int Param3, int Param4, int &Value);
    AutomationStatus CreateNewPartEx(const QString &Param1, const QString &Param2, int Param3, int Param4, int Param5,
                                     int &Value);

    // --- prices ----------------------------------------------------------------------
    AutomationStatus GetInPriceByArticul(const QString &Param1, double &Value);
    AutomationStatus UpdateInPriceByArticul(const QString &Articul, double P1, double P2, double P3, int &Value);
    AutomationStatus GetPriceInfoByArticul(const QString &Param1, QVariant &Value);
    AutomationStatus GetMatArticulByID(int Param1, QString &Value);
    // The price information of a material: bounds 1 to 100, every element
    // empty (a richer layout may fill them later, keeping the bounds).
    static OleVariantArray cf_GetPriceInfoByArticul(const QString &Articul);
    static OleVariantArray cf_GetPriceInfoByID(int ID);

    // --- the user, dates, waiting and windows ---------------------------------------
    AutomationStatus GetUserAccesData(int OfType, QVariant &Value);
    double GetTimeStamp(int Y, int M, int D);
    int M(double timestamp);
    int D(float timestamp);
    int Y(float timestamp);
    AutomationStatus Wait(int Param1);
    AutomationStatus ShowConfig();
    AutomationStatus ShowDesigner();
    AutomationStatus ShowAbout();

private:
    // Shared by the three construction calls: Mode 1 loads and recalculates,
    // 2 restores from the stored buffer.
    bool ReCalcOrRestore(int ID, int Mode, bool NoRules);
    // Finds an order after filtering the list by Filter and locating KeyValue
    // in KeyField.
    bool FindOffer(const std::function<void()> &Filter, const QString &KeyField, const QVariant &KeyValue,
                   QVariant &Info);
};
